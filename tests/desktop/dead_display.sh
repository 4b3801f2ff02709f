#!/usr/bin/env bash
# A DISPLAY that names no X server: SDL falls back to drawing off screen, and the game says so
# rather than run where nobody sees it.
# Usage: dead_display.sh COALHAUL
set -euo pipefail
coalhaul=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for n in $(seq 4000 4100); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || break
done
printf 'start\nframes 1\n' >"$dir/short.scn"
status=0
env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY=":$n" SDL_AUDIODRIVER=dummy \
    "$coalhaul" scenario --window --mute "$dir/short.scn" >/dev/null 2>"$dir/err" || status=$?
if ! grep -q "log video driver: .*the display :$n cannot be reached" "$dir/err"; then
    echo "a dead DISPLAY (:$n, status $status) was not told:"
    cat "$dir/err"
    exit 1
fi
echo "the dead display :$n was told: $(grep 'video driver' "$dir/err")"
