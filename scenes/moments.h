// The moments the levels' objectives name, as the player sees them: the coal loaded into the
// dumper under the mine's chute (level index 6), tipped out at the belt (7), dropped from the
// excavator's bucket (9) and delivered at the refinery (10) and at the merchant's (12).
#pragma once

#include "scenes/level_build.h"
#include "scenes/world_parts.h"

namespace coal::game {

// The timing of a pour or of a heap's growth: from `delay` seconds after it is shown, for
// `seconds`; by the clock when it is seen behind a pop-up that holds the game still.
struct Moment {
    float delay = 0, seconds = 3;
    bool realTime = false;
};

// Lumps of coal falling `height` metres from `at` (in `parent`'s frame), about `width` across,
// through a moment, with a little dust where they land. A look: call it only where drawn.
void coalPour(Engine& e, SceneObject* parent, Vec3 at, float height, float width, Moment when);

// `obj`'s look grows over a moment from `from` of its size to all of it (a heap where a load
// lands), or slides by `shift` in its parent's frame while it shrinks to `from` (a load
// sliding out of a tipped bed) when `shift` is given.
void grows(SceneObject* obj, Moment when, float from, Vec3 shift = {});

// The set piece of a level's end, in the level's scenery beside `levelObject`: hidden until
// that object goes, shown in that frame. One of the level's own objects, which the completion
// hides; or, for a level whose cut-scene hides them first, the cut-scene, which goes as the
// pop-up comes. Made headless too, so the trace shows it; its look only where drawn.
SceneObject* completionStage(LevelBuild& b, SceneObject* levelObject, const char* name);

// A fixed camera on a stage at `eye` (in the stage's frame), turned so that `subject` stands
// `besideDeg` to the right of the middle of the view: clear of the pop-up in front of it.
void stageCamera(Engine& e, SceneObject* stage, Vec3 eye, Vec3 subject, float fieldOfView,
                 float besideDeg);

// A lamp of the set piece's own on a stage at `at` (in the stage's frame), lighting what stands
// within `range` metres of it.
void stageLamp(Engine& e, SceneObject* stage, const char* name, Vec3 at, float range);

// A stand-in dumper truck on a stage that tips its bed as the stage is shown, by the clock when
// `realTime`.
SceneObject* tippingDumper(Engine& e, SceneObject* stage, const char* name, Vec3 at, float yawDeg,
                           Vec3 chassis, bool realTime);

// A stand-in dumper truck on a stage with its bed tipped up from the first frame it is seen
// (its load just tipped out).
SceneObject* tippedDumper(Engine& e, SceneObject* stage, const char* name, Vec3 at, float yawDeg,
                          Vec3 chassis);

// Level index 6: the loader over the mine's road past the course's last gate (solid, headless
// too), and the dumper loaded under its chute behind the pop-up.
void loadingAtTheChute(LevelBuild& b, SceneObject* scenery, SceneObject* levelObject, Vec3 at);

// Level index 7: in the unloading cut-scene, the stand-in's load slides out as its bed rises,
// pours into the belt's hopper at `drop` and heaps up there.
void unloadingAtTheBelt(Engine& e, SceneObject* cut, SceneObject* dumper, Vec3 drop);

// Level index 9: each load the excavator drops (shown at the drop) falls from the bucket,
// open at `bucket` (in the load's parent's frame), into the bed and lands there.
void droppedFromTheBucket(Engine& e, SceneObject* load, Vec3 bucket);

// Levels index 10 and 12: the delivery behind the pop-up, the vehicle of `kind` backed up to
// `bay` (the yard's tipping point, in the level's frame) and its load tipped out there, seen
// from `eye` (in the level's frame), the tail `besideDeg` right of the middle of the view (left
// when below 0).
void deliveryAt(LevelBuild& b, SceneObject* levelObject, const char* name, Vec3 bay, float yawDeg,
                Build kind, Vec3 chassis, Vec3 eye, float besideDeg);

}  // namespace coal::game
