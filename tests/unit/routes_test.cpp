// The sliding panel's step and its re-entry, and the driving levels played through the real
// level scenes where a scenario cannot reach (a probe truck pushed through each course).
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

namespace coal::game {
namespace {

struct Lines : TraceSink {
    std::vector<std::string> all;
    void line(uint64_t frame, std::string_view kind, std::string_view text) override {
        all.push_back(std::to_string(frame) + " " + std::string(kind) + " " + std::string(text));
    }
    int count(const std::string& needle) const {
        return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const std::string& l) {
            return l.find(needle) != std::string::npos;
        }));
    }
};

std::filesystem::path tempStore(const char* name) {
    return std::filesystem::temp_directory_path() /
           (std::string(name) + std::to_string(::getpid()) + ".db");
}

// -- the sliding panel's step -----------------------------------------------------------------

struct StepCase {
    float c, r, smooth, expected;
};

TEST(UISlideInStep, ClosesTheSmoothstepFractionOfTheRemainingDistance) {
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
        engine.reset();
        for (auto suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(store.string() + suffix);
    }
    void launch(SlideType type, float smooth) {
        gType = type;
        gSmooth = smooth;
        EngineConfig c;
        c.storePath = store;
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
    gPanel->setActive(false);
    gPanel->setActive(true);
    EXPECT_FLOAT_EQ(at().y, -250 - 1080) << "the shift applies to where the panel was";
    auto* slide = gPanel->find<UISlideIn>();
    EXPECT_EQ(slide->anchoredPosition, (Vec2{10, 20})) << "the resting place is kept";
}

}  // namespace
}  // namespace coal::game
