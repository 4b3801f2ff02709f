// A truck that has gone over or off the level is put back on its wheels: at the last checkpoint
// it passed, facing the next, or where it started when it has passed none. Played on level
// index 1 through the real scenes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frontend/level_selection.h"
#include "levels/game_manager.h"
#include "levels/level2_manager.h"
#include "platform/driving_controls.h"
#include "scenes/scenes.h"
#include "tests/unit/trace_lines.h"

namespace coal::game {
namespace {

const char* const kAtCheckpoint =
    "log VEHICLE IS BEING PUT BACK ON ITS WHEELS AT THE LAST CHECKPOINT";
const char* const kAtStart = "log VEHICLE IS BEING PUT BACK ON ITS WHEELS AT ITS START";

struct Mishap {
    const char* name;
    bool passFirst;  // drive through the first checkpoint before it happens
    Vec3 moveBy;     // the truck is moved this far
    float rollDeg;   // and turned this far about its length
    float seconds;   // then left this long
    bool held;       // held where it was put (as if wedged), or let go to fall as it will
    bool putBack;    // and is put back by then
};

class VehicleRecoveryTest : public ::testing::TestWithParam<Mishap> {
  protected:
    void TearDown() override {
        engine.reset();
        for (auto suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path.string() + suffix);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->runFrame();
    }
    std::unique_ptr<Engine> engine;
    test::TraceLines lines{test::TraceLines::WithoutFrames};
    std::filesystem::path path;
};

TEST_P(VehicleRecoveryTest, IsPutBackOnItsWheels) {
    const Mishap& c = GetParam();
    path = std::filesystem::temp_directory_path() /
           ("coal-recovery-test-" + std::to_string(::getpid()) + ".db");
    EngineConfig cfg;
    cfg.trace = &lines;
    cfg.storePath = path;
    engine = std::make_unique<Engine>(sceneTable(), cfg);
    engine->launch();
    engine->runFrame();
    LevelSelection::levelNumber = 1;
    engine->requestScene(4);
    frames(200);  // past the truck's release at 3 s
    Level2Manager& m = *Level2Manager::instance.get();
    SceneObject& truck = *m.truck;
    ASSERT_TRUE(truck.vehicle->enabled);
    DrivingControls* controls = nullptr;
    engine->forEachBehaviour([&](Behaviour& b) {
        if (auto* d = dynamic_cast<DrivingControls*>(&b); d && d->vehicle.get() == &truck)
            controls = d;
    });
    ASSERT_NE(controls, nullptr);
    const Vec3 start = truck.worldPosition();
    if (c.passFirst) {
        controls->accelerator = true;
        for (int i = 0; i < 600 && !m.checkpoints[1].activeSelf(); ++i)
            frames(1);
        controls->accelerator = false;
        ASSERT_TRUE(m.checkpoints[1].activeSelf()) << "the truck should pass the first checkpoint";
        frames(120);
    }
    const Vec3 was = truck.worldPosition();
    const Quat turn = truck.worldRotation() * Quat::axisAngle({0, 0, 1}, c.rollDeg * 0.0174533f);
    engine->physics().setLinearVelocity(truck.body->body, {});
    engine->physics().setPose(truck.body->body, {was + c.moveBy, turn});
    if (!c.held && c.rollDeg == 90) {
        // Tipped into a slot as wide as it is high, its roof (2.4 m above its origin, now along
        // -X) to one wall and the other just past its wheels' reach: it cannot fall back onto
        // its wheels nor slide off, and lies there on its side by itself.
        const Vec3 at = was + c.moveBy;
        phys::ShapeDesc wall;
        wall.size = {1, 6, 12};
        for (float x : {-2.42f - 0.5f, 0.05f + 0.5f})
            engine->physics().addShape(
                engine->physics().addBody(phys::Motion::Static, {at + Vec3{x, 0, 0}, {}}), wall);
    }
    // A truck put on its side otherwise rights itself (its weight sits low, at its wheels):
    // held cases are held where they were put, as if wedged there, until put back.
    const char* line = c.passFirst ? kAtCheckpoint : kAtStart;
    for (int i = 0; i < static_cast<int>(c.seconds * 60); ++i) {
        if (c.held && lines.exactly(line) == 0) {
            engine->physics().setLinearVelocity(truck.body->body, {});
            engine->physics().setPose(truck.body->body, {was + c.moveBy, turn});
        }
        frames(1);
    }

    EXPECT_EQ(lines.exactly(line), c.putBack ? 1 : 0) << c.name;
    if (!c.putBack) return;
    const Vec3 at = truck.worldPosition();
    const Vec3 want = c.passFirst ? m.checkpoints[0].worldPosition() : start;
    EXPECT_NEAR(at.x, want.x, 0.5f) << c.name;
    EXPECT_NEAR(at.z, want.z, 0.5f) << c.name;
    EXPECT_GT(truck.worldRotation().rotate({0, 1, 0}).y, 0.95f) << c.name << ": on its wheels";
    EXPECT_GT(truck.forward().z, 0.95f) << c.name << ": facing the next checkpoint";
    EXPECT_LT(truck.vehicle->speed(), 0.5f) << c.name << ": standing";
}

INSTANTIATE_TEST_SUITE_P(
    Mishaps, VehicleRecoveryTest,
    ::testing::Values(Mishap{"on_its_side", true, {1.6f, 1.25f, 0}, 90, 4, true, true},
                      Mishap{"on_its_side_briefly", true, {1.6f, 1.25f, 0}, 90, 2, true, false},
                      Mishap{"upside_down", true, {0, 2.5f, 0}, 180, 4, true, true},
                      // Tipped over once and let go: it lies on its side by itself.
                      Mishap{"tipped_against_a_wall", true, {1.6f, 1.25f, 0}, 90, 4, false, true},
                      Mishap{"below_the_ground", true, {0, -20, 0}, 0, 0.5f, false, true},
                      Mishap{"off_the_level", true, {260, 0, 0}, 0, 0.5f, false, true},
                      Mishap{"before_any_checkpoint", false, {0, -20, 0}, 0, 0.5f, false, true}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace coal::game
