#!/usr/bin/env bash
# The window's close button ends a run: `scenario --window` (paced in real time, and at the
# script's own speed) stops between two frames with a `fail` line and status 129, leaving the
# commands after it unrun; the game itself ends with 0, as when the player closes it. The close
# is the window manager's message that a close button sends, made by wm_close.
# Usage (inside xvfb-run with a 1280x720 screen): xvfb_close_button.sh COALHAUL WM_CLOSE
set -euo pipefail
coalhaul=$1
wm_close=$2
source "$(dirname "$0")/lib.sh"

# close_window ERRFILE: once the window is up and drawing, closes it as its button would.
close_window() {
    wait_for "$1" 'log video driver' 30 || say_and_fail "no window came up" "$1"
    local id
    id=$(xdotool search --sync --name '^Coalhaul$' | head -n 1)
    sleep 0.5
    "$wm_close" "$id"
}

printf 'start\nwait 600\nshow scene\n' >"$dir/long.scn"
for mode in --realtime ""; do
    "$coalhaul" scenario --window $mode --mute "$dir/long.scn" >"$dir/run.trace" 2>"$dir/run.err" &
    child=$!
    close_window "$dir/run.err"
    status=0
    timeout 20 tail --pid="$child" -f /dev/null || say_and_fail "scenario ${mode:-unpaced}: still running 20 s after the close" "$dir/run.trace"
    wait "$child" || status=$?
    child=
    [ "$status" -eq 129 ] ||
        say_and_fail "scenario ${mode:-unpaced}: status $status after the close, not 129" "$dir/run.trace" "$dir/run.err"
    # The close reaches the run at the next frame, in whichever command runs it (under load the
    # window may come up while `start` still draws its first frame).
    tail -n 1 "$dir/run.trace" | grep -qE '^[0-9]+ fail (start|wait 600): the window was closed; the run stops here$' ||
        say_and_fail "scenario ${mode:-unpaced}: the trace does not end with the close" "$dir/run.trace"
    ! grep -q ' show ' "$dir/run.trace" || say_and_fail "a command ran after the close" "$dir/run.trace"
    echo "scenario --window ${mode:-(unpaced)}: $(tail -n 1 "$dir/run.trace"), status 129"
done

"$coalhaul" --store "$dir/settings.db" --mute --trace >"$dir/game.trace" 2>"$dir/game.err" &
child=$!
close_window "$dir/game.err"
status=0
timeout 20 tail --pid="$child" -f /dev/null || say_and_fail "the game still runs 20 s after the close" "$dir/game.err"
wait "$child" || status=$?
child=
[ "$status" -eq 0 ] || say_and_fail "the game ended with status $status" "$dir/game.err"
echo "the game: closed, status 0"
