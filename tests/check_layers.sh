#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The layers point down: app -> ui -> speech, sound -> game. Fails, naming the file and
# line, when a file of src/ includes a layer above its own.
#
#   tests/check_layers.sh [source folder]
cd "${1:-$(dirname "$0")/..}" || exit 2
status=0
# The one crossing still standing: the speech class registers its farewell with the
# toolkit's AtEnd, until that hook moves down into src/game. Remove the line then.
allowed='^src/speech/clsDWIXSpeech\.cpp:[0-9]*:#include "ui/Toolkit\.h"$'
# above LAYER FORBIDDEN...: the includes of src/LAYER must not reach FORBIDDEN.
above() {
    layer=$1
    shift
    for upper in "$@"; do
        found=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]$upper/" \
            --include='*.cpp' --include='*.h' "src/$layer" | grep -v "$allowed")
        [ -n "$found" ] || continue
        echo "$found" | sed "s|\$|    <- src/$layer includes $upper/, a layer above it|"
        status=1
    done
}
above game app ui speech sound
above speech app ui
above sound app ui
above ui app
grep -qF '#include "ui/Toolkit.h"' src/speech/clsDWIXSpeech.cpp ||
    echo "note: src/speech/clsDWIXSpeech.cpp no longer includes ui/Toolkit.h; drop its allowance"
exit $status
