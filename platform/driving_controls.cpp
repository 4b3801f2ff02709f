/*
 * Button operations only flip flags; the physics step turns those flags into values on the
 * vehicle's controller, and disabling clears both sides. Steering carries over from step to step
 * in the controller itself, while throttle and brake are worked out afresh each time.
 */
#include "platform/driving_controls.h"

#include <algorithm>

#include "platform/engine.h"

namespace coal {

COAL_DESCRIBE(DrivingControls,
              (std::vector<FieldInfo>{
                  COAL_FIELD(DrivingControls, vehicle),
                  COAL_FIELD(DrivingControls, accelerator),
                  COAL_FIELD(DrivingControls, brake),
                  COAL_FIELD(DrivingControls, steerLeft),
                  COAL_FIELD(DrivingControls, steerRight),
              }),
              (std::vector<OpInfo>{
                  COAL_OP(DrivingControls, AcceleratorDown),
                  COAL_OP(DrivingControls, AcceleratorUp),
                  COAL_OP(DrivingControls, BrakeDown),
                  COAL_OP(DrivingControls, BrakeUp),
                  COAL_OP(DrivingControls, SteerLeftDown),
                  COAL_OP(DrivingControls, SteerLeftUp),
                  COAL_OP(DrivingControls, SteerRightDown),
                  COAL_OP(DrivingControls, SteerRightUp),
                  COAL_OP(DrivingControls, ToggleView),
              }));

void DrivingControls::onPhysicsStep() {
    VehicleController& v = vehicle->needVehicle();
    v.throttle = accelerator ? 1.0f : 0.0f;
    // Reset every step, so letting go of the pedal releases the brake. A held brake also overrides
    // the accelerator in both branches below.
    v.brake = 0;
    if (brake) {
        // One pedal for both: it brakes a vehicle moving forward and, once it stands, backs it
        // up, so the player never needs a gear lever.
        if (v.speed() > kReverseBelow) {
            v.brake = 1;
            v.throttle = 0;
        } else {
            v.throttle = -1;
        }
    }
    // Both buttons held cancel out to 0, straight ahead.
    const float want = (steerRight ? 1.0f : 0.0f) - (steerLeft ? 1.0f : 0.0f);
    // With a 0.02 s step this is 0.1, so a held right button moves steer from 0 to 0.1, then 0.19.
    // The cap at 1 keeps a step longer than the lag from overshooting.
    const float follow = std::min(1.0f, Engine::current().fixedStep() / kSteerLag);
    v.steer += (want - v.steer) * follow;
}

void DrivingControls::ToggleView() {
    ViewInput& view = Engine::current().viewInput();
    view.cab = !view.cab;
}

void DrivingControls::onDisable() {
    accelerator = brake = steerLeft = steerRight = false;
    // Clearing the flags reaches the controller only through a physics step, so its values are
    // zeroed here directly; steering centres at once, without the lag.
    if (SceneObject* o = vehicle.get())
        if (VehicleController* v = o->vehicle.get()) v->throttle = v->brake = v->steer = 0;
}

}  // namespace coal
