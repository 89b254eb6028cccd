#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under Xvfb, its speech going to the stand-in speech server: the server
# is killed mid-game and started again on the same socket, and the game speaks through it
# again within a few seconds. Then the server is stopped (it neither answers nor hangs
# up) and the window closed: the game still ends at once. With no audio device, the
# fallback voice says so in one line and prints nothing per text.
#
#   speech_server_restart_test.sh PROGRAM FAKE-SPEECH-SERVER
#
# Exits 77 (skipped) when there is no Xvfb to run it on.
set -euo pipefail
program=$1
fake_server=$2
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "SKIP: Xvfb is not installed"
    exit 77
fi
work=$(mktemp -d)
source "$(dirname "$0")/xsession.sh"
server=""
stop_server() {
    if [ -n "$server" ]; then
        kill -CONT "$server" 2>/dev/null || true
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    server=""
}
trap 'stop_server; cleanup_xsession' EXIT

cp "$program" "$work/quillow"
mkdir "$work/Puzzles"
printf 'QUILLOW/PDATA/1.x\r\nC Things\r\nTP 1\r\nA KETTLE\r\n' > "$work/Puzzles/one.qlz"
socket="$work/speechd.sock"

start_server() { # event file
    "$fake_server" "$1" "$socket" >/dev/null &
    server=$!
    for _ in $(seq 50); do [ -S "$socket" ] && return 0; sleep 0.1; done
    echo "the stand-in speech server did not start"
    return 1
}

start_xsession || exit 1
export SPEECHD_ADDRESS="unix_socket:$socket"
start_server "$work/before"
(cd "$work" && exec ./quillow) 2>"$work/stderr" &
game=$!

window=""
for _ in $(seq 150); do
    window=$(xdotool search --onlyvisible --name '^Quillow$' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "no game window"; cat "$work/stderr"; exit 1; }

# Presses F5 (speak the money) until the server has heard it; prints the seconds taken.
f5_until_heard() { # event file, seconds allowed
    local start=$SECONDS
    while [ $((SECONDS - start)) -lt "$2" ]; do
        kill -0 "$game" 2>/dev/null || { echo "the game ended"; return 1; }
        xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
        xdotool key F5
        sleep 0.5
        if grep -q '^speak You currently have' "$1" 2>/dev/null; then
            echo $((SECONDS - start))
            return 0
        fi
    done
    return 1
}

f5_until_heard "$work/before" 30 >/dev/null ||
    { echo "the game never spoke through the server"; cat "$work/stderr"; exit 1; }

# The server dies mid-game; the game goes on with its own voice.
kill -KILL "$server"
wait "$server" 2>/dev/null || true
server=""
xdotool key F5
sleep 0.5
kill -0 "$game" 2>/dev/null || { echo "the game ended with the server"; exit 1; }

# The server comes back on the same socket.
start_server "$work/after"
took=$(f5_until_heard "$work/after" 10) ||
    { echo "the game did not come back to the server within 10 s"; cat "$work/stderr"; exit 1; }
echo "speech-dispatcher's channel came back ${took} s after the server returned"

# A stopped server neither answers nor hangs up: closing the window still ends the game
# within the farewell's bound.
kill -STOP "$server"
xdotool key F5 F7
sleep 0.2
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
start=$SECONDS
xdotool key alt+F4
for _ in $(seq 150); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
kill -0 "$game" 2>/dev/null && { echo "the game did not end with the server stopped"; exit 1; }
wait "$game" || true
game=""
echo "the game ended $((SECONDS - start)) s after the window was closed"

# No noise per text from the voice's audio device.
if grep -q "ALSA lib\|^error:" "$work/stderr"; then
    echo "audio-device noise on stderr:"
    cat "$work/stderr"
    exit 1
fi
lines=$(grep -c "audio device" "$work/stderr" || true)
[ "$lines" -le 1 ] || { echo "the missing audio device was reported $lines times"; exit 1; }
echo "stderr: $(wc -l <"$work/stderr") lines"
sed "s/^/  | /" "$work/stderr"
