#!/usr/bin/env bash
# The ads drawn where the SDK shows them, and a real click on a full-screen ad's close button
# closing it, under a virtual X server. A loading screen that follows a completion shows the
# medium rectangle at the top and, half way, an interstitial over everything; the script waits
# while xdotool clicks the close button, and the ad closes as a script's `ad close` would.
# Usage (inside xvfb-run with a 1280x720 screen): xvfb_ad_close.sh COALHAUL
set -euo pipefail
coalhaul=$1
source "$(dirname "$0")/lib.sh"

# The close button: a tenth of the window's height on a side, a quarter side in from the top
# left corner (72 pixels at 18 from the corner of a 1280x720 window).
close_x=54 close_y=54
cat >"$dir/ads.scn" <<SCN
start
until scene 1 within 10
set LoadingScreen.adCheck true
set LoadingScreen.count 3
load 2
until scene 2
frames 2
show at 1069 330
show at 640 20
show at 500 470
screenshot $dir/custom.png
until log "show interstitial ads" within 10
frames 1
show at 300 500
show at $close_x $close_y
screenshot $dir/interstitial.png
until log "Interstitial ad1 full screen content closed." within 30
frames 1
show at 300 500
SCN
"$coalhaul" scenario --window --realtime --mute "$dir/ads.scn" >"$dir/trace" 2>"$dir/err" &
child=$!
wait_for "$dir/trace" "show at $close_x $close_y =" 30 ||
    say_and_fail "no interstitial came up" "$dir/trace" "$dir/err"
point_at "$close_x" "$close_y"
sleep 0.3
xdotool click 1
status=0
wait "$child" || status=$?
child=
[ "$status" -eq 0 ] || say_and_fail "the scenario ended with status $status" "$dir/trace" "$dir/err"

expect() {
    grep -qF -- "$1" "$dir/trace" || say_and_fail "expected: $1" "$dir/trace"
}
# The medium rectangle stands beside the loading screen's logo and name, not over them.
expect "show at 1069 330 = ad custom"
expect "show at 640 20 = \"Backdrop\""
expect "show at 500 470 = \"Backdrop\""
expect "show at 300 500 = ad interstitial #1"
expect "show at $close_x $close_y = ad interstitial #1 close"
expect "ad interstitial closed #1"
grep -E "show at 300 500 = " "$dir/trace" | tail -n 1 | grep -qv "= ad " ||
    say_and_fail "the interstitial is still drawn after its close" "$dir/trace"
# What was drawn: the medium rectangle's light card beside the logo, the interstitial's dark
# screen and its grey close button.
pixel_near "$dir/custom.png" 922 300 242 242 235
# Below the card the loading screen shows as it does at the window's edge.
pixel_near "$dir/custom.png" 500 470 $(pixel_of "$dir/custom.png" 20 470)
pixel_near "$dir/interstitial.png" 300 500 18 20 28
pixel_near "$dir/interstitial.png" $((close_x - 30)) $((close_y - 30)) 76 76 87
echo "the ads were drawn where the SDK shows them and the click closed the interstitial"
