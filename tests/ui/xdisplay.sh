#!/usr/bin/env bash
# A display of the test's own, the one way every test here takes one: Xvfb on a number
# that no other display on the machine has (-displayfd: the server itself takes the first
# free one, atomically), with openbox managing it.
#
#   xdisplay.sh FOLDER [WIDTHxHEIGHT]
#
# Prints the display (":N") on a line of its own once the window manager runs on it, then
# keeps both until its standard input closes or it is asked to end (SIGTERM); they end
# with it. Exits non-zero, saying why, when either could not be started. The server's
# and the window manager's messages go to FOLDER/xvfb.log and FOLDER/openbox.log.
#
# The server never resets (-noreset): without it, the last client leaving (a probe such
# as xprop) resets the server, and a window manager that connects meanwhile is dropped
# with it, silently. So a window manager that gives up here is started again on this
# display alone, which no other test can touch.
set -u
folder=$1
size=${2:-1024x768}
limit=600 # tenths of a second for each to come up; a busy machine is slow, not broken

xvfb="" wm=""
finish() {
    local pid
    for pid in $wm $xvfb; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
trap finish EXIT
trap 'exit 1' INT TERM HUP

number_file="$folder/xvfb.display"
: >"$number_file"
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset \
    3>"$number_file" </dev/null >/dev/null 2>"$folder/xvfb.log" &
xvfb=$!
display=""
for _ in $(seq $limit); do
    read -r display <"$number_file" 2>/dev/null || true
    [ -n "$display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
done
[ -n "$display" ] || { echo "Xvfb did not start" >&2; cat "$folder/xvfb.log" >&2; exit 1; }
export DISPLAY=":$display"

managed() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
# openbox keeps its own log and session files in the test's folder, not the home folder.
for attempt in 1 2 3; do
    XDG_CACHE_HOME="$folder/openbox-cache" openbox </dev/null >>"$folder/openbox.log" 2>&1 &
    wm=$!
    for _ in $(seq $limit); do
        managed && break
        kill -0 "$wm" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$wm" 2>/dev/null && managed && break
    echo "openbox attempt $attempt did not manage $DISPLAY" >>"$folder/openbox.log"
    kill "$wm" 2>/dev/null || true
    wait "$wm" 2>/dev/null || true
    wm=""
done
[ -n "$wm" ] || {
    echo "the window manager did not start on $DISPLAY" >&2
    cat "$folder/openbox.log" >&2
    exit 1
}

echo "$DISPLAY"
# Until the test lets go: its end closes our standard input, or it ends us.
while read -r _; do :; done
