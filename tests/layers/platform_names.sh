#!/bin/bash
# platform/ names nothing of the game: none of the game's class or operation names (those its
# descriptors register, as written in the game's folders) appears in the engine layer's sources.
# The game hands its content (looks, clips, hook order, button roles) to the engine at start-up.
# Plain lowercase words are left out: the engine may say "timer" or "report" in its own sense.
# Usage: platform_names.sh SOURCE_DIR
set -uo pipefail
cd "${1:?usage: platform_names.sh SOURCE_DIR}" || exit 2
game_dirs=(game ads frontend levels scenes)
names=$( (grep -rhoE 'COAL_DESCRIBE\([A-Za-z_0-9]+' "${game_dirs[@]}" | sed 's/COAL_DESCRIBE(//'
          grep -rhoE 'COAL_OP\([A-Za-z_0-9]+, *[A-Za-z_0-9]+' "${game_dirs[@]}" | sed -E 's/.*, *//') |
        grep '[A-Z_]' | sort -u)
count=$(wc -l <<<"$names")
if [ "$count" -lt 50 ]; then
    echo "found only $count of the game's names: has the way classes describe themselves changed?"
    exit 1
fi
found=$(grep -rnwF -f <(echo "$names") platform --include='*.h' --include='*.cpp')
if [ -n "$found" ]; then
    echo "$found"
    echo "platform/ names the game (above): hand the engine what it needs at start-up instead"
    exit 1
fi
echo "platform/ is free of the game's $count class and operation names"
