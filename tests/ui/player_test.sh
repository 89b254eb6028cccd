#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program as a player meets it: a real X display (Xvfb) with a window manager,
# a session bus with the accessibility bus on it, real key presses, and the
# accessibility tree read the way a screen reader reads it. See player_test.py.
#
#   player_test.sh PROGRAM [SCREENSHOT.png]
#
# Exits 77 (skipped) when there is no Xvfb to run it on.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "SKIP: Xvfb is not installed"
    exit 77
fi
for tool in openbox xdotool xprop xdpyinfo dbus-run-session; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing (scripts/install-deps)"; exit 1; }
done
# Debian's own interpreter: python3-pyatspi belongs to it.
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
    { echo "python3-pyatspi is missing for /usr/bin/python3 (scripts/install-deps)"; exit 1; }
# The screen reader finds the accessibility bus through the session bus; an address or
# a display handed down from outside would point the game and the reader elsewhere.
unset AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS DISPLAY
# The accessibility bus puts its socket in the user's runtime (or cache) folder, the same
# for every session: a folder of our own keeps tests that run side by side apart.
private=$(mktemp -d)
trap 'rm -rf "$private"' EXIT
export XDG_RUNTIME_DIR="$private/runtime" XDG_CACHE_HOME="$private/cache"
mkdir -m 700 "$XDG_RUNTIME_DIR" "$XDG_CACHE_HOME"
dbus-run-session -- /usr/bin/python3 -u "$here/player_test.py" "$@"
