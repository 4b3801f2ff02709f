// The chase camera's rig: where the view of a driven vehicle is, frame after frame. It swings
// round behind the vehicle's heading with a lag (bumps and quick turns do not jerk the view), a
// drag orbits it and, once the drag has stopped for a moment, it comes back behind; a sphere
// cast from the vehicle to the wanted eye pulls it in front of whatever stands between, so the
// eye is never inside a wall, a building or the ground. In the cab view the eye sits in the
// driver's seat. The rig lives where the frame is drawn: nothing of the game reads it.
#pragma once

#include <cstdint>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/physics.h"

namespace coal {

// What the player's hands give the view: running totals of the drag's turn (degrees) and the
// cab switch. Input writes them; each rig keeps what it saw last and takes the difference.
struct ViewInput {
    float orbitYaw = 0, orbitPitch = 0;
    bool cab = false;
};

class ChaseRig {
  public:
    static constexpr float kHeadingLag = 0.3f;   // s: the swing round behind the heading
    static constexpr float kReturnAfter = 1.5f;  // s without a drag before the orbit eases back
    static constexpr float kReturnLag = 0.5f;    // s: the ease back behind
    static constexpr float kPitchDown = 25;      // degrees the orbit may lower the eye
    static constexpr float kPitchUp = 50;        // and raise it
    // m: the eye's clearance from what it meets, the radius of the sphere cast along the way; it
    // is more than the near plane's radius once pulled in (0.1 m away: under 0.2 m, however wide
    // the window), so the near plane never cuts into a wall.
    static constexpr float kRadius = 0.45f;
    static constexpr float kMinDistance = 1.2f;  // m from the pivot, however close a wall is
    static constexpr float kPullOutLag = 0.4f;   // s: back out once the way is clear again
    static constexpr float kPivotHeight = 1.4f;  // m above the vehicle's origin: casts start here

    struct Target {
        ObjectId id;
        phys::Pose pose;        // where the vehicle is drawn
        phys::BodyId body = 0;  // its own body, which the casts pass through
        bool hasSeat = false;
        Vec3 seat;  // the cab's steering wheel in the vehicle's frame, when it has one
    };

    // The eye this frame for a chase `offset` and `aim` (x right, y up, z ahead of the
    // vehicle's heading), `dt` seconds of game time after the last. `world` null: nothing is
    // in the way.
    phys::Pose follow(const phys::World* world, const Target& target, Vec3 offset, Vec3 aim,
                      const ViewInput& input, float dt);
    // The view is not a chase any more: the next one starts straight behind.
    void reset() { had_ = false; }

    bool pulledIn() const { return pulledIn_; }
    float orbitYaw() const { return orbitYaw_; }  // radians off the heading

  private:
    phys::Pose cab(const Target& target) const;
    float clearance(const phys::World* world, phys::BodyId ignore, Vec3 from, Vec3 dir,
                    float length) const;

    bool had_ = false;
    ObjectId target_;
    float heading_ = 0;                    // radians, the smoothed heading the rig sits behind
    float orbitYaw_ = 0, orbitPitch_ = 0;  // radians
    float sinceDrag_ = 0;
    float distance_ = 0;  // m from the pivot, after pulling in
    bool pulledIn_ = false;
    ViewInput seen_;
};

}  // namespace coal
