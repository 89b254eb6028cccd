#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The one way a test takes a display: Xvfb on a free number it takes itself (-displayfd),
# never reset (else a probe leaving last resets it, silently dropping a window manager
# connecting meanwhile), with openbox retried on it alone. Usage: xdisplay.sh FOLDER [WxH]
# Prints ":N" once managed, then keeps both until its input closes or it is ended.
set -u
xvfb="" wm="" n=""
trap 'kill $wm $xvfb 2>/dev/null; wait' EXIT
trap 'exit 1' INT TERM HUP
Xvfb -displayfd 3 -screen 0 "${2:-1024x768}x24" -nolisten tcp -noreset 3>"$1/xvfb.display" \
    </dev/null >/dev/null 2>"$1/xvfb.log" &
xvfb=$!
while [ -z "$n" ] && kill -0 $xvfb 2>/dev/null; do sleep 0.1; read -r n <"$1/xvfb.display"; done
[ -n "$n" ] || { echo "Xvfb did not start" >&2; cat "$1/xvfb.log" >&2; exit 1; }
export DISPLAY=:$n
managed() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for _ in 1 2 3; do
    XDG_CACHE_HOME="$1/openbox-cache" openbox </dev/null >>"$1/openbox.log" 2>&1 &
    wm=$!
    for _ in $(seq 600); do managed || ! kill -0 $wm 2>/dev/null && break; sleep 0.1; done
    kill -0 $wm 2>/dev/null && managed && { echo "$DISPLAY"; while read -r _; do :; done; exit 0; }
    kill $wm 2>/dev/null; wait $wm; wm=""
done
echo "the window manager did not start on $DISPLAY" >&2; cat "$1/openbox.log" >&2; exit 1
