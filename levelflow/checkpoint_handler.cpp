/*
 * Moves the truck through a level's row of checkpoints. Each trigger entry by an object tagged
 * Truck picks the manager for the active scene and level, then switches off the current marker and
 * switches on the next, or runs that course's finishing action at the last one. Progress lives in
 * the manager's static checkPointNumber, so it is shared by all handlers of a course, and nothing
 * here resets it.
 */
#include "levelflow/checkpoint_handler.h"

#include <string_view>

#include "levelflow/game_manager.h"
#include "levels/level10_manager.h"
#include "levels/level12_manager.h"
#include "levels/level13_manager.h"
#include "levels/level2_manager.h"
#include "levels/level3_manager.h"
#include "levels/level4_manager.h"
#include "levels/level5_manager.h"
#include "levels/level7_manager.h"
#include "levels/level8_manager.h"
#include "levels/level9_manager.h"

namespace coal::game {

COAL_DESCRIBE(CheckpointHandler, (std::vector<FieldInfo>{}), (std::vector<OpInfo>{}));

namespace {

// One course step for a manager with advance limit `limit`: advance while below it, else run
// the course's finishing action.
template <class M, class Finish>
void courseStep(int32_t limit, Finish finish) {
    // A reference, so the increment below writes the manager's own counter. With limit 3 and a
    // start at 0, three entries move it to 1, 2 and 3, and the fourth runs finish. The checkpoints
    // array therefore needs limit + 1 entries. This function leaves the counter at the limit, so a
    // further entry would run finish again.
    int32_t& n = M::checkPointNumber;
    if (n < limit) {
        n = n + 1;
        M::instance->checkpoints[n - 1].setActive(false);
        M::instance->checkpoints[n].setActive(true);
    } else {
        finish(*M::instance.operator->());
    }
}

}  // namespace

void CheckpointHandler::onTriggerEnter(Collider& other) {
    static const Tag kTruck = Tag::of("Truck");
    const std::string_view scene = eng::activeSceneName();
    // Copied once, so at most one of the level tests below can match per entry, even if a
    // finishing action changes GameManager::levelNumber.
    const int32_t level = GameManager::levelNumber;
    const bool truck = other.owner && other.owner->tag == kTruck;
    if (scene == "Outer scene") {
        if (level == 1 && truck)
            courseStep<Level2Manager>(3, [](Level2Manager& m) {
                m.checkpoints[3].setActive(false);
                m.LoadFuel();
            });
        if (level == 2 && truck)
            courseStep<Level3Manager>(5, [](Level3Manager& m) { m.truckStopped(); });
        if (level == 3 && truck)
            courseStep<Level4Manager>(6, [](Level4Manager& m) {
                eng::log("GO AHEAD!!!!!!!!");
                m.checkpoints[6].setActive(false);
                m.truckStopped();
            });
        if (level == 8 && truck)
            courseStep<Level9Manager>(6, [](Level9Manager& m) {
                m.checkpoints[6].setActive(false);
                m.truckStopped();
            });
        // Index 10 goes with Level10Manager, while the other branches use the manager numbered one
        // above the index.
        if (level == 10 && truck)
            courseStep<Level10Manager>(7, [](Level10Manager& m) {
                m.checkpoints[7].setActive(false);
                m.truckStopped();
            });
        if (level == 11 && truck)
            courseStep<Level12Manager>(7, [](Level12Manager& m) {
                m.checkpoints[7].setActive(false);
                m.truckStopped();
            });
        if (level == 12 && truck)
            courseStep<Level13Manager>(16, [](Level13Manager& m) {
                m.checkpoints[16].setActive(false);
                m.truckStopped();
            });
    } else if (scene == "Cave Scene") {
        if (level == 4 && truck)
            courseStep<Level5Manager>(3, [](Level5Manager& m) {
                eng::log("GO AHEAD!!!!!!!!");
                m.checkpoints[3].setActive(false);
                m.truckStopper();
            });
        if (level == 6 && truck)
            courseStep<Level7Manager>(4, [](Level7Manager& m) {
                m.checkpoints[4].setActive(false);
                m.truckStopped();
            });
        if (level == 7 && truck)
            courseStep<Level8Manager>(8, [](Level8Manager& m) {
                m.checkpoints[8].setActive(false);
                m.truckStopped();
            });
    }
}

}  // namespace coal::game
