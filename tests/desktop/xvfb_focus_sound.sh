#!/usr/bin/env bash
# The window losing the focus holds the sound, and getting it back lets it play on: the game
# itself under a virtual X server, its sound through SDL's disk driver, the focus moved away
# to the screen's root window and back by xdotool.
# Usage (inside xvfb-run with a 1280x720 screen): xvfb_focus_sound.sh COALHAUL
set -euo pipefail
coalhaul=$1
source "$(dirname "$0")/lib.sh"

raw="$dir/out.raw"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$raw" \
    "$coalhaul" --store "$dir/settings.db" --size 1280x720 --trace >"$dir/game.trace" \
    2>"$dir/game.err" &
child=$!
wait_for "$dir/game.trace" 'scene 1 "Main menu"' 30 ||
    say_and_fail "the main menu did not come up" "$dir/game.trace" "$dir/game.err"
window=$(xdotool search --name '^Coalhaul$' | head -n 1)
root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
bytes() { stat -c %s "$raw"; }
xdotool windowfocus "$window"
wait_heard "$raw" 60 || say_and_fail "the menu music never started" "$dir/game.err"
sleep 1.5
heard_from=$(bytes)
sleep 1
xdotool windowfocus "$root"
sleep 0.5  # the focus change reaches the game, and the buffer already mixed plays out
held_from=$(bytes)
sleep 1.5
back_at=$(bytes)
xdotool windowfocus "$window"
sleep 1.5
kill -TERM "$child"
wait "$child" || true
child=

# RMS amplitude of the left channel over a stretch of the file, in bytes from its start.
rms() {
    sox -t raw -r 48000 -e signed -b 16 -c 2 "$raw" -n \
        trim "$(($1 / 4))s" "$((($2 - $1) / 4))s" remix 1 stat 2>&1 |
        awk '/^RMS +amplitude/ { print $3 }'
}
heard=$(rms "$heard_from" "$((heard_from + 48000 * 4))")
held=$(rms "$held_from" "$back_at")
again=$(rms "$((back_at + 48000 * 4 / 2))" "$(bytes)")
echo "RMS amplitude with the focus: $heard; without it: $held; with it again: $again"
awk -v a="$heard" -v b="$held" -v c="$again" 'BEGIN { exit !(a > 0.02 && b < 0.0005 && c > 0.02) }' ||
    say_and_fail "the sound did not follow the focus" "$dir/game.err"
