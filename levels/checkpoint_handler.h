// One checkpoint of a course: counts the truck through the playing level's checkpoints, whose
// state lives in that level's manager, and finishes the course at the last one.
#pragma once

#include "platform/eng.h"

namespace coal::game {

class CheckpointHandler : public Behaviour {
    COAL_BEHAVIOUR(CheckpointHandler)
  public:
    void onTriggerEnter(Collider& other) override;

    // The number of the last checkpoint of `level`'s course, its checkpoint count minus one;
    // -1 for the levels that have no course.
    static int32_t courseEnd(int level);
};

}  // namespace coal::game
