// The on-screen driving controls in the real level scenes: every driving level has the same
// four buttons bound to the vehicle it hands over, and holding and lifting them drives it.
#include "platform/driving_controls.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "frontend/level_selection.h"
#include "levels/game_manager.h"
#include "levels/level4_manager.h"
#include "platform/input.h"
#include "scenes/scenes.h"

namespace coal::game {
namespace {

bool under(const SceneObject* o, const SceneObject* root) {
    while (o && o != root)
        o = o->parent();
    return o != nullptr;
}

class Driving : public ::testing::Test {
  protected:
    void TearDown() override {
        engine.reset();
        for (auto suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path.string() + suffix);
    }
    // Starts `level` in its scene and runs past its 3 s instruction, when the controls show.
    void play(int level) {
        engine.reset();
        EngineConfig c;
        c.storePath = path;
        engine = std::make_unique<Engine>(sceneTable(), c);
        engine->launch();
        engine->runFrame();
        LevelSelection::levelNumber = level;
        engine->requestScene(levelScene(level));
        frames(200);
        ASSERT_EQ(GameManager::levelNumber, level);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->runFrame();
    }
    // The driving controls of the playing level, or null.
    DrivingControls* controls(int level) {
        SceneObject* ui = GameManager::instance->LevelUI.get(static_cast<size_t>(level));
        DrivingControls* found = nullptr;
        engine->forEachBehaviour([&](Behaviour& b) {
            if (auto* d = dynamic_cast<DrivingControls*>(&b); d && under(&b.object(), ui))
                found = d;
        });
        return found;
    }
    SceneObject& button(DrivingControls& d, const char* name) {
        for (SceneObject* c : d.object().children())
            if (c->name == name) return *c;
        ADD_FAILURE() << "no " << name;
        return d.object();
    }

    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("coal-driving-test-" + std::to_string(::getpid()) + ".db");
    std::unique_ptr<Engine> engine;
};

TEST_F(Driving, EveryDrivingLevelHasTheSameFourButtonsBoundToItsOwnVehicle) {
    struct Pedal {
        const char* name;
        const char* down;
        const char* up;
    };
    const Pedal pedals[] = {{"Accelerator", "AcceleratorDown", "AcceleratorUp"},
                            {"Brake", "BrakeDown", "BrakeUp"},
                            {"SteerLeft", "SteerLeftDown", "SteerLeftUp"},
                            {"SteerRight", "SteerRightDown", "SteerRightUp"}};
    for (int level = 0; level < kLevelCount; ++level) {
        SCOPED_TRACE(level);
        play(level);
        DrivingControls* d = controls(level);
        if (level == 0) {  // boarding the truck ends the first level: nothing to drive
            EXPECT_EQ(d, nullptr);
            continue;
        }
        ASSERT_NE(d, nullptr);
        SceneObject* v = d->vehicle.get();
        ASSERT_NE(v, nullptr);
        EXPECT_NE(v->vehicle, nullptr);
        EXPECT_TRUE(under(v, GameManager::instance->Levels.get(static_cast<size_t>(level))));
        for (const Pedal& p : pedals) {
            SceneObject& b = button(*d, p.name);
            ASSERT_NE(b.button, nullptr) << p.name;
            EXPECT_EQ(b.button->press.target, d->id()) << p.name;
            EXPECT_STREQ(b.button->press.op ? b.button->press.op->name : "", p.down);
            EXPECT_EQ(b.button->release.target, d->id()) << p.name;
            EXPECT_STREQ(b.button->release.op ? b.button->release.op->name : "", p.up);
        }
    }
}

// Level index 3 hands its truck over at 2.8 s, before its controls show.
TEST_F(Driving, HeldButtonsDriveTheTruckAndLiftedOnesStop) {
    play(3);
    DrivingControls& d = *controls(3);
    SceneObject& truck = *Level4Manager::instance->truck;
    VehicleController& v = *truck.vehicle;
    ASSERT_TRUE(v.enabled);
    const Vec3 start = truck.worldPosition();

    ASSERT_EQ(input::hold(*engine, button(d, "Accelerator")), input::Refusal::Ready);
    frames(180);
    const float fast = v.speed();
    EXPECT_GT(fast, 1.0f) << "a held accelerator accelerates";

    input::release(*engine, button(d, "Accelerator"));
    frames(2);
    EXPECT_EQ(v.throttle, 0.0f);
    frames(60);
    // Held, it gains about 0.4 m/s in a second; lifted, it only coasts.
    EXPECT_LT(v.speed(), fast + 0.05f) << "a lifted accelerator stops accelerating";

    // The brake stops the truck and, once it stands, backs it up.
    input::hold(*engine, button(d, "Brake"));
    frames(240);
    EXPECT_LT(v.speed(), -0.2f);
    input::release(*engine, button(d, "Brake"));
    frames(2);
    EXPECT_EQ(v.throttle, 0.0f);
    EXPECT_EQ(v.brake, 0.0f);

    // Left while driving forward: the truck, facing +Z, turns towards -X.
    input::hold(*engine, button(d, "Accelerator"));
    for (int i = 0; i < 600 && v.speed() < 1.5f; ++i)
        frames(1);
    ASSERT_GE(v.speed(), 1.5f);
    EXPECT_NEAR(truck.forward().x, 0.0f, 0.05f);
    input::hold(*engine, button(d, "SteerLeft"));
    frames(120);
    EXPECT_LT(v.steer, -0.9f);
    EXPECT_LT(truck.forward().x, -0.2f);
    EXPECT_GT(truck.worldPosition().z, start.z);
    input::release(*engine, button(d, "SteerLeft"));
    frames(60);
    EXPECT_NEAR(v.steer, 0.0f, 0.01f) << "the wheels come back to straight";

    // Controls that leave the screen let go of what they held.
    GameManager::instance->LevelUI[3].setActive(false);
    frames(2);
    EXPECT_FALSE(d.accelerator);
    EXPECT_EQ(v.throttle, 0.0f);
}

}  // namespace
}  // namespace coal::game
