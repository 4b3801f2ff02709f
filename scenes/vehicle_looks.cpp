#include "scenes/vehicle_looks.h"

#include "scenes/world_parts.h"

#include <algorithm>
#include <cmath>

#include "levels/ik_control.h"
#include "scenes/scene_parts.h"

namespace coal::game {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg = kPi / 180;

Quat pitch(float degrees) {
    return Quat::axisAngle({1, 0, 0}, degrees * kDeg);
}

// The cylinder stands along Y; lying along X (an axle) or Z (a tank).
const Quat kAlongX = Quat::axisAngle({0, 0, 1}, kPi / 2);
const Quat kAlongZ = Quat::axisAngle({1, 0, 0}, kPi / 2);

Motion wheelMotion(int index) {
    Motion m;
    m.kind = Motion::Kind::Wheel;
    m.index = index;
    return m;
}

// One wheel of four: an object of its own where the physics holds the wheel (its suspension,
// its steering and its roll move it as drawn), dressed in a tyre, a rim and a bar across the
// rim that shows it rolling. `radius` may be a little larger than the physics wheel's, so the
// tyre sits pressed into the ground.
SceneObject* wheel(Engine& e, SceneObject* v, int index, Vec3 at, float radius, float width,
                   Colour rim) {
    static const char* const kNames[4] = {"WheelFrontLeft", "WheelFrontRight", "WheelRearLeft",
                                          "WheelRearRight"};
    const float out = at.x < 0 ? -1.0f : 1.0f;
    SceneObject* w = e.create(index < 4 ? kNames[index] : "Wheel", v);
    w->position = at;
    Visual& hold = w->addVisual(Shape::Box, {}, paint::kTyre);
    hold.visible = false;
    hold.part = true;
    hold.motion = wheelMotion(index);
    SceneObject* tyre =
        part(e, w, Shape::Cylinder, {}, {2 * radius, width, 2 * radius}, paint::kTyre);
    tyre->name = "Tyre";
    tyre->visual->rotation = kAlongX;
    SceneObject* hub =
        part(e, w, Shape::Cylinder, {}, {radius * 1.1f, width + 0.04f, radius * 1.1f}, rim);
    hub->name = "Rim";
    hub->visual->rotation = kAlongX;
    hub->visual->center = {out * 0.01f, 0, 0};
    SceneObject* bar = part(e, w, Shape::Box, {}, {width + 0.06f, radius * 1.05f, radius * 0.22f},
                            shade(rim, 0.6f));
    bar->name = "RimBar";
    return w;
}

void wheels(Engine& e, SceneObject* v, float radius, float width, Colour rim) {
    const float rest = v->vehicle ? v->vehicle->desc.suspensionRest : 0.35f;
    for (int i = 0; i < 4; ++i) {
        Vec3 at = kWheels[i];
        at.y -= rest;
        wheel(e, v, i, at, radius, width, rim);
    }
}

// The steering wheel on its column, leaning back towards a driver sitting at `seat`.
SceneObject* steeringWheel(Engine& e, SceneObject* parent, Vec3 at) {
    SceneObject* column = e.create("SteeringColumn", parent);
    column->position = at;
    // The wheel's +Y looks up and back at the driver.
    column->rotation = pitch(-60);
    SceneObject* wheel = e.create("SteeringWheel", column);
    Visual& rim = wheel->addVisual(Shape::Cylinder, {0.42f, 0.035f, 0.42f}, paint::kTyre);
    rim.part = true;
    part(e, wheel, Shape::Box, {0, 0.03f, 0}, {0.38f, 0.03f, 0.06f}, paint::kDarkSteel);
    part(e, wheel, Shape::Cylinder, {0, 0.04f, 0}, {0.1f, 0.05f, 0.1f}, paint::kDarkSteel);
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

// A seated driver (the object at the hips, facing +Z) whose hands the hand IK holds to the
// steering wheel's rim.
SceneObject* driverAt(Engine& e, SceneObject* parent, Vec3 hips, SceneObject* wheel) {
    SceneObject* d = e.create("Driver", parent);
    d->position = hips;
    Visual& torso = d->addVisual(Shape::Capsule, {0.42f, 0.3f, 0.28f}, paint::kOveralls);
    torso.center = {0, 0.32f, 0};
    torso.part = true;
    part(e, d, Shape::Sphere, {0, 0.8f, 0.02f}, {0.23f, 0.26f, 0.24f}, paint::kSkin);
    part(e, d, Shape::Sphere, {0, 0.87f, 0}, {0.28f, 0.2f, 0.31f}, paint::kSafety);
    for (float side : {-1.0f, 1.0f}) {
        part(e, d, Shape::Box, {side * 0.11f, 0.02f, 0.22f}, {0.16f, 0.15f, 0.48f},
             paint::kOveralls);
        part(e, d, Shape::Box, {side * 0.11f, -0.22f, 0.44f}, {0.14f, 0.46f, 0.14f},
             paint::kOveralls);
        SceneObject* arm =
            part(e, d, Shape::Capsule, {side * 0.23f, 0.56f, 0}, {0.1f, 1, 0.1f}, paint::kOveralls);
        arm->name = side < 0 ? "LeftArm" : "RightArm";
        arm->visual->motion = limbMotion(side < 0 ? IkGoalId::LeftHand : IkGoalId::RightHand, side);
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

void truckLook(Engine& e, SceneObject* v, Vec3 c, Colour body, bool driver, VehicleLook& look) {
    const float w = c.x, half = c.z / 2;
    Visual& frame = v->addVisual(Shape::Box, {w * 0.75f, 0.3f, c.z + 0.1f}, paint::kDarkSteel);
    frame.center = {0, 0.95f, 0};
    // The cab, at the front.
    const float cabLen = 1.85f, zc = half - cabLen / 2, zBack = half - cabLen;
    // Below the sill the cab is solid; above it, glass between the pillars.
    part(e, v, Shape::Box, {0, 1.425f, zc}, {w, 0.65f, cabLen}, body);
    part(e, v, Shape::Box, {0, 2.9f, zc}, {w, 0.12f, cabLen}, body);
    for (float x : {-1.0f, 1.0f})
        for (float z : {half - 0.06f, zBack + 0.06f})
            part(e, v, Shape::Box, {x * (w / 2 - 0.06f), 2.3f, z}, {0.12f, 1.1f, 0.12f}, body);
    part(e, v, Shape::Box, {0, 1.83f, half - 0.3f}, {w - 0.2f, 0.2f, 0.4f}, paint::kDarkSteel);
    part(e, v, Shape::Box, {0, 1.5f, half + 0.03f}, {w * 0.55f, 0.5f, 0.06f}, paint::kDarkSteel);
    for (float x : {-1.0f, 1.0f}) {
        glow(e, v, Shape::Box, {x * (w / 2 - 0.3f), 1.5f, half + 0.04f}, {0.36f, 0.22f, 0.06f},
             paint::kHeadlamp);
        glow(e, v, Shape::Box, {x * (w / 2 - 0.2f), 1.25f, -half - 0.02f}, {0.26f, 0.16f, 0.05f},
             paint::kTaillamp);
        part(e, v, Shape::Box, {x * (w / 2 + 0.12f), 2.45f, half - 0.2f}, {0.06f, 0.3f, 0.16f},
             paint::kDarkSteel);
    }
    part(e, v, Shape::Box, {0, 0.95f, half + 0.08f}, {w + 0.1f, 0.26f, 0.2f}, paint::kDarkSteel);
    part(e, v, Shape::Box, {0, 0.95f, -half - 0.05f}, {w, 0.22f, 0.14f}, paint::kDarkSteel);
    // The bed behind it.
    const float bedLen = zBack - 0.1f + half, zb = -half + bedLen / 2;
    const Colour bed = paint::kSteel;
    part(e, v, Shape::Box, {0, 1.3f, zb}, {w, 0.2f, bedLen}, shade(bed, 0.8f));
    for (float x : {-1.0f, 1.0f})
        part(e, v, Shape::Box, {x * (w / 2 - 0.05f), 1.8f, zb}, {0.1f, 0.8f, bedLen}, bed);
    part(e, v, Shape::Box, {0, 1.9f, zBack - 0.15f}, {w, 1.0f, 0.1f}, bed);
    part(e, v, Shape::Box, {0, 1.8f, -half + 0.05f}, {w, 0.8f, 0.1f}, bed);
    // Tank and exhaust stack.
    part(e, v, Shape::Cylinder, {-(w / 2 - 0.25f), 1.0f, 0}, {0.5f, 0.9f, 0.5f}, paint::kSteel,
         kAlongZ);
    part(e, v, Shape::Cylinder, {w / 2 - 0.15f, 2.6f, zBack - 0.05f}, {0.16f, 1.5f, 0.16f},
         paint::kDarkSteel);
    exhaust(e, v, {w / 2 - 0.15f, 3.4f, zBack - 0.05f});
    wheels(e, v, 0.5f, 0.38f, paint::kSteel);
    cabControls(e, v, v, {-0.5f, 1.5f, zc - 0.3f}, driver, look);
    // The glass last: it is drawn over what lies inside.
    part(e, v, Shape::Box, {0, 2.3f, zc}, {w - 0.14f, 1.08f, cabLen - 0.14f}, paint::kGlass);
}

Motion joint(Vec3 axis, float restDeg, std::initializer_list<std::pair<const char*, float>> poses,
             float rate);

void dumperLook(Engine& e, SceneObject* v, Vec3 c, bool driver, VehicleLook& look) {
    const float w = c.x, half = c.z / 2;
    const Colour body = paint::kSafety;
    Visual& frame = v->addVisual(Shape::Box, {2.0f, 0.5f, c.z}, paint::kDarkSteel);
    frame.center = {0, 1.0f, 0};
    // Engine hood at the front, the cab on a deck at its left.
    const float front = 1.9f, zf = half - front / 2;
    part(e, v, Shape::Box, {0.4f, 1.75f, zf}, {1.5f, 1.0f, front}, body);
    part(e, v, Shape::Box, {0.4f, 1.65f, half + 0.02f}, {1.2f, 0.7f, 0.06f}, paint::kDarkSteel);
    part(e, v, Shape::Box, {0, 2.28f, zf}, {w, 0.1f, front}, shade(body, 0.8f));
    part(e, v, Shape::Box, {-(w / 2 - 0.6f), 2.43f, zf}, {1.1f, 0.2f, 1.5f}, body);
    part(e, v, Shape::Box, {-(w / 2 - 0.6f), 3.56f, zf}, {1.2f, 0.1f, 1.6f}, body);
    for (float x : {-1.0f, 1.0f}) {
        glow(e, v, Shape::Box, {x * 0.85f, 1.85f, half + 0.04f}, {0.32f, 0.2f, 0.06f},
             paint::kHeadlamp);
        glow(e, v, Shape::Box, {x * (w / 2 - 0.25f), 1.3f, -half - 0.02f}, {0.25f, 0.16f, 0.05f},
             paint::kTaillamp);
        for (float z : {zf + 0.72f, zf - 0.72f})
            part(e, v, Shape::Box, {-(w / 2 - 0.6f) + x * 0.52f, 3.02f, z}, {0.08f, 1.05f, 0.08f},
                 paint::kDarkSteel);
    }
    part(e, v, Shape::Box, {0, 1.0f, half + 0.1f}, {w, 0.3f, 0.2f}, paint::kDarkSteel);
    // The bed, reaching over the cab as a canopy, hinged at its tail: it tips while a tipping
    // cut-scene plays around it.
    const float bedLen = c.z - front, zb = bedLen / 2;
    SceneObject* bed = e.create("DumpBed", v);
    bed->position = {0, 2.25f, -half};
    Visual& hinge = bed->addVisual(Shape::Box, {}, body);
    hinge.visible = false;
    hinge.part = true;
    hinge.motion = joint({1, 0, 0}, 0, {{"Unload", -48}, {"DumperArea", -48}}, 0.7f);
    hinge.motion.fromRest = true;  // seen first as the cut-scene starts: it rises from there
    part(e, bed, Shape::Box, {0, 0.1f, zb}, {w, 0.2f, bedLen}, shade(body, 0.85f));
    for (float x : {-1.0f, 1.0f})
        part(e, bed, Shape::Box, {x * (w / 2 - 0.07f), 0.7f, zb}, {0.14f, 1.05f, bedLen}, body);
    part(e, bed, Shape::Box, {0, 0.8f, c.z - front - 0.05f}, {w, 1.3f, 0.14f}, body);
    part(e, bed, Shape::Box, {0, 1.47f, c.z - front + 0.55f}, {w, 0.1f, 1.2f}, body);
    part(e, bed, Shape::Wedge, {0, 0.4f, 0.25f}, {w - 0.3f, 0.4f, 0.5f}, body, yaw(180));
    wheels(e, v, 0.58f, 0.55f, paint::kDarkSteel);
    cabControls(e, v, v, {-(w / 2 - 0.6f), 2.5f, zf - 0.3f}, driver, look);
    part(e, v, Shape::Box, {-(w / 2 - 0.6f), 3.02f, zf}, {1.0f, 1.0f, 1.4f}, paint::kGlass);
}

void minerLook(Engine& e, SceneObject* v, Vec3 c, bool driver, VehicleLook& look) {
    const float w = c.x, half = c.z / 2;
    const Colour body = paint::kOrange;
    Visual& frame = v->addVisual(Shape::Box, {w - 0.2f, 0.8f, c.z}, body);
    frame.center = {0, 1.2f, 0};
    part(e, v, Shape::Box, {0.25f, 1.9f, -0.3f}, {w - 0.8f, 0.6f, c.z - 1.4f}, shade(body, 0.85f));
    part(e, v, Shape::Box, {0, 0.9f, half - 0.1f}, {w, 0.5f, 0.4f}, paint::kDarkSteel);
    // The conveyor's tail at the back.
    part(e, v, Shape::Wedge, {0, 1.9f, -half - 0.5f}, {1.2f, 0.6f, 1.2f}, paint::kDarkSteel);
    // Arms out to the rotor.
    for (float x : {-1.0f, 1.0f}) {
        part(e, v, Shape::Box, {x * 1.15f, 1.7f, half + 0.4f}, {0.3f, 0.45f, 2.2f},
             paint::kDarkSteel);
        glow(e, v, Shape::Box, {x * 1.0f, 1.75f, half + 0.02f}, {0.3f, 0.18f, 0.06f},
             paint::kHeadlamp);
    }
    wheels(e, v, 0.55f, 0.45f, paint::kDarkSteel);
    // The operator's canopy at the left rear.
    const Vec3 hips{-0.75f, 2.35f, -1.6f};
    for (float x : {-0.45f, 0.45f})
        for (float z : {-0.45f, 0.75f})
            part(e, v, Shape::Box, hips + Vec3{x, 0.6f, z}, {0.08f, 1.3f, 0.08f},
                 paint::kDarkSteel);
    part(e, v, Shape::Box, hips + Vec3{0, 1.28f, 0.15f}, {1.1f, 0.08f, 1.4f}, body);
    cabControls(e, v, v, hips, driver, look);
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

// The excavator: tracks below, and above them a house that turns, with the boom, the stick and
// the bucket, each swinging to the pose of the digging step the animator plays.
void excavatorLook(Engine& e, SceneObject* v, Vec3 c, bool driver, VehicleLook& look) {
    const Colour body = paint::kSafety;
    Visual& frame = v->addVisual(Shape::Box, {c.x - 1.2f, 0.6f, c.z - 0.6f}, paint::kDarkSteel);
    frame.center = {0, 0.75f, 0};
    for (float x : {-1.0f, 1.0f}) {
        part(e, v, Shape::Box, {x * (c.x / 2 - 0.35f), 0.5f, 0}, {0.75f, 0.9f, c.z + 0.4f},
             paint::kTyre);
        for (int k = 0; k < 5; ++k)
            part(e, v, Shape::Cylinder,
                 {x * (c.x / 2 - 0.35f), 0.42f,
                  -c.z / 2 + 0.4f + static_cast<float>(k) * (c.z - 0.8f) / 4},
                 {0.5f, 0.8f, 0.5f}, paint::kDarkSteel, kAlongX);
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
    part(e, house, Shape::Box, {0.35f, 0.9f, -2.3f}, {2.6f, 1.1f, 0.5f}, shade(body, 0.7f));
    part(e, house, Shape::Cylinder, {1.1f, 1.9f, -1.5f}, {0.15f, 0.9f, 0.15f}, paint::kDarkSteel);
    // The cab at the front left, glass all round above the sill.
    const Vec3 hips{-0.95f, 0.85f, 0.35f};
    part(e, house, Shape::Box, {-0.95f, 0.45f, 0.5f}, {1.1f, 0.6f, 1.5f}, body);
    part(e, house, Shape::Box, {-0.95f, 2.05f, 0.5f}, {1.15f, 0.1f, 1.55f}, body);
    cabControls(e, v, house, hips, driver, look);
    part(e, house, Shape::Box, {-0.95f, 1.42f, 0.5f}, {1.05f, 1.15f, 1.45f}, paint::kGlass);
    // Boom, stick and bucket, each a joint about X (negative lifts).
    SceneObject* boom = e.create("Boom", house);
    boom->position = {0.35f, 1.0f, 0.9f};
    Visual& bv = boom->addVisual(Shape::Box, {0.55f, 0.7f, 6.6f}, body);
    bv.center = {0, 0, 3.3f};
    bv.part = true;
    bv.motion = joint({1, 0, 0}, -38,
                      {{"Default", -6}, {"DigIn", -6}, {"DigOut", -30}, {"Reverse", -38}}, 1.0f);
    part(e, boom, Shape::Cylinder, {0, 0, 0}, {0.8f, 0.75f, 0.8f}, paint::kDarkSteel, kAlongX);
    part(e, boom, Shape::Cylinder, {0, -0.55f, 2.2f}, {0.2f, 2.6f, 0.2f}, paint::kSteel,
         Quat::axisAngle({1, 0, 0}, 1.35f));
    SceneObject* stick = e.create("Stick", boom);
    stick->position = {0, 0, 6.5f};
    Visual& sv = stick->addVisual(Shape::Box, {0.45f, 0.55f, 5.0f}, shade(body, 0.9f));
    sv.center = {0, 0, 2.5f};
    sv.part = true;
    sv.motion = joint({1, 0, 0}, 95,
                      {{"Default", 72}, {"DigIn", 72}, {"DigOut", 40}, {"Reverse", 95}}, 0.9f);
    part(e, stick, Shape::Cylinder, {0, 0, 0}, {0.65f, 0.6f, 0.65f}, paint::kDarkSteel, kAlongX);
    SceneObject* bucket = e.create("Bucket", stick);
    bucket->position = {0, 0, 5.0f};
    Visual& kv = bucket->addVisual(Shape::Box, {1.5f, 0.12f, 1.3f}, paint::kDarkSteel);
    kv.center = {0, -0.55f, 0.45f};
    kv.part = true;
    kv.motion = joint({1, 0, 0}, 30,
                      {{"Default", 45}, {"DigIn", 45}, {"DigOut", -70}, {"Reverse", 30}}, 1.4f);
    part(e, bucket, Shape::Box, {0, 0, 1.05f}, {1.5f, 1.1f, 0.12f}, paint::kDarkSteel);
    for (float x : {-1.0f, 1.0f})
        part(e, bucket, Shape::Wedge, {x * 0.72f, -0.1f, 0.5f}, {0.08f, 1.0f, 1.1f},
             paint::kDarkSteel, pitch(-90));
    for (int k = 0; k < 5; ++k)
        part(e, bucket, Shape::Box, {-0.6f + 0.3f * static_cast<float>(k), -0.62f, 1.2f},
             {0.1f, 0.1f, 0.3f}, paint::kSteel);
}

}  // namespace

// The rotor drum of the mining machine, spinning while its animator runs.
void rotorLook(Engine& e, SceneObject* rotor) {
    SceneObject* drum = e.create("RotorDrum", rotor);
    Visual& d = drum->addVisual(Shape::Cylinder, {1.9f, 2.9f, 1.9f}, paint::kSteel);
    d.rotation = kAlongX;
    d.part = true;
    d.motion.kind = Motion::Kind::Spin;
    d.motion.axis = {1, 0, 0};
    d.motion.rate = -9;  // the front of the drum cuts upwards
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

}  // namespace coal::game
