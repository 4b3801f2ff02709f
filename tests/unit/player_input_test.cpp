// The player's input on a small interface whose layout the tests know, driven by the runner's
// input commands: where a pointer lands and what it presses, drags that turn the view, the
// multi-touch switch and window resizes; what a recording writes and that it replays; and that
// an event reaches the game in the very next frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/recorder.h"
#include "app/runner.h"
#include "frontend/level_selection.h"
#include "game/scene_table.h"
#include "levels/level2_manager.h"
#include "platform/driving_controls.h"
#include "platform/engine.h"
#include "platform/player_input.h"
#include "scenes/scenes.h"

namespace coal {
namespace {

// Says in the log what reached each button.
class PointerFixture : public Behaviour {
    COAL_BEHAVIOUR(PointerFixture)
  public:
    void LeftDown() { eng::log("left down"); }
    void LeftUp() { eng::log("left up"); }
    void LeftClick() { eng::log("left click"); }
    void ToggleClick() { eng::log("toggle click"); }
    void LockedClick() { eng::log("locked click"); }
    void UnderClick() { eng::log("under click"); }
    // A script reaches this through "call PointerFixture.MultiTouchOff", so one case can change
    // the switch while the scene is running.
    void MultiTouchOff() { eng::setMultiTouch(false); }
};

// The scene binds buttons to these operations by name and a script calls them by name, so the
// strings used there must match the names listed here.
COAL_DESCRIBE(PointerFixture, (std::vector<FieldInfo>{}),
              (std::vector<OpInfo>{
                  COAL_OP(PointerFixture, LeftDown),
                  COAL_OP(PointerFixture, LeftUp),
                  COAL_OP(PointerFixture, LeftClick),
                  COAL_OP(PointerFixture, ToggleClick),
                  COAL_OP(PointerFixture, LockedClick),
                  COAL_OP(PointerFixture, UnderClick),
                  COAL_OP(PointerFixture, MultiTouchOff),
              }));

// Makes a button with a picture and no actions. The caller binds press, release and click on the
// object it gets back; Under binds only click, so a touch on it would log a single line.
SceneObject* button(Engine& e, SceneObject* parent, const char* name, Vec2 at, Vec2 size) {
    SceneObject* b = e.create(name, parent);
    RectTransform& r = b->addRect(at);
    r.size = size;
    b->addImage("button");
    b->addButton();
    return b;
}

// At 1280x720 (two thirds of the reference canvas) the buttons' middles lie at:
// Left (373, 360), Toggle (640, 360), Locked (907, 360), Under/the panel (640, 160).
void buildPointerScene(Engine& e) {
    SceneObject* canvas = e.create("Canvas");
    canvas->addRect();
    auto* f = e.add<PointerFixture>(*canvas);
    // Offsets are from the canvas middle in reference units, y upwards, while pointers count
    // pixels from the top left. At two thirds scale, -400 becomes 640 - 267 = 373, and the 200x100
    // button covers about x 307 to 440 and y 327 to 393.
    SceneObject* left = button(e, canvas, "Left", {-400, 0}, {200, 100});
    left->button->press = Engine::bindingTo(*f, "LeftDown");
    left->button->release = Engine::bindingTo(*f, "LeftUp");
    left->button->click = Engine::bindingTo(*f, "LeftClick");
    SceneObject* toggle = button(e, canvas, "Toggle", {0, 0}, {200, 100});
    toggle->button->click = Engine::bindingTo(*f, "ToggleClick");
    // The mark has no button of its own, so a tap at the toggle's middle lands on the picture
    // first and has to find the button through its parent.
    e.create("Mark", toggle)->addImage("toggle_off");  // covers the toggle it lies on
    SceneObject* locked = button(e, canvas, "Locked", {400, 0}, {200, 100});
    locked->button->click = Engine::bindingTo(*f, "LockedClick");
    // The click stays bound although the button is switched off: if the press got through, "locked
    // click" would show up in the log.
    locked->button->interactable = false;
    button(e, canvas, "Under", {0, 300}, {200, 100})->button->click =
        Engine::bindingTo(*f, "UnderClick");
    // Made after Under and around the same middle, the panel lies on top and covers it whole
    // (400x200 over 200x100). Made before it, Under would get the tap.
    SceneObject* panel = e.create("Panel", canvas);
    panel->addRect({0, 300}).size = {400, 200};
    panel->addImage("panel");

    SceneObject* player = e.create("Player");
    // The walker turns by way of this camera object; its yaw and pitch are what the drag cases
    // read back from "Player".
    SceneObject* eye = e.create("Eye", player);
    eye->addCamera();
    player->addWalker(eye);
}

// Runs the script on the pointer scene and returns its log, show and fail lines without their
// leading frame number. The opening "start" and "frames 1" put the interface in place before the
// first pointer arrives.
std::vector<std::string> logLines(const std::string& script) {
    std::ostringstream out, err;
    app::RunOptions options;
    options.err = &err;
    app::runScenario("t.scn", "start\nframes 1\n" + script, {{"Pointer", &buildPointerScene}},
                     options, out);
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string l; std::getline(in, l);) {
        // A line such as "12 log left down" becomes "log left down", so the cases need not know
        // the frame. A line with no space is kept whole and then dropped by the filter.
        const size_t sp = l.find(' ');
        const std::string rest = sp == std::string::npos ? l : l.substr(sp + 1);
        // The status of the run is not looked at, so fail lines are kept: a script command that
        // fails then shows as an extra line and breaks the comparison.
        if (rest.rfind("log ", 0) == 0 || rest.rfind("show ", 0) == 0 ||
            rest.rfind("fail ", 0) == 0)
            lines.push_back(rest);
    }
    return lines;
}

TEST(PlayerInputPointer, WhatAPointerReachesAndWhatItPresses) {
    struct Case {
        const char* what;
        std::string script;
        std::vector<std::string> lines;
    };
    const std::string walker = "show object \"Player\".walker\n";
    // The drags show 0.125 degrees a pixel: 100 across gives yaw 12.5, 90 down gives pitch 11.25.
    // Another 680 down would make 96.25 and stops at 85. Both start over the world, below the
    // buttons at y 600 and above the panel at y 20; the second crosses interface on its way and
    // still turns the view. With multi-touch off, "frames 6" lets the hold end, so the second tap
    // is a first finger again. At 640x360 the scale is one third and Left's middle moves to (187,
    // 180), so the old spot hits nothing.
    const Case cases[] = {
        {"a click holds, lets go and clicks",
         "tap 373 360",
         {"log left down", "log left up", "log left click"}},
        {"a touch does the same",
         "pointer 3 down 373 360\npointer 3 up 373 360",
         {"log left down", "log left up", "log left click"}},
        {"held, the button waits for the lift", "hold 373 360 0.5\nframes 29", {"log left down"}},
        {"sliding off lets go without a click",
         "drag 373 360 373 600 0.2\nframes 20",
         {"log left down", "log left up"}},
        {"a picture on a button is part of it", "tap 640 360", {"log toggle click"}},
        {"a panel takes the pointer from the button under it", "tap 640 160", {}},
        {"a button that cannot be pressed takes the pointer, and turns no view",
         "drag 907 360 1007 360 0\n" + walker,
         {"show object \"Player\".walker = active yaw=0 pitch=0"}},
        {"a drag over the world turns the view; the pitch stops short of straight down",
         "drag 640 600 740 690 0\n" + walker + "drag 640 20 640 700 0\n" + walker,
         {"show object \"Player\".walker = active yaw=12.5 pitch=11.25",
          "show object \"Player\".walker = active yaw=12.5 pitch=85"}},
        {"with multi-touch on a second finger presses too",
         "hold 373 360 0.1\ntap 640 360",
         {"log left down", "log toggle click"}},
        {"with it off only the first finger counts",
         "call PointerFixture.MultiTouchOff\nhold 373 360 0.1\ntap 640 360\nframes 6\ntap 640 "
         "360",
         {"log left down", "log left up", "log left click", "log toggle click"}},
        {"after a resize the pointer meets the interface laid out anew",
         "size 640 360\ntap 186 180\ntap 373 360",
         {"log left down", "log left up", "log left click"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(logLines(c.script), c.lines) << c.what;
}

// -- the recording ------------------------------------------------------------------------------

class Recording : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's file. Tests
        // within one process share the name, so TearDown has to clear it between them.
        file_ = std::filesystem::temp_directory_path() /
                ("coal-record-test-" + std::to_string(::getpid()) + ".scn");
    }
    // Removing a file that is not there is no error, which the test that never opens file_ relies
    // on.
    void TearDown() override { std::filesystem::remove(file_); }
    // Reads the file afresh at each call, so it sees only what the recorder has already handed to
    // the disk, even while the recorder is still open.
    std::string text() const {
        std::ifstream in(file_);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The recording without its two comment lines.
    std::string body() const {
        std::string t = text();
        // With no line break left, find gives npos, npos + 1 wraps to 0 and the text stays whole,
        // so a file that is too short shows up in the comparison instead of throwing.
        for (int i = 0; i < 2; ++i)
            t = t.substr(t.find('\n') + 1);
        return t;
    }
    std::filesystem::path file_;
    std::ostringstream err_;
};

TEST_F(Recording, WritesWhatReachedTheGameAtItsFrame) {
    using input::Event;
    app::Recorder r(err_);
    std::string why;
    ASSERT_TRUE(r.open(file_, why)) << why;
    app::LaunchConditions l;
    l.fps = 30;
    l.window = {800, 600};
    // The recording lists the keys in alphabetical order, Name before Volume. The float is written
    // as 2.0, which keeps it apart from an integer, and the quotes inside the string are escaped.
    l.store = {{"LevelUnlocked", int32_t{3}}, {"Volume", 2.0f}, {"Name", std::string("a \"b\"")}};
    // Index 3 is the rewarded ad, the only one the recording lists as "fail".
    l.ads.fill[3] = false;
    l.ads.latency = 0.25;
    l.online = false;
    r.begin(l, 0);
    auto at = [&](uint64_t f, const Event& e) { r.received(e, f); };
    // Events are written relative to the last written frame, so frame 5 gives "frames 5". A press
    // and lift at one spot in the same frame fold into one tap, and the moved pointer below folds
    // into a drag lasting 0 seconds.
    at(5, Event::pointerAt(Event::PointerDown, 0, 10, 20));  // a tap
    at(5, Event::pointerAt(Event::PointerUp, 0, 10, 20));
    at(5, Event::pointerAt(Event::PointerDown, 1, 30, 40));  // a turn within the frame
    at(5, Event::pointerAt(Event::PointerMove, 1, 50, 40));
    at(5, Event::pointerAt(Event::PointerUp, 1, 50, 40));
    at(6, Event::pointerAt(Event::PointerDown, 2, 7, 8));  // a hold, as it happens
    // Once frame 7 starts, pointer 2 can no longer be a tap within frame 6, so its press is
    // written alone. The lift at frame 9 follows after "frames 3".
    r.frameStarts(7);
    at(9, Event::pointerAt(Event::PointerUp, 2, 7, 8));
    at(9, Event::keyed(Event::KeyDown, input::Key::LeftShift));
    at(9, Event::moved(input::Axis::RightX, input::axisValue(-0.5)));
    at(12, Event::resized(1024, 768));
    at(12, Event::of(Event::AdClose));
    r.onlineChanged(true, 12);  // the machine's connection came back before frame 13
    // Ten seconds at 30 fps are 300 frames. Counting from the last event at 12, lines fall due at
    // 312 and 612, and finish(701) adds the remaining 89, so a replay lasts as long as the play
    // did.
    for (uint64_t f = 13; f <= 700; ++f)
        r.frameRan(f);  // every ten seconds of frames, the frames so far
    r.finish(701);
    EXPECT_EQ(body(),
              "store clear\n"
              "store LevelUnlocked=3\n"
              "store Name=\"a \\\"b\\\"\"\n"
              "store Volume=2.0\n"
              "ads banner=fill custom=fill interstitial=fill rewarded=fail\n"
              "ads latency=0.25 init=0.5 thread=main\n"
              "offline\n"
              "size 800 600\n"
              "start\n"
              "frames 5\n"
              "tap 10 20\n"
              "drag 30 40 50 40 0\n"
              "frames 1\n"
              "pointer 2 down 7 8\n"
              "frames 3\n"
              "pointer 2 up 7 8\n"
              "key \"Left Shift\" down\n"
              "axis rightx -0.500\n"
              "frames 3\n"
              "size 1024 768\n"
              "ad close\n"
              "online\n"
              "frames 300\n"
              "frames 300\n"
              "frames 89\n");
    // The body matched above has no frame rate in it, so this can only be found in the two comment
    // lines.
    EXPECT_NE(text().find("30 fps"), std::string::npos);
}

TEST_F(Recording, AFaultSaysOnceWhereTheRecordingIs) {
    app::Recorder r(err_);
    std::string why;
    ASSERT_TRUE(r.open(file_, why)) << why;
    r.begin({}, 0);
    // Only the first fault is reported, with its own frame; the one at frame 4 must add nothing to
    // err_.
    r.faultTraced(3);
    r.faultTraced(4);
    r.frameRan(4);
    r.frameRan(5);
    EXPECT_EQ(err_.str(), "coalhaul: a fault was traced at frame 3; this play is recorded in " +
                              file_.string() + " (coalhaul scenario " + file_.string() +
                              " replays it): attach it to the bug report\n");
    // Frames 0 to 3 make four. The count is on disk long before the ten-second mark and without
    // finish, so a fault brings the writing forward.
    EXPECT_NE(body().find("frames 4\n"), std::string::npos) << "written up to the fault";
}

TEST_F(Recording, AFileThatCannotBeWrittenSaysWhy) {
    app::Recorder r(err_);
    std::string why;
    // The folder does not exist, so the file cannot be created. The reason must name the path as
    // well as the failure.
    EXPECT_FALSE(r.open("/nonexistent-folder/play.scn", why));
    EXPECT_NE(why.find("/nonexistent-folder/play.scn cannot be written"), std::string::npos) << why;
}

// -- one frame ------------------------------------------------------------------------------

// A key that goes down between two frames holds the accelerator in the next one: the truck's
// engine pulls in that frame's physics steps.
TEST(PlayerInputTiming, AnEventBeforeAFrameReachesTheGameInThatFrame) {
    const auto store = std::filesystem::temp_directory_path() /
                       ("coal-input-timing-" + std::to_string(::getpid()) + ".db");
    NullSink sink;
    EngineConfig c;
    c.storePath = store;
    c.trace = &sink;
    {
        // The engine lives in an inner block so that it is gone before its store files are removed
        // below, while the sink it points to outlives it.
        Engine e(game::sceneTable(), c);
        e.launch();
        e.runFrame();
        // The level number is set before the scene is requested, so it is in place when the level
        // loads.
        game::LevelSelection::levelNumber = 1;
        e.requestScene(game::levelScene(1));
        for (int i = 0; i < 200; ++i)
            e.runFrame();  // the truck is released three seconds in
        input::PlayerInput in;
        in.reset({1280, 720});
        input::Queue q;
        VehicleController& truck = game::Level2Manager::instance->truck->needVehicle();
        // A truck not yet released would ignore the key, and the checks below would then fail for
        // the wrong reason.
        ASSERT_TRUE(truck.enabled);
        q.push(input::Event::keyed(input::Event::KeyDown, input::Key::W));
        // The order matters: dispatch takes the queued events, frame passes the resulting input to
        // the engine, and runFrame then plays it. Running the engine first would show the key one
        // frame late.
        in.dispatch(e, q);
        in.frame(e);
        e.runFrame();
        EXPECT_EQ(truck.throttle, 1.0f);
        // Throttle alone would show only that the key arrived; a speed above zero shows that the
        // physics steps of this same frame used it.
        EXPECT_GT(truck.speed(), 0.0f);
        q.push(input::Event::keyed(input::Event::KeyUp, input::Key::W));
        in.dispatch(e, q);
        in.frame(e);
        e.runFrame();
        // Letting go takes effect within one frame too. Speed is not checked here, as a truck may
        // roll on without throttle.
        EXPECT_EQ(truck.throttle, 0.0f);
    }
    // The empty suffix is the database itself; the other two are the side files SQLite keeps in
    // write-ahead mode.
    for (auto s : {"", "-wal", "-shm"})
        std::filesystem::remove(store.string() + s);
}

}  // namespace
}  // namespace coal
