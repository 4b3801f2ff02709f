#include "platform/chase_camera.h"

#include <algorithm>
#include <cmath>

namespace coal {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegrees = kPi / 180.0f;

// An angle brought into (-pi, pi], so an ease towards it takes the short way round.
float wrapRadians(float a) {
    a = std::fmod(a + kPi, 2 * kPi);
    if (a <= 0) a += 2 * kPi;
    return a - kPi;
}

// How far an exponential ease with time constant `lag` goes in `dt`.
float ease(float dt, float lag) {
    return lag > 0 ? 1.0f - std::exp(-dt / lag) : 1.0f;
}

}  // namespace

float ChaseRig::clearance(const phys::World* world, phys::BodyId ignore, Vec3 from, Vec3 dir,
                          float length) const {
    if (!world || length <= 0) return length;
    // A sphere of the eye's clearance swept along the way: the eye may go as far as its centre
    // went before it touched anything, however thin or however far off the middle that is.
    auto hit = world->sphereCast(from, dir, kRadius, length, ignore);
    return hit ? std::min(hit->distance, length) : length;
}

phys::Pose ChaseRig::cab(const Target& t) const {
    // Just in front of the driver's face, above the steering wheel, looking ahead along the
    // vehicle as it pitches and rolls.
    Vec3 eye = t.pose.position + t.pose.rotation.rotate({0, 2.2f, 1.0f});
    if (t.hasSeat) eye = t.pose.position + t.pose.rotation.rotate(t.seat + Vec3{0, 0.45f, -0.12f});
    const Quat down = Quat::axisAngle({1, 0, 0}, 6 * kDegrees);
    return {eye, t.pose.rotation * down};
}

phys::Pose ChaseRig::follow(const phys::World* world, const Target& t, Vec3 offset, Vec3 aim,
                            const ViewInput& input, float dt) {
    dt = std::clamp(dt, 0.0f, 0.25f);
    Vec3 ahead = t.pose.rotation.rotate({0, 0, 1});
    ahead.y = 0;
    const float heading = ahead.length() > 1e-4f ? std::atan2(ahead.x, ahead.z) : heading_;
    const Vec3 pivot = t.pose.position + Vec3{0, kPivotHeight, 0};
    const float full = (Vec3{offset.x, offset.y - kPivotHeight, offset.z}).length();
    if (!had_ || !(target_ == t.id)) {
        // A new chase starts straight behind, as far out as the way allows.
        had_ = true;
        target_ = t.id;
        heading_ = heading;
        orbitYaw_ = orbitPitch_ = 0;
        sinceDrag_ = kReturnAfter;
        distance_ = full;
        seen_ = input;
    }

    // The drag since the last frame turns the orbit; with no drag for a while it eases back.
    const float dYaw = input.orbitYaw - seen_.orbitYaw,
                dPitch = input.orbitPitch - seen_.orbitPitch;
    seen_ = input;
    if (dYaw != 0 || dPitch != 0) {
        orbitYaw_ = wrapRadians(orbitYaw_ + dYaw * kDegrees);
        orbitPitch_ = std::clamp(orbitPitch_ + dPitch * kDegrees, -kPitchDown * kDegrees,
                                 kPitchUp * kDegrees);
        sinceDrag_ = 0;
    } else {
        sinceDrag_ += dt;
        if (sinceDrag_ >= kReturnAfter) {
            const float k = ease(dt, kReturnLag);
            orbitYaw_ -= orbitYaw_ * k;
            orbitPitch_ -= orbitPitch_ * k;
        }
    }
    heading_ = wrapRadians(heading_ + wrapRadians(heading - heading_) * ease(dt, kHeadingLag));
    if (input.cab) return cab(t);

    // The wanted eye: the offset in the frame of the smoothed heading plus the orbit, raised or
    // lowered about the pivot by the orbit's pitch.
    const float yaw = heading_ + orbitYaw_;
    const Vec3 fwd{std::sin(yaw), 0, std::cos(yaw)};
    const Vec3 right{fwd.z, 0, -fwd.x}, up{0, 1, 0};
    Vec3 arm = right * offset.x + up * (offset.y - kPivotHeight) + fwd * offset.z;
    if (orbitPitch_ != 0) arm = Quat::axisAngle(right, orbitPitch_).rotate(arm);
    const float len = arm.length();
    const Vec3 dir = len > 1e-4f ? arm * (1.0f / len) : Vec3{0, 0, -1};

    // In front of anything in the way at once; back out smoothly once it is clear.
    const float room = std::max(kMinDistance, clearance(world, t.body, pivot, dir, len));
    const float want = std::min(len, room);
    if (want < distance_)
        distance_ = want;
    else
        distance_ += (want - distance_) * ease(dt, kPullOutLag);
    distance_ = std::min(distance_, len);
    pulledIn_ = distance_ < len - 0.05f;

    const Vec3 eye = pivot + dir * distance_;
    const Vec3 at = t.pose.position + right * aim.x + up * aim.y + fwd * aim.z;
    Vec3 look = at - eye;
    // Pulled in close, the aim ahead would tip the view down onto the roof: look level ahead.
    if (look.length() < 1e-3f) look = fwd;
    return {eye, Quat::lookRotation(look)};
}

}  // namespace coal
