#!/bin/sh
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
# speech-dispatcher stops a text by killing its process: a watcher outside the process
# group notes when this one is gone.
done_mark="$log.$$.done"
setsid sh -c 'while kill -0 "$1" 2>/dev/null; do sleep 0.05; done
if [ -e "$4" ]; then rm -f "$4"; else printf "gone %s %s\n" "$(date +%s.%N)" "$2" >>"$3"; fi' \
    watcher "$$" "$text" "$log" "$done_mark" </dev/null >/dev/null 2>&1 &
# espeak-ng writes 16-bit mono samples at 22050 Hz after a 44-byte header.
bytes=$(printf '%s' "$text" | espeak-ng --stdout --stdin 2>/dev/null | wc -c)
seconds=$(awk -v b="$bytes" 'BEGIN { s = (b - 44) / 44100; if (s < 0.05) s = 0.05; printf "%.3f", s }')
sleep "$seconds"
printf 'end %s %s\n' "$(now)" "$text" >>"$log"
: >"$done_mark"
