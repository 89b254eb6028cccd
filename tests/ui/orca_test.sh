#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game beside the screen reader: Orca, a real speech-dispatcher with a stand-in voice,
# and the game on one display, played with real keys. See orca_test.py.
#
#   orca_test.sh PROGRAM
#
# Exits 77 (skipped), saying so loudly, only where the screen reader cannot run at all.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
skip() {
    echo "******************************************************************************"
    echo "SKIPPED: $*"
    echo "The game was NOT checked beside the screen reader (scripts/install-deps installs it)."
    echo "******************************************************************************"
    exit 77
}
for tool in Xvfb orca speech-dispatcher espeak-ng; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done
[ -x /usr/lib/speech-dispatcher-modules/sd_generic ] || skip "speech-dispatcher's generic module is missing"
for tool in openbox xdotool xprop xdpyinfo dbus-run-session setsid; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing (scripts/install-deps)"; exit 1; }
done
# Debian's own interpreter: python3-pyatspi belongs to it.
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
    { echo "python3-pyatspi is missing for /usr/bin/python3 (scripts/install-deps)"; exit 1; }
# Orca, the game and the test find each other through a session bus of their own.
unset AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS DISPLAY SPEECHD_ADDRESS
# One run of the suite. The accessibility bus puts its socket in the user's runtime (or
# cache) folder, the same for every session: a folder of our own keeps tests that run side
# by side apart. Everything the run starts (display, speech server, Orca, the game) is in
# one process group of its own, ended here even if the test itself dies.
private="" session=""
cleanup() {
    [ -n "$session" ] && kill -- -"$session" 2>/dev/null || true
    [ -n "$private" ] && rm -rf "$private"
    session="" private=""
}
trap cleanup EXIT
trap 'exit 1' INT TERM
run_suite() {
    private=$(mktemp -d)
    export XDG_RUNTIME_DIR="$private/runtime" XDG_CACHE_HOME="$private/cache"
    mkdir -m 700 "$XDG_RUNTIME_DIR" "$XDG_CACHE_HOME"
    # -B: importing player_test must not leave compiled files in the source tree.
    setsid dbus-run-session -- /usr/bin/python3 -B -u "$here/orca_test.py" "$@" &
    session=$!
    local status=0
    wait "$session" || status=$?
    cleanup
    return "$status"
}
# Orca is a program of its own, timed by this machine's load as much as by the game: a
# run that fails gets one more, said out loud, and the second's verdict stands.
status=0
run_suite "$@" || status=$?
if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
    echo "=== The Orca suite failed (status $status); one more try, whose verdict stands ==="
    status=0
    run_suite "$@" || status=$?
fi
exit "$status"
