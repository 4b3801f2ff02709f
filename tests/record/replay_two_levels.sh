#!/usr/bin/env bash
# The bot plays the first two levels only through input, recorded; the recording replayed
# headless prints the same trace as the recorded play, line for line.
# Usage: replay_two_levels.sh COALHAUL
set -euo pipefail
coalhaul=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

"$coalhaul" play --input --levels 2 --trace --record "$dir/play.scn" >"$dir/played.trace"
"$coalhaul" scenario "$dir/play.scn" >"$dir/replayed.trace"

lines=$(wc -l <"$dir/played.trace")
if ((lines < 300)); then
    echo "the recorded play printed only $lines trace lines"
    exit 1
fi
if ! cmp -s "$dir/played.trace" "$dir/replayed.trace"; then
    echo "the replay's trace differs from the recorded play's (< played, > replayed):"
    diff "$dir/played.trace" "$dir/replayed.trace" | head -20
    exit 1
fi
echo "the replay printed the recorded play's $lines trace lines"
