# Sourced by the scripts that play the real program in a real window: starts a display of
# our own (Xvfb on a free number) and a window manager on it, and keeps the game away
# from the machine's sound card, speech server and session bus.
#
#   work=...  (a temporary folder)
#   source xsession.sh; start_xsession || exit 1
#   (cd "$work" && exec ./quillow) & game=$!
# Sets DISPLAY and QT_QPA_PLATFORM. On exit the game (if $game is set), the window
# manager and the display are stopped and $work is removed.

xvfb_pid="" wm_pid="" game=""

start_xvfb() {
    for _ in $(seq 20); do
        local n=$((200 + RANDOM % 700))
        [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
        xvfb_pid=$!
        for _ in $(seq 50); do
            kill -0 "$xvfb_pid" 2>/dev/null || break
            if xdpyinfo -display ":$n" >/dev/null 2>&1; then
                export DISPLAY=":$n"
                return 0
            fi
            sleep 0.1
        done
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    done
    return 1
}

start_xsession() {
    start_xvfb || { echo "Xvfb did not start"; return 1; }
    export QT_QPA_PLATFORM=xcb
    # The window manager, managing the screen before the game maps its first window.
    openbox >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
        { echo "the window manager did not start on $DISPLAY"; cat "$work/openbox.log"; return 1; }
    # No sound card, speech server or session bus here: keep the game from looking for
    # them (a session bus started on demand would outlive the script).
    export SDL_AUDIODRIVER=dummy SPEECHD_ADDRESS="unix_socket:$work/no-speech-server"
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
    # The game's remembered settings (zoom, palette) stay in the test's own folder.
    export XDG_CONFIG_HOME="$work/config"
    # Nor the player's own puzzles on this machine.
    export XDG_DATA_HOME="$work/data"
}

stop_xsession() {
    local pid
    for pid in $wm_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}

cleanup_xsession() {
    if [ -n "$game" ]; then
        kill "$game" 2>/dev/null || true
        wait "$game" 2>/dev/null || true
    fi
    stop_xsession
    rm -rf "$work"
}
trap cleanup_xsession EXIT
