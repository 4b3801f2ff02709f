// The parts the two level scenes share: the ground, the level screen (director, controller,
// buttons, pop-ups, pause panel, hint, cutscenes) and one LevelBuild per level of the scene.
#pragma once

#include <initializer_list>

#include "scenes/level_build.h"

namespace coal::game {

struct LevelEntry {
    int index;
    void (*build)(LevelBuild&);
};

// Which cutscenes the scene's levels play (the controller's fields left empty otherwise).
struct Cutscenes {
    bool level1 = false, level2 = false, level4 = false, level8 = false, level9 = false;
};

// `slots`: the length of the director's arrays (the highest level index of the scene + 1).
void buildLevelScene(Engine& e, size_t slots, std::initializer_list<LevelEntry> levels,
                     Cutscenes cutscenes);

// Where a level's square of ground is centred: levels sit side by side along x.
inline Vec3 levelOrigin(int index) {
    return {600.0f * static_cast<float>(index), 0, 0};
}

}  // namespace coal::game
