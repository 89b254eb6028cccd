#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# A stand-in voice for speech-dispatcher's generic output module, for the screen-reader
# test: it says nothing, but takes as long as espeak-ng would to say the text on its
# standard input, and logs when each text starts, ends, and goes (cut off or done):
#
#   start TIME TEXT / end TIME TEXT (said to its end) / gone TIME TEXT (cut off)
#   (TIME in seconds since 1970)
#
#   standin_voice.sh LOG
log=$1
text=$(cat)
now() { date +%s.%N; }
printf 'start %s %s\n' "$(now)" "$text" >>"$log"
# speech-dispatcher stops a text by killing its process group: a watcher in a session of
# its own notes when this process is gone (or a zombie). It lets go of every file the
# module handed down, or the module would wait for it before speaking on.
done_mark="$log.$$.done"
setsid bash -c '
for fd in /proc/$$/fd/*; do
    n=${fd##*/}
    [ "$n" -gt 2 ] 2>/dev/null && eval "exec $n>&-" 2>/dev/null
done
while [ "$(cut -d" " -f3 "/proc/$1/stat" 2>/dev/null || echo gone)" != gone ] &&
    [ "$(cut -d" " -f3 "/proc/$1/stat" 2>/dev/null)" != Z ]; do
    sleep 0.05
done
if [ -e "$4" ]; then rm -f "$4"; else printf "gone %s %s\n" "$(date +%s.%N)" "$2" >>"$3"; fi' \
    watcher "$$" "$text" "$log" "$done_mark" </dev/null >/dev/null 2>&1 &
# espeak-ng writes 16-bit mono samples at 22050 Hz after a 44-byte header.
bytes=$(printf '%s' "$text" | espeak-ng --stdout --stdin 2>/dev/null | wc -c)
seconds=$(awk -v b="$bytes" 'BEGIN { s = (b - 44) / 44100; if (s < 0.05) s = 0.05; printf "%.3f", s }')
sleep "$seconds"
printf 'end %s %s\n' "$(now)" "$text" >>"$log"
: >"$done_mark"
