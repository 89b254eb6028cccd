#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What a low-vision player sees, photographed and measured: see view_test.py.
#
#   view_test.sh PROGRAM [PICTURE-FOLDER]
#
# Exits 77 (skipped) when there is no Xvfb to run it on.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "SKIP: Xvfb is not installed"
    exit 77
fi
for tool in openbox xdotool xprop import convert dbus-run-session; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing (scripts/install-deps)"; exit 1; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
    { echo "python3-pyatspi is missing for /usr/bin/python3 (scripts/install-deps)"; exit 1; }
unset AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS DISPLAY
program=$1
pictures=$(realpath -m "${2:-.}")
# One configuration folder for the whole test: the zoom chosen in one run is found in the
# next. Each run has a session bus (and accessibility bus) of its own.
config=$(mktemp -d)
# The accessibility bus keeps its socket in the runtime folder: a folder of our own, so a
# test running beside this one on the same machine keeps its bus.
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
trap 'rm -rf "$config" "$runtime"' EXIT
status=0
for step in design zoom remembered fitted contrast boxes-1024 boxes-1920 boxes-3840 \
    boxes-contrast; do
    echo "== $step"
    dbus-run-session -- /usr/bin/python3 -u "$here/view_test.py" "$program" "$pictures" \
        "$config" "$step" 2> >(grep -v '^dbus-daemon\|^SpiRegistry' >&2) || status=1
    [ $status -eq 0 ] || break
done
[ $status -eq 0 ] && echo "pictures in $pictures"
exit $status
