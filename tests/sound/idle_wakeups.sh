#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program, waiting for its player: after start-up (intro, splash, the puzzle
# read out) nothing plays, so no thread of the game's own may wake. Counts the voluntary
# context switches of every thread over 10 s of idle (from /proc/PID/task/*/status) and
# prints them; fails when SDL's audio thread is still there or a thread other than the
# window toolkit's wakes.
#
#   idle_wakeups.sh PROGRAM FAKE_SPEECH_SERVER [SECONDS]
set -euo pipefail
program=$1
server=$2
seconds=${3:-10}
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "SKIP: Xvfb is not installed"
    exit 77
fi
work=$(mktemp -d)
source "$(dirname "$0")/../ui/xsession.sh"

# The program with its sounds (where the build made them) and a puzzle of our own.
cp "$program" "$work/quillow"
cp "$(dirname "$program")"/*.wav "$(dirname "$program")"/*.WAV "$work/" 2>/dev/null || true
mkdir "$work/Puzzles"
printf 'QUILLOW/PDATA/1.x\r\nC Test\r\nTP 1\r\nHELLO\r\n' >"$work/Puzzles/test.qlz"
start_xsession || exit 1
"$server" "$work/speech-events" >"$work/server-address" &
server_pid=$!
trap 'kill $server_pid 2>/dev/null || true; cleanup_xsession' EXIT
for _ in $(seq 100); do [ -s "$work/server-address" ] && break; sleep 0.1; done
export SPEECHD_ADDRESS=$(head -n1 "$work/server-address")

(cd "$work" && exec ./quillow) >"$work/stdout" 2>"$work/stderr" &
game=$!

# Start-up is over when the read-out has reached the server and nothing more comes.
last=-1
for _ in $(seq 60); do
    kill -0 $game 2>/dev/null || { echo "the game ended"; cat "$work/stderr"; exit 1; }
    now=$(wc -l <"$work/speech-events" 2>/dev/null || echo 0)
    if grep -q "The current puzzle is" "$work/speech-events" 2>/dev/null && [ "$now" -eq "$last" ]; then
        break
    fi
    last=$now
    sleep 1
done
grep -q "The current puzzle is" "$work/speech-events" ||
    { echo "the puzzle was not read out"; cat "$work/speech-events" "$work/stderr"; exit 1; }
# The sound device closes a little after the last sound.
sleep 3

snapshot() {
    for task in /proc/$game/task/*; do
        printf '%s %s %s\n' "${task##*/}" "$(tr ' ' _ <"$task/comm")" \
            "$(sed -n 's/^voluntary_ctxt_switches:\s*//p' "$task/status")"
    done | sort
}
snapshot >"$work/before"
sleep "$seconds"
snapshot >"$work/after"

echo "wake-ups per thread in $seconds s of idle (thread id, name, voluntary switches):"
status=0
while read -r tid name count; do
    before=$(awk -v t="$tid" '$1 == t { print $3 }' "$work/before")
    woke=$((count - ${before:-0}))
    printf '  %-8s %-18s %d\n' "$tid" "$name" "$woke"
    case $name in
    SDLAudio*) echo "  ^ SDL's audio thread is still running"; status=1 ;;
    # The window toolkit's own: the UI thread's event loop, the X event reader, GLib and
    # D-Bus helpers.
    quillow | QXcbEventQueue | QDBusConnection | gmain | gdbus | dconf*) ;;
    *) [ "$woke" -eq 0 ] || { echo "  ^ a thread of the game's own woke"; status=1; } ;;
    esac
done <"$work/after"
exit $status
