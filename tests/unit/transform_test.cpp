// Cached world poses and the bodies that follow them, driven frame by frame: whatever moves an
// object (its own transform, one above it, a new parent, physics) is seen by every read below
// it, and a static body is set in the world when, and only when, its object moved.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "platform/engine.h"

namespace coal {
namespace {

// The world pose worked out from the local transforms alone, as the cache must give it.
phys::Pose fromLocals(const SceneObject& o) {
    if (!o.parent()) return {o.position, o.rotation};
    phys::Pose p = fromLocals(*o.parent());
    // The parent's world rotation turns the local offset before its position is added, and
    // rotations multiply parent first. In the chain scene, side at (-3, 0, 0) under a, which
    // stands at x 10 turned 0.5 about y, gets world x = 10 - 3 cos 0.5, about 7.37.
    return {p.position + p.rotation.rotate(o.position), p.rotation * o.rotation};
}

void expectCached(const SceneObject& o) {
    phys::Pose want = fromLocals(o);
    EXPECT_EQ(o.worldPosition(), want.position) << o.name;
    EXPECT_EQ(o.worldRotation(), want.rotation) << o.name;
    for (const SceneObject* c : o.children())
        expectCached(*c);
}

// buildScene is a free function with nowhere to hold a scene of its own, so each test's builder
// reaches it through this global. It must be set before a scene is built, as calling an empty
// std::function throws.
std::function<void(Engine&)> gBuild;
void buildScene(Engine& e) {
    gBuild(e);
}

class TransformTest : public ::testing::Test {
  protected:
    void TearDown() override {
        // The engine goes first, so nothing that could still call buildScene outlives the builder.
        engine.reset();
        gBuild = nullptr;
    }
    // Returns with one frame already run, so tests start from a scene that has been through an
    // update.
    Engine& launch(std::function<void(Engine&)> build, bool drawn = false) {
        gBuild = std::move(build);
        EngineConfig c;
        c.drawn = drawn;
        // The process id keeps test processes running side by side off each other's store;
        // launches within one process share the path.
        c.storePath = std::filesystem::temp_directory_path() /
                      ("coal-transform-test-" + std::to_string(::getpid()) + ".db");
        engine = std::make_unique<Engine>(std::vector<SceneDef>{{"S", &buildScene}}, c);
        engine->launch();
        engine->runFrame();
        return *engine;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->runFrame();
    }
    // For names the scene did create: the result of the lookup is dereferenced unchecked.
    SceneObject& named(const char* name) { return *engine->findByName(name); }
    std::unique_ptr<Engine> engine;
};

// A chain four deep with a side branch, turned at every level so that rotations compose.
void chain(Engine& e) {
    // The three turns are about different axes (y, x, z), so multiplying them in the wrong order
    // gives a different pose for d.
    SceneObject* a = e.create("a");
    a->position = {10, 0, 0};
    a->rotation = Quat::axisAngle({0, 1, 0}, 0.5f);
    SceneObject* b = e.create("b", a);
    b->position = {0, 2, 3};
    b->rotation = Quat::axisAngle({1, 0, 0}, 0.3f);
    SceneObject* c = e.create("c", b);
    c->position = {1, 0, 0};
    c->rotation = Quat::axisAngle({0, 0, 1}, 0.7f);
    SceneObject* d = e.create("d", c);
    d->position = {0, 0, 4};
    e.create("side", a)->position = {-3, 0, 0};
    e.create("other")->position = {0, 50, 0};
}

struct Move {
    const char* name;
    // A plain function pointer, so the moves capture nothing and find their objects by name in the
    // engine they are given.
    void (*apply)(Engine&);
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const Move& m, std::ostream* os) {
    *os << m.name;
}

class TransformMoveTest : public TransformTest, public ::testing::WithParamInterface<Move> {};

TEST_P(TransformMoveTest, EveryReadBelowTheMoveSeesIt) {
    Engine& e = launch(chain);
    SceneObject& a = named("a");
    // Without this read there would be no older pose for the move to make stale.
    const Vec3 before = named("d").worldPosition();  // cached now
    expectCached(a);
    GetParam().apply(e);
    expectCached(a);
    // After BranchGivenANewParent, c and d hang under other and the walk from a no longer reaches
    // them.
    expectCached(named("other"));
    // Guards against a move that does nothing, for which cache and locals would agree anyway.
    EXPECT_NE(named("d").worldPosition(), before);
    frames(2);
    expectCached(a);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, TransformMoveTest,
    ::testing::Values(
        Move{"RootMoved",
             [](Engine& e) {
                 e.findByName("a")->position = {-4, 1, 2};
             }},
        Move{"RootTurned",
             [](Engine& e) {
                 e.findByName("a")->rotation = Quat::axisAngle({0, 1, 0}, 2.0f);
             }},
        Move{"MiddleNudged",
             [](Engine& e) {
                 e.findByName("b")->position += Vec3{0, 0, 1};
             }},
        Move{"MiddleTurnedOnTop",
             [](Engine& e) {
                 // d lies on c's z axis, so a further turn about z would leave d's position where
                 // it was; a turn about y moves it.
                 e.findByName("c")->rotation *= Quat::axisAngle({0, 1, 0}, 1.0f);
             }},
        Move{"MiddlePlacedInTheWorld",
             [](Engine& e) {
                 // b sits under a turned parent, so the world pose has to end up as a matching
                 // local one: fromLocals reads nothing else.
                 e.findByName("b")->setWorldPose({5, 5, 5}, Quat::axisAngle({0, 0, 1}, 1.0f));
             }},
        Move{"BranchGivenANewParent",
             [](Engine& e) { e.findByName("c")->setParent(e.findByName("other")); }},
        Move{"BranchTakenToTheTop", [](Engine& e) { e.findByName("b")->setParent(nullptr); }},
        Move{"TweenedInGameTime",
             [](Engine& e) {
                 e.tweenMoveLocal(*e.findByName("b"), {7, 7, 7}, 0.05);
                 // The tween needs frames to act, and the test's first checks come straight after
                 // apply.
                 for (int i = 0; i < 10; ++i)
                     e.runFrame();
             }}),
    [](const ::testing::TestParamInfo<Move>& i) { return std::string(i.param.name); });

TEST_F(TransformTest, AReadAfterTwoMovesInOneFrameSeesTheLast) {
    Engine& e = launch(chain);
    SceneObject& a = named("a");
    SceneObject& d = named("d");
    (void)d.worldPosition();
    a.position = {1, 1, 1};
    (void)named("b").worldPosition();  // refreshes a and b, not c and d
    // The second move meets a chain that is half fresh, a and b read since the first move and c
    // and d not; all four must end up following (2, 2, 2).
    a.position = {2, 2, 2};
    expectCached(a);
    (void)e;
}

// Static colliders nested under a root that a behaviour-free script moves between frames.
void statics(Engine& e) {
    // Boxes are given by full size, so this one's top is at -0.5 + 0.5 = 0 and the wall's at 1 + 1
    // = 2, the heights the rays below expect.
    e.create("ground")->addBox({100, 1, 100}, {0, -0.5f, 0});
    SceneObject* root = e.create("root");
    SceneObject* mid = e.create("mid", root);
    mid->position = {0, 0, 5};
    SceneObject* wall = e.create("wall", mid);
    wall->position = {0, 1, 0};
    wall->addBox({2, 2, 0.5f});
}

// The ray falls from y 10 to -10 at z 5, where mid puts the wall. A miss gives -100, which no hit
// on that path can equal.
float hitAt(Engine& e, float x) {
    auto hit = e.rayCast({x, 10, 5}, {0, -1, 0}, 20, nullptr);
    return hit ? hit->point.y : -100.0f;
}

TEST_F(TransformTest, AStaticBodyMovedWithItsParentIsSetInTheWorld) {
    Engine& e = launch(statics);
    SceneObject& wall = named("wall");
    ASSERT_NE(wall.physBody, 0u);
    EXPECT_FLOAT_EQ(hitAt(e, 0), 2.0f);
    EXPECT_FLOAT_EQ(hitAt(e, 20), 0.0f);

    // Only the root's transform is written; the wall's own stays (0, 1, 0), so its body has to
    // follow a change two levels up.
    named("root").position = {20, 0, 0};
    frames(2);
    EXPECT_EQ(e.physics().pose(wall.physBody).position, wall.worldPosition());
    EXPECT_FLOAT_EQ(hitAt(e, 0), 0.0f);
    EXPECT_FLOAT_EQ(hitAt(e, 20), 2.0f);

    // Turned through its middle object: the body turns with it.
    named("mid").rotation = Quat::axisAngle({0, 0, 1}, 1.5707964f);
    frames(2);
    EXPECT_EQ(e.physics().pose(wall.physBody).position, wall.worldPosition());
    EXPECT_EQ(e.physics().pose(wall.physBody).rotation, wall.worldRotation());
}

TEST_F(TransformTest, AStaticBodyMovedWhileInactiveIsSetOnceActiveAgain) {
    Engine& e = launch(statics);
    SceneObject& root = named("root");
    SceneObject& wall = named("wall");
    root.setActive(false);
    frames(1);
    root.position = {20, 0, 0};
    frames(3);
    EXPECT_FLOAT_EQ(hitAt(e, 20), 0.0f);  // out of the world while inactive
    root.setActive(true);
    frames(1);
    EXPECT_EQ(e.physics().pose(wall.physBody).position, wall.worldPosition());
    EXPECT_FLOAT_EQ(hitAt(e, 20), 2.0f);
    EXPECT_FLOAT_EQ(hitAt(e, 0), 0.0f);
}

TEST_F(TransformTest, ABodyMovedWhileDynamicIsSetWhenItTurnsKinematic) {
    Engine& e = launch([](Engine& en) {
        en.create("ground")->addBox({100, 1, 100}, {0, -0.5f, 0});
        SceneObject* crate = en.create("crate");
        crate->position = {0, 0.5f, 5};
        crate->addBody(false, 50);
        crate->addBox({1, 1, 1});
    });
    SceneObject& crate = named("crate");
    frames(30);  // at rest on the ground
    crate.position = {20, 3, 5};
    // No frame runs between the write and the switch, so the position set while dynamic must still
    // be pending when the body turns kinematic. The crate's top is then 3 + 0.5 = 3.5.
    crate.body->setKinematic(true);
    frames(2);
    EXPECT_EQ(e.physics().pose(crate.physBody).position, crate.worldPosition());
    EXPECT_FLOAT_EQ(hitAt(e, 20), 3.5f);
}

TEST_F(TransformTest, ABodyDestroyedAfterItMovedLeavesNothingToSet) {
    Engine& e = launch(statics);
    named("root").position = {20, 0, 0};
    // Destroyed before any frame could pass the move on to the body, so the frames that follow
    // meet a move whose object is gone.
    e.destroy(named("root"));
    frames(3);
    EXPECT_FLOAT_EQ(hitAt(e, 20), 0.0f);
    EXPECT_FLOAT_EQ(hitAt(e, 0), 0.0f);
}

// The poses kept for drawing between steps are kept only where something draws.
TEST_F(TransformTest, StepPosesAreKeptOnlyByADrawnEngine) {
    auto crate = [](Engine& e) {
        e.create("ground")->addBox({100, 1, 100}, {0, -0.5f, 0});
        SceneObject* c = e.create("crate");
        c->position = {0, 3, 0};
        c->addBody(false, 50);
        c->addBox({1, 1, 1});
    };
    launch(crate, false);
    frames(5);
    EXPECT_EQ(named("crate").body->poses.step, 0u);
    // A copy, since the engine that owns the crate is destroyed next.
    const Vec3 headless = named("crate").worldPosition();
    // launch builds the new engine before assigning over the old one, so without this reset both
    // would be alive on the same store path.
    engine.reset();
    launch(crate, true);
    frames(5);
    EXPECT_EQ(named("crate").body->poses.step, engine->physicsSteps());
    // Both runs have had six frames, one in launch and five here, so the falling crate must be at
    // the same height.
    EXPECT_EQ(named("crate").worldPosition(), headless);  // the same physics either way
}

}  // namespace
}  // namespace coal
