// The sliding panel's step and its re-entry, and the laboratory's countdown at a frame rate that
// no scenario runs at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/level_selection.h"
#include "levels/ambient.h"
#include "levels/level12_manager.h"
#include "levels/level12_timer_manager.h"
#include "levels/level13_manager.h"
#include "levels/time_count.h"
#include "platform/engine.h"
#include "scenes/scenes.h"
#include "tests/unit/trace_lines.h"

namespace coal::game {
namespace {

// Runs small hand-built scenes in a real Engine and reads the objects back through file-scope
// pointers that the scene functions fill in. The panel tests also hand over the slide type and
// smoothness in globals, because a scene function receives just the Engine. The store paths carry
// the process id, so test processes running side by side do not share one, and the store files are
// removed once the engine is gone. The step cases need no engine at all.
std::filesystem::path tempStore(const char* name) {
    return std::filesystem::temp_directory_path() /
           (std::string(name) + std::to_string(::getpid()) + ".db");
}

// -- the sliding panel's step -----------------------------------------------------------------

struct StepCase {
    float c, r, smooth, expected;
};

TEST(UISlideInStep, ClosesTheSmoothstepFractionOfTheRemainingDistance) {
    // At 0.5 the smoothstep 0.25 * (3 - 1) is 0.5, so from 100 towards 40 the step covers 30 of
    // the 60 left and gives 70.
    const StepCase cases[] = {
        {-1080, 0, 0, -1080},                      // smooth 0: never moves
        {-1080, 0, 0.5f, -540},                    // 0.5: half the remaining distance each frame
        {-540, 0, 0.5f, -270},  {-1080, 0, 1, 0},  // 1: there at once
        {-1080, 0, 3, 0},                          // clamped to 1
        {-1080, 0, -2, -1080},                     // clamped to 0
        {100, 40, 0.5f, 70},                       // towards a resting place from above
    };
    for (const StepCase& s : cases)
        EXPECT_FLOAT_EQ(UISlideIn::step(s.c, s.r, s.smooth), s.expected)
            << "from " << s.c << " to " << s.r << " with smooth " << s.smooth;
}

// One panel on a 1920 x 1080 screen, resting at (10, 20).
SceneObject* gPanel = nullptr;
// Set by launch() before the scene is built and read by panelScene(); each launch overwrites these
// starting values.
SlideType gType = SlideType::FromBottom;
float gSmooth = 0.5f;
void panelScene(Engine& e) {
    gPanel = e.create("Panel");
    gPanel->addRect({10, 20});
    auto* s = e.add<UISlideIn>(*gPanel);
    s->slideType = gType;
    s->smooth = gSmooth;
}

class SlidingPanel : public ::testing::Test {
  protected:
    void TearDown() override {
        // The engine goes first, so that it has let go of the store before SQLite's database,
        // write-ahead and shared-memory files are removed.
        engine.reset();
        for (auto suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(store.string() + suffix);
    }
    void launch(SlideType type, float smooth) {
        gType = type;
        gSmooth = smooth;
        EngineConfig c;
        c.storePath = store;
        // The new Engine is built before the assignment drops the old one, so a test that launches
        // twice resets engine in between; otherwise two engines would share one store for a
        // moment.
        engine = std::make_unique<Engine>(std::vector<SceneDef>{{"Panel", &panelScene}}, c);
        engine->launch();
    }
    Vec2 at() const { return gPanel->rect->anchoredPosition; }
    std::unique_ptr<Engine> engine;
    std::filesystem::path store = tempStore("coal_slide_test_");
};

TEST_F(SlidingPanel, EntersFromItsSideAndHalvesTheDistanceEachFrame) {
    struct Side {
        SlideType type;
        Vec2 shifted;
    };
    // Up and down the shift is the screen's height, sideways its width: from the top 20 + 1080 =
    // 1100, from the right 10 + 1920 = 1930.
    for (Side s :
         {Side{SlideType::FromBottom, {10, 20 - 1080}}, Side{SlideType::FromTop, {10, 1100}},
          Side{SlideType::FromLeft, {10 - 1920, 20}}, Side{SlideType::FromRight, {1930, 20}}}) {
        launch(s.type, 0.5f);
        EXPECT_EQ(at(), s.shifted) << "placed one screen away when enabled";
        engine->runFrame();
        const Vec2 half{(s.shifted.x + 10) / 2, (s.shifted.y + 20) / 2};
        EXPECT_EQ(at(), half) << "half of the way after one frame";
        engine.reset();
    }
}

TEST_F(SlidingPanel, SmoothZeroStaysOutAndOneArrivesAtOnce) {
    launch(SlideType::FromBottom, 0);
    for (int i = 0; i < 10; ++i)
        engine->runFrame();
    EXPECT_EQ(at(), (Vec2{10, 20 - 1080}));
    engine.reset();
    launch(SlideType::FromLeft, 1);
    engine->runFrame();
    EXPECT_EQ(at(), (Vec2{10, 20}));
}

TEST_F(SlidingPanel, ReenabledBeforeArrivalStartsOneScreenFurtherOut) {
    launch(SlideType::FromBottom, 0.5f);
    engine->runFrame();  // -1060 -> -520
    engine->runFrame();  // -> -250
    ASSERT_FLOAT_EQ(at().y, -250);
    // No frame runs between the two calls, so the new position comes from enabling alone: -250 -
    // 1080 = -1330.
    gPanel->setActive(false);
    gPanel->setActive(true);
    EXPECT_FLOAT_EQ(at().y, -250 - 1080) << "the shift applies to where the panel was";
    auto* slide = gPanel->find<UISlideIn>();
    EXPECT_EQ(slide->anchoredPosition, (Vec2{10, 20})) << "the resting place is kept";
}

// -- the laboratory's countdown ----------------------------------------------------------------

// The report pop-up with its countdown panel, as the laboratory level holds them.
SceneObject* gTimerPanel = nullptr;
SceneObject* gReport = nullptr;
// The report and the timer panel begin inactive, so the test can tell the frame on which the
// report appears, and no countdown runs before Skip().
void countdownScene(Engine& e) {
    SceneObject* pop = e.create("AdPopUp");
    auto* tm = e.add<Level12TimerManager>(*pop);
    tm->level12 = e.create("Level12", pop);
    tm->networkErrorPopUp = e.create("NetworkErrorPopUp", pop);
    gReport = e.create("LabReport", pop);
    gReport->setActive(false);
    tm->report = gReport;
    gTimerPanel = e.create("TimerPanel", pop);
    auto* count = e.add<TimeCount>(*gTimerPanel);
    SceneObject* digits = e.create("AdTimerText", gTimerPanel);
    digits->addText("30");
    count->AdTimerText = digits;
    gTimerPanel->setActive(false);
    tm->timer = gTimerPanel;
}

// At 2 frames a second every other remaining time is a half, so the shown number tells how
// halves round: 28.5 reads "28", and 0.5 already rounds to 0 and ends the countdown.
TEST(LabCountdown, RoundsHalvesToEvenAndEndsOnceOnTheFirstZero) {
    test::TraceLines trace;
    EngineConfig c;
    // Each frame is half a second, so after frame k the time left is 30 - k / 2 and shown[k - 1]
    // holds its text: shown[54] is frame 55, with 2.5 left.
    c.fps = 2;
    c.storePath = tempStore("coal_countdown_test_");
    c.trace = &trace;
    {
        // The inner block ends the engine before the faults are counted and the store files
        // removed; trace is declared outside it because the engine holds a pointer to it.
        Engine engine(std::vector<SceneDef>{{"Lab", &countdownScene}}, c);
        engine.launch();
        engine.runFrame();  // the pop-up starts
        Level12TimerManager::instance->Skip();
        std::vector<std::string> shown;
        int reportAt = 0;
        // Goes three frames past the expected end at 59, to see that the text stays at 00.
        for (int k = 1; k <= 62; ++k) {
            engine.runFrame();
            shown.push_back(TimeCount::instance->AdTimerText->text);
            if (!reportAt && gReport->activeSelf()) reportAt = k;
        }
        EXPECT_EQ(shown[0], "30") << "29.5 rounds up to the even 30";
        EXPECT_EQ(shown[1], "29");
        EXPECT_EQ(shown[2], "28") << "28.5 rounds down to the even 28";
        EXPECT_EQ(shown[54], "02") << "2.5 rounds down to the even 2";
        EXPECT_EQ(shown[57], "01");
        EXPECT_EQ(shown[58], "00") << "0.5 is time over";
        EXPECT_EQ(reportAt, 59) << "the report comes on the frame that first shows 00";
        EXPECT_EQ(shown[61], "00") << "the countdown stops at time over";
        EXPECT_FALSE(TimeCount::instance->timerIsRunning);
    }
    EXPECT_EQ(trace.count(" fault "), 0) << "the countdown's time over reached a missing object";
    for (auto suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(c.storePath.string() + suffix);
}

}  // namespace
}  // namespace coal::game
