// The unlock rule of the levels that complete without the level controller's sequences.
#pragma once

#include "game/game_prefs.h"
#include "levels/game_manager.h"

namespace coal::game {

// Raises the stored "LevelUnlocked" by one only when the level just completed is the highest
// unlocked one, so replays and second completions change nothing.
inline void raiseUnlockedLevel() {
    raiseUnlockedAfter(GameManager::levelNumber);
}

}  // namespace coal::game
