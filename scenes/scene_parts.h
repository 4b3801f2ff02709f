// Pieces that several scene builders put together the same way.
#pragma once

#include "platform/engine.h"
#include "scenes/level_build.h"

namespace coal::game {

class GameController;

// The anchor of a level's objects: its local origin is the level's square of ground.
SceneObject* anchor(LevelBuild& b, const char* name);

// An on-screen button, at an anchored position, its click bound to an operation when given.
SceneObject* uiButton(Engine& e, SceneObject* parent, const char* name, const char* sprite,
                      Vec2 at = {}, Binding click = {});

// A full-screen image laid over its parent, shown or hidden.
SceneObject* uiPanel(Engine& e, SceneObject* parent, const char* name, const char* sprite,
                     bool active);

// A full-screen black image, hidden until a fade shows it.
SceneObject* fader(Engine& e, SceneObject* parent, const char* name, float alpha = 1);

// The completion pop-up's row: next, restart and main menu.
void popUpButtons(Engine& e, SceneObject* popUp, GameController& controller);

// The driving controls of `vehicle`, the same in every level that drives: an accelerator, a
// brake that reverses, steer-left and steer-right, whose press and release hold and let go of
// that input. `name` names the panel that holds them.
SceneObject* drivingControls(Engine& e, SceneObject* parent, const char* name,
                             SceneObject* vehicle);

// The four wheels of every vehicle, in the vehicle's frame: front pair first.
extern const Vec3 kWheels[4];

struct VehicleSpec {
    const char* name;
    const char* tag;
    Vec3 at;
    float yawDeg;
    float mass;
    Vec3 chassis;
    // Held kinematic until the level's start releases the body; otherwise it stands on its
    // wheels with the controller disabled (the levels whose start only enables the controller).
    // The engine puts the wheels on first either way, so a held vehicle still drives once
    // released.
    bool kinematic;
};

// A drivable vehicle on its four wheels: body, box chassis and a disabled controller. Children
// added to it afterwards (and their colliders) belong to its body.
SceneObject* vehicle(Engine& e, SceneObject* parent, const VehicleSpec& s);

// One checkpoint of a course: a trigger volume 8 x 4 x 8 standing on the ground, tagged so
// that the way-point arrow finds it; only a course's first checkpoint starts active.
SceneObject* checkpoint(Engine& e, SceneObject* parent, Vec3 at, bool first);

}  // namespace coal::game
