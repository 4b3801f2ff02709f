/*
 * Tests the bot that plays the game, first its parts on small scenes built in code and then whole
 * plays. Fixture tests hand launch() a builder lambda, which fills a one-scene engine, and then
 * step frames and look at the counters, the truck or the camera ray. The steering tests feed
 * positions and times straight into the driver, and a parameterised test closes the loop through
 * the physics. The last group runs all the levels and checks the result, the printed report and
 * the trace. Counters and the scene builder are shared by the whole process, so each fixture test
 * resets the first and replaces the second.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/play.h"
#include "app/play_bot.h"
#include "platform/engine.h"
#include "scenes/scene_parts.h"

namespace coal::app {
namespace {

// ---------------------------------------------------------------------------------------------
// Fixture scenes for the bot's hands: buttons, the steering controller, the aim.

class PlayFixtureTarget : public Behaviour {
    COAL_BEHAVIOUR(PlayFixtureTarget)
  public:
    // Static, so a test can read them without holding the instance the scene created. picked rests
    // at -1 because 0, 1 and 2 are real arguments in the tests below.
    static inline int clicks = 0, holds = 0, picked = -1;
    void Go() { ++clicks; }
    void Hold() { ++holds; }
    void Pick(int n) { picked = n; }
};

// Lists the three handlers that the tests name by string in Engine::bindingTo. A new handler to be
// bound by name belongs in this list too.
COAL_DESCRIBE(PlayFixtureTarget, (std::vector<FieldInfo>{}),
              (std::vector<OpInfo>{COAL_OP(PlayFixtureTarget, Go), COAL_OP(PlayFixtureTarget, Hold),
                                   COAL_OP(PlayFixtureTarget, Pick)}));

// The builder of the current test. It has to be set before the engine launches, as calling an
// empty std::function throws. Its lambdas capture locals of the test by reference, so the scene
// must be built while that test is still running.
std::function<void(Engine&)> fixtureScene;
// A plain function with a fixed address for the SceneDef; it passes the call on to whatever lambda
// launch() stored.
void buildFixture(Engine& e) {
    fixtureScene(e);
}

// Gives each test a fresh engine on its own store file. The engine holds a pointer to sink_, which
// is declared after it and so would be destroyed before it; the reset in TearDown ends the engine
// while the sink is still alive.
class PlayFixtureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The counters are static and would otherwise carry over from the previous test in the
        // same process.
        PlayFixtureTarget::clicks = PlayFixtureTarget::holds = 0;
        PlayFixtureTarget::picked = -1;
        // The process id keeps test processes running side by side off each other's store. Tests
        // within one process share the path, which is why TearDown has to delete the file.
        path_ = std::filesystem::temp_directory_path() /
                ("coal-play-test-" + std::to_string(::getpid()) + ".db");
    }
    void TearDown() override {
        // The engine goes first, so that it no longer uses the store when the files are deleted.
        engine.reset();
        // The store itself and the two side files SQLite keeps next to a database in write-ahead
        // mode. Removing a file that does not exist is not an error here.
        for (auto suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path_.string() + suffix);
    }
    // Builds and launches the engine and runs one frame, so the pointers a builder lambda fills in
    // are ready when this returns. The engine stays owned by the fixture; the reference is good
    // until TearDown or the next launch().
    Engine& launch(std::function<void(Engine&)> build) {
        fixtureScene = std::move(build);
        EngineConfig c;
        c.trace = &sink_;
        c.storePath = path_;
        engine = std::make_unique<Engine>(std::vector<SceneDef>{{"Fixture", &buildFixture}}, c);
        engine->launch();
        engine->runFrame();
        return *engine;
    }

    std::unique_ptr<Engine> engine;

  private:
    NullSink sink_;
    std::filesystem::path path_;
};

// Sets only the click binding. Tests that need a press binding or a role add the button
// themselves.
SceneObject* button(Engine& e, const char* name, SceneObject* parent, Binding click) {
    SceneObject* b = e.create(name, parent);
    b->addButton().click = click;
    return b;
}

// -- buttons ------------------------------------------------------------------------------------

TEST_F(PlayFixtureTest, PressesOnlyButtonsOnScreenOncePerAppearanceAfterTheDelay) {
    // All three buttons are bound to Go, and each starts off screen for a different reason: its
    // own flag, its interactable state, or its parent's flag. The bot looks buttons up by the
    // bound method, so the click count alone tells whether one of them was pressed.
    SceneObject *hidden = nullptr, *locked = nullptr, *panel = nullptr, *inPanel = nullptr;
    Engine& e = launch([&](Engine& en) {
        SceneObject* root = en.create("Root");
        auto* t = en.add<PlayFixtureTarget>(*root);
        hidden = button(en, "Hidden", root, Engine::bindingTo(*t, "Go"));
        hidden->setActive(false);
        locked = button(en, "Locked", root, Engine::bindingTo(*t, "Go"));
        locked->button->interactable = false;
        panel = en.create("Panel", root);
        panel->setActive(false);
        inPanel = button(en, "InPanel", panel, Engine::bindingTo(*t, "Go"));
    });
    bot::DirectHands hands(e);
    bot::Buttons b(e, hands);
    // Called once, while two of the buttons are inactive. InPanel is still expected to be pressed
    // later without a second call.
    b.index();
    // One bot step per frame: refresh what is on screen, try the press, then let time pass. A
    // button that appears before run(n) has therefore been seen for n - 1 frames at the last press
    // attempt.
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            b.refresh();
            b.pressOnce("Go", 0.5);
            e.runFrame();
        }
    };

    run(120);
    EXPECT_EQ(PlayFixtureTarget::clicks, 0)
        << "an inactive, a locked and a hidden panel's button are not on screen";

    locked->button->interactable = true;
    // The 30th attempt comes 29 frames after the button was first seen, just short of 0.5 s at 60
    // frames a second. The 31st comes after 30 frames, or 0.5 s, and presses.
    run(30);
    EXPECT_EQ(PlayFixtureTarget::clicks, 0) << "pressed before it was on screen for 0.5 s";
    run(1);
    EXPECT_EQ(PlayFixtureTarget::clicks, 1);
    run(120);
    EXPECT_EQ(PlayFixtureTarget::clicks, 1) << "pressed again without leaving the screen";

    locked->setActive(false);
    // Lets one refresh see the screen without any Go button before the panel's button appears and
    // starts its own 0.5 s.
    run(1);
    panel->setActive(true);  // a button whose own flag was on all along, now in the hierarchy
    run(31);
    EXPECT_EQ(PlayFixtureTarget::clicks, 2) << "a button back on screen is pressed again";
    b.rearm("Go");
    // A single attempt is enough: rearming lets the button be pressed again, and it has already
    // been on screen for its 0.5 s.
    run(1);
    EXPECT_EQ(PlayFixtureTarget::clicks, 3) << "rearmed, it is pressed again at once";
}

TEST_F(PlayFixtureTest, PicksTheButtonWithTheWantedArgumentAndTheHoldBinding) {
    Engine& e = launch([](Engine& en) {
        SceneObject* root = en.create("Root");
        auto* t = en.add<PlayFixtureTarget>(*root);
        // Three buttons alike in name and method, so that only the bound argument can tell them
        // apart.
        for (int n = 0; n < 3; ++n)
            button(en, "Pick", root, Engine::bindingTo(*t, "Pick", n));
        SceneObject* hold = en.create("HoldBtn", root);
        hold->addButton().press = Engine::bindingTo(*t, "Hold");
    });
    bot::DirectHands hands(e);
    bot::Buttons b(e, hands);
    b.index();
    // With a delay of 0 the press needs no earlier refresh, and the handler has run by the time
    // the call returns: no frame is run before picked is read.
    EXPECT_TRUE(b.pressOnce("Pick", 0, 2));
    EXPECT_EQ(PlayFixtureTarget::picked, 2);
    EXPECT_FALSE(b.pressOnce("Hold", 0)) << "a press-and-hold button has no click binding";
    // The same method and delay as the failed call above; the two extra arguments are what make
    // the lookup reach the press binding.
    EXPECT_TRUE(b.pressOnce("Hold", 0, -1, 1));
    EXPECT_EQ(PlayFixtureTarget::holds, 1);
    EXPECT_EQ(b.ready("Nothing"), nullptr);
}

// The pedals keep the button they found while nothing is switched: a button locked in place,
// switched off, destroyed or in a scene on its way out must still be dropped for another one of
// the role, or for none, the very frame it happens.
TEST_F(PlayFixtureTest, PedalsLetGoOfAButtonThatCanNoLongerBePressed) {
    SceneObject *first = nullptr, *second = nullptr;
    Engine& e = launch([&](Engine& en) {
        SceneObject* root = en.create("Root");
        auto* t = en.add<PlayFixtureTarget>(*root);
        // Two buttons with the same role, so that one can take over when the other drops out.
        for (SceneObject** b : {&first, &second}) {
            *b = en.create("Accelerator", root);
            Button& button = (*b)->addButton();
            button.role = ButtonRole::Accelerator;
            button.press = Engine::bindingTo(*t, "Hold");
        }
    });
    bot::DirectHands hands(e);
    bot::Buttons buttons(e, hands);
    buttons.index();
    bot::Pedals pedals(e, buttons, hands);
    // Makes the pedals find a button before anything changes, so the cases below test letting go
    // of it and not just a first search.
    ASSERT_TRUE(pedals.onScreen());

    struct Case {
        const char* change;
        std::function<void()> apply;
        bool onScreen;
    };
    // Each change builds on the ones before, so the order matters. The second being switched off
    // gives false only because the first is still locked from the opening case, and unlocking the
    // first then gives true. The scene request comes last, as it takes every button out of play.
    const Case cases[] = {
        {"the first locked: the second serves", [&] { first->button->interactable = false; }, true},
        {"both locked", [&] { second->button->interactable = false; }, false},
        {"the second unlocked", [&] { second->button->interactable = true; }, true},
        {"the second switched off", [&] { second->setActive(false); }, false},
        {"the first unlocked", [&] { first->button->interactable = true; }, true},
        {"the second back on, the first destroyed",
         [&] {
             second->setActive(true);
             e.destroy(*first);
         },
         true},
        {"its scene on its way out", [&] { e.requestScene(0); }, false},
    };
    // No frame and no refresh runs between the cases, so the pedals have to notice each change at
    // the moment they are asked. drive() must agree with onScreen() about whether there is a
    // button to press.
    for (const Case& c : cases) {
        c.apply();
        EXPECT_EQ(pedals.onScreen(), c.onScreen) << c.change;
        EXPECT_EQ(pedals.drive({1, 0, 0}), c.onScreen) << c.change;
    }
}

// -- steering -----------------------------------------------------------------------------------

TEST(PlayDriverTest, HeadingErrorIsPositiveToTheRight) {
    struct Case {
        Vec3 target;
        float want;
    } cases[] = {{{0, 0, 10}, 0},
                 {{10, 0, 0}, 1.5708f},
                 {{-10, 0, 0}, -1.5708f},
                 {{10, 5, 10}, 0.7854f},  // height does not count
                 {{0, 0, -10}, 3.1416f}};
    // Straight behind, the error may come out as pi or as -pi, and both are right. That case, the
    // one with a wanted value above 3, is therefore compared by size only.
    for (const Case& c : cases)
        EXPECT_NEAR(std::fabs(c.want) > 3 ? std::fabs(bot::headingError({}, {0, 0, 1}, c.target))
                                          : bot::headingError({}, {0, 0, 1}, c.target),
                    c.want, 1e-3f)
            << c.target.x << "," << c.target.z;
}

TEST(PlayDriverTest, ThrottlesWhenFarBrakesWhenCloseAndFastBacksUpWhenStuck) {
    // The driver remembers what happened between updates, so reset() separates the three
    // situations. The arguments are position, forward direction, speed, target and time in
    // seconds.
    bot::Driver d;
    bot::DriveInput far = d.update({}, {0, 0, 1}, 0, {20, 0, 100}, 0);
    EXPECT_GT(far.throttle, 0);
    EXPECT_GT(far.steer, 0) << "the target is to the right";
    EXPECT_EQ(far.brake, 0);

    d.reset();
    bot::DriveInput close = d.update({}, {0, 0, 1}, 15, {0, 0, 6}, 0);
    EXPECT_EQ(close.throttle, 0);
    EXPECT_GT(close.brake, 0);

    // Standing still although the driver asks it to go: after 2 s it backs up with the wheels
    // turned away from a target on the left, then heads off to the left.
    d.reset();
    bot::DriveInput in;
    double t = 0;
    // Speed stays 0 while the clock runs to just under 2 s, so the last call must still ask for
    // throttle. The next one, at 2.1 s, is past the limit and must reverse.
    for (; t < 2.0; t += 0.02)
        in = d.update({}, {0, 0, 1}, 0, {-30, 0, 30}, t);
    EXPECT_GT(in.throttle, 0);
    in = d.update({}, {0, 0, 1}, 0, {-30, 0, 30}, 2.1);
    EXPECT_LT(in.throttle, 0);
    // Positive steer is to the right. Rolling backwards with the wheels to the right swings the
    // nose to the left, towards the target.
    EXPECT_GT(in.steer, 0);
    EXPECT_TRUE(d.reversing());
    in = d.update({}, {0, 0, 1}, -2, {-30, 0, 30}, 6.5);
    EXPECT_FALSE(d.reversing());
    EXPECT_GT(in.throttle, 0) << "after backing up it drives on";
    EXPECT_EQ(in.steer, -1) << "round the obstacle on the target's side, the left";
    EXPECT_EQ(d.manoeuvres(), 1);
}

const Vec3 kWheels[4] = {
    {-1.1f, 0.8f, 1.8f}, {1.1f, 0.8f, 1.8f}, {-1.1f, 0.8f, -1.8f}, {1.1f, 0.8f, -1.8f}};

// A truck like the game's on flat ground, driven by the controller through the physics.
struct DriveCase {
    const char* name;
    Vec3 target;
    Vec3 wallAt, wallSize;  // a wall in the way, when its size is not zero
};

// Takes the engine and store handling from the fixture and adds the DriveCase parameter.
class PlayDriveTest : public PlayFixtureTest, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(PlayDriveTest, ReachesTheTarget) {
    const DriveCase& c = GetParam();
    SceneObject* truck = nullptr;
    Engine& e = launch([&](Engine& en) {
        // The box is 1 high and centred at -0.5, so its top, the ground, lies at height 0. The
        // wall below is raised by half its height to stand on it.
        en.create("Ground")->addBox({400, 1, 400}, {0, -0.5f, 0});
        if (c.wallSize.x > 0) {
            SceneObject* wall = en.create("Wall");
            wall->position = c.wallAt;
            wall->addBox(c.wallSize, {0, c.wallSize.y / 2, 0});
        }
        truck = en.create("Truck");
        truck->addBody(false, 6000);
        truck->addBox({2.4f, 1.6f, 6}, {0, 1.6f, 0});
        phys::VehicleDesc d;
        d.wheels.assign(std::begin(kWheels), std::end(kWheels));
        game::applyHandling(d, game::Handling::Truck);
        truck->addVehicle(d).setEnabled(true);
    });
    bot::Driver driver;
    // Starts far above the limit so that the loop is entered.
    float dist = 1e9f;
    // Gives up after 60 * 90 frames, 90 s at 60 frames a second, or stops as soon as the truck is
    // within 4 m.
    for (int frame = 0; frame < 60 * 90 && dist > 4; ++frame) {
        VehicleController& v = *truck->vehicle;
        // Uses the game clock, not the wall clock, so the driver's stuck timer gives the same
        // result however fast the test runs.
        bot::DriveInput in = driver.update(truck->worldPosition(), truck->forward(), v.speed(),
                                           c.target, e.gameTime());
        v.throttle = in.throttle;
        v.brake = in.brake;
        v.steer = in.steer;
        e.runFrame();
        Vec3 d = truck->worldPosition() - c.target;
        // Measured on the ground plane only, since the truck's height above the target does not
        // matter.
        dist = std::sqrt(d.x * d.x + d.z * d.z);
    }
    EXPECT_LE(dist, 4) << c.name << ": ended " << dist << " m from the target after "
                       << e.gameTime() << " s and " << driver.manoeuvres() << " reversals";
}

// The wall case needs a real detour: the wall covers x from -8 to 8 at z = 12, and the straight
// line to (10, 0, 40) crosses z = 12 at x = 3.
INSTANTIATE_TEST_SUITE_P(PlayTargets, PlayDriveTest,
                         ::testing::Values(DriveCase{"ahead", {0, 0, 80}, {}, {}},
                                           DriveCase{"to the right", {40, 0, 10}, {}, {}},
                                           DriveCase{"to the left", {-40, 0, 40}, {}, {}},
                                           DriveCase{"behind", {0, 0, -30}, {}, {}},
                                           DriveCase{
                                               "past a wall", {10, 0, 40}, {0, 0, 12}, {16, 3, 1}}),
                         [](const auto& param) {
                             // GoogleTest does not accept spaces in test names, so "to the right"
                             // becomes "to_the_right". The names must also differ from one
                             // another.
                             std::string n = param.param.name;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

// -- looking ------------------------------------------------------------------------------------

TEST_F(PlayFixtureTest, AimPointsTheWalkersCameraRayAtTheTarget) {
    SceneObject *walker = nullptr, *box = nullptr;
    // Seen from the eye at height 1.6: level and ahead, up to the right, down to the left, and
    // behind. The farthest is about 3.4 m away, within the 5 m of the ray.
    const Vec3 spots[] = {{0, 1.6f, 3}, {2, 2.5f, 2}, {-3, 0.5f, 1}, {0.5f, 1.0f, -3}};
    Engine& e = launch([&](Engine& en) {
        en.create("Ground")->addBox({100, 1, 100}, {0, -0.5f, 0});
        walker = en.create("Player");
        SceneObject* cam = en.create("Camera", walker);
        cam->position = {0, 1.6f, 0};
        cam->addCamera();
        walker->addWalker(cam);
        box = en.create("Box");
        box->addBox({0.4f, 0.4f, 0.4f});
    });
    e.runFrame();
    for (const Vec3& at : spots) {
        box->position = at;
        // Lets the engine take in the box's new place before its collider centre is read.
        e.runFrame();
        SceneObject* cam = walker->walker->camera;
        bot::Aim a = bot::aimFrom(cam->worldPosition(), bot::colliderCentre(*box));
        walker->walker->yaw = a.yaw;
        walker->walker->pitch = a.pitch;
        for (int i = 0; i < 3; ++i)
            e.runFrame();  // applied at the next physics step
        SceneObject* hit = nullptr;
        // The hit has to be the box itself; the ground is solid as well and would also stop a ray
        // that points too low.
        EXPECT_TRUE(e.rayCast(cam->worldPosition(), cam->forward(), 5, &hit) && hit == box)
            << "the ray misses a box at " << at.x << "," << at.y << "," << at.z;
    }
}

// ---------------------------------------------------------------------------------------------
// The whole game.

PlayOptions quiet() {
    PlayOptions o;
    o.progress = PlayOptions::Progress::Off;
    return o;
}

// Returns the lines that begin with the prefix. Searching backwards from position 0 can match only
// at the start, so "level " does not find "  level 0: ". An empty prefix returns every line.
std::vector<std::string> linesOf(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

TEST(PlayGameTest, PlaysAllThirteenLevelsTheSameWayTwice) {
    PlayOptions o = quiet();
    o.trace = true;
    std::ostringstream first, second;
    EXPECT_EQ(runPlay(o, first), 0);
    EXPECT_EQ(runPlay(o, second), 0);
    const std::string a = first.str(), b = second.str();
    // Searched with blanks on both sides, so that only the whole word counts.
    EXPECT_EQ(a.find(" fault "), std::string::npos) << "a fault line in the trace";
    EXPECT_NE(a.find("\n0 scene 0 \"Splash\"\n"), std::string::npos) << a.substr(0, 200);
    std::vector<std::string> scenes;
    std::istringstream in(a);
    for (std::string l; std::getline(in, l);)
        if (l.find(" scene ") != std::string::npos) scenes.push_back(l);
    ASSERT_FALSE(scenes.empty());
    EXPECT_NE(scenes.back().find(" scene 1 \"Main menu\""), std::string::npos)
        << "the play ends in " << scenes.back();
    // The lengths come first because they make a short message. The texts are then compared inside
    // EXPECT_TRUE, which keeps a failure from printing two whole traces.
    ASSERT_EQ(a.size(), b.size()) << "two plays gave traces of different lengths";
    EXPECT_TRUE(a == b) << "two plays gave different traces";
}

TEST(PlayGameTest, ReportsEveryLevelInOrderAndASummary) {
    std::ostringstream out;
    // The trace and the report are separate streams, and either may be null to leave it out.
    PlayResult r = playGame(quiet(), nullptr, &out);
    EXPECT_TRUE(r.ok()) << out.str();
    ASSERT_EQ(r.levels.size(), 13u) << out.str();
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(r.levels[static_cast<size_t>(i)].index, i);
        EXPECT_GT(r.levels[static_cast<size_t>(i)].gameSeconds, 0);
    }
    std::vector<std::string> levels = linesOf(out.str(), "level ");
    ASSERT_EQ(levels.size(), 13u) << out.str();
    EXPECT_NE(levels[0].find("FOLLOW THE FOOTSTEPS TO LOCATE TRUCK"), std::string::npos);
    EXPECT_NE(levels[12].find("DELIVER THE COAL TO MERCHANT IN CITY"), std::string::npos);
    EXPECT_NE(levels[5].find(" frames"), std::string::npos) << levels[5];
    std::vector<std::string> summary = linesOf(out.str(), "13 of 13 levels completed");
    ASSERT_EQ(summary.size(), 1u) << out.str();
    EXPECT_NE(summary[0].find("back in the main menu"), std::string::npos);
    EXPECT_NE(summary[0].find("0 faults"), std::string::npos);
    EXPECT_NE(summary[0].find("x real time"), std::string::npos);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(r.notes.empty()) << r.notes.front();
}

TEST(PlayGameTest, WatchesTheLaboratoryAdWhenAsked) {
    PlayOptions o = quiet();
    o.watchAds = true;
    std::ostringstream trace;
    PlayResult r = playGame(o, &trace, nullptr);
    EXPECT_TRUE(r.ok()) << (r.stuck.empty() ? "" : r.stuck);
    // The play could succeed without any ad, so the reward line in the trace is what shows that
    // one was watched to the end.
    EXPECT_NE(trace.str().find(" ad rewarded reward #"), std::string::npos)
        << "the reward was never granted";
}

TEST(PlayGameTest, PlaysAgainOnTheStoreOfAFinishedGame) {
    // The second launch finds the consent given and every level open: no consent panel, and
    // the bot still starts from the first level.
    const std::filesystem::path store = std::filesystem::temp_directory_path() /
                                        ("coal-play-again-" + std::to_string(::getpid()) + ".db");
    PlayOptions o = quiet();
    o.storePath = store;
    // Both plays write to the same stream, so a failure of the second also shows the report of the
    // first.
    std::ostringstream out;
    EXPECT_TRUE(playGame(o, nullptr, &out).ok()) << out.str();
    PlayResult again = playGame(o, nullptr, &out);
    EXPECT_TRUE(again.ok()) << out.str();
    ASSERT_FALSE(again.levels.empty());
    EXPECT_EQ(again.levels.front().index, 0);
    for (auto suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(store.string() + suffix);
}

TEST(PlayGameTest, ReportsALevelThatDoesNotCompleteInTimeAsStuck) {
    // Level 0's opening alone runs past 20 s.
    PlayOptions o = quiet();
    o.levelLimitSeconds = 20;
    std::ostringstream out;
    // A stuck play returns 1 where a finished one returns 0. It still prints its summary, and the
    // single stuck line shows that it does not go on to the next level.
    EXPECT_EQ(runPlay(o, out), 1);
    std::vector<std::string> stuck = linesOf(out.str(), "stuck: ");
    ASSERT_EQ(stuck.size(), 1u) << out.str();
    EXPECT_NE(stuck[0].find("level 0 (FOLLOW THE FOOTSTEPS TO LOCATE TRUCK) did not complete "
                            "within 20 s; the bot was "),
              std::string::npos)
        << stuck[0];
    EXPECT_EQ(linesOf(out.str(), "0 of 13 levels completed").size(), 1u) << out.str();
}

TEST(PlayGameTest, ShowsProgressWhileALevelRunsAndClearsItForEachLine) {
    PlayOptions o = quiet();
    o.progress = PlayOptions::Progress::On;
    // The short limit makes the play stop in level 0, which keeps the test quick and gives a
    // "stuck: " line to look in front of.
    o.levelLimitSeconds = 20;
    std::ostringstream out;
    playGame(o, nullptr, &out);
    const std::string text = out.str();
    EXPECT_NE(text.find("  level 0: "), std::string::npos) << "no progress line in the level";
    const size_t stuck = text.find("stuck: ");
    ASSERT_NE(stuck, std::string::npos);
    // The sequence is four characters: carriage return, escape, "[" and "K", which together go
    // back to the line start and erase the line. It must stand directly before the text, hence
    // stuck - 4.
    EXPECT_EQ(text.rfind("\r\033[K", stuck), stuck - 4) << "the progress line was not cleared";
}

TEST(PlayGameTest, EndsTheTraceWithAFailLineWhenStuck) {
    PlayOptions o = quiet();
    o.trace = true;
    o.levelLimitSeconds = 20;
    std::ostringstream out;
    EXPECT_EQ(runPlay(o, out), 1);
    // The empty prefix keeps every line, so back() is the very last one written, after the trace
    // and the report.
    std::vector<std::string> lines = linesOf(out.str(), "");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(" fail level 0 (FOLLOW THE FOOTSTEPS TO LOCATE TRUCK) did not "
                                "complete within 20 s"),
              std::string::npos)
        << lines.back();
}

}  // namespace
}  // namespace coal::app
