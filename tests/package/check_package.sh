#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a player gets it:
#
#   tests/package/check_package.sh [FAKE_SPEECH_SERVER]
#
# builds it (scripts/build-package); checks it with lintian, its desktop entry with
# desktop-file-validate, its software centre data with appstreamcli and its manual page
# with man; installs it with apt-get (as root; otherwise, or when a Quillow package is
# already installed, it unpacks it into a scratch root instead); checks the licence in
# the installed copyright file and the installed software centre data; starts the
# installed game through its launcher, headless, until it has announced the puzzle at
# the stand-in speech server; and removes the package again, checking that every file
# it brought is gone. QUILLOW_PACKAGE_SCRATCH_ROOT=1 asks for the scratch root even as
# root. Any failure ends it with a non-zero status, and the package is never
# left installed.
set -euo pipefail
cd "$(dirname "$0")/../.."
source=$PWD
server=${1:-$source/build/dev/tests/speech/fake_speech_server}
work=$(mktemp -d /tmp/quillow-package.XXXXXX)
installed=""
game=""
speech=""

fail() {
    echo "FAILED: $*" >&2
    exit 1
}
cleanup() {
    local status=$?
    [ -n "$game" ] && kill "$game" 2>/dev/null && wait "$game" 2>/dev/null
    [ -n "$speech" ] && kill "$speech" 2>/dev/null && wait "$speech" 2>/dev/null
    if [ -n "$installed" ]; then
        echo "Removing the package after a failure" >&2
        apt-get remove --purge -y -qq quillow >/dev/null 2>&1 || dpkg --purge quillow >/dev/null 2>&1 ||
            echo "COULD NOT REMOVE the quillow package: apt-get remove --purge quillow" >&2
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

if [ ! -x "$server" ]; then
    cmake --preset dev >/dev/null
    cmake --build --preset dev --target fake_speech_server >/dev/null
fi

echo "-- Building the package"
deb=$(scripts/build-package 2>"$work/build.log") || { cat "$work/build.log" >&2; fail "the package did not build"; }
echo "$deb"
dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Depends\|Recommends\|Section\):/  &/p'

echo "-- lintian"
# Errors and warnings fail the check; notes for information are shown.
lintian_status=0
lintian --fail-on error,warning --info "$deb" >"$work/lintian" 2>&1 || lintian_status=$?
grep -v '^running with root' "$work/lintian" || true # lintian dislikes root, but works
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors or warnings"
echo "lintian: no errors, no warnings"

echo "-- The files that the package brings"
mkdir "$work/unpacked"
dpkg-deb -x "$deb" "$work/unpacked"
u=$work/unpacked
desktop-file-validate "$u/usr/share/applications/io.github.quillow.Quillow.desktop" ||
    fail "desktop-file-validate"
# The software centre data, and the desktop entry and icon it names, as installed.
appstreamcli validate-tree --no-net "$u" || fail "appstreamcli validate-tree"
man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
    "$u/usr/share/man/man6/quillow.6.gz" 2>&1 >/dev/null)
[ -z "$man_warnings" ] || fail "the manual page has faults: $man_warnings"
for size in 16 24 32 48 64 128 256; do
    [ -s "$u/usr/share/icons/hicolor/${size}x${size}/apps/io.github.quillow.Quillow.png" ] ||
        fail "no ${size}x${size} icon"
done
echo "desktop entry, software centre data, manual page and icons are sound"

echo "-- Installing"
root=""
if [ -z "${QUILLOW_PACKAGE_SCRATCH_ROOT:-}" ] && [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null &&
    ! dpkg-query -W -f='${db:Status-Status}' quillow 2>/dev/null | grep -q installed; then
    installed=yes
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" \
        >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get install"; }
    dpkg -L quillow >"$work/files"
    echo "installed with apt-get: $(wc -l <"$work/files") paths"
    [ "$(dpkg-query -W -f='${Version}' quillow)" = "$(dpkg-deb -f "$deb" Version)" ] ||
        fail "the installed version is not the package's"
    page=$(man -w 6 quillow 2>/dev/null || true)
    if [ -n "$page" ]; then
        MANPAGER=cat MANWIDTH=80 man 6 quillow 2>/dev/null | grep -q "PUZZLE FILES" ||
            fail "man 6 quillow does not show the manual page"
        echo "man 6 quillow shows $page"
    else
        # Slimmed-down systems leave manual pages out (dpkg path-exclude).
        echo "NOTE: man 6 quillow finds no page here (manual pages excluded on this system?)"
    fi
else
    # Not root, or the player's own Quillow installed, or asked for: a scratch root
    # leaves the system alone.
    root=$work/root
    cp -a "$u" "$root"
    echo "unpacked into a scratch root, $root"
fi

grep -qx "License: GPL-3.0-or-later" "$root/usr/share/doc/quillow/copyright" ||
    fail "the installed copyright file does not give GPL-3.0-or-later"
appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.quillow.Quillow.metainfo.xml" ||
    fail "the installed software centre data does not validate"

echo "-- Starting the installed game headless, to its first announcement"
launcher=$root/usr/games/quillow
[ -L "$launcher" ] || fail "the launcher $launcher is not a symbolic link"
version=$(dpkg-deb -f "$deb" Version)
# The game's version is the package's without its Debian revision.
[ "$("$launcher" --version | sed -n 1p)" = "Quillow ${version%-*}" ] ||
    fail "the installed quillow --version does not name the package's version"
mkdir -p "$work/data" "$work/config" "$work/cwd"
"$server" "$work/speech" >"$work/speech-address" &
speech=$!
for _ in $(seq 100); do [ -s "$work/speech-address" ] && break; sleep 0.1; done
address=$(head -n 1 "$work/speech-address")
[ -n "$address" ] || fail "the stand-in speech server did not start"
# An empty current folder: the sounds must come from the program's folder.
(cd "$work/cwd" && QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy SPEECHD_ADDRESS="$address" \
    XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work" \
    exec "$launcher") >"$work/stdout" 2>"$work/stderr" &
game=$!
said() { grep -q "^speak $1" "$work/speech" 2>/dev/null; }
for _ in $(seq 600); do
    said "The category is, " && break
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
done
if ! said "The category is, "; then
    echo "--- the game's standard error:" >&2
    cat "$work/stderr" >&2
    echo "--- what it said:" >&2
    cat "$work/speech" >&2 || true
    fail "the installed game did not announce its puzzle"
fi
echo "first announcement: $(grep -m1 '^speak ' "$work/speech" | cut -c7-)"
echo "the puzzle: $(grep -m1 '^speak The category is, ' "$work/speech" | cut -c7-)"
! grep -q "cannot play\|no sound\|Run-time error" "$work/stderr" ||
    { cat "$work/stderr" >&2; fail "the installed game could not find a sound or a puzzle"; }
kill "$game"
wait "$game" 2>/dev/null || true
game=""

if [ -n "$installed" ]; then
    echo "-- Removing"
    DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -qq quillow >"$work/apt.log" 2>&1 ||
        { cat "$work/apt.log" >&2; fail "apt-get remove"; }
    installed=""
    left=()
    while IFS= read -r path; do
        # Shared folders (/usr/share, ...) stay; our own folders and all files must go.
        if [ -d "$path" ] && [ ! -L "$path" ]; then
            case "$path" in *quillow*) left+=("$path") ;; esac
        elif [ -e "$path" ] || [ -L "$path" ]; then
            left+=("$path")
        fi
    done <"$work/files"
    [ ${#left[@]} -eq 0 ] || fail "left behind after removal: ${left[*]}"
    ! dpkg-query -W -f='${db:Status-Status}' quillow 2>/dev/null | grep -q installed ||
        fail "dpkg still lists quillow as installed"
    echo "removed: every file of the package is gone"
fi
echo "The package is sound."
