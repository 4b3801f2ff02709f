/*
 * Advances a course each time the truck enters a checkpoint's trigger. The active scene and the
 * level index together pick one manager, and courseStep then works on that manager's static
 * counter and checkpoint list, so the handlers hold no progress of their own. Below the course's
 * end the step swaps the reached checkpoint for the next one. At the end it runs the level's own
 * finishing action, which loads fuel or stops the truck.
 */
#include "levels/checkpoint_handler.h"

#include "game/scene_table.h"
#include "levels/game_manager.h"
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

// The number of each course's last checkpoint, by level index: a level scene builds exactly one
// checkpoint more than this, or the course ends early or runs off its end.
constexpr int32_t kCourseEnd[kLevelCount] = {-1, 3, 5, 6, 3, -1, 4, 8, 6, -1, 7, 7, 16};

// One course step for a manager with advance limit `limit`: advance while below it, else run
// the course's finishing action.
template <class M, class Finish>
void courseStep(int32_t limit, Finish finish) {
    // A reference to the manager's static counter, so the increment below is seen by every
    // checkpoint of the course.
    int32_t& n = M::checkPointNumber;
    // With a limit of 3, entries at 0, 1 and 2 advance the course, and the entry at 3 finishes it.
    if (n < limit) {
        n = n + 1;
        // The counter has already moved, so n - 1 is the checkpoint just reached and n the next:
        // going from 0 to 1 hides 0 and shows 1. The index never passes the limit, which is why
        // the list needs limit + 1 entries.
        M::instance->checkpoints[n - 1].setActive(false);
        M::instance->checkpoints[n].setActive(true);
    } else {
        finish(*M::instance.operator->());
    }
}

}  // namespace

int32_t CheckpointHandler::courseEnd(int level) {
    // The range is tested before the table is read, so an unknown level gives -1 as well. Level 12
    // gives 16, a course of 17 checkpoints.
    return level >= 0 && level < kLevelCount ? kCourseEnd[level] : -1;
}

void CheckpointHandler::onTriggerEnter(Collider& other) {
    static const Tag kTruck = Tag::of("Truck");
    const int scene = eng::activeSceneIndex();
    const int32_t level = GameManager::levelNumber;
    // The owner is tested first, so a collider without one simply does not count as the truck.
    const bool truck = other.owner && other.owner->tag == kTruck;
    if (scene == kOuterScene) {
        // Manager names mostly run one ahead of the level index, as with level 1 and
        // Level2Manager, but level 10 goes with Level10Manager. Match by index here, not by name.
        if (level == 1 && truck)
            courseStep<Level2Manager>(kCourseEnd[1], [](Level2Manager& m) {
                m.checkpoints[kCourseEnd[1]].setActive(false);
                m.LoadFuel();
            });
        if (level == 2 && truck)
            courseStep<Level3Manager>(kCourseEnd[2], [](Level3Manager& m) { m.truckStopped(); });
        if (level == 3 && truck)
            courseStep<Level4Manager>(kCourseEnd[3], [](Level4Manager& m) {
                eng::log("GO AHEAD!!!!!!!!");
                m.checkpoints[kCourseEnd[3]].setActive(false);
                m.truckStopped();
            });
        if (level == 8 && truck)
            courseStep<Level9Manager>(kCourseEnd[8], [](Level9Manager& m) {
                m.checkpoints[kCourseEnd[8]].setActive(false);
                m.truckStopped();
            });
        if (level == 10 && truck)
            courseStep<Level10Manager>(kCourseEnd[10], [](Level10Manager& m) {
                m.checkpoints[kCourseEnd[10]].setActive(false);
                m.truckStopped();
            });
        if (level == 11 && truck)
            courseStep<Level12Manager>(kCourseEnd[11], [](Level12Manager& m) {
                m.checkpoints[kCourseEnd[11]].setActive(false);
                m.truckStopped();
            });
        if (level == 12 && truck)
            courseStep<Level13Manager>(kCourseEnd[12], [](Level13Manager& m) {
                m.checkpoints[kCourseEnd[12]].setActive(false);
                m.truckStopped();
            });
    } else if (scene == kCaveScene) {
        // The cave scene hosts the courses of levels 4, 6 and 7; the same index in the outer scene
        // does nothing.
        if (level == 4 && truck)
            courseStep<Level5Manager>(kCourseEnd[4], [](Level5Manager& m) {
                eng::log("GO AHEAD!!!!!!!!");
                m.checkpoints[kCourseEnd[4]].setActive(false);
                m.truckStopper();
            });
        if (level == 6 && truck)
            courseStep<Level7Manager>(kCourseEnd[6], [](Level7Manager& m) {
                m.checkpoints[kCourseEnd[6]].setActive(false);
                m.truckStopped();
            });
        if (level == 7 && truck)
            courseStep<Level8Manager>(kCourseEnd[7], [](Level8Manager& m) {
                m.checkpoints[kCourseEnd[7]].setActive(false);
                m.truckStopped();
            });
    }
}

}  // namespace coal::game
