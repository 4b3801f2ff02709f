// "Cave Scene": the mine levels, indices 4-7.
#include "scenes/level_screen.h"
#include "scenes/scenes.h"
#include "scenes/world_parts.h"

namespace coal::game {

void buildCaveScene(Engine& e) {
    Cutscenes cuts;
    cuts.level8 = true;
    buildLevelScene(
        e, 8, {{4, &buildLevel4}, {5, &buildLevel5}, {6, &buildLevel6}, {7, &buildLevel7}}, cuts);

    // The sky and the ground all the levels stand on.
    if (!e.drawn()) return;
    underground(e, e.findByName("World"));
    dressGround(e.findByName("Ground"), paint::kCaveFloor);
}

}  // namespace coal::game
