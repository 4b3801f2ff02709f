// "Outer scene": the surface levels, indices 0-3 and 8-12.
#include "scenes/level_screen.h"
#include "scenes/scenes.h"
#include "scenes/world_parts.h"

namespace coal::game {

void buildOuterScene(Engine& e) {
    Cutscenes cuts;
    cuts.level1 = cuts.level2 = cuts.level4 = cuts.level9 = true;
    buildLevelScene(e, 13,
                    {{0, &buildLevel0},
                     {1, &buildLevel1},
                     {2, &buildLevel2},
                     {3, &buildLevel3},
                     {8, &buildLevel8},
                     {9, &buildLevel9},
                     {10, &buildLevel10},
                     {11, &buildLevel11},
                     {12, &buildLevel12}},
                    cuts);

    // The sky and the ground all the levels stand on.
    if (!e.drawn()) return;
    daylight(e, e.findByName("World"));
    dressGround(e.findByName("Ground"), paint::kGrass);
}

}  // namespace coal::game
