#!/usr/bin/env bash
# The real program, started on a puzzle folder with a bad file, in a real window under
# Xvfb: the report (number, text, file name) reaches standard error before the box is
# shown, and the program exits non-zero once the box is closed with Return.
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'kill $xvfb_pid $wm_pid 2>/dev/null || true; rm -rf "$work"' EXIT

cp "$program" "$work/quillow"
mkdir "$work/Puzzles"
printf 'QUILLOW/PDATA/1.x\r\nC Good\r\nTP 1\r\nFINE\r\n' > "$work/Puzzles/good.qlz"
printf 'QUILLOW/PDATA/2.0\r\nC Bad\r\nTP 1\r\nBROKEN\r\n' > "$work/Puzzles/broken.qlz"

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display QT_QPA_PLATFORM=xcb
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm_pid=$!

(cd "$work" && exec ./quillow) 2>"$work/stderr" &
game=$!

# The report is on standard error before (and while) the box is shown.
for _ in $(seq 100); do grep -q "254" "$work/stderr" && break; sleep 0.1; done
box=""
for _ in $(seq 100); do
    box=$(xdotool search --onlyvisible --name '^Quillow$' 2>/dev/null | head -n 1 || true)
    [ -n "$box" ] && break
    sleep 0.1
done
grep -q "Run-time error '254'" "$work/stderr" || { echo "no report on stderr"; cat "$work/stderr"; exit 1; }
grep -q "broken.qlz" "$work/stderr" || { echo "report does not name the file"; exit 1; }
grep -q "header" "$work/stderr" || { echo "report does not say what was wrong"; exit 1; }
[ -n "$box" ] || { echo "no error box shown"; exit 1; }
kill -0 $game 2>/dev/null || { echo "program ended before the box was closed"; exit 1; }

xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
xdotool key Return
status=0
for _ in $(seq 100); do kill -0 $game 2>/dev/null || break; sleep 0.1; done
wait $game || status=$?
[ "$status" -ne 0 ] || { echo "exit status was 0"; exit 1; }
echo "report on stderr, box shown, exit status $status after the box closed"
