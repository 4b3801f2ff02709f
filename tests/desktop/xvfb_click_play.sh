#!/usr/bin/env bash
# A real click on the Play button of the game itself (`coalhaul` with no subcommand), under a
# virtual X server: the window is made smaller, so the interface is laid out again for its new
# size; xdotool moves the pointer to the button's rectangle, as the layout gives it for that
# size, and clicks; the loading screen follows.
# Usage (inside xvfb-run with a 1280x720 screen): xvfb_click_play.sh COALHAUL
set -euo pipefail
coalhaul=$1
source "$(dirname "$0")/lib.sh"

# A player who has accepted the privacy notice, so nothing lies over the button.
store="$dir/settings.db"
cat >"$dir/ready.scn" <<'SCN'
start
until scene 1 within 10
frames 1
press PrivacyPolicy.OnDisablePolicy
frames 1
show button MainMenu.OnClick_PlayBtn.rect
SCN
"$coalhaul" scenario --store "$store" --size 960x540 "$dir/ready.scn" >"$dir/ready.trace"
rect=$(grep -F 'show button MainMenu.OnClick_PlayBtn.rect = active' "$dir/ready.trace") ||
    say_and_fail "the play button is not on screen" "$dir/ready.trace"
read -r cx cy <<<"$(rect_centre "$rect")"
echo "the play button at 960x540: ${rect#*= }; clicking at $cx,$cy"

"$coalhaul" --store "$store" --size 1280x720 --mute --trace >"$dir/game.trace" 2>"$dir/game.err" &
child=$!
wait_for "$dir/game.trace" 'scene 1 "Main menu"' 30 ||
    say_and_fail "the main menu did not come up" "$dir/game.trace" "$dir/game.err"
# At 1280x720 the button lies elsewhere: a click that hits it proves the new layout.
xdotool search --name '^Coalhaul$' windowsize --sync 960 540
point_at "$cx" "$cy"
sleep 0.3
xdotool click 1
wait_for "$dir/game.trace" 'scene 2 "Loading"' 15 ||
    say_and_fail "the click on Play did not open the loading screen" "$dir/game.trace" \
        "$dir/game.err"
# SDL turns SIGTERM into a quit: the game closes its window and ends as when the player does.
kill -TERM "$child"
status=0
wait "$child" || status=$?
child=
[ "$status" -eq 0 ] || say_and_fail "the game ended with status $status" "$dir/game.err"
echo "the loading screen followed the click in the resized window"
