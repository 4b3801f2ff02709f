#include "platform/driving_controls.h"

#include <algorithm>

#include "platform/engine.h"

namespace coal {

COAL_DESCRIBE(DrivingControls,
              (std::vector<FieldInfo>{
                  field<&DrivingControls::vehicle>("vehicle"),
                  field<&DrivingControls::accelerator>("accelerator"),
                  field<&DrivingControls::brake>("brake"),
                  field<&DrivingControls::steerLeft>("steerLeft"),
                  field<&DrivingControls::steerRight>("steerRight"),
              }),
              (std::vector<OpInfo>{
                  op<&DrivingControls::AcceleratorDown>("AcceleratorDown"),
                  op<&DrivingControls::AcceleratorUp>("AcceleratorUp"),
                  op<&DrivingControls::BrakeDown>("BrakeDown"),
                  op<&DrivingControls::BrakeUp>("BrakeUp"),
                  op<&DrivingControls::SteerLeftDown>("SteerLeftDown"),
                  op<&DrivingControls::SteerLeftUp>("SteerLeftUp"),
                  op<&DrivingControls::SteerRightDown>("SteerRightDown"),
                  op<&DrivingControls::SteerRightUp>("SteerRightUp"),
              }));

void DrivingControls::onPhysicsStep() {
    VehicleController& v = vehicle->needVehicle();
    v.throttle = accelerator ? 1.0f : 0.0f;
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
    const float want = (steerRight ? 1.0f : 0.0f) - (steerLeft ? 1.0f : 0.0f);
    const float follow = std::min(1.0f, Engine::current().fixedStep() / kSteerLag);
    v.steer += (want - v.steer) * follow;
}

void DrivingControls::onDisable() {
    accelerator = brake = steerLeft = steerRight = false;
    if (SceneObject* o = vehicle.get())
        if (VehicleController* v = o->vehicle.get()) v->throttle = v->brake = v->steer = 0;
}

}  // namespace coal
