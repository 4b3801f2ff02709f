// The vehicles' looks: each kind of vehicle dressed in its body, cab, wheels, lamps and driver,
// and the mining machine's rotor. Looks only, added after a builder has made the objects the
// game counts, and only for an engine that is drawn (Engine::drawn).
#pragma once

#include "platform/engine.h"

namespace coal::game {

enum class Build { Truck, Dumper, Miner, Excavator };

struct VehicleLook {
    SceneObject* steeringWheel = nullptr;
    SceneObject* driver = nullptr;
    SceneObject* upper = nullptr;  // the excavator's turning house, arm and bucket
};

// Who sits in the cab: nobody, a driver from the start, or the player once boarded (drawn only
// while the vehicle is driven).
enum class Driver { None, Seated, Boards };

// Dresses `v` in the look of its kind around a chassis of this size (as vehicle() gives it):
// body, cab with glass, wheels that follow the physics wheels, lamps, and a driver whose hands
// the character hand IK holds to the steering wheel; a vehicle of the physics gets its steering
// wheel turned as it steers. A bare object (a stand-in for a cut-scene, a parked truck) is
// dressed the same, standing.
VehicleLook dressVehicle(Engine& e, SceneObject* v, Build kind, Vec3 chassis, Driver driver);
// A stand-in vehicle for a cut-scene or a stage: dressed, its driver in the cab, where the real
// one stands while the level's own objects are hidden.
SceneObject* standIn(Engine& e, SceneObject* parent, const char* name, Vec3 at, float yawDeg,
                     Build kind, Vec3 chassis);

// The mining machine's rotor drum with its picks, spinning while the rotor's animator runs.
void rotorLook(Engine& e, SceneObject* rotor);

// A worker on foot standing on `worker`'s place, facing its +Z: boots, overalls, the vest and
// the hard hat, and arms that hang at the sides (or reach where an animator's hand IK sets
// goals above them).
void workerLook(Engine& e, SceneObject* worker);

// The player's own forearms and hands, low in the view of a first-person camera, moving with
// it; no colliders, so the pointer looks past them.
void handsLook(Engine& e, SceneObject* camera);

}  // namespace coal::game
