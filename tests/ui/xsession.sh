# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that play the real program in a real window: starts a display of
# our own (Xvfb on a free number) and a window manager on it, and keeps the game away
# from the machine's sound card, speech server and session bus.
#
#   work=...  (a temporary folder)
#   source xsession.sh; start_xsession || exit 1
#   (cd "$work" && exec ./quillow) & game=$!
# Sets DISPLAY and QT_QPA_PLATFORM. On exit the game (if $game is set), the window
# manager and the display are stopped and $work is removed.

display_pid="" game=""

start_xsession() {
    # The display is ours while the helper's input stays open: a coprocess holds it.
    coproc XDISPLAY { exec "$(dirname "${BASH_SOURCE[0]}")/xdisplay.sh" "$work"; }
    display_pid=$XDISPLAY_PID
    read -r -u "${XDISPLAY[0]}" DISPLAY || { echo "no display to play on"; return 1; }
    export DISPLAY QT_QPA_PLATFORM=xcb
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
    [ -z "$display_pid" ] || { kill "$display_pid" 2>/dev/null; wait "$display_pid" 2>/dev/null; } || true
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
