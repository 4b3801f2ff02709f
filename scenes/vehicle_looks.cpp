#include "scenes/vehicle_looks.h"

#include <algorithm>
#include <cmath>

#include "levels/ik_control.h"
#include "scenes/scene_parts.h"
#include "scenes/world_parts.h"

namespace coal::game {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg = kPi / 180;

// Colours only the machines wear.
constexpr Colour kAmber{1.0f, 0.58f, 0.08f, 1};            // indicators, roof beacons
constexpr Colour kCabGlass{0.22f, 0.32f, 0.40f, 0.55f};    // tinted: the cab reads dark
constexpr Colour kMirror{0.80f, 0.84f, 0.90f, 1};          // a mirror's face
constexpr Colour kChrome{0.78f, 0.80f, 0.83f, 1};          // grille bars, bumpers, rams
constexpr Colour kRubberShoulder{0.13f, 0.13f, 0.14f, 1};  // the tyre's sidewall
constexpr Colour kPlate{0.92f, 0.88f, 0.40f, 1};           // the number plate

Quat pitch(float degrees) {
    return Quat::axisAngle({1, 0, 0}, degrees * kDeg);
}

// The cylinder stands along Y; lying along X (an axle) or Z (a tank).
const Quat kAlongX = Quat::axisAngle({0, 0, 1}, kPi / 2);
const Quat kAlongZ = Quat::axisAngle({1, 0, 0}, kPi / 2);

// An object that only holds parts (a hinge, a ram's barrel): its hidden visual makes it a part
// of its parent's look, so picking still names the vehicle, and carries its motion.
SceneObject* holder(Engine& e, SceneObject* parent, const char* name, Vec3 at) {
    SceneObject* o = e.create(name, parent);
    o->position = at;
    Visual& hold = o->addVisual(Shape::Box, {}, paint::kDarkSteel);
    hold.visible = false;
    hold.part = true;
    return o;
}

Motion wheelMotion(int index) {
    Motion m;
    m.kind = Motion::Kind::Wheel;
    m.index = index;
    return m;
}

// How a wheel is dressed: a road tyre, a deep-lugged one for the quarry, or a bare road wheel
// that runs inside a track.
enum class Tread { Road, Lugged, Bare };

// One wheel of four: an object of its own where the physics holds the wheel (its suspension,
// its steering and its roll move it as drawn). The tyre is its tread band with the sidewalls
// stepped in under it (a lower, wider ring), lugs across its tread that show it rolling, and a
// dished rim with its hub on the outer face. `radius` may be a little larger than the
// physics wheel's, so the tyre sits pressed into the ground.
SceneObject* wheel(Engine& e, SceneObject* v, int index, Vec3 at, float radius, float width,
                   Colour rim, Tread tread) {
    static const char* const kNames[4] = {"WheelFrontLeft", "WheelFrontRight", "WheelRearLeft",
                                          "WheelRearRight"};
    const float out = at.x < 0 ? -1.0f : 1.0f;
    SceneObject* w = e.create(index < 4 ? kNames[index] : "Wheel", v);
    w->position = at;
    Visual& hold = w->addVisual(Shape::Box, {}, paint::kTyre);
    hold.visible = false;
    hold.part = true;
    hold.motion = wheelMotion(index);
    float rimRadius = radius * 0.62f;
    if (tread != Tread::Bare) {
        SceneObject* tyre =
            part(e, w, Shape::Cylinder, {}, {2 * radius, width * 0.8f, 2 * radius}, paint::kTyre);
        tyre->name = "Tyre";
        tyre->visual->rotation = kAlongX;
        part(e, w, Shape::Cylinder, {}, {2 * radius * 0.93f, width, 2 * radius * 0.93f},
             kRubberShoulder, kAlongX);
        // Lugs across the tread, from the middle to one shoulder and the other in turn: a
        // chevron that reads as tread and turns with the wheel.
        const int lugs = tread == Tread::Lugged ? 10 : 8;
        const float deep = tread == Tread::Lugged ? 0.07f : 0.035f;
        for (int k = 0; k < lugs; ++k) {
            const float a = static_cast<float>(k) * 2 * kPi / static_cast<float>(lugs);
            const float side = k % 2 ? 1.0f : -1.0f;
            part(e, w, Shape::Box,
                 {side * width * 0.18f, std::cos(a) * (radius - deep * 0.3f),
                  std::sin(a) * (radius - deep * 0.3f)},
                 {width * 0.5f, deep * 2, radius * 0.24f}, paint::kTyre,
                 Quat::axisAngle({1, 0, 0}, -a));
        }
    } else {
        rimRadius = radius * 0.9f;
    }
    SceneObject* hub =
        part(e, w, Shape::Cylinder, {}, {2 * rimRadius, width * 1.02f, 2 * rimRadius}, rim);
    hub->name = "Rim";
    hub->visual->rotation = kAlongX;
    hub->visual->center = {out * 0.01f, 0, 0};
    // The dish: a darker ring set into the rim, and the hub standing out of it.
    part(e, w, Shape::Cylinder, {out * 0.02f, 0, 0},
         {rimRadius * 1.55f, width * 1.02f, rimRadius * 1.55f}, shade(rim, 0.62f), kAlongX);
    part(e, w, Shape::Cylinder, {out * 0.04f, 0, 0},
         {rimRadius * 0.7f, width * 1.06f, rimRadius * 0.7f}, shade(rim, 1.25f), kAlongX);
    return w;
}

void wheels(Engine& e, SceneObject* v, float radius, float width, Colour rim, Tread tread) {
    const float rest = v->vehicle ? v->vehicle->desc.suspensionRest : 0.35f;
    for (int i = 0; i < 4; ++i) {
        Vec3 at = kWheels[i];
        at.y -= rest;
        wheel(e, v, i, at, radius, width, rim, tread);
    }
}

// The height of the wheels' centres as drawn at rest (the physics' suspension rest below the
// mounts), for mudguards and steps that sit over them.
float wheelCentre(const SceneObject* v) {
    return kWheels[0].y - (v->vehicle ? v->vehicle->desc.suspensionRest : 0.35f);
}

// The steering wheel on its column, leaning back towards a driver sitting at `seat`.
SceneObject* steeringWheel(Engine& e, SceneObject* parent, Vec3 at) {
    SceneObject* column = holder(e, parent, "SteeringColumn", at);
    // The wheel's +Y looks up and back at the driver.
    column->rotation = pitch(-60);
    SceneObject* wheel = e.create("SteeringWheel", column);
    Visual& rim = wheel->addVisual(Shape::Cylinder, {0.42f, 0.035f, 0.42f}, paint::kTyre);
    rim.part = true;
    part(e, wheel, Shape::Box, {0, 0.03f, 0}, {0.38f, 0.03f, 0.06f}, paint::kDarkSteel);
    part(e, wheel, Shape::Cylinder, {0, 0.04f, 0}, {0.1f, 0.05f, 0.1f}, paint::kDarkSteel);
    part(e, column, Shape::Cylinder, {0, -0.3f, 0}, {0.07f, 0.6f, 0.07f}, paint::kDarkSteel);
    return wheel;
}

Motion limbMotion(IkGoalId goal, float side) {
    Motion m;
    m.kind = Motion::Kind::Limb;
    m.index = static_cast<int>(goal);
    m.amount = 0.31f;
    m.rest = 0.31f;
    m.axis = {side * 0.7f, -1, -0.3f};  // elbows out and down
    return m;
}

// A worker's body from the hips up, the object at the hips facing +Z: overalls under a
// high-visibility vest with its reflective bands, a face under a hard hat, and arms that the
// hand IK bends to their goals (they hang at the sides when it sets none). The arms' hands are
// drawn in their colour: the vest's, as work gloves.
void upperBody(Engine& e, SceneObject* d) {
    Visual& torso = d->addVisual(Shape::Capsule, {0.42f, 0.3f, 0.28f}, paint::kOveralls);
    torso.center = {0, 0.32f, 0};
    torso.part = true;
    part(e, d, Shape::Box, {0, 0.4f, 0}, {0.44f, 0.42f, 0.3f}, paint::kSafety);
    for (float y : {0.3f, 0.46f})
        part(e, d, Shape::Box, {0, y, 0}, {0.45f, 0.04f, 0.31f}, paint::kWhite);
    part(e, d, Shape::Cylinder, {0, 0.66f, 0.01f}, {0.11f, 0.1f, 0.11f}, paint::kSkin);
    part(e, d, Shape::Sphere, {0, 0.8f, 0.02f}, {0.23f, 0.26f, 0.24f}, paint::kSkin);
    // The hard hat: its dome and its brim, peaked at the front.
    part(e, d, Shape::Sphere, {0, 0.88f, 0}, {0.27f, 0.19f, 0.3f}, paint::kSafety);
    part(e, d, Shape::Cylinder, {0, 0.86f, 0.04f}, {0.34f, 0.02f, 0.38f}, paint::kSafety);
    for (float side : {-1.0f, 1.0f}) {
        SceneObject* arm =
            part(e, d, Shape::Capsule, {side * 0.23f, 0.56f, 0}, {0.1f, 1, 0.1f}, paint::kSafety);
        arm->name = side < 0 ? "LeftArm" : "RightArm";
        arm->visual->motion = limbMotion(side < 0 ? IkGoalId::LeftHand : IkGoalId::RightHand, side);
    }
}

// A seated driver (the object at the hips, facing +Z) whose hands the hand IK holds to the
// steering wheel's rim.
SceneObject* driverAt(Engine& e, SceneObject* parent, Vec3 hips, SceneObject* wheel) {
    SceneObject* d = e.create("Driver", parent);
    d->position = hips;
    upperBody(e, d);
    for (float side : {-1.0f, 1.0f}) {
        part(e, d, Shape::Box, {side * 0.11f, 0.02f, 0.22f}, {0.16f, 0.15f, 0.48f},
             paint::kOveralls);
        part(e, d, Shape::Box, {side * 0.11f, -0.22f, 0.44f}, {0.14f, 0.46f, 0.14f},
             paint::kOveralls);
        part(e, d, Shape::Box, {side * 0.11f, -0.45f, 0.5f}, {0.15f, 0.1f, 0.26f},
             paint::kDarkSteel);
    }
    d->addAnimator().play("Driving");
    // The hands' targets on the rim, a little either side of the top.
    SceneObject* left = e.create("LeftGrip", wheel);
    left->position = {-0.19f, 0.03f, 0.04f};
    SceneObject* right = e.create("RightGrip", wheel);
    right->position = {0.19f, 0.03f, 0.04f};
    auto* ik = e.add<IKControl>(*d);
    ik->player = d;
    ik->ikActive = true;
    ik->playerState = PlayerState::Locomotion;
    IKControl::IKPointsClass grips;
    grips.rightHand = right;
    grips.leftHand = left;
    grips.GunTransform = wheel;
    ik->IKPoints.push_back(grips);
    return d;
}

// The cab's controls and its driver: the steering wheel ahead of a driver sitting at `hips`.
void cabControls(Engine& e, SceneObject* v, SceneObject* cabParent, Vec3 hips, bool withDriver,
                 VehicleLook& look) {
    SceneObject* wheel = steeringWheel(e, cabParent, hips + Vec3{0, 0.38f, 0.52f});
    look.steeringWheel = wheel;
    if (v->vehicle) v->vehicle->steeringWheel = wheel;
    part(e, cabParent, Shape::Box, hips + Vec3{0, -0.05f, -0.05f}, {0.5f, 0.12f, 0.5f},
         paint::kDarkSteel);
    part(e, cabParent, Shape::Box, hips + Vec3{0, 0.35f, -0.28f}, {0.5f, 0.7f, 0.1f},
         paint::kDarkSteel);
    if (withDriver) look.driver = driverAt(e, cabParent, hips, wheel);
}

// Thin fumes rising from an exhaust stack's mouth, drifting off as they thin out.
void exhaust(Engine& e, SceneObject* v, Vec3 at) {
    SceneObject* fumes = e.create("Exhaust", v);
    fumes->position = at;
    fumes->rotation = pitch(-90);  // thrown along its +Z: upwards
    ParticleEffect& fx = fumes->addParticles();
    fx.colour = {0.24f, 0.24f, 0.26f, 0.5f};
    fx.count = 10;
    fx.size = 0.3f;
    fx.grow = 3.5f;
    fx.lifetime = 1.6f;
    fx.speed = 1.4f;
    fx.spread = 0.35f;
    fx.gravity = -0.5f;  // warm: it rises
    fx.playing = true;
}

// A mirror on its arm, standing out of the cab's side at `at` (x outwards on the side `side`).
void mirror(Engine& e, SceneObject* v, Vec3 at, float side) {
    part(e, v, Shape::Box, at + Vec3{-side * 0.14f, 0.12f, 0}, {0.3f, 0.035f, 0.035f},
         paint::kDarkSteel);
    part(e, v, Shape::Box, at + Vec3{-side * 0.14f, -0.12f, 0}, {0.3f, 0.035f, 0.035f},
         paint::kDarkSteel);
    part(e, v, Shape::Box, at, {0.1f, 0.42f, 0.16f}, paint::kDarkSteel);
    part(e, v, Shape::Box, at + Vec3{0, 0, -0.085f}, {0.08f, 0.36f, 0.02f}, kMirror);
}

// A lamp set in its housing on a face looking along `facing` (+1: ahead, -1: behind).
void lamp(Engine& e, SceneObject* v, Vec3 at, Vec2 size, Colour light, float facing) {
    part(e, v, Shape::Box, at, {size.x + 0.06f, size.y + 0.06f, 0.06f}, paint::kDarkSteel);
    glow(e, v, Shape::Box, at + Vec3{0, 0, facing * 0.02f}, {size.x, size.y, 0.05f}, light);
}

// A grille: a dark panel behind bright bars.
void grille(Engine& e, SceneObject* v, Vec3 at, Vec2 size, int bars) {
    part(e, v, Shape::Box, at, {size.x, size.y, 0.06f}, paint::kDarkSteel);
    for (int k = 0; k < bars; ++k) {
        const float y =
            at.y - size.y / 2 + size.y * (static_cast<float>(k) + 0.5f) / static_cast<float>(bars);
        part(e, v, Shape::Box, {at.x, y, at.z + 0.03f},
             {size.x - 0.04f, size.y * 0.35f / bars, 0.04f}, kChrome);
    }
}

Motion joint(Vec3 axis, float restDeg, std::initializer_list<std::pair<const char*, float>> poses,
             float rate) {
    Motion m;
    m.kind = Motion::Kind::Joint;
    m.axis = axis;
    m.rest = restDeg * kDeg;
    m.rate = rate;
    int i = 0;
    for (const auto& [state, deg] : poses)
        if (i < 4) m.poses[i++] = {state, deg * kDeg};
    return m;
}

// A hydraulic ram between `base` on `a` and `tip` on `b`, where `b` is a child of `a` standing
// at `bAt` and turned about X by its joint `bj`. The barrel hangs on `a` and the rod on `b`, each
// on a joint of its own whose poses are worked out here for each of `bj`'s, so that the two stay
// in line and the rod slides in and out of the barrel as `b` swings. The joints ease at `bj`'s
// rate, so all three cover the same share of the way each frame.
void ram(Engine& e, SceneObject* a, Vec3 base, SceneObject* b, Vec3 bAt, const Motion& bj, Vec3 tip,
         float bore, float barrel, float rod) {
    // The barrel's turn about X that points its +Y from the base at the tip, and the rod's that
    // points its -Y from the tip back at the base, with `b` turned by `angle`.
    auto turns = [&](float angle, float& barrelTurn, float& rodTurn) {
        const Vec3 tipInA = bAt + Quat::axisAngle({1, 0, 0}, angle).rotate(tip);
        const Vec3 d = tipInA - base;
        barrelTurn = std::atan2(d.z, d.y);
        const Vec3 u = Quat::axisAngle({1, 0, 0}, -angle).rotate(d);
        rodTurn = std::atan2(u.z, u.y);
    };
    Motion mb = bj, mr = bj;
    turns(bj.rest, mb.rest, mr.rest);
    for (int i = 0; i < 4; ++i)
        if (bj.poses[i].state) turns(bj.poses[i].angle, mb.poses[i].angle, mr.poses[i].angle);
    mb.axis = mr.axis = {1, 0, 0};
    SceneObject* outer = holder(e, a, "RamBarrel", base);
    outer->visual->motion = mb;
    part(e, outer, Shape::Cylinder, {0, barrel / 2, 0}, {bore, barrel, bore}, paint::kDarkSteel);
    part(e, outer, Shape::Cylinder, {}, {bore * 1.1f, bore * 1.3f, bore * 1.1f}, paint::kSteel,
         kAlongX);
    SceneObject* inner = holder(e, b, "RamRod", tip);
    inner->visual->motion = mr;
    part(e, inner, Shape::Cylinder, {0, -rod / 2, 0}, {bore * 0.5f, rod, bore * 0.5f}, kChrome);
    part(e, inner, Shape::Cylinder, {}, {bore * 0.9f, bore * 1.2f, bore * 0.9f}, paint::kSteel,
         kAlongX);
}

// A pin through a joint, along X.
void pin(Engine& e, SceneObject* parent, Vec3 at, float diameter, float length) {
    part(e, parent, Shape::Cylinder, at, {diameter, length, diameter}, paint::kSteel, kAlongX);
}

// A rounded cab: the body below the sill, pillars at its corners and a roof, tinted glass
// between them, and the details of its faces. `front` is the z of its front face, `len` its
// length, `sill` and `roof` heights; x from -w/2 to w/2 about `x0`.
struct Cab {
    float x0, w, front, len, floor, sill, roof;
    bool beacon = true;  // an amber lamp on the roof (not under the dumper's canopy)
};

void cabShell(Engine& e, SceneObject* v, const Cab& c, Colour body) {
    const float back = c.front - c.len, zc = c.front - c.len / 2;
    part(e, v, Shape::Box, {c.x0, (c.floor + c.sill) / 2, zc}, {c.w, c.sill - c.floor, c.len},
         body);
    // The roof, a little proud of the glass, with a visor over the windscreen.
    part(e, v, Shape::Box, {c.x0, c.roof + 0.06f, zc}, {c.w + 0.04f, 0.14f, c.len + 0.04f}, body);
    part(e, v, Shape::Box, {c.x0, c.roof - 0.02f, c.front + 0.1f}, {c.w - 0.1f, 0.05f, 0.22f},
         paint::kDarkSteel);
    const float glassH = c.roof - c.sill;
    for (float x : {-1.0f, 1.0f}) {
        for (float z : {c.front - 0.07f, back + 0.07f})
            part(e, v, Shape::Box, {c.x0 + x * (c.w / 2 - 0.06f), c.sill + glassH / 2, z},
                 {0.12f, glassH, 0.14f}, body);
        // The door's seam and handle.
        part(e, v, Shape::Box,
             {c.x0 + x * (c.w / 2 + 0.005f), (c.floor + c.sill) / 2, back + 0.25f},
             {0.01f, c.sill - c.floor - 0.1f, 0.03f}, shade(body, 0.45f));
        part(e, v, Shape::Box, {c.x0 + x * (c.w / 2 + 0.02f), c.sill - 0.15f, c.front - 0.45f},
             {0.04f, 0.04f, 0.2f}, kChrome);
    }
    // The back of the cab, round its window (the driver is seen through it from behind).
    part(e, v, Shape::Box, {c.x0, c.sill + 0.15f, back + 0.04f}, {c.w, 0.3f, 0.08f}, body);
    part(e, v, Shape::Box, {c.x0, c.roof - 0.1f, back + 0.04f}, {c.w, 0.2f, 0.08f}, body);
    if (c.beacon)
        glow(e, v, Shape::Cylinder, {c.x0, c.roof + 0.2f, zc - 0.2f}, {0.16f, 0.14f, 0.16f},
             kAmber);
}

// The cab's glass, drawn last: it is drawn over what lies inside.
void cabGlass(Engine& e, SceneObject* v, const Cab& c) {
    const float zc = c.front - c.len / 2;
    part(e, v, Shape::Box, {c.x0, (c.sill + c.roof) / 2, zc + 0.04f},
         {c.w - 0.06f, c.roof - c.sill, c.len - 0.16f}, kCabGlass);
}

void truckLook(Engine& e, SceneObject* v, Vec3 c, Colour body, bool driver, VehicleLook& look) {
    const float w = c.x, half = c.z / 2, axle = wheelCentre(v);
    Visual& frame = v->addVisual(Shape::Box, {w * 0.62f, 0.3f, c.z + 0.1f}, paint::kDarkSteel);
    frame.center = {0, 0.95f, 0};
    // The cab, at the front.
    const float cabLen = 1.85f, zc = half - cabLen / 2, zBack = half - cabLen;
    const Cab cab{0, w, half, cabLen, 1.1f, 1.75f, 2.84f};
    cabShell(e, v, cab, body);
    part(e, v, Shape::Box, {0, 1.83f, half - 0.3f}, {w - 0.2f, 0.2f, 0.4f}, paint::kDarkSteel);
    grille(e, v, {0, 1.45f, half + 0.03f}, {w * 0.5f, 0.5f}, 4);
    for (float x : {-1.0f, 1.0f}) {
        lamp(e, v, {x * (w / 2 - 0.3f), 1.47f, half + 0.03f}, {0.34f, 0.22f}, paint::kHeadlamp, 1);
        glow(e, v, Shape::Box, {x * (w / 2 - 0.07f), 1.47f, half + 0.03f}, {0.1f, 0.16f, 0.05f},
             kAmber);
        lamp(e, v, {x * (w / 2 - 0.2f), 1.2f, -half - 0.02f}, {0.24f, 0.14f}, paint::kTaillamp, -1);
        glow(e, v, Shape::Box, {x * (w / 2 - 0.45f), 1.2f, -half - 0.04f}, {0.12f, 0.1f, 0.04f},
             kAmber);
        mirror(e, v, {x * (w / 2 + 0.3f), 2.35f, half - 0.12f}, x);
        // Roof marker lamps and the steps up to the door.
        glow(e, v, Shape::Box, {x * 0.45f, 2.97f, half - 0.05f}, {0.1f, 0.05f, 0.05f}, kAmber);
        part(e, v, Shape::Box, {x * (w / 2 - 0.05f), 0.78f, half - 0.35f}, {0.16f, 0.05f, 0.4f},
             paint::kDarkSteel);
        // Mudguards over the wheels.
        for (float z : {kWheels[0].z, kWheels[2].z})
            part(e, v, Shape::Box, {x * 1.1f, axle + 0.6f, z}, {0.46f, 0.06f, 1.15f},
                 z > 0 ? body : paint::kDarkSteel);
    }
    glow(e, v, Shape::Box, {0, 2.97f, half - 0.05f}, {0.1f, 0.05f, 0.05f}, kAmber);
    // Bumpers: the front one bright over a dark lip, and the plate on it.
    part(e, v, Shape::Box, {0, 1.0f, half + 0.1f}, {w + 0.1f, 0.22f, 0.2f}, kChrome);
    part(e, v, Shape::Box, {0, 0.84f, half + 0.06f}, {w, 0.12f, 0.16f}, paint::kDarkSteel);
    part(e, v, Shape::Box, {0, 1.0f, half + 0.21f}, {0.5f, 0.14f, 0.02f}, kPlate);
    part(e, v, Shape::Box, {0, 0.92f, -half - 0.05f}, {w, 0.14f, 0.12f}, paint::kDarkSteel);
    // The bed behind it, on a hinge at its tail so that it would tip from there: its pins and
    // the ram that lifts it lie under its front.
    const float bedLen = zBack - 0.1f + half;
    const Colour bed = paint::kSteel;
    SceneObject* tip = holder(e, v, "TruckBed", {0, 1.2f, -half + 0.1f});
    const float zb = bedLen / 2 - 0.1f;
    part(e, tip, Shape::Box, {0, 0.1f, zb}, {w, 0.2f, bedLen}, shade(bed, 0.8f));
    for (float x : {-1.0f, 1.0f}) {
        part(e, tip, Shape::Box, {x * (w / 2 - 0.05f), 0.6f, zb}, {0.1f, 0.8f, bedLen}, bed);
        part(e, tip, Shape::Box, {x * (w / 2 - 0.02f), 1.02f, zb}, {0.16f, 0.08f, bedLen + 0.04f},
             shade(bed, 0.7f));
        for (int k = 0; k < 4; ++k)
            part(e, tip, Shape::Box,
                 {x * (w / 2 + 0.01f), 0.6f,
                  zb - bedLen / 2 + 0.35f + static_cast<float>(k) * (bedLen - 0.7f) / 3},
                 {0.05f, 0.8f, 0.08f}, shade(bed, 0.7f));
        // The hinge: a bracket on the bed and a pin through the chassis.
        part(e, tip, Shape::Box, {x * 0.4f, -0.02f, 0.08f}, {0.12f, 0.16f, 0.25f},
             paint::kDarkSteel);
        pin(e, tip, {x * 0.4f, 0, 0}, 0.12f, 0.2f);
    }
    part(e, tip, Shape::Box, {0, 0.7f, bedLen - 0.15f}, {w, 1.0f, 0.1f}, bed);
    part(e, tip, Shape::Box, {0, 0.6f, -0.05f}, {w, 0.8f, 0.1f}, shade(bed, 0.9f));
    part(e, tip, Shape::Box, {0, 0.6f, -0.11f}, {w * 0.6f, 0.06f, 0.02f}, shade(bed, 0.6f));
    part(e, v, Shape::Cylinder, {0, 1.05f, zBack - 0.6f}, {0.22f, 0.35f, 0.22f}, kChrome);
    // Tank and exhaust stack.
    part(e, v, Shape::Cylinder, {-(w / 2 - 0.25f), 1.0f, 0}, {0.5f, 0.9f, 0.5f}, paint::kSteel,
         kAlongZ);
    for (float z : {-0.3f, 0.3f})
        part(e, v, Shape::Cylinder, {-(w / 2 - 0.25f), 1.0f, z}, {0.53f, 0.05f, 0.53f},
             paint::kDarkSteel, kAlongZ);
    part(e, v, Shape::Cylinder, {w / 2 - 0.15f, 2.6f, zBack - 0.05f}, {0.16f, 1.5f, 0.16f},
         kChrome);
    part(e, v, Shape::Box, {w / 2 - 0.06f, 2.5f, zBack - 0.05f}, {0.04f, 0.7f, 0.22f},
         paint::kDarkSteel);
    exhaust(e, v, {w / 2 - 0.15f, 3.4f, zBack - 0.05f});
    wheels(e, v, 0.5f, 0.38f, paint::kSteel, Tread::Road);
    cabControls(e, v, v, {-0.5f, 1.5f, zc - 0.3f}, driver, look);
    cabGlass(e, v, cab);
}

void dumperLook(Engine& e, SceneObject* v, Vec3 c, bool driver, VehicleLook& look) {
    const float w = c.x, half = c.z / 2, axle = wheelCentre(v);
    const Colour body = paint::kSafety;
    Visual& frame = v->addVisual(Shape::Box, {2.0f, 0.5f, c.z}, paint::kDarkSteel);
    frame.center = {0, 1.0f, 0};
    // Engine hood at the front, the cab on a deck at its left.
    const float front = 1.9f, zf = half - front / 2;
    part(e, v, Shape::Box, {0.4f, 1.75f, zf}, {1.5f, 1.0f, front}, body);
    grille(e, v, {0.4f, 1.65f, half + 0.02f}, {1.2f, 0.7f}, 5);
    part(e, v, Shape::Box, {0, 2.28f, zf}, {w, 0.1f, front}, shade(body, 0.8f));
    const Cab cab{-(w / 2 - 0.6f), 1.2f, zf + 0.8f, 1.6f, 2.33f, 2.6f, 3.5f, false};
    cabShell(e, v, cab, body);
    for (float x : {-1.0f, 1.0f}) {
        lamp(e, v, {0.4f + x * 0.55f, 2.1f, half + 0.03f}, {0.3f, 0.18f}, paint::kHeadlamp, 1);
        lamp(e, v, {x * (w / 2 - 0.25f), 1.3f, -half - 0.02f}, {0.24f, 0.15f}, paint::kTaillamp,
             -1);
        // The deck's hand rail and the guards over the wheels.
        part(e, v, Shape::Box, {x * (w / 2 - 0.02f), 2.75f, zf}, {0.05f, 0.05f, front}, body);
        for (float z : {zf - 0.8f, zf, zf + 0.8f})
            part(e, v, Shape::Box, {x * (w / 2 - 0.02f), 2.55f, z}, {0.05f, 0.45f, 0.05f}, body);
        part(e, v, Shape::Box, {x * 1.05f, axle + 0.7f, kWheels[0].z}, {0.62f, 0.08f, 1.4f},
             shade(body, 0.8f));
    }
    mirror(e, v, {-(w / 2 + 0.25f), 3.0f, cab.front - 0.1f}, -1);
    mirror(e, v, {w / 2 + 0.05f, 2.7f, half - 0.1f}, 1);
    // The ladder up to the deck, at the front left.
    const float lx = -(w / 2 - 0.15f), lz = half - 0.05f;
    for (float x : {-0.2f, 0.2f})
        part(e, v, Shape::Box, {lx + x, 1.5f, lz}, {0.05f, 1.6f, 0.05f}, paint::kDarkSteel);
    for (int k = 0; k < 4; ++k)
        part(e, v, Shape::Box, {lx, 0.9f + 0.4f * static_cast<float>(k), lz}, {0.4f, 0.04f, 0.06f},
             paint::kDarkSteel);
    part(e, v, Shape::Box, {0, 1.0f, half + 0.1f}, {w, 0.3f, 0.2f}, paint::kDarkSteel);
    // Air cleaner and exhaust stack beside the hood.
    part(e, v, Shape::Cylinder, {1.0f, 2.55f, zf - 0.5f}, {0.3f, 0.5f, 0.3f}, paint::kDarkSteel);
    part(e, v, Shape::Cylinder, {1.0f, 2.9f, zf + 0.4f}, {0.14f, 1.2f, 0.14f}, kChrome);
    exhaust(e, v, {1.0f, 3.5f, zf + 0.4f});
    // The bed, reaching over the cab as a canopy, hinged at its tail: it tips while a tipping
    // cut-scene plays around it, on the two rams under it.
    const float bedLen = c.z - front, zb = bedLen / 2;
    const Vec3 hingeAt{0, 2.25f, -half};
    SceneObject* bed = e.create("DumpBed", v);
    bed->position = hingeAt;
    Visual& hinge = bed->addVisual(Shape::Box, {}, body);
    hinge.visible = false;
    hinge.part = true;
    hinge.motion = joint({1, 0, 0}, 0, {{"Unload", -48}, {"DumperArea", -48}}, 0.7f);
    hinge.motion.fromRest = true;  // seen first as the cut-scene starts: it rises from there
    part(e, bed, Shape::Box, {0, 0.1f, zb}, {w, 0.2f, bedLen}, shade(body, 0.85f));
    for (float x : {-1.0f, 1.0f}) {
        part(e, bed, Shape::Box, {x * (w / 2 - 0.07f), 0.7f, zb}, {0.14f, 1.05f, bedLen}, body);
        part(e, bed, Shape::Box, {x * (w / 2 + 0.0f), 1.25f, zb}, {0.2f, 0.12f, bedLen + 0.05f},
             shade(body, 0.75f));
        // Ribs down the sides and under the floor.
        for (int k = 0; k < 4; ++k)
            part(e, bed, Shape::Box,
                 {x * (w / 2 + 0.02f), 0.65f, 0.4f + static_cast<float>(k) * (bedLen - 0.8f) / 3},
                 {0.08f, 1.0f, 0.12f}, shade(body, 0.75f));
        part(e, bed, Shape::Box, {x * 0.75f, -0.08f, zb}, {0.15f, 0.18f, bedLen - 0.2f},
             paint::kDarkSteel);
        // The hinge: a post up from the frame's tail to the pin the bed turns on, and the
        // bed's bracket round the pin.
        part(e, v, Shape::Box, {x * 0.75f, 1.75f, -half + 0.12f}, {0.2f, 1.0f, 0.3f},
             paint::kDarkSteel);
        part(e, bed, Shape::Box, {x * 0.92f, 0.02f, 0.12f}, {0.12f, 0.3f, 0.4f}, paint::kDarkSteel);
        pin(e, bed, {x * 0.85f, 0, 0}, 0.16f, 0.42f);
        ram(e, v, {x * 0.75f, 0.95f, -half + 3.6f}, bed, hingeAt, hinge.motion,
            {x * 0.75f, -0.1f, 2.3f}, 0.2f, 1.8f, 1.9f);
    }
    part(e, bed, Shape::Box, {0, 0.8f, c.z - front - 0.05f}, {w, 1.3f, 0.14f}, body);
    part(e, bed, Shape::Box, {0, 1.47f, c.z - front + 0.55f}, {w, 0.1f, 1.2f}, body);
    part(e, bed, Shape::Wedge, {0, 0.4f, 0.25f}, {w - 0.3f, 0.4f, 0.5f}, body, yaw(180));
    wheels(e, v, 0.58f, 0.55f, paint::kDarkSteel, Tread::Lugged);
    cabControls(e, v, v, {cab.x0, 2.5f, zf - 0.3f}, driver, look);
    cabGlass(e, v, cab);
}

// A crawler's track along Z on one side: the belt round its idler and sprocket, the shoes on
// its runs, and its frame; `len` between the wheels' centres, `r` their radius, at height `y`.
void track(Engine& e, SceneObject* v, float x, float y, float len, float r, float wide) {
    part(e, v, Shape::Box, {x, y, 0}, {wide * 0.6f, r * 1.3f, len}, paint::kDarkSteel);
    for (float z : {-len / 2, len / 2}) {
        part(e, v, Shape::Cylinder, {x, y, z}, {2 * r, wide, 2 * r}, paint::kTyre, kAlongX);
        part(e, v, Shape::Cylinder, {x, y, z}, {1.4f * r, wide + 0.04f, 1.4f * r}, paint::kSteel,
             kAlongX);
    }
    for (float s : {-1.0f, 1.0f})
        part(e, v, Shape::Box, {x, y + s * (r - 0.04f), 0}, {wide, 0.08f, len}, paint::kTyre);
    const int shoes = static_cast<int>(len / 0.42f);
    for (int k = 0; k <= shoes; ++k) {
        const float z = -len / 2 + len * static_cast<float>(k) / static_cast<float>(shoes);
        for (float s : {-1.0f, 1.0f})
            part(e, v, Shape::Box, {x, y + s * (r + 0.01f), z}, {wide + 0.02f, 0.06f, 0.1f},
                 shade(paint::kDarkSteel, 0.8f));
    }
}

void minerLook(Engine& e, SceneObject* v, Vec3 c, bool driver, VehicleLook& look) {
    const float w = c.x, half = c.z / 2, axle = wheelCentre(v);
    const Colour body = paint::kOrange;
    Visual& frame = v->addVisual(Shape::Box, {w - 0.9f, 0.8f, c.z}, body);
    frame.center = {0, 1.2f, 0};
    part(e, v, Shape::Box, {0.25f, 1.9f, -0.3f}, {w - 0.8f, 0.6f, c.z - 1.4f}, shade(body, 0.85f));
    for (float z : {-1.6f, -0.6f, 0.4f})
        part(e, v, Shape::Box, {0.25f, 2.22f, z}, {w - 0.9f, 0.05f, 0.3f}, paint::kDarkSteel);
    part(e, v, Shape::Box, {0, 0.9f, half - 0.1f}, {w - 0.6f, 0.5f, 0.4f}, paint::kDarkSteel);
    // The conveyor's tail at the back, with its belt.
    part(e, v, Shape::Wedge, {0, 1.9f, -half - 0.5f}, {1.2f, 0.6f, 1.2f}, paint::kDarkSteel);
    part(e, v, Shape::Box, {0, 2.22f, -half - 0.2f}, {0.9f, 0.04f, 1.4f}, paint::kTyre);
    // The tracks it crawls on, with the wheels of the physics turning inside them.
    for (float x : {-1.0f, 1.0f})
        track(e, v, x * 1.1f, axle, kWheels[0].z - kWheels[2].z, 0.58f, 0.56f);
    // Arms out to the rotor, the rams that hold them, and the lamps between.
    for (float x : {-1.0f, 1.0f}) {
        part(e, v, Shape::Box, {x * 1.15f, 1.7f, half + 0.4f}, {0.3f, 0.45f, 2.2f},
             paint::kDarkSteel);
        part(e, v, Shape::Cylinder, {x * 1.15f, 2.0f, half - 0.2f}, {0.16f, 1.3f, 0.16f}, kChrome,
             pitch(70));
        pin(e, v, {x * 1.15f, 1.7f, half - 0.6f}, 0.22f, 0.36f);
        lamp(e, v, {x * 0.8f, 1.75f, half + 0.02f}, {0.28f, 0.16f}, paint::kHeadlamp, 1);
    }
    wheels(e, v, 0.5f, 0.45f, paint::kSteel, Tread::Bare);
    // The operator's canopy at the left rear.
    const Vec3 hips{-0.75f, 2.35f, -1.6f};
    for (float x : {-0.45f, 0.45f})
        for (float z : {-0.45f, 0.75f})
            part(e, v, Shape::Box, hips + Vec3{x, 0.6f, z}, {0.08f, 1.3f, 0.08f},
                 paint::kDarkSteel);
    part(e, v, Shape::Box, hips + Vec3{0, 1.28f, 0.15f}, {1.1f, 0.08f, 1.4f}, body);
    glow(e, v, Shape::Cylinder, hips + Vec3{0.3f, 1.42f, -0.3f}, {0.16f, 0.14f, 0.16f}, kAmber);
    cabControls(e, v, v, hips, driver, look);
}

// The excavator: tracks below, and above them a house that turns, with the boom, the stick and
// the bucket, each swinging to the pose of the digging step the animator plays, on pins, and
// pushed there by rams that follow them.
void excavatorLook(Engine& e, SceneObject* v, Vec3 c, bool driver, VehicleLook& look) {
    const Colour body = paint::kSafety;
    Visual& frame = v->addVisual(Shape::Box, {c.x - 1.2f, 0.6f, c.z - 0.6f}, paint::kDarkSteel);
    frame.center = {0, 0.75f, 0};
    for (float x : {-1.0f, 1.0f}) {
        track(e, v, x * (c.x / 2 - 0.35f), 0.45f, c.z - 0.5f, 0.42f, 0.75f);
        for (int k = 0; k < 4; ++k)
            part(e, v, Shape::Cylinder,
                 {x * (c.x / 2 - 0.35f), 0.2f,
                  -c.z / 2 + 1.0f + static_cast<float>(k) * (c.z - 2.0f) / 3},
                 {0.34f, 0.8f, 0.34f}, paint::kSteel, kAlongX);
    }
    // The house: slew about Y. The pile lies to the machine's left, the truck ahead of it.
    SceneObject* house = e.create("House", v);
    house->position = {0, 1.2f, -0.3f};
    Visual& h = house->addVisual(Shape::Cylinder, {2.4f, 0.3f, 2.4f}, paint::kDarkSteel);
    h.part = true;
    // Driving, it faces ahead.
    h.motion = joint({0, 1, 0}, 0,
                     {{"Default", -80}, {"DigIn", -80}, {"DigOut", 10}, {"Reverse", -20}}, 1.1f);
    look.upper = house;
    part(e, house, Shape::Box, {0.35f, 0.85f, -0.6f}, {2.4f, 1.3f, 3.2f}, body);
    // The counterweight, the engine's grilles and the exhaust.
    part(e, house, Shape::Box, {0.35f, 0.9f, -2.3f}, {2.6f, 1.1f, 0.5f}, shade(body, 0.7f));
    for (float x : {0.0f, 0.6f, 1.2f})
        part(e, house, Shape::Box, {x, 1.51f, -1.3f}, {0.4f, 0.03f, 1.0f}, paint::kDarkSteel);
    part(e, house, Shape::Cylinder, {1.1f, 1.9f, -1.5f}, {0.15f, 0.9f, 0.15f}, kChrome);
    for (float x : {-1.0f, 1.0f})
        glow(e, house, Shape::Box, {0.35f + x * 1.0f, 0.9f, -2.56f}, {0.2f, 0.12f, 0.04f},
             paint::kTaillamp);
    // The cab at the front left, glass all round above the sill.
    const Vec3 hips{-0.95f, 0.85f, 0.35f};
    const Cab cab{-0.95f, 1.1f, 1.25f, 1.5f, 0.15f, 0.75f, 2.0f};
    cabShell(e, house, cab, body);
    lamp(e, house, {-0.95f, 1.9f, 1.27f}, {0.3f, 0.12f}, paint::kHeadlamp, 1);
    mirror(e, house, {-1.6f, 1.6f, 1.1f}, -1);
    cabControls(e, v, house, hips, driver, look);
    cabGlass(e, house, cab);
    // Boom, stick and bucket, each a joint about X (negative lifts).
    const Vec3 boomAt{0.35f, 1.0f, 0.9f};
    SceneObject* boom = e.create("Boom", house);
    boom->position = boomAt;
    Visual& bv = boom->addVisual(Shape::Box, {0.55f, 0.7f, 6.6f}, body);
    bv.center = {0, 0, 3.3f};
    bv.part = true;
    bv.motion = joint({1, 0, 0}, -38,
                      {{"Default", -6}, {"DigIn", -6}, {"DigOut", -30}, {"Reverse", -38}}, 1.0f);
    part(e, boom, Shape::Cylinder, {0, 0, 0}, {0.8f, 0.75f, 0.8f}, paint::kDarkSteel, kAlongX);
    pin(e, boom, {}, 0.3f, 0.95f);
    part(e, boom, Shape::Box, {0, -0.3f, 2.6f}, {0.35f, 0.3f, 0.4f}, paint::kDarkSteel);
    part(e, boom, Shape::Box, {0, 0.4f, 3.8f}, {0.35f, 0.2f, 0.4f}, paint::kDarkSteel);
    part(e, house, Shape::Box, {boomAt.x, 0.35f, 1.05f}, {1.0f, 0.4f, 0.3f}, paint::kDarkSteel);
    for (float x : {-1.0f, 1.0f})
        ram(e, house, {boomAt.x + x * 0.4f, 0.4f, 1.1f}, boom, boomAt, bv.motion,
            {x * 0.4f, -0.4f, 2.6f}, 0.24f, 1.5f, 1.5f);
    const Vec3 stickAt{0, 0, 6.5f};
    SceneObject* stick = e.create("Stick", boom);
    stick->position = stickAt;
    Visual& sv = stick->addVisual(Shape::Box, {0.45f, 0.55f, 5.0f}, shade(body, 0.9f));
    sv.center = {0, 0, 2.5f};
    sv.part = true;
    sv.motion = joint({1, 0, 0}, 95,
                      {{"Default", 72}, {"DigIn", 72}, {"DigOut", 40}, {"Reverse", 95}}, 0.9f);
    part(e, stick, Shape::Cylinder, {0, 0, 0}, {0.65f, 0.6f, 0.65f}, paint::kDarkSteel, kAlongX);
    pin(e, stick, {}, 0.26f, 0.8f);
    part(e, stick, Shape::Box, {0, 0.2f, -0.4f}, {0.35f, 0.5f, 0.8f}, shade(body, 0.9f));
    ram(e, boom, {0, 0.5f, 3.8f}, stick, stickAt, sv.motion, {0, 0.35f, -0.7f}, 0.22f, 1.7f, 1.6f);
    const Vec3 bucketAt{0, 0, 5.0f};
    SceneObject* bucket = e.create("Bucket", stick);
    bucket->position = bucketAt;
    Visual& kv = bucket->addVisual(Shape::Box, {1.5f, 0.12f, 1.3f}, paint::kDarkSteel);
    kv.center = {0, -0.55f, 0.45f};
    kv.part = true;
    kv.motion = joint({1, 0, 0}, 30,
                      {{"Default", 45}, {"DigIn", 45}, {"DigOut", -70}, {"Reverse", 30}}, 1.4f);
    pin(e, bucket, {}, 0.2f, 0.7f);
    part(e, bucket, Shape::Box, {0, 0.45f, 0.1f}, {0.3f, 0.3f, 0.3f}, paint::kDarkSteel);
    part(e, stick, Shape::Box, {0, 0.33f, 2.0f}, {0.3f, 0.2f, 0.35f}, paint::kDarkSteel);
    ram(e, stick, {0, 0.4f, 2.0f}, bucket, bucketAt, kv.motion, {0, 0.5f, 0.1f}, 0.2f, 1.8f, 1.7f);
    part(e, bucket, Shape::Box, {0, 0, 1.05f}, {1.5f, 1.1f, 0.12f}, paint::kDarkSteel);
    for (float x : {-1.0f, 1.0f})
        part(e, bucket, Shape::Wedge, {x * 0.72f, -0.1f, 0.5f}, {0.08f, 1.0f, 1.1f},
             paint::kDarkSteel, pitch(-90));
    part(e, bucket, Shape::Box, {0, -0.6f, 1.12f}, {1.55f, 0.08f, 0.16f}, paint::kSteel);
    for (int k = 0; k < 5; ++k)
        part(e, bucket, Shape::Box, {-0.6f + 0.3f * static_cast<float>(k), -0.62f, 1.2f},
             {0.1f, 0.1f, 0.3f}, paint::kSteel);
}

}  // namespace

// The rotor drum of the mining machine, spinning while its animator runs: picks in staggered
// rows on the drum, the vanes that carry the cut coal off it, and its end rings.
void rotorLook(Engine& e, SceneObject* rotor) {
    SceneObject* drum = e.create("RotorDrum", rotor);
    Visual& d = drum->addVisual(Shape::Cylinder, {1.9f, 2.9f, 1.9f}, paint::kSteel);
    d.rotation = kAlongX;
    d.part = true;
    d.motion.kind = Motion::Kind::Spin;
    d.motion.axis = {1, 0, 0};
    d.motion.rate = -9;  // the front of the drum cuts upwards
    for (float x : {-1.0f, 1.0f})
        part(e, drum, Shape::Cylinder, {x * 1.45f, 0, 0}, {2.15f, 0.1f, 2.15f}, paint::kDarkSteel,
             kAlongX);
    // Two vanes winding round the drum from each end to the middle.
    for (int k = 0; k < 10; ++k) {
        const float s = k < 5 ? -1.0f : 1.0f;
        const float x = s * (1.3f - 0.26f * static_cast<float>(k % 5));
        const float a = static_cast<float>(k % 5) * kPi / 4 + (s > 0 ? kPi : 0);
        part(e, drum, Shape::Box, {x, std::cos(a) * 0.98f, std::sin(a) * 0.98f},
             {0.08f, 0.14f, 0.75f}, paint::kDarkSteel, Quat::axisAngle({1, 0, 0}, -a));
    }
    for (int row = 0; row < 8; ++row) {
        const float a = static_cast<float>(row) * kPi / 4;
        for (int k = 0; k < 3; ++k) {
            const float x = -1.0f + static_cast<float>(k) + (row % 2 ? 0.3f : -0.3f);
            part(e, drum, Shape::Box, {x, std::cos(a) * 1.0f, std::sin(a) * 1.0f},
                 {0.18f, 0.3f, 0.18f}, paint::kDarkSteel, Quat::axisAngle({1, 0, 0}, -a));
        }
    }
}

VehicleLook dressVehicle(Engine& e, SceneObject* v, Build kind, Vec3 chassis, Driver driver) {
    VehicleLook look;
    const bool seated = driver != Driver::None;
    switch (kind) {
        case Build::Truck:
            truckLook(e, v, chassis, paint::kRed, seated, look);
            break;
        case Build::Dumper:
            dumperLook(e, v, chassis, seated, look);
            break;
        case Build::Miner:
            minerLook(e, v, chassis, seated, look);
            break;
        case Build::Excavator:
            excavatorLook(e, v, chassis, seated, look);
            break;
    }
    // A driver who boards is in the cab only once the vehicle is driven.
    if (look.driver && driver == Driver::Boards) look.driver->visual->whileDriven = true;
    return look;
}

void workerLook(Engine& e, SceneObject* worker) {
    SceneObject* hips = e.create("WorkerBody", worker);
    hips->position = {0, 0.92f, 0};
    upperBody(e, hips);
    for (float side : {-1.0f, 1.0f}) {
        part(e, worker, Shape::Box, {side * 0.11f, 0.48f, 0}, {0.16f, 0.9f, 0.2f},
             paint::kOveralls);
        part(e, worker, Shape::Box, {side * 0.11f, 0.06f, 0.05f}, {0.17f, 0.12f, 0.3f},
             paint::kDarkSteel);
    }
}

void handsLook(Engine& e, SceneObject* camera) {
    // Low in the view either side, reaching forwards a little inwards, as a player's own arms
    // are seen when walking: the vest's sleeves coming up from below the view, a cuff, the
    // back of the hand with its fingers bent a little and the thumb on the inside.
    for (float side : {-1.0f, 1.0f}) {
        SceneObject* arm =
            holder(e, camera, side < 0 ? "LeftHand" : "RightHand", {side * 0.27f, -0.25f, 0.56f});
        arm->rotation = Quat::axisAngle({0, 1, 0}, -side * 0.35f) * pitch(-12);
        arm->visual->motion.kind = Motion::Kind::Bob;
        arm->visual->motion.axis = {0, 1, 0};
        arm->visual->motion.amount = 0.006f;
        arm->visual->motion.rate = 3.2f;
        part(e, arm, Shape::Cylinder, {0, 0, -0.2f}, {0.085f, 0.4f, 0.085f}, paint::kSafety,
             pitch(90));
        part(e, arm, Shape::Cylinder, {0, 0, -0.04f}, {0.08f, 0.025f, 0.08f}, paint::kWhite,
             pitch(90));
        part(e, arm, Shape::Box, {0, 0, 0.02f}, {0.075f, 0.035f, 0.08f}, paint::kSkin);
        part(e, arm, Shape::Box, {0, -0.012f, 0.075f}, {0.07f, 0.03f, 0.05f}, paint::kSkin,
             pitch(30));
        part(e, arm, Shape::Box, {-side * 0.04f, 0.0f, 0.03f}, {0.025f, 0.025f, 0.06f},
             paint::kSkin, Quat::axisAngle({0, 1, 0}, side * 0.6f));
    }
}

SceneObject* standIn(Engine& e, SceneObject* parent, const char* name, Vec3 at, float yawDeg,
                     Build kind, Vec3 chassis) {
    SceneObject* v = e.create(name, parent);
    v->position = at;
    v->rotation = yaw(yawDeg);
    dressVehicle(e, v, kind, chassis, Driver::Seated);
    return v;
}

}  // namespace coal::game
