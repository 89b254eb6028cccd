#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The layers point down: app -> ui -> speech, sound -> game. Fails, naming the file and
# line, when a file of src/ includes a layer above its own.
#
#   tests/check_layers.sh [source folder]
cd "${1:-$(dirname "$0")/..}" || exit 2
status=0
# above LAYER FORBIDDEN...: the includes of src/LAYER must not reach FORBIDDEN.
above() {
    layer=$1
    shift
    for upper in "$@"; do
        found=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]$upper/" \
            --include='*.cpp' --include='*.h' "src/$layer")
        [ -n "$found" ] || continue
        echo "$found" | sed "s|\$|    <- src/$layer includes $upper/, a layer above it|"
        status=1
    done
}
above game app ui speech sound
above speech app ui
above sound app ui
above ui app
exit $status
