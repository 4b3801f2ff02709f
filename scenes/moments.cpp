#include "scenes/moments.h"

#include <cmath>

#include "levels/completion_stage.h"
#include "scenes/scene_parts.h"

namespace coal::game {

namespace {

constexpr float kGravity = 9.8f;
constexpr Colour kCoalDust{0.30f, 0.29f, 0.28f, 0.35f};

// Seconds to fall `height` metres when thrown down at `speed` m/s.
float fallTime(float height, float speed) {
    return (-speed + std::sqrt(speed * speed + 2 * kGravity * height)) / kGravity;
}

// The object under `v` that its dumper bed tips about (the joint that the "Unload" state
// raises), or null for a vehicle with no hinged bed.
SceneObject* bedOf(SceneObject* v) {
    if (v->visual && v->visual->motion.kind == Motion::Kind::Joint)
        for (const Motion::Pose& p : v->visual->motion.poses)
            if (p.state && std::string_view(p.state) == "Unload") return v;
    for (SceneObject* c : v->children())
        if (SceneObject* bed = bedOf(c)) return bed;
    return nullptr;
}

}  // namespace

void coalPour(Engine& e, SceneObject* parent, Vec3 at, float height, float width, Moment when) {
    SceneObject* pour = e.create("CoalPour", parent);
    pour->position = at;
    pour->rotation = Quat::axisAngle({1, 0, 0}, 3.14159265f / 2);  // thrown along +Z: down
    ParticleEffect& fx = pour->addParticles();
    fx.playing = true;
    fx.colour = paint::kCoal;  // solid: drawn as lumps, not puffs
    fx.count = 110;
    fx.size = 0.24f;
    fx.speed = 1.0f;
    fx.spread = std::atan2(width * 0.5f, std::max(height, 0.5f)) + 0.1f;
    // They drop out of sight where they land: into the heap.
    fx.lifetime = fallTime(height, fx.speed) * 0.95f;
    fx.gravity = kGravity;
    fx.delay = when.delay;
    fx.pourFor = when.seconds;
    fx.realTime = when.realTime;
    // And a little dust rises where they land.
    SceneObject* dust = e.create("PourDust", parent);
    dust->position = at - Vec3{0, height - 0.2f, 0};
    dust->rotation = Quat::axisAngle({1, 0, 0}, -3.14159265f / 2);  // up
    ParticleEffect& d = dust->addParticles();
    d.playing = true;
    d.colour = kCoalDust;
    d.count = 16;
    d.size = 0.5f;
    d.grow = 3;
    d.lifetime = 1.6f;
    d.speed = 1.2f;
    d.spread = 1.2f;
    d.gravity = -0.3f;
    d.drag = 1.5f;
    d.delay = when.delay + fx.lifetime;
    d.pourFor = when.seconds;
    d.realTime = when.realTime;
}

void grows(SceneObject* obj, Moment when, float from, Vec3 shift) {
    if (!obj->visual) obj->addVisual(Shape::Box, {1, 1, 1}, {}).visible = false;
    Motion& m = obj->visual->motion;
    m.kind = Motion::Kind::Timed;
    m.axis = {1, 1, 1};
    m.delay = when.delay;
    m.seconds = when.seconds;
    m.realTime = when.realTime;
    const bool slides = !(shift == Vec3{});
    m.from = slides ? 1 : from;
    m.to = slides ? from : 1;
    m.shift = shift;
}

SceneObject* completionStage(LevelBuild& b, SceneObject* levelObject, const char* name) {
    Engine& e = b.engine;
    SceneObject* stage = e.create(name, levelScenery(b, "Stage"));
    stage->setActive(false);
    e.add<CompletionStage>(*levelObject)->stage = stage;
    return stage;
}

void stageCamera(Engine& e, SceneObject* stage, Vec3 eye, Vec3 subject, float fieldOfView,
                 float besideDeg) {
    SceneObject* cam = e.create("StageCamera", stage);
    cam->position = eye;
    // Turned away from the subject, so that it stands `besideDeg` to the right of the middle.
    const Vec3 d = subject - eye;
    const float across = std::sqrt(d.x * d.x + d.z * d.z);
    const float turn = std::atan2(d.x, d.z) - besideDeg * 3.14159265f / 180;
    cam->rotation = Quat::lookRotation(
        Vec3{std::sin(turn), across > 0 ? d.y / across : 0, std::cos(turn)}.normalized());
    Camera& c = cam->addCamera();
    c.fieldOfView = fieldOfView;
    c.nearPlane = 0.4f;
    c.farPlane = 500;
}

void stageLamp(Engine& e, SceneObject* stage, const char* name, Vec3 at, float range) {
    SceneObject* lamp = e.create(name, stage);
    lamp->position = at;
    Light& l = lamp->addLight();
    l.colour = paint::kLamp;
    l.intensity = 1.8f;
    l.range = range;
}

SceneObject* tippingDumper(Engine& e, SceneObject* stage, const char* name, Vec3 at, float yawDeg,
                           Vec3 chassis, bool realTime) {
    SceneObject* v = standIn(e, stage, name, at, yawDeg, Build::Dumper, chassis);
    v->addAnimator().play("Unload");
    if (SceneObject* bed = bedOf(v)) bed->visual->motion.realTime = realTime;
    return v;
}

SceneObject* tippedDumper(Engine& e, SceneObject* stage, const char* name, Vec3 at, float yawDeg,
                          Vec3 chassis) {
    SceneObject* v = standIn(e, stage, name, at, yawDeg, Build::Dumper, chassis);
    v->addAnimator().play("Unload");
    if (SceneObject* bed = bedOf(v)) bed->visual->motion.fromRest = false;  // up already
    return v;
}

// ---------------------------------------------------------------------------------------------
// Level index 6: loaded under the chute.

void loadingAtTheChute(LevelBuild& b, SceneObject* scenery, SceneObject* levelObject, Vec3 at) {
    Engine& e = b.engine;
    // A gantry over the road: four legs clear of the dumper either side, the bin on top, the
    // chute hanging from it over the middle of the road.
    SceneObject* loader = e.create("CoalLoader", scenery);
    loader->position = at;
    for (float x : {-5.0f, 5.0f})
        for (float z : {-2.0f, 2.0f})
            solidPart(e, loader, Shape::Box, {x, 3.9f, z}, {0.45f, 7.8f, 0.45f}, paint::kDarkSteel);
    SceneObject* stage = completionStage(b, levelObject, "LoadingStage");
    if (!e.drawn()) return;
    for (float z : {-2.0f, 2.0f})
        part(e, loader, Shape::Box, {0, 7.6f, z}, {10.5f, 0.4f, 0.4f}, paint::kDarkSteel);
    part(e, loader, Shape::Box, {0, 8.5f, 0}, {4.6f, 1.8f, 4.0f}, paint::kSafety);
    part(e, loader, Shape::Wedge, {0, 7.1f, 0}, {3.0f, 1.0f, 2.6f}, shade(paint::kSafety, 0.8f),
         Quat::axisAngle({1, 0, 0}, 3.14159265f));
    part(e, loader, Shape::Box, {0, 6.1f, 0}, {1.0f, 1.2f, 1.0f}, paint::kDarkSteel);
    // Coal heaped in the bin, over its rim.
    part(e, loader, Shape::Sphere, {0, 9.3f, 0}, {4.0f, 1.0f, 3.4f}, paint::kCoal);

    // Behind the pop-up: the dumper stands under the chute, and the load pours into its bed.
    const Vec3 bed{0, 2.75f, -1.0f};
    standIn(e, stage, "LoadedDumper", at, 0, Build::Dumper, {2.6f, 1.8f, 6.4f});
    SceneObject* load = e.create("LoadingCoal", stage);
    load->position = at + bed;
    coalLoad(e, load, {2.2f, 1.8f, 3.8f});
    const Moment loading{0, 5.5f, true};
    grows(load, loading, 0.08f);
    coalPour(e, stage, at + Vec3{0, 5.4f, 0}, 5.4f - bed.y - 0.3f, 1.5f, loading);
    // Lit by a lamp of the loader's, and seen from the road ahead of the dumper, the chute and
    // the bed right of the pop-up.
    stageLamp(e, stage, "LoaderLamp", at + Vec3{-2.5f, 6.5f, -4.0f}, 18);
    stageCamera(e, stage, at + Vec3{-5.0f, 6.4f, -12.5f}, at + Vec3{0, 3.0f, -1.0f}, 60, 36);
}

// ---------------------------------------------------------------------------------------------
// Level index 7: tipped at the belt.

void unloadingAtTheBelt(Engine& e, SceneObject* cut, SceneObject* dumper, Vec3 drop) {
    // The cut-scene's animator tips the stand-in's bed; its load slides out of the tail as the
    // bed rises, pours over the hopper's lip and heaps up in it.
    SceneObject* bed = bedOf(dumper);
    if (bed) {
        SceneObject* load = e.create("TippedCoal", bed);
        load->position = {0, 0.75f, 2.4f};
        coalLoad(e, load, {2.1f, 1.0f, 3.8f});
        grows(load, {1.2f, 2.6f, false}, 0.15f, {0, -0.1f, -2.6f});
    }
    // Off the lowered tail, over the hopper's lip and into it.
    coalPour(e, dumper, {0, 2.9f, -4.7f}, 0.7f, 1.8f, {1.3f, 2.8f, false});
    SceneObject* heap = e.create("UnloadedCoal", cut);
    heap->position = drop + Vec3{0, 2.2f, -11.8f};
    coalLoad(e, heap, {3.0f, 1.1f, 2.6f});
    grows(heap, {1.6f, 2.8f, false}, 0.05f);
}

// ---------------------------------------------------------------------------------------------
// Level index 9: dropped from the bucket.

void droppedFromTheBucket(Engine& e, SceneObject* load, Vec3 bucket) {
    // The bucket opens over the bed: the lumps fall the last few metres, and the load lands.
    const Moment drop{0, 0.7f, false};
    const Vec3 from = bucket - load->position;
    coalPour(e, load, from, from.y, 1.4f, drop);
    // Seen from the digging view, far off: bigger lumps, and more of them.
    for (SceneObject* c : load->children())
        if (c->particles && c->name == "CoalPour") {
            c->particles->size = 0.38f;
            c->particles->count = 160;
        }
    grows(load, {0.25f, 0.6f, false}, 0.1f);
}

// ---------------------------------------------------------------------------------------------
// Levels index 10 and 12: delivered.

void deliveryAt(LevelBuild& b, SceneObject* levelObject, const char* name, Vec3 bay, float yawDeg,
                Build kind, Vec3 chassis, Vec3 eye, float besideDeg) {
    Engine& e = b.engine;
    SceneObject* stage = completionStage(b, levelObject, name);
    if (!e.drawn()) return;
    const Moment tipping{0.8f, 4.5f, true};
    const Quat turn = yaw(yawDeg);
    const float tail = -chassis.z / 2;
    SceneObject* v = nullptr;
    if (kind == Build::Dumper) {
        v = tippingDumper(e, stage, "DeliveringDumper", bay, yawDeg, chassis, true);
        if (SceneObject* bed = bedOf(v)) {
            SceneObject* load = e.create("DeliveredLoad", bed);
            load->position = {0, 0.75f, 2.4f};
            coalLoad(e, load, {2.1f, 1.0f, 3.8f});
            grows(load, {tipping.delay + 0.3f, 3.2f, true}, 0.15f, {0, -0.1f, -2.6f});
        }
        coalPour(e, v, {0, 1.9f, tail - 0.5f}, 1.9f, 1.8f, tipping);
    } else {
        // A flat bed: the load is shovelled off its tail.
        v = standIn(e, stage, "DeliveringTruck", bay, yawDeg, kind, chassis);
        SceneObject* load = e.create("DeliveredLoad", v);
        load->position = {0, 1.55f, -1.3f};
        coalLoad(e, load, {2.0f, 1.1f, 3.2f});
        grows(load, {tipping.delay, 4.0f, true}, 0.1f, {0, -0.3f, -1.2f});
        coalPour(e, v, {0, 1.4f, tail - 0.3f}, 1.4f, 1.6f, tipping);
    }
    // Where it lands, a heap grows.
    SceneObject* heap = e.create("DeliveredCoal", stage);
    heap->position = bay + turn.rotate({0, 0, tail - 1.4f});
    heap->rotation = turn;
    coalLoad(e, heap, {3.2f, 1.6f, 2.8f});
    grows(heap, {tipping.delay + 0.6f, tipping.seconds, true}, 0.05f);
    // Seen from beside the tail: the load pouring out and the heap right of the pop-up.
    stageCamera(e, stage, eye, bay + turn.rotate({0, 1.6f, tail - 0.6f}), 60, besideDeg);
}

}  // namespace coal::game
