// Pieces that several scene builders put together the same way.
#pragma once

#include "platform/engine.h"
#include "scenes/level_build.h"

namespace coal::game {

// The anchor of a level's objects: its local origin is the level's square of ground.
SceneObject* anchor(LevelBuild& b, const char* name);

// An on-screen button at an anchored position, its click bound to an operation.
SceneObject* uiButton(Engine& e, SceneObject* parent, const char* name, const char* sprite, Vec2 at,
                      Binding click);

// The driving controls of `vehicle`, the same in every level that drives: an accelerator, a
// brake that reverses, steer-left and steer-right, whose press and release hold and let go of
// that input. `name` names the panel that holds them.
SceneObject* drivingControls(Engine& e, SceneObject* parent, const char* name,
                             SceneObject* vehicle);

// One checkpoint of a course: a trigger volume 8 x 4 x 8 standing on the ground, tagged so
// that the way-point arrow finds it; only a course's first checkpoint starts active.
SceneObject* checkpoint(Engine& e, SceneObject* parent, Vec3 at, bool first);

}  // namespace coal::game
