#!/usr/bin/env bash
# The window and the sound are a module the game loads only when a run opens a window: a
# headless script loads neither it nor SDL, as the dynamic loader's own account (LD_DEBUG)
# tells; the same script with --window loads it and prints the same trace. Without the module a
# script says so in one line and goes on headless, its trace the same again; the game itself,
# which is nothing without its window, ends with status 2 and that line.
# Usage: window_module.sh COALHAUL
set -euo pipefail
coalhaul=$1
source "$(dirname "$0")/lib.sh"

printf 'start\nuntil scene 1 within 6\nframes 2\n' >"$dir/menu.scn"

LD_DEBUG=files "$coalhaul" scenario "$dir/menu.scn" >"$dir/headless.trace" 2>"$dir/headless.ld"
if grep -E 'coalhaul-window|libSDL2|libGL|libX11|libpulse' "$dir/headless.ld" >"$dir/loaded"; then
    say_and_fail "a headless run loaded window libraries" "$dir/loaded"
fi
grep -q 'file=' "$dir/headless.ld" ||
    say_and_fail "LD_DEBUG said nothing: the check cannot see what is loaded" "$dir/headless.ld"
echo "headless: $(grep -c 'calling init' "$dir/headless.ld") libraries set up, none of the window's"

SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LD_DEBUG=files \
    "$coalhaul" scenario --window --mute "$dir/menu.scn" >"$dir/window.trace" 2>"$dir/window.ld"
grep -q 'file=.*coalhaul-window\.so' "$dir/window.ld" ||
    say_and_fail "a windowed run did not load the window module" "$dir/window.ld"
cmp -s "$dir/headless.trace" "$dir/window.trace" ||
    say_and_fail "the trace differs with the window" "$dir/headless.trace" "$dir/window.trace"
echo "with --window: the module loaded, the trace the same"

# The game without its module: a copy of the program alone in a folder.
mkdir "$dir/alone"
cp "$coalhaul" "$dir/alone/coalhaul"
status=0
"$dir/alone/coalhaul" scenario --window "$dir/menu.scn" >"$dir/alone.trace" 2>"$dir/alone.err" ||
    status=$?
[ "$status" -eq 0 ] || say_and_fail "without the module the script ended with $status" "$dir/alone.err"
cmp -s "$dir/headless.trace" "$dir/alone.trace" ||
    say_and_fail "without the module the trace differs" "$dir/alone.trace"
[ "$(grep -c 'window cannot be loaded' "$dir/alone.err")" -eq 1 ] &&
    grep -q 'goes on without a window' "$dir/alone.err" ||
    say_and_fail "without the module the script did not say so in one line" "$dir/alone.err"
status=0
"$dir/alone/coalhaul" --mute >/dev/null 2>"$dir/game.err" || status=$?
[ "$status" -eq 2 ] || say_and_fail "the game without its module ended with $status, not 2" \
    "$dir/game.err"
[ "$(wc -l <"$dir/game.err")" -eq 1 ] && grep -q 'window cannot be loaded' "$dir/game.err" ||
    say_and_fail "the game without its module did not say why in one line" "$dir/game.err"
echo "without the module: $(cat "$dir/game.err")"
