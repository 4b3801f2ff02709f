// Hand IK on a small character scene, frame by frame: weights, targets, the held object's
// pose and the one-physics-step lag of a state switch.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "levels/ik_control.h"
#include "platform/engine.h"
#include "tests/unit/trace_lines.h"

namespace coal::game {
namespace {

// Counts physics steps, so a test knows which frames ran one.
class StepCounter : public Behaviour {
    COAL_BEHAVIOUR(StepCounter)
  public:
    int32_t steps = 0;
    void onPhysicsStep() override { ++steps; }
};
COAL_DESCRIBE(StepCounter, (std::vector<FieldInfo>{COAL_FIELD(StepCounter, steps)}),
              (std::vector<OpInfo>{}));

struct Rig {
    IKControl* ik = nullptr;
    StepCounter* counter = nullptr;
    SceneObject* player = nullptr;
    SceneObject* gun = nullptr;
    SceneObject* locoLeft = nullptr;
    SceneObject* locoRight = nullptr;
    SceneObject* aimLeft = nullptr;
    SceneObject* aimRight = nullptr;
    SceneObject* locoPose = nullptr;
    SceneObject* aimPose = nullptr;
};
Rig rig;
std::function<void(Engine&, Rig&)> tweak;

// A character under a moved parent (so world and local poses differ), two point sets and a
// held object.
void buildRig(Engine& e) {
    rig = {};
    SceneObject* world = e.create("World");
    world->position = {10, 0, 5};
    rig.player = e.create("Player", world);
    rig.player->position = {1, 0, 0};
    rig.player->addAnimator();
    auto target = [&](const char* name, Vec3 at, float yaw) {
        SceneObject* t = e.create(name, rig.player);
        t->position = at;
        t->rotation = Quat::fromEuler({0, yaw, 0});
        return t;
    };
    rig.locoLeft = target("LocoLeft", {-0.3f, 1.0f, 0.2f}, 10);
    rig.locoRight = target("LocoRight", {0.3f, 1.0f, 0.2f}, 20);
    rig.aimLeft = target("AimLeft", {-0.1f, 1.4f, 0.5f}, 30);
    rig.aimRight = target("AimRight", {0.1f, 1.4f, 0.4f}, 40);
    rig.locoPose = target("LocoGunPose", {0.3f, 0.9f, 0.1f}, 90);
    rig.aimPose = target("AimGunPose", {0.0f, 1.45f, 0.6f}, 0);
    rig.gun = e.create("Gun", rig.player);
    rig.gun->position = {5, 5, 5};

    // The IK pass runs for a behaviour whose own object animates; the goals it sets are the
    // player's.
    SceneObject* holder = e.create("IK", world);
    holder->addAnimator();
    rig.ik = e.add<IKControl>(*holder);
    rig.ik->player = rig.player;
    rig.ik->Gun = rig.gun;
    rig.ik->ikActive = true;
    rig.ik->IKPoints = {{rig.locoRight, rig.locoLeft, rig.locoPose},
                        {rig.aimRight, rig.aimLeft, rig.aimPose}};
    rig.counter = e.add<StepCounter>(*holder);
    if (tweak) tweak(e, rig);
}

class IKControlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tweak = nullptr;
        path = std::filesystem::temp_directory_path() /
               ("coal-ik-test-" + std::to_string(::getpid()) + ".db");
    }
    void TearDown() override {
        engine.reset();
        for (auto suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path.string() + suffix);
    }
    // 100 frames a second with 0.02 s physics steps: steps fall on every other frame.
    void launch() {
        EngineConfig c;
        c.fps = 100;
        c.trace = &lines;
        c.storePath = path;
        engine = std::make_unique<Engine>(std::vector<SceneDef>{{"Rig", &buildRig}}, c);
        engine->launch();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->runFrame();
    }
    // Runs frames until one has run a physics step.
    void untilStep() {
        int before = rig.counter->steps;
        for (int i = 0; i < 10 && rig.counter->steps == before; ++i)
            engine->runFrame();
        ASSERT_GT(rig.counter->steps, before);
    }
    IkGoal& goal(IkGoalId g) { return rig.player->animator->goal(g); }

    std::unique_ptr<Engine> engine;
    test::TraceLines lines{test::TraceLines::WithoutFrames};
    std::filesystem::path path;
};

void expectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}
void expectNear(Quat a, Quat b) {
    // q and -q are the same rotation.
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    EXPECT_NEAR(std::abs(dot), 1.0f, 1e-4f);
}
void expectHand(IkGoal& g, SceneObject* target) {
    expectNear(g.position, target->worldPosition());
    expectNear(g.rotation, target->worldRotation());
}

TEST_F(IKControlTest, LocomotionPinsBothHandsAtFullWeightAndPutsTheGunAtItsPose) {
    launch();
    untilStep();
    frames(1);
    EXPECT_EQ(rig.ik->ClassNum, 0);
    for (IkGoalId g :
         {IkGoalId::LeftFoot, IkGoalId::RightFoot, IkGoalId::LeftHand, IkGoalId::RightHand}) {
        EXPECT_EQ(goal(g).positionWeight, 1.0f);
        EXPECT_EQ(goal(g).rotationWeight, 1.0f);
    }
    expectHand(goal(IkGoalId::LeftHand), rig.locoLeft);
    expectHand(goal(IkGoalId::RightHand), rig.locoRight);
    // The feet get weights only, no targets.
    expectNear(goal(IkGoalId::LeftFoot).position, Vec3{});
    // The gun copies the pose's local transform, not its world one.
    expectNear(rig.gun->position, rig.locoPose->position);
    expectNear(rig.gun->rotation, rig.locoPose->rotation);
}

TEST_F(IKControlTest, SwitchingToAimingTakesEffectAtTheNextPhysicsStep) {
    launch();
    untilStep();
    rig.ik->playerState = PlayerState::Aiming;
    int steps = rig.counter->steps;
    frames(1);  // a frame without a physics step: the IK pass still uses the old set
    ASSERT_EQ(rig.counter->steps, steps);
    EXPECT_EQ(rig.ik->ClassNum, 0);
    expectHand(goal(IkGoalId::LeftHand), rig.locoLeft);
    expectHand(goal(IkGoalId::RightHand), rig.locoRight);
    expectNear(rig.gun->position, rig.locoPose->position);

    untilStep();
    EXPECT_EQ(rig.ik->ClassNum, 1);
    expectHand(goal(IkGoalId::LeftHand), rig.aimLeft);
    expectHand(goal(IkGoalId::RightHand), rig.aimRight);
    expectNear(rig.gun->position, rig.aimPose->position);
    expectNear(rig.gun->rotation, rig.aimPose->rotation);
}

TEST_F(IKControlTest, IkOffZeroesOnlyTheRightHand) {
    tweak = [](Engine&, Rig& r) {
        r.ik->ikActive = false;
        for (IkGoal& g : r.player->animator->goals) {
            g.position = {7, 7, 7};
            g.positionWeight = g.rotationWeight = 0.5f;
        }
    };
    launch();
    untilStep();
    frames(1);
    EXPECT_EQ(goal(IkGoalId::RightHand).positionWeight, 0.0f);
    EXPECT_EQ(goal(IkGoalId::RightHand).rotationWeight, 0.0f);
    expectNear(goal(IkGoalId::RightHand).position, Vec3{7, 7, 7});
    for (IkGoalId g : {IkGoalId::LeftHand, IkGoalId::LeftFoot, IkGoalId::RightFoot}) {
        EXPECT_EQ(goal(g).positionWeight, 0.5f);
        expectNear(goal(g).position, Vec3{7, 7, 7});
    }
    // The held object still follows the state.
    expectNear(rig.gun->position, rig.locoPose->position);
}

TEST_F(IKControlTest, ALeftOnlySetLeavesTheRightHandAtFullWeightWithoutATarget) {
    tweak = [](Engine&, Rig& r) {
        r.ik->IKPoints[0].rightHand = ObjRef{};
        r.ik->Gun = ObjRef{};  // no held object: nothing to place, no fault
        r.player->animator->goal(IkGoalId::RightHand).position = {7, 7, 7};
    };
    launch();
    untilStep();
    frames(1);
    EXPECT_EQ(goal(IkGoalId::RightHand).positionWeight, 1.0f);
    expectNear(goal(IkGoalId::RightHand).position, Vec3{7, 7, 7});
    expectHand(goal(IkGoalId::LeftHand), rig.locoLeft);
    expectNear(rig.gun->position, Vec3{5, 5, 5});
    for (const std::string& l : lines.all)
        EXPECT_NE(l.rfind("fault", 0), 0u) << l;
}

TEST_F(IKControlTest, NothingIsSetWhileThePlayersAnimatorIsDisabledOrMissing) {
    struct Case {
        const char* what;
        std::function<void(Engine&, Rig&)> setUp;
    };
    const Case cases[] = {
        {"disabled animator", [](Engine&, Rig& r) { r.player->animator->enabled = false; }},
        {"no animator on the player",
         [](Engine& e, Rig& r) {
             SceneObject* bare = e.create("Bare", r.player->parent());
             r.ik->player = bare;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tweak = c.setUp;
        launch();
        untilStep();
        frames(1);
        for (const IkGoal& g : rig.player->animator->goals) {
            EXPECT_EQ(g.positionWeight, 0.0f);
            EXPECT_EQ(g.rotationWeight, 0.0f);
        }
        // The held object is placed in the physics step all the same.
        expectNear(rig.gun->position, rig.locoPose->position);
        engine.reset();
    }
}

}  // namespace
}  // namespace coal::game
