#!/usr/bin/env bash
# A recorded play killed with SIGKILL at a random moment leaves whole lines only, and the
# recording replays to the same trace as the killed play up to the frame it reached.
# Usage: killed_replay.sh COALHAUL
set -euo pipefail
coalhaul=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# The play flushes its trace a line at a time, so the killed play's own trace, written to a
# file, holds every line up to the moment it died.
killed=no
scale=1
for attempt in 1 2 3 4 5 6 7 8; do
    delay=$(awk -v r="$RANDOM" -v s="$scale" 'BEGIN { printf "%.3f", (0.05 + r / 32767 * 0.2) * s }')
    status=0
    rm -f "$dir"/store.db*
    rm -f "$dir/play.scn"
    timeout -s KILL "$delay" "$coalhaul" play --input --trace --store "$dir/store.db" \
        --record "$dir/play.scn" >"$dir/killed.trace" 2>/dev/null || status=$?
    # Killed before the recording began (a loaded machine starts slowly): try again.
    if ((status == 137)) && [[ -s $dir/play.scn ]]; then
        killed=yes
        break
    fi
    # Too early: wait longer next time; the play ended first: kill it sooner.
    if ((status == 137)); then scale=$(awk -v s="$scale" 'BEGIN { print s * 2 }'); else
        scale=$(awk -v s="$scale" 'BEGIN { print s / 2 }'); fi
done
if [[ $killed != yes ]]; then
    echo "the play ended before every kill (last status $status); nothing was tested"
    exit 1
fi

if [[ -s $dir/killed.trace && $(tail -c 1 "$dir/killed.trace" | od -An -c | tr -d ' ') != '\n' ]]; then
    echo "the killed play's trace does not end with a whole line: it was not flushed line by line"
    exit 1
fi
if [[ ! -s $dir/play.scn || $(tail -c 1 "$dir/play.scn" | od -An -c | tr -d ' ') != '\n' ]]; then
    echo "the recording does not end with a whole line:"
    tail -c 200 "$dir/play.scn"
    exit 1
fi
# The frame the recording reached: the sum of its frames lines.
reached=$(awk '$1 == "frames" { n += $2 } END { print n + 0 }' "$dir/play.scn")
"$coalhaul" scenario "$dir/play.scn" >"$dir/replayed.trace"
last=$(awk 'NF { f = $1 } END { print f + 0 }' "$dir/killed.trace")
echo "killed after ${delay} s: the play had traced up to frame $last, the recording reached frame $reached"
# Without input the recording writes its frames every ten seconds of them.
if ((reached + 600 < last)); then
    echo "the recording stops more than ten seconds of frames before the play's last trace line"
    exit 1
fi
awk -v f="$reached" '$1 + 0 < f' "$dir/killed.trace" >"$dir/killed.before"
awk -v f="$reached" '$1 + 0 < f' "$dir/replayed.trace" >"$dir/replayed.before"
if ! cmp -s "$dir/killed.before" "$dir/replayed.before"; then
    echo "before frame $reached the replay's trace differs from the killed play's (< killed, > replayed):"
    diff "$dir/killed.before" "$dir/replayed.before" | head -20
    exit 1
fi
echo "the replay matches the killed play's $(wc -l <"$dir/killed.before") trace lines before frame $reached"
