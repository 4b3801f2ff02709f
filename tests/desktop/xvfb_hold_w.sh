#!/usr/bin/env bash
# Holding W drives the truck forward: real key events from xdotool, under a virtual X server,
# reach the game's key handling in a level whose truck is handed over, and the truck moves.
# Usage (inside xvfb-run with a 1280x720 screen): xvfb_hold_w.sh COALHAUL
set -euo pipefail
coalhaul=$1
source "$(dirname "$0")/lib.sh"

# The last level: its truck is handed over once the 3 s instruction has gone.
cat >"$dir/drive.scn" <<'SCN'
store LevelUnlocked=12
start
set LevelSelection.levelNumber 12
load 4
until scene 4
wait 3.5
show Level13Manager.truck.rotation
show Level13Manager.truck.position
wait 4
show Level13Manager.truck.position
SCN
"$coalhaul" scenario --window --realtime --mute "$dir/drive.scn" >"$dir/trace" 2>"$dir/err" &
child=$!
wait_for "$dir/trace" "show Level13Manager.truck.position" 30 ||
    say_and_fail "the level did not start" "$dir/trace" "$dir/err"
# W stays down until the scenario has run its 4 s of game time: however slowly a loaded machine
# runs the frames, the truck has the throttle for all of them.
point_at 640 360
xdotool keydown w
status=0
wait "$child" || status=$?
child=
xdotool keyup w || true
[ "$status" -eq 0 ] || say_and_fail "the scenario ended with status $status" "$dir/trace" "$dir/err"

# How far the truck went along its own heading (the game's forward is +Z turned by the yaw).
moved=$(moved_forward "$dir/trace" Level13Manager.truck)
echo "the truck moved $moved m forward while W was held"
awk -v m="$moved" 'BEGIN { exit !(m > 3) }' ||
    say_and_fail "holding W did not drive the truck forward" "$dir/trace"
