#!/bin/bash
# The include graph follows the layers, top to bottom:
#   app > scenes > levels > frontend > ads > game > window > audio > platform
# A source includes its own layer and those under it, never one above. Game code (levels/,
# frontend/, ads/, game/) comes into the engine layer through platform/eng.h alone.
# Usage: include_graph.sh SOURCE_DIR
set -uo pipefail
cd "${1:?usage: include_graph.sh SOURCE_DIR}" || exit 2
layers=(platform audio window game ads frontend levels scenes app)
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done
game_code=" game ads frontend levels "

bad=0 arrows=0
while IFS=: read -r file _ line; do
    from=${file%%/*}
    to=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1/' <<<"$line")
    layer=${to%%/*}
    [ "$layer" = "$to" ] && continue  # a header beside the source, not a layer's
    [ -n "${rank[$layer]+x}" ] || continue
    arrows=$((arrows + 1))
    if [ "${rank[$layer]}" -gt "${rank[$from]}" ]; then
        echo "$file includes $to: $from/ sits under $layer/; move the shared part down or turn the call around"
        bad=$((bad + 1))
    elif [[ $game_code == *" $from "* && $layer == platform && $to != platform/eng.h ]]; then
        echo "$file includes $to: game code reaches the engine through platform/eng.h only; add what it needs there"
        bad=$((bad + 1))
    fi
done < <(grep -rHnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "${layers[@]}" \
             --include='*.h' --include='*.cpp')

echo "include graph: $arrows arrows between layers, $bad against them"
[ "$bad" -eq 0 ]
