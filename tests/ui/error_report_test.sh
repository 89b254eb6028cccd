#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program, started on a puzzle folder with a bad file, in a real window under
# Xvfb: the report (number, text, file name) reaches standard error before the box is
# shown, and the program exits non-zero once the box is closed with Return. Every line
# on standard error names the program, the toolkit's own warnings too (a missing runtime
# folder provokes one).
set -euo pipefail
program=$1
work=$(mktemp -d)
source "$(dirname "$0")/xsession.sh"

cp "$program" "$work/quillow"
mkdir "$work/Puzzles"
printf 'QUILLOW/PDATA/1.x\r\nC Good\r\nTP 1\r\nFINE\r\n' > "$work/Puzzles/good.qlz"
printf 'QUILLOW/PDATA/2.0\r\nC Bad\r\nTP 1\r\nBROKEN\r\n' > "$work/Puzzles/broken.qlz"

start_xsession || exit 1
(cd "$work" && exec env -u XDG_RUNTIME_DIR ./quillow) 2>"$work/stderr" &
game=$!

# The error box: a dialog window titled Quillow (the main window is a normal one).
find_box() {
    for w in $(xdotool search --onlyvisible --name '^Quillow$' 2>/dev/null || true); do
        if xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG; then
            echo "$w"
            return
        fi
    done
}
# The report reaches standard error first (after the intro and the splash)...
for _ in $(seq 300); do
    grep -q "Run-time error" "$work/stderr" && break
    kill -0 $game 2>/dev/null || break
    sleep 0.1
done
# ...then its box is shown.
box=""
for _ in $(seq 300); do
    box=$(find_box)
    [ -n "$box" ] && break
    kill -0 $game 2>/dev/null || break
    sleep 0.1
done
grep -q "Run-time error '254'" "$work/stderr" || { echo "no report on stderr"; cat "$work/stderr"; exit 1; }
grep -q "broken.qlz" "$work/stderr" || { echo "report does not name the file"; exit 1; }
grep -q "header" "$work/stderr" || { echo "report does not say what was wrong"; exit 1; }
if grep -v '^quillow: ' "$work/stderr"; then echo "these lines do not name the program"; exit 1; fi
[ -n "$box" ] || { echo "no error box shown"; cat "$work/stderr"; exit 1; }
kill -0 $game 2>/dev/null || { echo "program ended before the box was closed"; exit 1; }

xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
xdotool key Return
status=0
for _ in $(seq 200); do kill -0 $game 2>/dev/null || break; sleep 0.1; done
kill -0 $game 2>/dev/null && { echo "the program did not end when the box was closed"; exit 1; }
wait $game || status=$?
game=""
[ "$status" -ne 0 ] || { echo "exit status was 0"; exit 1; }
echo "report on stderr, box shown, exit status $status after the box closed"
