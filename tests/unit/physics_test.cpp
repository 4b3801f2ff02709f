/*
 * Builds a small physics world for each case, moves it in fixed steps and checks poses, events and
 * casts against values worked out from the geometry. The helpers at the top make shapes, put in a
 * ground whose top is y = 0 and turn event lists into text, so that a failed comparison can be
 * read. Event lists cover one step: a test that counts events over time gathers them after each
 * step, while the others look at the last step alone. No world is shared between cases. Expected
 * heights and distances follow from the sizes given here, so changing a shape means working them
 * out again.
 */
#include "platform/physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace coal::phys {
namespace {

// Fifty steps make one second, which is how the step counts below turn into times: 150 steps are 3
// s.
constexpr float kDt = 1.0f / 50.0f;

// Leaving the rotation out gives the default one, which the tests use as unturned.
Pose at(float x, float y, float z, Quat rotation = {}) {
    return {{x, y, z}, rotation};
}

// The size is the full edge, not the half: a box of height 1 centred at y = -0.5 has its top at 0.
// The centre is an offset in the body's frame, so one body can carry several boxes apart from each
// other.
ShapeDesc box(Vec3 size, Vec3 center = {}, bool trigger = false) {
    ShapeDesc d;
    d.kind = ShapeKind::Box;
    d.size = size;
    d.center = center;
    d.trigger = trigger;
    return d;
}

// A flat square of two triangles at height y, in the body's frame.
ShapeDesc quad(float x0, float z0, float x1, float z1, float y) {
    // Both triangles run along the diagonal from (x0, z0) to (x1, z1). With x0 < x1 and z0 < z1
    // their corners are ordered so that the normals point up; swapping the bounds on one axis
    // would turn them down.
    ShapeDesc d;
    d.kind = ShapeKind::Mesh;
    d.triangles = {{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x0, y, z0}, {x1, y, z1}, {x1, y, z0}};
    return d;
}

// The twelve triangles of a cube of side 2h centred on the body.
ShapeDesc cubeMesh(float h = 0.5f, bool trigger = false) {
    ShapeDesc d;
    d.kind = ShapeKind::Mesh;
    d.trigger = trigger;
    // The three low bits of a corner's number pick the sign of x, y and z. Corner 5 is binary 101,
    // so it lies at (h, -h, h).
    auto v = [h](int i) { return Vec3{i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h}; };
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    // Each face is four corners in order round its edge, cut into the triangles 0-1-2 and 0-2-3:
    // six faces give twelve triangles, 36 points. A face whose corners were not in edge order
    // would come out folded.
    for (const auto& f : faces)
        for (int i : {f[0], f[1], f[2], f[0], f[2], f[3]})
            d.triangles.push_back(v(i));
    return d;
}

// A static ground whose top face is y = 0.
ShapeId addGround(World& w, float size = 200) {
    BodyId g = w.addBody(Motion::Static, at(0, -0.5f, 0));
    return w.addShape(g, box({size, 1, size}));
}

// Events of the steps in between are gone when this returns, so tests that need all of them step
// the world themselves.
void run(World& w, int steps) {
    for (int i = 0; i < steps; ++i)
        w.step(kDt);
}

// Names parameterised cases after their table entry.
struct CaseName {
    // A template, so that the one namer serves every case struct that has a name field. The names
    // become part of the test names, so they must be unique within a suite and hold only letters,
    // digits or underscores.
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& c) const {
        return c.param.name;
    }
};

// The kind is used as an index, so the words must stand in the order of the enum's values. Events
// keep their order in the text, as in "Enter(3,4) Exit(3,5) ", so comparing two such strings
// checks the order as well as the content.
std::string describe(const std::vector<TriggerEvent>& events) {
    static const char* kKinds[] = {"Enter", "Stay", "Exit"};
    std::string out;
    for (const TriggerEvent& e : events)
        out += std::string(kKinds[e.kind]) + "(" + std::to_string(e.trigger) + "," +
               std::to_string(e.other) + ") ";
    return out.empty() ? "none" : out;
}

// The ids are printed as they come, without sorting, so a pair named the wrong way round makes the
// strings differ.
std::string describe(const std::vector<CollisionEvent>& events) {
    std::string out;
    for (const CollisionEvent& e : events)
        out += "(" + std::to_string(e.a) + "," + std::to_string(e.b) + ") ";
    return out.empty() ? "none" : out;
}

// --- bodies ---

TEST(PhysicsBody, DroppedCrateComesToRestOnTheGround) {
    // Both crates have an edge of 1 and so share the same expected rest height; only the way the
    // shape is described changes.
    for (bool mesh : {false, true}) {
        SCOPED_TRACE(mesh ? "a crate of triangles (its convex hull)" : "a box crate");
        World w;
        addGround(w);
        BodyId b = w.addBody(Motion::Dynamic, at(0, 3, 0), 10);
        w.addShape(b, mesh ? cubeMesh() : box({1, 1, 1}));
        run(w, 150);
        Pose p = w.pose(b);
        // The pose is that of the crate's centre, so resting on y = 0 puts it half an edge up, at
        // 0.5.
        EXPECT_NEAR(p.position.y, 0.5f, 0.03f) << "the crate should rest on the ground top (y=0)";
        EXPECT_NEAR(p.position.x, 0, 1e-3f);
        EXPECT_LT(w.linearVelocity(b).length(), 0.05f) << "the crate should be at rest after 3 s";
    }
}

// Two solid children on a falling body and two on the ground: the event must name the two
// children that touch, whatever the ground is made of.
struct GroundCase {
    // Also becomes the end of the test's name, through CaseName.
    const char* name;
    bool mesh;
};

class CollisionEventTest : public ::testing::TestWithParam<GroundCase> {};

// The crate lands early and then lies on the ground for the rest of the 150 steps. Gathering every
// step's events shows that a touch is reported when it begins and not again while it lasts.
TEST_P(CollisionEventTest, ReportedOnceNamingTheTouchingChildren) {
    World w;
    BodyId ground = w.addBody(Motion::Static, at(0, 0, 0));
    // The first child of each body is one that never touches.
    ShapeId floor;
    if (GetParam().mesh) {
        // A far square from 30 to 40 on both axes comes first. If the world named a body's first
        // child instead of the one touched, this id would show up in the event.
        w.addShape(ground, quad(30, 30, 40, 40, 0));
        floor = w.addShape(ground, quad(-10, -10, 10, 10, 0));
    } else {
        // The same footprint as the far square of the mesh case: centre 35, size 10, so 30 to 40,
        // with its top at y = 0.
        w.addShape(ground, box({10, 1, 10}, {35, -0.5f, 35}));
        floor = w.addShape(ground, box({20, 1, 20}, {0, -0.5f, 0}));
    }
    BodyId crate = w.addBody(Motion::Dynamic, at(0, 2, 0), 5);
    // The upper block goes in first, for the same reason as the far piece of the ground. It sits 1
    // above the body's origin, so its underside stays a metre over the floor when the crate has
    // landed.
    w.addShape(crate, box({1, 1, 1}, {0, 1, 0}));
    ShapeId bottom = w.addShape(crate, box({1, 1, 1}));
    std::vector<CollisionEvent> seen;
    for (int i = 0; i < 150; ++i) {
        w.step(kDt);
        seen.insert(seen.end(), w.collisionEvents().begin(), w.collisionEvents().end());
    }
    ASSERT_EQ(seen.size(), 1u) << "one collision event expected over the whole fall, got "
                               << describe(seen);
    // An event names its pair lower id first. Taking the min and max keeps the check free of which
    // of the two shapes was made earlier.
    EXPECT_EQ(seen[0].a, std::min(bottom, floor));
    EXPECT_EQ(seen[0].b, std::max(bottom, floor));
    EXPECT_NEAR(w.pose(crate).position.y, 0.5f, 0.03f);
}

INSTANTIATE_TEST_SUITE_P(Ground, CollisionEventTest,
                         ::testing::Values(GroundCase{"box", false}, GroundCase{"mesh", true}),
                         CaseName());

// Covers contacts that rock as they settle, where a pair may part by a hair and meet again without
// that counting as a new collision.
TEST(PhysicsBody, SettlingStackReportsEachTouchOnce) {
    World w;
    ShapeId ground = addGround(w);
    std::vector<ShapeId> crates{ground};
    for (int i = 0; i < 4; ++i) {
        // Each crate starts a centimetre above the one below: crate 0 has its top at 1.01 and
        // crate 1 its underside at 1.02. Each is also shifted 0.1 sideways, so the stack leans and
        // rocks when it lands.
        BodyId c = w.addBody(Motion::Dynamic, at(0.1f * i, 0.51f + 1.01f * i, 0), 20);
        crates.push_back(w.addShape(c, box({1, 1, 1})));
    }
    std::vector<CollisionEvent> seen;
    for (int i = 0; i < 250; ++i) {
        w.step(kDt);
        seen.insert(seen.end(), w.collisionEvents().begin(), w.collisionEvents().end());
    }
    // Only neighbours touch, so five shapes give four pairs. The list is not sorted, unlike the
    // events seen, so it relies on ids rising in the order the shapes were made.
    std::vector<CollisionEvent> want;
    for (size_t i = 0; i + 1 < crates.size(); ++i)
        want.push_back({crates[i], crates[i + 1]});
    // Each pair touches once; a staggered stack rocks a little while it settles and must not
    // report a new collision for every millimetre it lifts.
    std::sort(seen.begin(), seen.end(),
              [](auto& x, auto& y) { return std::pair(x.a, x.b) < std::pair(y.a, y.b); });
    EXPECT_EQ(describe(seen), describe(want));
}

// Takes one body through non-dynamic, dynamic, kinematic and dynamic again, checking after each
// change that it both moves and collides as its new kind should.
TEST(PhysicsBody, MotionSwitchesAtRunTime) {
    for (Motion start : {Motion::Kinematic, Motion::Static}) {
        SCOPED_TRACE(start == Motion::Kinematic ? "starting kinematic" : "starting static");
        World w;
        addGround(w);
        BodyId b = w.addBody(start, at(0, 2, 0), 10);
        w.addShape(b, box({1, 1, 1}));
        run(w, 50);
        // Compared without a tolerance: a body that is not simulated must give back the very
        // number it was given, even after 50 steps.
        EXPECT_EQ(w.pose(b).position.y, 2.0f) << "a non-dynamic body must not fall";

        w.setMotion(b, Motion::Dynamic);
        EXPECT_EQ(w.motion(b), Motion::Dynamic);
        // Ten steps are only 0.2 s, so the body must start to fall at once: the next check wants
        // more than 0.1 m of drop by then.
        run(w, 10);
        EXPECT_LT(w.pose(b).position.y, 1.9f) << "a body made dynamic must fall";
        run(w, 100);
        EXPECT_NEAR(w.pose(b).position.y, 0.5f, 0.03f) << "it must land on the ground";

        // Lifted while still dynamic and frozen straight after, so the kinematic body hangs in the
        // air, where any leftover speed or gravity would show as a change of height.
        w.setPose(b, at(0, 3, 0));
        w.setMotion(b, Motion::Kinematic);
        EXPECT_EQ(w.linearVelocity(b), Vec3{}) << "switching must reset velocities";
        run(w, 50);
        EXPECT_EQ(w.pose(b).position.y, 3.0f) << "a kinematic body must stay where it is put";

        w.setMotion(b, Motion::Dynamic);
        run(w, 120);
        EXPECT_NEAR(w.pose(b).position.y, 0.5f, 0.03f)
            << "dynamic again, it must land on the ground, not fall through it";
    }
}

TEST(PhysicsBody, SetPoseIsExactAndImmediate) {
    // The engine re-sends a pose only when it differs from what it reads back.
    World w;
    // Turned about two axes and set off on all three, so a pose that loses precision on its way
    // through the world would not compare equal.
    const Pose turned = at(1.25f, 2, -3, Quat::fromEuler({10, 30, 0}));
    BodyId gate = w.addBody(Motion::Static, turned);
    w.addShape(gate, box({1, 1, 1}));
    BodyId lift = w.addBody(Motion::Kinematic, at(0, 0, 0));
    w.addShape(lift, box({1, 1, 1}));
    // The gate got the pose when it was made and the lift gets it by a later call, so both ways in
    // are checked for exactness.
    w.setPose(lift, turned);
    run(w, 3);
    for (BodyId b : {gate, lift}) {
        EXPECT_EQ(w.pose(b).position, turned.position);
        EXPECT_EQ(w.pose(b).rotation, turned.rotation);
    }
    // No step is made between this and the cast, so moving the body must itself bring the world's
    // ray lookup up to date.
    w.setPose(gate, at(40, 0, 0));
    auto hit = w.rayCast({40, 10, 0}, {0, -1, 0}, 20);
    EXPECT_TRUE(hit.has_value()) << "a teleported body must be hit at its new place at once";
}

// The pusher is moved by setting its pose before every step, the way a kinematic body is driven,
// and the crate must be carried along in front of it.
TEST(PhysicsBody, KinematicBodyPushesDynamicBody) {
    World w;
    addGround(w);
    BodyId crate = w.addBody(Motion::Dynamic, at(2, 0.5f, 0), 5);
    w.addShape(crate, box({1, 1, 1}));
    // Its underside is at y = 0.1, clear of the ground, and its front face at x = 0.5 leaves a
    // metre to the crate's near face at 1.5.
    BodyId pusher = w.addBody(Motion::Kinematic, at(0, 0.6f, 0));
    w.addShape(pusher, box({1, 1, 1}));
    run(w, 20);
    // Small moves of 0.03 a step, 1.5 m/s, let contacts push the crate; one jump of 3 m would put
    // the pusher past it. The front face ends at x = 3.5, so the crate's centre belongs near 4.0
    // and the check leaves 0.1 for overlap.
    for (int i = 1; i <= 100; ++i) {
        w.setPose(pusher, at(i * 0.03f, 0.6f, 0));
        w.step(kDt);
    }
    EXPECT_GT(w.pose(crate).position.x, 3.9f) << "the kinematic pusher moved 3 m into the crate";
}

// --- triggers ---

enum class Leave { MoveOut, DisableShape, Deactivate, Remove };

// The cases cross the four ways of leaving with a solid probe and a probe that is itself a
// trigger, eight in all.
struct LeaveCase {
    const char* name;
    bool probeIsTrigger;
    Leave leave;
};

class TriggerLeaveTest : public ::testing::TestWithParam<LeaveCase> {};

// Follows one pair through its whole life: nothing while apart, Enter on the first step together,
// Stay on later ones, then a single Exit. How the pair parts differs by case, but apart from
// removal the events must not.
TEST_P(TriggerLeaveTest, EnterOnceStayEveryStepExitOnce) {
    const LeaveCase& c = GetParam();
    World w;
    addGround(w);  // static-vs-static: must never show up
    // The trigger box spans 0 to 4 in height and so meets the ground's top face.
    BodyId gate = w.addBody(Motion::Static, at(0, 2, 0));
    ShapeId trigger = w.addShape(gate, box({4, 4, 4}, {}, true));
    BodyId probe = w.addBody(Motion::Kinematic, at(10, 2, 0));
    ShapeId probeShape = w.addShape(probe, box({1, 1, 1}, {}, c.probeIsTrigger));

    // Two triggers are one pair too, named by the lower id (the gate's).
    auto expected = [&](TriggerEvent::Kind kind) {
        // Built as text, since ids are known only at run time. The gate's shape was added before
        // the probe's, so it is the trigger of the pair in both kinds of case.
        return describe(std::vector<TriggerEvent>{{kind, trigger, probeShape}});
    };

    w.step(kDt);
    EXPECT_EQ(describe(w.triggerEvents()), "none") << "the probe starts outside";
    w.setPose(probe, at(0.5f, 2, 0));
    w.step(kDt);
    EXPECT_EQ(describe(w.triggerEvents()), expected(TriggerEvent::Enter));
    for (int i = 0; i < 3; ++i) {
        // The probe goes to x = 0.5, 0.4 and 0.3, well within the gate's -2 to 2, so moving inside
        // a trigger must not read as leaving and entering again.
        w.setPose(probe, at(0.5f - 0.1f * i, 2, 0));
        w.step(kDt);
        EXPECT_EQ(describe(w.triggerEvents()), expected(TriggerEvent::Stay)) << "step " << i;
    }

    switch (c.leave) {
        case Leave::MoveOut:
            w.setPose(probe, at(10, 2, 0));
            break;
        case Leave::DisableShape:
            w.setShapeEnabled(probeShape, false);
            break;
        case Leave::Deactivate:
            w.setBodyActive(probe, false);
            break;
        case Leave::Remove:
            // The list still holds the Stay of the last step, which names the shape now removed.
            // It must be emptied here, before the next step, so that no reader is handed an id
            // that is no longer valid.
            w.removeBody(probe);
            EXPECT_EQ(describe(w.triggerEvents()), "none")
                << "a removed body's events must be dropped at once";
            break;
    }
    w.step(kDt);
    // Disabling a shape or its body counts as leaving and gives an Exit on the next step. Removal
    // gives none, as there is no shape left to name.
    EXPECT_EQ(describe(w.triggerEvents()),
              c.leave == Leave::Remove ? "none" : expected(TriggerEvent::Exit));
    for (int i = 0; i < 3; ++i) {
        w.step(kDt);
        EXPECT_EQ(describe(w.triggerEvents()), "none") << "exit must be reported only once";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Probe, TriggerLeaveTest,
    ::testing::Values(LeaveCase{"SolidMovedOut", false, Leave::MoveOut},
                      LeaveCase{"SolidDisabled", false, Leave::DisableShape},
                      LeaveCase{"SolidBodyDeactivated", false, Leave::Deactivate},
                      LeaveCase{"SolidBodyRemoved", false, Leave::Remove},
                      LeaveCase{"TriggerMovedOut", true, Leave::MoveOut},
                      LeaveCase{"TriggerDisabled", true, Leave::DisableShape},
                      LeaveCase{"TriggerBodyDeactivated", true, Leave::Deactivate},
                      LeaveCase{"TriggerBodyRemoved", true, Leave::Remove}),
    CaseName());

// The broadphase bounds (which Bullet pads) overlap in every case; only the shapes decide.
struct ExactCase {
    // The pose is where the probe, a cube of edge 1, is placed against a gate reaching 1 from the
    // origin on each axis.
    const char* name;
    Pose probe;
    bool inside;
};

class TriggerExactTest : public ::testing::TestWithParam<ExactCase> {};

TEST_P(TriggerExactTest, OverlapIsTheShapesNotTheirBounds) {
    // The mesh is made with h = 1, so it has the same corners as the box of size 2 and one
    // expected answer holds for both.
    for (bool meshGate : {false, true}) {
        SCOPED_TRACE(meshGate ? "a gate of triangles (its hull)" : "a box gate");
        World w;
        BodyId gate = w.addBody(Motion::Static, at(0, 0, 0));
        ShapeId trigger = w.addShape(gate, meshGate ? cubeMesh(1, true) : box({2, 2, 2}, {}, true));
        BodyId probe = w.addBody(Motion::Kinematic, GetParam().probe);
        ShapeId probeShape = w.addShape(probe, box({1, 1, 1}));
        // The probe is made where it is tested, so one step is enough: an overlap present from the
        // start must be reported as Enter.
        w.step(kDt);
        std::vector<TriggerEvent> want;
        if (GetParam().inside) want.push_back({TriggerEvent::Enter, trigger, probeShape});
        EXPECT_EQ(describe(w.triggerEvents()), describe(want));
    }
}

// Turned this way, the probe's flat side faces the gate's corner, which lies 1.414 out along the
// diagonal. At 1.4, 1.4 that side is at 1.980 - 0.5 = 1.48 and misses; at 1.25, 1.25 it is at
// 1.268 and overlaps. In both cases the axis-aligned bounds overlap.
const Quat kYaw45 = Quat::axisAngle({0, 1, 0}, 3.14159265f / 4);

// The face cases turn on 1 + 0.5 = 1.5, the distance at which the two faces just meet: 1.52 is
// outside and 1.48 inside.
INSTANTIATE_TEST_SUITE_P(
    Probe, TriggerExactTest,
    ::testing::Values(ExactCase{"TwoCentimetresOutsideAFace", at(1.52f, 0, 0), false},
                      ExactCase{"TwoCentimetresInsideAFace", at(1.48f, 0, 0), true},
                      ExactCase{"RotatedOffACorner", at(1.4f, 0, 1.4f, kYaw45), false},
                      ExactCase{"RotatedIntoACorner", at(1.25f, 0, 1.25f, kYaw45), true}),
    CaseName());

// Every shape overlaps the gate by the end, yet while all bodies are static no step may report it.
// Changing only the gate's motion then brings the pairs out.
TEST(PhysicsTrigger, StaticPairsReportNothingUntilOneSideMoves) {
    World w;
    ShapeId ground = addGround(w);
    BodyId gate = w.addBody(Motion::Static, at(0, 0, 0));
    ShapeId trigger = w.addShape(gate, box({4, 4, 4}, {}, true));  // half in the ground
    BodyId other = w.addBody(Motion::Static, at(1, 0, 0));
    ShapeId otherTrigger = w.addShape(other, box({2, 2, 2}, {}, true));
    BodyId wall = w.addBody(Motion::Static, at(20, 1, 0));
    ShapeId wallShape = w.addShape(wall, box({1, 1, 1}));
    run(w, 3);
    w.setPose(wall, at(0, 1, 0));  // a static teleport into the trigger
    for (int i = 0; i < 3; ++i) {
        w.step(kDt);
        EXPECT_EQ(describe(w.triggerEvents()), "none") << "static pairs must not report";
        EXPECT_EQ(describe(w.collisionEvents()), "none");
    }
    // The same scene with the gate kinematic does report: the silence above was the rule.
    w.setMotion(gate, Motion::Kinematic);
    w.step(kDt);
    // The order matters, since the texts are compared: one trigger's events run by rising id of
    // the other shape. The second trigger also overlaps the ground and the wall, but those pairs
    // are still static on both sides and stay silent.
    std::vector<TriggerEvent> want{{TriggerEvent::Enter, trigger, ground},
                                   {TriggerEvent::Enter, trigger, otherTrigger},
                                   {TriggerEvent::Enter, trigger, wallShape}};
    EXPECT_EQ(describe(w.triggerEvents()), describe(want));
}

TEST(PhysicsTrigger, NamesTheChildShapeInsideIncludingMeshes) {
    World w;
    BodyId level = w.addBody(Motion::Static, at(0, 0, 0));
    // A far box takes the first place in the body, so naming the mesh shows that the event points
    // at the child met and not at the body's first one.
    w.addShape(level, box({1, 1, 1}, {20, 0, 0}));
    ShapeId mesh = w.addShape(level, quad(-5, -5, 5, 5, 0));
    // The truck's solid box reaches down to 0.4 - 0.25 = 0.15 and clears the mesh; only the sensor
    // goes through it.
    BodyId truck = w.addBody(Motion::Kinematic, at(0, 0.4f, 0));
    w.addShape(truck, box({1, 0.5f, 1}));
    ShapeId sensor = w.addShape(truck, box({1, 1, 1}, {0, -0.2f, 0}, true));  // reaches y = -0.3
    w.step(kDt);
    std::vector<TriggerEvent> want{{TriggerEvent::Enter, sensor, mesh}};
    EXPECT_EQ(describe(w.triggerEvents()), describe(want))
        << "the truck's own shape must not count; the mesh triangle is inside the sensor";
    w.setPose(truck, at(0, 0.8f, 0));  // sensor bottom at y = 0.1: above the mesh
    w.step(kDt);
    want = {{TriggerEvent::Exit, sensor, mesh}};
    EXPECT_EQ(describe(w.triggerEvents()), describe(want));
}

// --- rays ---

enum class Target { None, Ground, Crate, CrateSide, MeshA, MeshB, Post, Plate };

struct RayCase {
    const char* name;
    // The direction need not have length 1: one case passes {0, -2, 0} and still expects its
    // distance in metres.
    Vec3 from, dir;
    float maxDistance;
    bool ignoreCrate;
    // Also an index: the test looks the expected shape up in an array laid out in the order of
    // Target.
    Target target;
    float distance;
};

class RayTest : public ::testing::TestWithParam<RayCase> {};

// One scene serves every case, with its pieces spread along x so that a ray meets only those in
// its own column. Cases differ in the ray alone, and a new one can be a line in the table.
TEST_P(RayTest, HitsTheNearestEnabledSolid) {
    const RayCase& c = GetParam();
    World w;
    ShapeId ground = addGround(w);
    BodyId crate = w.addBody(Motion::Static, at(0, 2.5f, 0));
    ShapeId crateTop = w.addShape(crate, box({1, 1, 1}));              // top at y = 3
    ShapeId crateSide = w.addShape(crate, box({1, 1, 1}, {5, 0, 0}));  // x = 5, top at y = 3
    // The gate, the sleeper and the hidden box stand in the crate's column at y = 4 to 6, 7 to 8
    // and 9 to 10. A ray down from 20 passes all three before the crate's top at 3, so a wrong hit
    // on one of them shows as a distance under 17.
    BodyId gate = w.addBody(Motion::Static, at(0, 5, 0));
    w.addShape(gate, box({4, 2, 4}, {}, true));  // a trigger above the crate
    BodyId sleeper = w.addBody(Motion::Static, at(0, 7.5f, 0));
    w.addShape(sleeper, box({1, 1, 1}));
    w.setBodyActive(sleeper, false);
    BodyId hidden = w.addBody(Motion::Kinematic, at(0, 9.5f, 0));
    w.setShapeEnabled(w.addShape(hidden, box({1, 1, 1})), false);
    BodyId meshes = w.addBody(Motion::Static, at(0, 0, 0));
    ShapeId meshA = w.addShape(meshes, quad(9, -1, 11, 1, 1));
    ShapeDesc raised = quad(11.5f, -1, 13, 1, 0);
    raised.center = {0, 2, 0};  // moves the triangles up to y = 2
    ShapeId meshB = w.addShape(meshes, raised);
    // Without its turn the box would end at y = 2.1 and a ray from 20 would travel 17.9. Stood up
    // it reaches 4, so the expected 16 shows that the shape's own rotation is applied.
    ShapeDesc post = box({4, 0.2f, 1}, {-20, 2, 0});
    post.rotation = Quat::axisAngle({0, 0, 1}, 3.14159265f / 2);  // stood up: y = 0..4
    ShapeId postShape = w.addShape(meshes, post);
    ShapeDesc plate = box({2, 2, 0}, {30, 1, 0});
    plate.kind = ShapeKind::Box2D;  // 0.1 deep: its face is at z = -0.05
    ShapeId plateShape = w.addShape(meshes, plate);
    w.addCharacter({at(-5, 0, 0)});
    w.step(kDt);

    // Must follow the order of Target; the leading 0 fills the place of None, which never reaches
    // the lookup.
    const ShapeId ids[] = {0, ground, crateTop, crateSide, meshA, meshB, postShape, plateShape};
    auto hit = w.rayCast(c.from, c.dir, c.maxDistance, c.ignoreCrate ? crate : 0);
    if (c.target == Target::None) {
        // The message reads hit->shape only when the expectation fails, and then there is a hit to
        // read.
        EXPECT_FALSE(hit.has_value()) << "unexpected hit on shape " << hit->shape;
        return;
    }
    ASSERT_TRUE(hit.has_value()) << "the ray should have hit something";
    EXPECT_EQ(hit->shape, ids[int(c.target)]);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    // The distance is measured along the unit direction, so the direction is normalised before it
    // is scaled.
    Vec3 expectedPoint = c.from + c.dir.normalized() * c.distance;
    EXPECT_NEAR((hit->point - expectedPoint).length(), 0, 1e-3f);
}

// Distances are the gap from the start to the face met: 20 - 3 = 17 for the crate's top, -0.5 -
// (-10) = 9.5 for its side. The limit of 16.9 falls just short of that top. The ray that starts at
// the crate's centre must not count the box around it, and so reaches the ground 2.5 below.
INSTANTIATE_TEST_SUITE_P(
    Scene, RayTest,
    ::testing::Values(
        RayCase{"SkipsTriggerInactiveAndDisabled",
                {0, 20, 0},
                {0, -1, 0},
                50,
                false,
                Target::Crate,
                17},
        RayCase{"IgnoresTheCastersBody", {0, 20, 0}, {0, -1, 0}, 50, true, Target::Ground, 20},
        RayCase{"StopsAtMaxDistance", {0, 20, 0}, {0, -1, 0}, 16.9f, false, Target::None, 0},
        RayCase{"NamesTheSecondChild", {5, 20, 0}, {0, -2, 0}, 50, false, Target::CrateSide, 17},
        RayCase{"NamesTheFirstMesh", {10, 20, 0}, {0, -1, 0}, 50, false, Target::MeshA, 19},
        RayCase{"NamesTheSecondMesh", {12, 20, 0}, {0, -1, 0}, 50, false, Target::MeshB, 18},
        RayCase{"PassesThroughTheCharacter", {-5, 5, 0}, {0, -1, 0}, 50, false, Target::Ground, 5},
        RayCase{"SideOfABox", {-10, 2.5f, 0}, {1, 0, 0}, 50, false, Target::Crate, 9.5f},
        RayCase{"HitsAFlatPlate", {30, 1, -10}, {0, 0, 1}, 50, false, Target::Plate, 9.95f},
        RayCase{
            "MeetsAShapeTurnedInItsBody", {-20, 20, 0}, {0, -1, 0}, 50, false, Target::Post, 16},
        RayCase{
            "LeavesTheBoxItStartsIn", {0, 2.5f, 0}, {0, -1, 0}, 50, false, Target::Ground, 2.5f}),
    CaseName());

// --- vehicles ---

struct Truck {
    // Both ids are kept because they answer different questions: the pose comes from the body,
    // while input and speed go by the vehicle.
    BodyId body;
    VehicleId vehicle;
};

// The body must be dynamic, or no vehicle is made and its id comes back as 0. The chassis box is
// lifted so that its underside is 0.1 below the origin, leaving the wheels to carry it.
Truck addTruck(World& w, const Pose& pose) {
    BodyId b = w.addBody(Motion::Dynamic, pose, 1500);
    w.addShape(b, box({2, 0.8f, 4.4f}, {0, 0.3f, 0}));
    VehicleDesc d;
    // Hard points in the body's frame, the pair towards +z first, which is the way positive
    // throttle drives. Wheel 0 is the one at x = -0.9, z = 1.5.
    d.wheels = {
        {-0.9f, -0.2f, 1.5f}, {0.9f, -0.2f, 1.5f}, {-0.9f, -0.2f, -1.5f}, {0.9f, -0.2f, -1.5f}};
    return {b, w.addVehicle(b, d)};
}

// A vehicle is drawn from its wheels' poses before its first step (a machine waiting for its
// driver is not stepped at all): each wheel hangs at rest under its hard point, not at whatever
// the fresh wheel's memory held.
TEST(PhysicsVehicle, WheelsRestUnderTheirHardPointsBeforeTheFirstStep) {
    World w;
    Truck t = addTruck(w, at(0, 1, 0));
    const Vec3 wheel = w.wheelPose(t.vehicle, 0).position;
    EXPECT_NEAR(wheel.x, -0.9f, 1e-4f);
    // The rest length is read from a default description, the same one addTruck uses, so the check
    // follows if that default changes.
    EXPECT_NEAR(wheel.y, 1 - 0.2f - VehicleDesc{}.suspensionRest, 1e-4f);
    EXPECT_NEAR(wheel.z, 1.5f, 1e-4f);
}

struct DriveCase {
    const char* name;
    float throttle, steer;
    // The ranges are wide on purpose: they fix the direction and a least distance, not the exact
    // handling.
    float minZ, maxZ;  // travelled in 3 s
    float minX, maxX;
};

class VehicleDriveTest : public ::testing::TestWithParam<DriveCase> {};

// Travel is measured from the settled pose, so the drop onto the wheels is not taken for driving.
TEST_P(VehicleDriveTest, ThrottleAndSteerMoveTheTruck) {
    const DriveCase& c = GetParam();
    World w;
    addGround(w, 400);
    Truck t = addTruck(w, at(0, 1, 0));
    ASSERT_NE(t.vehicle, 0u);
    run(w, 25);  // settle on the suspension
    Vec3 start = w.pose(t.body).position;
    EXPECT_NEAR(start.y, 0.9f, 0.15f) << "the wheels should carry the chassis";
    // The order is throttle, brake, steer. The input is set once and holds for all the steps that
    // follow.
    w.setVehicleInput(t.vehicle, c.throttle, 0, c.steer);
    run(w, 150);
    Vec3 moved = w.pose(t.body).position - start;
    EXPECT_GE(moved.z, c.minZ);
    EXPECT_LE(moved.z, c.maxZ);
    EXPECT_GE(moved.x, c.minX);
    EXPECT_LE(moved.x, c.maxX);
    EXPECT_GT(std::fabs(w.vehicleSpeed(t.vehicle)), 2.0f);
    // The product is positive when both have the same sign: in reverse a negative speed times -1
    // passes, and a truck rolling the wrong way fails.
    EXPECT_GT(w.vehicleSpeed(t.vehicle) * c.throttle, 0) << "speed sign follows the throttle";
}

// Driving straight may drift 0.3 to a side at most. The steered cases ask for just 1 m forward, as
// the curve turns part of the travel sideways: positive steer goes to +x, negative to -x.
INSTANTIATE_TEST_SUITE_P(Input, VehicleDriveTest,
                         ::testing::Values(DriveCase{"Forward", 1, 0, 5, 100, -0.3f, 0.3f},
                                           DriveCase{"Reverse", -1, 0, -100, -5, -0.3f, 0.3f},
                                           DriveCase{"SteerRight", 1, 1, 1, 100, 1, 100},
                                           DriveCase{"SteerLeft", 1, -1, 1, 100, -100, -1}),
                         CaseName());

TEST(PhysicsVehicle, BrakeStopsTheTruck) {
    World w;
    addGround(w, 400);
    Truck t = addTruck(w, at(0, 1, 0));
    w.setVehicleInput(t.vehicle, 1, 0, 0);
    run(w, 150);
    // An assertion that ends the test here: braking a truck that never got going would pass for
    // the wrong reason.
    ASSERT_GT(w.vehicleSpeed(t.vehicle), 3.0f);
    w.setVehicleInput(t.vehicle, 1, 1, 0);  // braking wins over the throttle
    run(w, 100);
    EXPECT_NEAR(w.vehicleSpeed(t.vehicle), 0, 0.05f) << "2 s of full brake should stop it";
    // The throttle is still at full, so the next second shows the brake holding against the engine
    // and not merely a truck at rest.
    float z = w.pose(t.body).position.z;
    run(w, 50);
    EXPECT_NEAR(w.pose(t.body).position.z, z, 0.02f) << "a braked truck must stay put";
}

// Drives through a trigger lying across the road. A wheel that took it for ground, or lost the
// road inside it, would change the height of the chassis.
TEST(PhysicsVehicle, WheelsIgnoreTriggersOnTheRoad) {
    World w;
    addGround(w, 400);
    BodyId gate = w.addBody(Motion::Static, at(0, 0, 10));
    ShapeId checkpoint = w.addShape(gate, box({10, 4, 2}, {}, true));
    Truck t = addTruck(w, at(0, 1, 0));
    w.setVehicleInput(t.vehicle, 1, 0, 0);
    bool entered = false;
    float lowest = 10;
    for (int i = 0; i < 200; ++i) {
        w.step(kDt);
        for (const TriggerEvent& e : w.triggerEvents())
            entered |= e.kind == TriggerEvent::Enter && e.trigger == checkpoint;
        // The first steps are left out, since the truck is then still dropping onto its
        // suspension. The start value of 10 is above any height it reaches.
        if (i > 25) lowest = std::min(lowest, w.pose(t.body).position.y);
    }
    EXPECT_TRUE(entered) << "the truck should drive through the checkpoint";
    EXPECT_GT(w.pose(t.body).position.z, 15.0f);
    EXPECT_GT(lowest, 0.7f) << "the chassis must not drop while the wheels are in the trigger";
}

// --- groups ---

// Props scattered over a yard, each a box (or two) on an object of its own.
struct Prop {
    // The pose is the object's and the shape keeps its own offset within it, which lets the same
    // entry be placed through a body or through a frame.
    Pose pose;
    ShapeDesc shape;
};

// Ten columns 7 apart and six rows 9 apart, each prop with its own turn, height and width, so that
// two props mixed up give different hits. Every fifth has a second block, which makes 72 entries.
std::vector<Prop> yardProps() {
    std::vector<Prop> props;
    for (int i = 0; i < 60; ++i) {
        const float x = float(i % 10) * 7 - 30, z = float(i / 10) * 9 - 25;
        const Quat turn = Quat::axisAngle({0, 1, 0}, float(i) * 0.37f);
        const float h = 1 + float(i % 4);
        props.push_back({at(x, h / 2, z, turn), box({1.5f + float(i % 3), h, 1.2f})});
        // Placed with the same pose and lifted by its centre alone. For h = 1 the centre is at 0.5
        // + 1 = 1.5, so the block spans 1 to 2 and stands on the one below.
        if (i % 5 == 0)  // a second block on top, off its centre
            props.push_back({at(x, h / 2, z, turn), box({0.8f, 1, 0.8f}, {0.3f, h / 2 + 0.5f, 0})});
    }
    return props;
}

// The same props as a body each, and as one group whose shapes are placed in their objects'
// frames.
struct Yards {
    // Two worlds that differ only in how the props are held, so the same cast can be put to both.
    World bodies, grouped;
    BodyId group = 0;
    // Filled side by side: the same position in both lists is the same prop.
    std::vector<ShapeId> inBodies, inGroup;

    Yards() {
        addGround(bodies);
        addGround(grouped);
        group = grouped.addGroup();
        for (const Prop& p : yardProps()) {
            inBodies.push_back(bodies.addShape(bodies.addBody(Motion::Static, p.pose), p.shape));
            ShapeDesc framed = p.shape;
            // The group has no place of its own, so the pose a body would have had goes into the
            // shape. The shape's centre still applies inside that frame.
            framed.frame = p.pose;
            inGroup.push_back(grouped.addShape(group, framed));
        }
    }
    // Which prop a shape is, or -1 (the ground).
    static int index(const std::vector<ShapeId>& ids, ShapeId s) {
        // Ids are handed out by each world on its own and need not match, so shapes are compared
        // by their position in the list.
        auto it = std::find(ids.begin(), ids.end(), s);
        return it == ids.end() ? -1 : int(it - ids.begin());
    }
};

// Sends the same rays and spheres through both worlds over a grid of 20 by 20 starts. Any
// difference means that grouping changes what the game can touch.
TEST(PhysicsGroup, MeetsExactlyWhatABodyForEachPropMeets) {
    Yards y;
    int hits = 0;
    for (int i = 0; i < 400; ++i) {
        const float x = -36 + float(i % 20) * 3.7f, z = -30 + float(i / 20) * 3.3f;
        struct Cast {
            Vec3 from, dir;
        };
        // From each start one cast goes steeply down, meeting tops and ground, and one runs almost
        // level at y = 1.2, meeting sides and passing over the props of height 1.
        for (const Cast& c :
             {Cast{{x, 12, z}, {0.05f, -1, 0.02f}}, Cast{{x, 1.2f, z}, {1, 0, 0.3f}}}) {
            for (float radius : {0.0f, 0.45f}) {
                auto a = radius > 0 ? y.bodies.sphereCast(c.from, c.dir, radius, 30)
                                    : y.bodies.rayCast(c.from, c.dir, 30);
                auto b = radius > 0 ? y.grouped.sphereCast(c.from, c.dir, radius, 30)
                                    : y.grouped.rayCast(c.from, c.dir, 30);
                ASSERT_EQ(a.has_value(), b.has_value()) << "cast " << i << " radius " << radius;
                if (!a) continue;
                ++hits;
                EXPECT_EQ(Yards::index(y.inBodies, a->shape), Yards::index(y.inGroup, b->shape))
                    << "cast " << i << " radius " << radius;
                // Exact equality on purpose: a group is to be a drop-in for single bodies, down to
                // the last bit of the distance.
                EXPECT_EQ(a->distance, b->distance) << "cast " << i << " radius " << radius;
            }
        }
    }
    // Keeps the comparison from passing on misses. The 800 casts downward end on the ground at the
    // latest, so more than 1000 needs level ones to hit as well.
    EXPECT_GT(hits, 1000);
}

// Changes one shape of a group at a time and probes the posts from above after each change, to see
// that it alone is affected. The steps build on each other, so their order matters.
TEST(PhysicsGroup, AShapeSwitchedOffMovedOrRemovedChangesAlone) {
    World w;
    addGround(w);
    BodyId g = w.addGroup();
    // The frame's height of 2 stands the 4 m post on the ground.
    auto post = [&](float x) {
        ShapeDesc d = box({1, 4, 1});
        d.frame = at(x, 2, 0);
        return w.addShape(g, d);
    };
    const ShapeId a = post(0), b = post(5), c = post(10);
    // Answers 0 for a miss, which no shape has as its id, so a miss cannot be taken for a hit.
    auto down = [&](float x) {
        auto hit = w.rayCast({x, 10, 0}, {0, -1, 0}, 20);
        return hit ? hit->shape : ShapeId{0};
    };
    // No post stands at x = -20, so this ray gives the ground's id to compare the later ones with.
    const ShapeId ground = down(-20);
    EXPECT_EQ(down(0), a);
    EXPECT_EQ(down(5), b);

    w.setShapeEnabled(b, false);
    EXPECT_EQ(down(5), ground) << "a shape switched off stops colliding";
    EXPECT_EQ(down(10), c) << "the others stay";
    w.setShapeEnabled(b, true);
    EXPECT_EQ(down(5), b);

    // The new place goes in as the frame, the same way the post was placed when it was made.
    w.setShapePose(c, {}, {}, at(15, 2, 0));
    EXPECT_EQ(down(10), ground) << "a moved shape is gone from where it stood";
    EXPECT_EQ(down(15), c) << "and stands where it was moved to";

    w.removeShape(a);
    EXPECT_EQ(down(0), ground);
    EXPECT_EQ(w.bodyOf(a), 0u);

    w.setBodyActive(g, false);
    EXPECT_EQ(down(5), ground) << "an inactive group is out of the world";
    // Switched while the group is out of the world. The choice must be kept and applied on return;
    // bringing every shape back with the group would undo it.
    w.setShapeEnabled(b, false);
    w.setBodyActive(g, true);
    EXPECT_EQ(down(5), ground) << "what was switched off while away stays off";
    EXPECT_EQ(down(15), c);
    w.setShapeEnabled(b, true);
    EXPECT_EQ(down(5), b);

    // A moving trigger and a truck meet the group's shapes by name.
    BodyId probe = w.addBody(Motion::Kinematic, at(5, 2, -3));
    ShapeId sensor = w.addShape(probe, box({0.5f, 0.5f, 0.5f}, {}, true));
    // A step with the sensor still clear of the post, whose near face is at z = -0.5, so that the
    // move after it makes a fresh Enter.
    w.step(kDt);
    w.setPose(probe, at(5, 2, 0));
    w.step(kDt);
    EXPECT_EQ(describe(w.triggerEvents()), describe({{TriggerEvent::Enter, sensor, b}}));
    // The nose starts at z = -8 + 2.2 = -5.8, giving the truck over 5 m to pick up speed. It meets
    // the post with its centre near -2.7, so a centre short of -1 means that it did not drive
    // through.
    Truck t = addTruck(w, at(15, 1, -8));
    w.setVehicleInput(t.vehicle, 1, 0, 0);
    bool hitPost = false;
    for (int i = 0; i < 200 && !hitPost; ++i) {
        w.step(kDt);
        for (const CollisionEvent& e : w.collisionEvents())
            hitPost |= e.a == c || e.b == c;
    }
    EXPECT_TRUE(hitPost) << "the truck should run into the moved post";
    EXPECT_LT(w.pose(t.body).position.z, -1.0f) << "and be stopped by it";
}

// --- determinism ---

struct Scene {
    // Holds all that a run needs, so that two scenes share nothing the test knows of and are built
    // by the same calls in the same order.
    World w;
    Truck truck{};
    std::vector<BodyId> crates;
    CharacterId walker = 0;

    Scene() {
        addGround(w, 400);
        // Gates at z = 8, 18, 28 and 38 give trigger events along the drive, and the leaning stack
        // at 20 stands in the truck's way to add contacts.
        for (int i = 0; i < 4; ++i) {
            BodyId gate = w.addBody(Motion::Static, at(0, 1, 8.0f + 10 * i));
            w.addShape(gate, box({8, 3, 1}, {}, true));
        }
        truck = addTruck(w, at(0, 1, 0));
        for (int i = 0; i < 5; ++i) {
            crates.push_back(w.addBody(Motion::Dynamic, at(0.2f * i, 0.5f + 1.01f * i, 20), 20));
            w.addShape(crates.back(), box({1, 1, 1}));
        }
        walker = w.addCharacter({at(5, 0, 0)});
    }

    // Every input depends on the step number alone, with no clock or random source. After 200
    // steps the throttle gives way to a partial brake, and the steering weaves throughout, so the
    // vehicle is tried in several states.
    void step(int i) {
        w.setVehicleInput(truck.vehicle, i < 200 ? 1.0f : 0.0f, i < 200 ? 0.0f : 0.6f,
                          std::sin(i * 0.05f) * 0.4f);
        w.moveCharacter(walker, {0.02f * std::cos(i * 0.03f), 0, 0.04f});
        w.step(kDt);
    }

    // The order is fixed, as the lists are compared position by position.
    std::vector<Pose> poses() const {
        std::vector<Pose> out{w.pose(truck.body), w.characterPose(walker)};
        for (BodyId c : crates)
            out.push_back(w.pose(c));
        return out;
    }
};

bool sameBits(const std::vector<Pose>& a, const std::vector<Pose>& b) {
    // Comparing bytes is stricter than ==, since 0.0 and -0.0 differ. It needs a Pose without
    // padding, whose bytes could vary. The sizes are checked first, so memcmp never reads past the
    // shorter list.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Pose)) == 0;
}

// The two scenes are stepped in turn, so state shared between worlds would let one disturb the
// other. Checking after every step names the first one that differs, before small errors have
// grown.
TEST(PhysicsDeterminism, SameInputsGiveBitIdenticalResults) {
    Scene a, b;
    for (int i = 0; i < 300; ++i) {
        a.step(i);
        b.step(i);
        ASSERT_TRUE(sameBits(a.poses(), b.poses())) << "poses diverged at step " << i;
        ASSERT_EQ(describe(a.w.triggerEvents()), describe(b.w.triggerEvents())) << "step " << i;
        ASSERT_EQ(describe(a.w.collisionEvents()), describe(b.w.collisionEvents()));
    }
    EXPECT_GT(a.w.pose(a.truck.body).position.z, 20.0f) << "the scene should have done something";
    Scene c;  // a world run on its own afterwards lands on the same bits
    for (int i = 0; i < 300; ++i)
        c.step(i);
    EXPECT_TRUE(sameBits(a.poses(), c.poses()));
}

// --- characters ---

struct WalkCase {
    const char* name;
    Vec3 start;
    // A displacement for one step, not a speed: 0.05 a step is 2.5 m/s.
    Vec3 perStep;
    int steps;
    // Two opposite corners, both included. A character's pose is at its feet, so standing on the
    // ground gives y near 0.
    Vec3 lo, hi;  // where the feet must end
};

class CharacterWalkTest : public ::testing::TestWithParam<WalkCase> {};

// Asks for the same move before every step and checks only where the character ends up, leaving
// walls, ledges and gravity to the world.
TEST_P(CharacterWalkTest, EndsWhereTheWorldLetsIt) {
    const WalkCase& c = GetParam();
    World w;
    addGround(w);
    BodyId walls = w.addBody(Motion::Static, at(0, 0, 0));
    w.addShape(walls, box({10, 2, 1}, {0, 1, 3.5f}));     // a wall across z = 3..4
    w.addShape(walls, box({4, 0.2f, 8}, {20, 0.1f, 7}));  // a 0.2 m ledge from z = 3
    BodyId gate = w.addBody(Motion::Static, at(-20, 1, 2));
    w.addShape(gate, box({4, 2, 1}, {}, true));  // a checkpoint on the open lane
    CharacterId ch = w.addCharacter({at(c.start.x, c.start.y, c.start.z), 0.35f, 1.8f});
    for (int i = 0; i < c.steps; ++i) {
        w.moveCharacter(ch, c.perStep);
        w.step(kDt);
        ASSERT_EQ(describe(w.triggerEvents()), "none") << "the character is no trigger participant";
    }
    Vec3 p = w.characterPose(ch).position;
    EXPECT_TRUE(p.x >= c.lo.x && p.x <= c.hi.x && p.y >= c.lo.y && p.y <= c.hi.y && p.z >= c.lo.z &&
                p.z <= c.hi.z)
        << "feet at (" << p.x << ", " << p.y << ", " << p.z << ")";
}

// Open ground gives 100 steps of 0.05, so z = 5. At the wall the feet stop a radius short of its
// face: 3 - 0.35 = 2.65. Sliding keeps the sideways part, 100 times 0.03 = 3, less a little. On
// the ledge the height must be its 0.2, and z shows that it cost no travel.
INSTANTIATE_TEST_SUITE_P(Lane, CharacterWalkTest,
                         ::testing::Values(WalkCase{"WalksOnOpenGround",
                                                    {-20, 0, 0},
                                                    {0, 0, 0.05f},
                                                    100,
                                                    {-20.01f, 0, 4.98f},
                                                    {-19.99f, 0.05f, 5.02f}},
                                           WalkCase{"StoppedByAWall",
                                                    {0, 0, 0},
                                                    {0, 0, 0.05f},
                                                    100,
                                                    {-0.01f, 0, 2.5f},
                                                    {0.01f, 0.05f, 2.66f}},
                                           WalkCase{"SlidesAlongAWall",
                                                    {0, 0, 2.5f},
                                                    {0.03f, 0, 0.03f},
                                                    100,
                                                    {2.9f, 0, 2.5f},
                                                    {3.01f, 0.05f, 2.66f}},
                                           WalkCase{"StepsOntoALowLedge",
                                                    {20, 0, 0},
                                                    {0, 0, 0.05f},
                                                    100,
                                                    {19.99f, 0.2f, 4.98f},
                                                    {20.01f, 0.25f, 5.02f}},
                                           WalkCase{"FallsToTheGround",
                                                    {-20, 3, 0},
                                                    {0, 0, 0},
                                                    100,
                                                    {-20.01f, 0, -0.01f},
                                                    {-19.99f, 0.05f, 0.01f}}),
                         CaseName());

TEST(PhysicsCharacter, PoseAndRemoval) {
    World w;
    addGround(w);
    CharacterId ch = w.addCharacter({at(0, 0, 0)});
    Quat yaw = Quat::axisAngle({0, 1, 0}, 1.0f);
    w.setCharacterPose(ch, at(3, 2, 1, yaw));
    run(w, 60);
    Pose p = w.characterPose(ch);
    EXPECT_NEAR(p.position.x, 3, 1e-4f);
    EXPECT_NEAR(p.position.y, 0, 0.05f) << "teleported into the air, it should fall and land";
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped before it is compared with 1.
    EXPECT_NEAR(std::fabs(p.rotation.dot(yaw)), 1, 1e-5f);
    w.removeCharacter(ch);
    // A removed id gives the default pose at the origin, not the last place the character stood.
    EXPECT_EQ(w.characterPose(ch).position, Vec3{});
    w.moveCharacter(ch, {1, 0, 0});  // a removed id is ignored
    w.step(kDt);
}

// --- ids ---

TEST(PhysicsIds, UnknownAndRemovedIdsAreIgnored) {
    World w;
    BodyId b = w.addBody(Motion::Static, at(1, 2, 3));
    ShapeId s = w.addShape(b, box({1, 1, 1}));
    EXPECT_EQ(w.bodyOf(s), b);
    EXPECT_EQ(w.addVehicle(b, {}), 0u) << "a vehicle needs a dynamic body";
    w.removeBody(b);
    // The three ways an id can name nothing: the zero that stands for none, one that was removed
    // and one never handed out.
    for (BodyId id : {BodyId{0}, b, BodyId{99}}) {
        EXPECT_EQ(w.addShape(id, box({1, 1, 1})), 0u);
        // The removed body stood at (1, 2, 3), so the origin shows that its old pose is not read.
        EXPECT_EQ(w.pose(id).position, Vec3{});
        w.setPose(id, at(1, 1, 1));
        w.setMotion(id, Motion::Dynamic);
        w.setBodyActive(id, false);
        w.removeBody(id);
    }
    // Removing the body took its shape along, so the shape's id has gone stale too.
    EXPECT_EQ(w.bodyOf(s), 0u);
    w.setShapeEnabled(s, false);
    w.setVehicleInput(7, 1, 0, 0);
    EXPECT_EQ(w.vehicleSpeed(7), 0);
    w.step(kDt);
    EXPECT_FALSE(w.rayCast({0, 10, 0}, {0, -1, 0}, 100).has_value());
    EXPECT_FALSE(w.rayCast({0, 10, 0}, {0, 0, 0}, 100).has_value()) << "no direction";
}

}  // namespace
}  // namespace coal::phys
