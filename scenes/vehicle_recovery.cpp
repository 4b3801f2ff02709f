#include "scenes/vehicle_recovery.h"

#include <cmath>
#include <string>
#include "levels/game_manager.h"
#include "scenes/level_screen.h"

namespace coal::game {

COAL_DESCRIBE(VehicleRecovery, (std::vector<FieldInfo>{}), (std::vector<OpInfo>{}));

void VehicleRecovery::onStart() {
    // A vehicle starts with the level it belongs to, the one being played.
    square = levelOrigin(GameManager::levelNumber);
    startAt_ = object().worldPosition();
    startTurn_ = object().worldRotation();
}

void VehicleRecovery::onPhysicsStep() {
    SceneObject& o = object();
    const VehicleController* v = o.vehicle.get();
    // Only a vehicle the driver has: one held still, or handed over to a cut-scene, stays.
    if (!v || !v->enabled || !o.body || o.body->kinematic || !o.body->body) {
        onSide_ = 0;
        return;
    }
    const Vec3 at = o.worldPosition();
    const bool away = std::fabs(at.x - square.x) > kReach || std::fabs(at.z - square.z) > kReach;
    const bool under = at.y < square.y + kBelow;
    const Vec3 up = o.worldRotation().rotate({0, 1, 0});
    onSide_ = up.y < kUprightY ? onSide_ + Engine::current().fixedStep() : 0;
    if (away || under || onSide_ >= kSideways) putBack();
}

void VehicleRecovery::putBack() {
    onSide_ = 0;
    // The checkpoint on show is the next one; the one before it was the last passed.
    int next = -1;
    for (size_t i = 0; i < course.size(); ++i)
        if (SceneObject* cp = course.get(i); cp && cp->activeSelf()) {
            next = static_cast<int>(i);
            break;
        }
    Vec3 at = startAt_;
    Quat turn = startTurn_;
    const char* where = "AT ITS START";
    if (next > 0) {
        if (SceneObject* last = course.get(static_cast<size_t>(next - 1))) {
            at = last->worldPosition();
            Vec3 ahead = course.get(static_cast<size_t>(next))->worldPosition() - at;
            ahead.y = 0;
            if (ahead.length() > 0.1f) turn = Quat::lookRotation(ahead.normalized());
            where = "AT THE LAST CHECKPOINT";
        }
    }
    at.y += 0.2f;  // dropped onto its wheels
    SceneObject& o = object();
    Engine::current().physics().putBack(o.vehicle->vehicle, {at, turn});
    o.setWorldPose(at, turn);
    eng::log(std::string("VEHICLE IS BEING PUT BACK ON ITS WHEELS ") + where);
}

}  // namespace coal::game
