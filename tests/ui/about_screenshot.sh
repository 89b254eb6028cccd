#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program in a real window under Xvfb (with a window manager): once the main
# window is up, Help, About is chosen from the keyboard and a picture of the whole screen
# is taken with the About box open, for a person to look at. Then Escape closes the box.
#
#   about_screenshot.sh PROGRAM [OUTPUT.png]     (default output: ./about.png)
set -euo pipefail
program=$1
output=$(realpath -m "${2:-about.png}")
work=$(mktemp -d)
source "$(dirname "$0")/xsession.sh"

cp "$program" "$work/quillow"
mkdir "$work/Puzzles"
printf 'QUILLOW/PDATA/1.x\r\nC Test\r\nTP 1\r\nHELLO\r\n' > "$work/Puzzles/test.qlz"

start_xsession || exit 1

(cd "$work" && exec ./quillow) >"$work/stdout" 2>"$work/stderr" &
game=$!

# The window named Quillow that is wider than the splash is the main window.
visible_named() {
    xdotool search --onlyvisible --name "$1" 2>/dev/null || true
}
main=""
for _ in $(seq 200); do
    for w in $(visible_named '^Quillow$'); do
        width=$(xdotool getwindowgeometry --shell "$w" | sed -n 's/^WIDTH=//p')
        [ "${width:-0}" -gt 500 ] && main=$w && break
    done
    [ -n "$main" ] && break
    sleep 0.1
done
if [ -z "$main" ]; then
    echo "the main window did not appear (display $DISPLAY)"
    kill -0 $game 2>/dev/null && echo "the game is running" || echo "the game has ended"
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && echo "the window manager is running" || echo "no window manager"
    for w in $(xdotool search --name '.' 2>/dev/null); do
        echo "window $w '$(xdotool getwindowname "$w")' $(xdotool getwindowgeometry --shell "$w" | tr '\n' ' ')"
    done
    cat "$work/stderr"
    exit 1
fi

xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
sleep 0.5
xdotool key alt+h
sleep 0.5
xdotool key a

about=""
for _ in $(seq 100); do
    about=$(visible_named '^About Quillow$' | head -n 1)
    [ -n "$about" ] && break
    sleep 0.1
done
[ -n "$about" ] || { echo "the About window did not appear"; cat "$work/stderr"; exit 1; }
sleep 0.5 # let it paint
import -window root "$output"
[ -s "$output" ] || { echo "no picture was written"; exit 1; }
echo "About window: $(xdotool getwindowgeometry "$about" | tr '\n' ' ')"

# Escape alone closes it.
xdotool windowactivate --sync "$about" >/dev/null 2>&1 || true
xdotool key Escape
for _ in $(seq 50); do
    [ -z "$(visible_named '^About Quillow$')" ] && break
    sleep 0.1
done
[ -z "$(visible_named '^About Quillow$')" ] || { echo "Escape did not close the About window"; exit 1; }
echo "picture of the About box written to $output; Escape closed it"
