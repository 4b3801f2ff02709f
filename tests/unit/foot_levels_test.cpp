// The on-foot levels played for real through the real scenes: the pointer's ray finds the
// vehicles and gear, and each boarded vehicle can drive its course (or reach the coal face).
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/level_selection.h"
#include "levels/game_manager.h"
#include "levels/level3_manager.h"
#include "levels/level5_manager.h"
#include "levels/level6_manager.h"
#include "levels/level7_manager.h"
#include "levels/pointer_hit.h"
#include "levels/rotator_collision.h"
#include "platform/driving_controls.h"
#include "platform/input.h"
#include "scenes/scenes.h"
#include "tests/unit/trace_lines.h"

namespace coal::game {
namespace {

// Each test calls play to reach a level with its controls showing, then moves the character or a
// vehicle and reads the outcome from the managers and from the trace in lines.
class FootLevels : public ::testing::Test {
  protected:
    void TearDown() override {
        // The engine writes to lines, which as a later member would be destroyed before it.
        // Releasing the engine here keeps it from outliving its trace, and lets go of the store
        // before the files are removed.
        engine.reset();
        // SQLite can leave a write-ahead log and a shared-memory file beside the database under
        // these suffixes.
        for (auto suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path.string() + suffix);
    }
    // Starts the level scene on `level` and runs until its controls show.
    void play(int scene, int level) {
        path = std::filesystem::temp_directory_path() /
               ("coal-foot-test-" + std::to_string(::getpid()) + ".db");
        EngineConfig c;
        c.trace = &lines;
        c.storePath = path;
        engine = std::make_unique<Engine>(sceneTable(), c);
        engine->launch();
        engine->runFrame();
        // Set before the scene is requested, because the level's manager takes its number from
        // here as it starts.
        LevelSelection::levelNumber = level;
        engine->requestScene(scene);
        frames(5);
        ASSERT_EQ(engine->activeSceneIndex(), scene);
        ASSERT_EQ(GameManager::levelNumber, level);
        frames(200);  // past the 3 s instruction
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->runFrame();
    }
    // Holds down the accelerator of `v`'s on-screen controls until `done` holds, for at most
    // `seconds`.
    template <class F>
    bool drive(SceneObject& v, float seconds, F&& done) {
        SceneObject* pedal = nullptr;
        // Several vehicles may have controls in the scene, so the pedal is taken from the controls
        // that refer to this one.
        engine->forEachBehaviour([&](Behaviour& b) {
            auto* controls = dynamic_cast<DrivingControls*>(&b);
            if (!pedal && controls && controls->vehicle.get() == &v)
                for (SceneObject* c : b.object().children())
                    if (c->name == "Accelerator") pedal = c;
        });
        // A hold that is refused fails the test at once, where driving on would only run out the
        // time.
        if (!pedal || input::hold(*engine, *pedal) != input::Refusal::Ready) {
            ADD_FAILURE() << v.name << " has no accelerator on screen";
            return false;
        }
        // The condition is checked after each frame, so 40 s allows 2400 tries. Nothing here lets
        // go of the pedal on return.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            engine->runFrame();
            if (done()) return true;
        }
        return false;
    }
    // What the first-person camera's ray hits when the character turns to face `target`.
    SceneObject* lookAt(SceneObject& walker, SceneObject& target, float height) {
        SceneObject* cam = walker.walker->camera;
        Vec3 from = cam->worldPosition();
        Vec3 to = target.worldPosition();
        // Aims at a chosen height over the target's position, since an object's origin need not
        // lie where a level gaze would meet it.
        to.y = height;
        Vec3 d = to - from;
        float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        SceneObject* hit = nullptr;
        // Scaling by 1/len gives a direction of length 1, so the 5 is a distance in metres. Null
        // comes back when nothing is that near.
        engine->rayCast(from, d * (1 / len), 5, &hit);
        return hit;
    }
    // Walks the character along its footstep trail, ending 1 m before the trail's end.
    void walkTrail(SceneObject& walker, SceneObject& trail) {
        for (SceneObject* step : trail.children()) {
            Vec3 at = step->worldPosition();
            walker.setWorldPose({at.x - 1.2f, 0, at.z}, walker.worldRotation());
            // The physics keeps a pose of its own for the character, so it has to be moved along
            // with the object.
            engine->physics().setCharacterPose(walker.walker->character,
                                               {walker.worldPosition(), walker.worldRotation()});
        }
        frames(2);
    }
    void expectNoFault() {
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        for (auto& l : lines.all)
            EXPECT_NE(l.rfind("fault", 0), 0u) << l;
    }

    std::unique_ptr<Engine> engine;
    test::TraceLines lines{test::TraceLines::WithoutFrames};
    std::filesystem::path path;
};

TEST_F(FootLevels, Level4DumperTruckIsFoundByThePointerAndDrivesItsCourse) {
    play(5, 4);
    Level5Manager& m = *Level5Manager::instance.get();
    // The ray reaches only 5 m, so the character has to come close before the truck can be found.
    walkTrail(*m.fpsController, *m.footsteps);
    SceneObject* hit = lookAt(*m.fpsController, *m.dumperTruck, 1.6f);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->tag.text(), "DumperTruck");
    frames(1);
    m.OnClick_Tap();
    frames(130);  // the 2 s fader
    ASSERT_TRUE(m.dumperTruck->vehicle->enabled);
    EXPECT_TRUE(drive(*m.dumperTruck, 40, [] { return Level5Manager::checkPointNumber == 3; }))
        << "the truck should reach the course's last checkpoint";
    // A second drive, because reaching the last checkpoint and the message that follows are
    // separate events.
    EXPECT_TRUE(drive(*m.dumperTruck, 20, [&] { return lines.has("log GO AHEAD!!!!!!!!"); }));
    expectNoFault();
}

TEST_F(FootLevels, Level5MachineDrivesItsRotorIntoTheCoalFace) {
    play(5, 5);
    Level6Manager& m = *Level6Manager::instance.get();
    walkTrail(*m.FPSController, *m.footsteps);
    SceneObject* hit = lookAt(*m.FPSController, *m.miningMachineTruck, 1.6f);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->tag.text(), "MinerMachine");
    m.OnClick_TapButton();
    frames(70);
    ASSERT_TRUE(m.miningMachineTruck->vehicle->enabled);
    SceneObject* rotate = Engine::current().findByName("RotateBtn");
    ASSERT_NE(rotate, nullptr);
    // The rotate button coming on is taken as the sign that the rotor has arrived.
    EXPECT_TRUE(drive(*m.miningMachineTruck, 30, [&] { return rotate->activeSelf(); }))
        << "the rotor should reach the coal face";
    expectNoFault();
}

TEST_F(FootLevels, Level6DumperTruckReplacesTheDummyAndDrivesItsCourse) {
    play(5, 6);
    Level7Manager& m = *Level7Manager::instance.get();
    walkTrail(*m.FPSController, *m.footSteps);
    // The ray meets the dummy, while the vehicle enabled and driven after the tap is a different
    // object.
    SceneObject* hit = lookAt(*m.FPSController, *m.dummyTruck, 1.6f);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->tag.text(), "DumperTruck");
    m.OnClick_tapButton();
    frames(70);
    ASSERT_TRUE(m.dumperTruck->vehicle->enabled);
    EXPECT_TRUE(drive(*m.dumperTruck, 50, [] { return Level7Manager::checkPointNumber == 4; }));
    expectNoFault();
}

TEST_F(FootLevels, Level2TruckReachesTheShopAndThePlayerSeesTheGear) {
    play(4, 2);
    Level3Manager& m = *Level3Manager::instance.get();
    ASSERT_TRUE(m.truck->vehicle->enabled);
    EXPECT_TRUE(drive(*m.truck, 60, [&] { return m.dressUp->activeSelf(); }))
        << "the truck should finish the course to the shop";
    SceneObject* player = Engine::current().findByName("DressingPlayer");
    ASSERT_NE(player, nullptr);
    for (SceneObject* gear :
         {m.yellowHelmet.get(), m.redVest.get(), m.yellowVest.get(), m.orangeVest.get()}) {
        // Each piece is aimed at on its own height and must be hit itself, so one piece hiding
        // another fails here.
        SceneObject* hit = lookAt(*player, *gear, gear->worldPosition().y);
        EXPECT_EQ(hit, gear) << gear->name;
    }
    expectNoFault();
}

// Every wear schedules its own check 0.2 s later, so wears close together can each find the
// helmet and a vest on; the level must still be handed to the controller once.
TEST_F(FootLevels, Level2GearWornInQuickSuccessionHandsTheLevelOverOnce) {
    struct Wear {
        const char* item;
        int framesAfter;
    };
    struct Case {
        const char* what;
        std::vector<Wear> wears;
    };
    // The check comes 0.2 s, or 12 frames, after a wear. With 3 frames between two wears, both
    // checks find the full outfit. In the third case the helmet's check is over after 12 of its 30
    // frames, so the two vests compete.
    const Case cases[] = {
        {"helmet, then a vest 3 frames later", {{"YellowHelmet", 3}, {"RedVest", 120}}},
        {"vest, then the helmet 3 frames later", {{"OrangeVest", 3}, {"YellowHelmet", 120}}},
        {"helmet long before, then two vests 3 frames apart",
         {{"YellowHelmet", 30}, {"RedVest", 3}, {"OrangeVest", 120}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The trace is shared by the cases, and the exact counts below must not include the one
        // before.
        lines.all.clear();
        play(4, 2);
        Level3Manager& m = *Level3Manager::instance.get();
        // Goes straight to the fader, without driving the course first.
        m.FADE1();
        frames(200);  // past the fader
        for (const Wear& w : c.wears) {
            // The click acts on the item named here, so the name has to be set first.
            PointerHit::itemName = w.item;
            m.WearBtnClick();
            frames(w.framesAfter);
        }
        EXPECT_EQ(lines.exactly("log LEVEL COMPLETE"), 1);
        EXPECT_EQ(lines.exactly("sound play GameController.levelComplete"), 1);
        EXPECT_EQ(eng::timeScale(), 0.0f) << "the completion should have frozen the game";
        expectNoFault();
        // Without this, the assignment in play would build the next engine on the same store file
        // while this one was still alive.
        engine.reset();
    }
}

}  // namespace
}  // namespace coal::game
