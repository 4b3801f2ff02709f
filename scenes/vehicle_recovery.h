// Puts a driven vehicle back on its wheels at the last checkpoint it passed (at its start when
// it has passed none) when it has left the level's square, fallen below the ground, or lain on
// its side for 3 s: the player never has to restart a level for a truck that went over.
#pragma once

#include "platform/engine.h"

namespace coal::game {

class VehicleRecovery : public Behaviour {
    COAL_BEHAVIOUR(VehicleRecovery)
  public:
    // The course in driving order (empty for a level without one), and the middle of the
    // level's square of ground (set at the start). Not fields of the game's: the course
    // belongs to its manager.
    ObjArray course;
    Vec3 square;

    static constexpr float kReach = 215;      // m from the square's middle, past its banks
    static constexpr float kBelow = -3;       // m: under the ground
    static constexpr float kSideways = 3;     // s on its side before it is put back
    static constexpr float kUprightY = 0.3f;  // the roof's up below this is lying on its side

    void onStart() override;
    void onPhysicsStep() override;

  private:
    void putBack();
    Vec3 startAt_;
    Quat startTurn_;
    float onSide_ = 0;
};

}  // namespace coal::game
