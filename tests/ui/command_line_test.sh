#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program's command line: --help and --version answer on standard output and
# exit 0 at once, with no display to open a window on and no speech server to speak to;
# a bad option or a stray argument gets one line on standard error and exit status 2.
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# No display, and an X platform that would abort the program if it tried to open a window.
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy SPEECHD_ADDRESS="unix_socket:$work/no-server"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run ARGS...: sets status, out, err
run() {
    timeout 10 "$program" "$@" >"$work/out" 2>"$work/err"
    status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

version=$(sed -n 's/^project(Quillow VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
for opt in --version -v; do
    run "$opt"
    [ "$status" -eq 0 ] || fail "$opt: exit status $status"
    [ "$(sed -n 1p "$work/out")" = "Quillow $version" ] || fail "$opt: printed '$out', not 'Quillow $version' first"
    [ "$(sed -n 2p "$work/out")" = "License GPL-3.0-or-later: GNU GPL version 3 or later" ] ||
        fail "$opt: the licence is not the second line: $out"
    [ -z "$err" ] || fail "$opt: wrote to standard error: $err"
done

for opt in --help -h; do
    run "$opt"
    [ "$status" -eq 0 ] || fail "$opt: exit status $status"
    for word in "Usage: quillow" --help --version --high-contrast "man 6 quillow"; do
        grep -qF -- "$word" "$work/out" || fail "$opt: the help does not mention '$word'"
    done
    [ -z "$err" ] || fail "$opt: wrote to standard error: $err"
done

# A mistake anywhere on the line wins over --help: the player learns of it.
for args in "--frobnicate" "--help --frobnicate" "puzzles.qlz" "-x"; do
    # shellcheck disable=SC2086
    run $args
    [ "$status" -eq 2 ] || fail "'$args': exit status $status, not 2"
    [ -z "$out" ] || fail "'$args': wrote to standard output: $out"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "'$args': not one line on standard error: $err"
    last=${args##* }
    grep -qF -- "'$last'" "$work/err" || fail "'$args': the error does not name '$last': $err"
done

# An answer that cannot be written is not a success; an escape sequence is shown, not run.
"$program" --help >/dev/full 2>/dev/null && fail "--help >/dev/full: exit status 0"
run $'--\e[2Jclear'
grep -qF -- "'--\x1b[2Jclear'" "$work/err" || fail "the escape sequence reached the terminal: $err"
[ "$failures" -eq 0 ] || exit 1
echo "--help, --version and bad options answered as they should"
