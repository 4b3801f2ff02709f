#!/usr/bin/env bash
# The menu's music as the audio device plays it, through SDL's disk driver (which writes the
# device's output to a file in real time): audible with music on, silent with music and sound
# switched off. The first second of the menu is measured, after the splash, whose music plays
# before the menu has read the settings.
# Usage: sound_disk.sh COALHAUL on|off
set -euo pipefail
coalhaul=$1
mode=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

{
    [ "$mode" = off ] && echo "store Music=1 Sound=1"
    echo "start"
    echo "until scene 1 within 10"
    echo "wait 1.5"
} >"$dir/menu.scn"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/out.raw" \
    "$coalhaul" scenario --window --realtime "$dir/menu.scn" >"$dir/trace" 2>"$dir/err" || {
    echo "the scenario failed:"; cat "$dir/trace" "$dir/err"; exit 1; }

stat_of() {  # the RMS amplitude of the left channel over the last $1 seconds
    sox -t raw -r 48000 -e signed -b 16 -c 2 "$dir/out.raw" -n trim "-$1" remix 1 stat 2>&1 |
        awk '/^RMS +amplitude/ { print $3 }'
}
bytes=$(stat -c %s "$dir/out.raw")
seconds=$(awk -v b="$bytes" 'BEGIN { printf "%.2f", b / (48000 * 4) }')
rms=$(stat_of 1.0)
echo "$seconds s of sound written; RMS amplitude over the menu's last second: $rms"
awk -v s="$seconds" 'BEGIN { exit !(s >= 3) }' || { echo "too little sound was written"; exit 1; }
if [ "$mode" = on ]; then
    # The music plays at 0.8 of full scale with its own envelope: well above a whisper.
    awk -v r="$rms" 'BEGIN { exit !(r > 0.02) }' || { echo "the menu music is not heard"; exit 1; }
else
    awk -v r="$rms" 'BEGIN { exit !(r < 0.0005) }' || { echo "sound is heard with music and sound off"; exit 1; }
fi
