// How a level takes a vehicle away from the player at its destination.
#pragma once

#include "platform/eng.h"

namespace coal::game {

// Holds the vehicle still where it stands: the body turns kinematic, the engine dies and the
// controller goes off, so no input and no physics moves it again this level. Both components
// are looked up first, so a vehicle missing one faults before anything about it changes.
inline void parkVehicle(const ObjRef& vehicle) {
    VehicleController& controller = vehicle->needVehicle();
    RigidBody& body = vehicle->needBody();
    body.setKinematic(true);
    controller.killEngine();
    controller.setEnabled(false);
}

}  // namespace coal::game
