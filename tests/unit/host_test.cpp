// The host of windowed runs, headless with a window of its own making: the catch-up rule (a
// slow drawn frame covers several game frames, capped), both ways of driving it, and a closed
// window ending a script's run.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "app/host.h"
#include "app/runner.h"
#include "app/temp_store.h"
#include "fixture_scenes.h"
#include "platform/player_input.h"

namespace coal::app {
namespace {

using namespace std::chrono_literals;
using TimePoint = HostClock::TimePoint;

// Time that passes only when the host sleeps or a drawing takes it.
struct TestClock : HostClock {
    TimePoint t{};
    TimePoint now() override { return t; }
    void sleepUntil(TimePoint until) override { t = std::max(t, until); }
};

// A window whose every drawing takes `drawCost` of the test clock, and which is closed after
// `closeAfter` polls (0: never).
class SlowDisplay final : public Display {
  public:
    SlowDisplay(TestClock& clock, std::chrono::microseconds drawCost, int closeAfter = 0)
        : clock_(clock), cost_(drawCost), closeAfter_(closeAfter) {}
    Vec2 size() const override { return {1280, 720}; }
    std::string_view driver() const override { return "test"; }
    std::string_view warning() const override { return {}; }
    void draw(const Engine& e) override {
        drawn.push_back(e.frame());
        clock_.t += cost_;
    }
    bool screenshot(const std::string&, std::string&) override { return true; }
    const SceneObject* worldAt(const Engine&, int, int) override { return nullptr; }
    RenderCounts counts() const override { return {}; }
    bool poll(DisplayEvent& e) override {
        if (closeAfter_ > 0 && ++polls_ == closeAfter_) {
            e = {DisplayEvent::Quit, 0, 0, {}};
            return true;
        }
        return false;
    }
    void resize(int, int) override {}

    std::vector<uint64_t> drawn;

  private:
    TestClock& clock_;
    std::chrono::microseconds cost_;
    int closeAfter_, polls_ = 0;
};

TEST(Pacer, FramesDueByTheClockCaughtUpToTheCapThenForgiven) {
    const TimePoint t0{};
    const auto frame = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / 60));
    struct Case {
        const char* what;
        std::vector<double> at;  // in frames after the start
        std::vector<int> due;
    };
    const Case cases[] = {
        {"on time, one a frame", {0, 1, 2, 3}, {1, 1, 1, 1}},
        {"asked early: nothing yet", {0, 0.5, 1}, {1, 0, 1}},
        {"a drawing of two and a half frames", {0, 1, 3.5, 4}, {1, 1, 2, 1}},
        {"behind by exactly the cap", {0, 6}, {1, 6}},
        {"behind past the cap: the rest is forgiven", {0, 20, 20.5, 21}, {1, 6, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pacer pacer(60);
        EXPECT_EQ(pacer.maxCatchUp(), 6) << "a tenth of a second at 60 fps";
        std::vector<int> got;
        for (double f : c.at)
            got.push_back(
                pacer.due(t0 + std::chrono::duration_cast<std::chrono::nanoseconds>(frame * f)));
        EXPECT_EQ(got, c.due);
    }
    Pacer pacer(60, 3);
    EXPECT_EQ(pacer.due(t0), 1);
    EXPECT_EQ(pacer.due(t0 + 100 * frame), 3);
    pacer.restart();
    EXPECT_EQ(pacer.due(t0 + 1000 * frame), 1) << "a restart counts afresh";
    EXPECT_EQ(pacer.next(), t0 + 1001 * frame);
}

class HostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(store_.make("coal-host", why)) << why;
    }
    std::unique_ptr<Engine> launch(Host& host) {
        EngineConfig config;
        config.storePath = store_.file();
        config.drawn = true;
        config.screen = host.size();
        auto e = std::make_unique<Engine>(fixture::scenes(), config);
        e->launch();
        return e;
    }
    HostOptions paced(int maxCatchUp = 0) {
        HostOptions o;
        o.fps = 60;
        o.maxCatchUp = maxCatchUp;
        o.clock = &clock_;
        return o;
    }
    TestClock clock_;
    TempStore store_;
};

// The host's own loop, as the game and the web build run it: game time keeps pace with the
// clock while each drawing takes 2.5 frames, and slows only once drawing is past the cap.
TEST_F(HostTest, ASlowDrawingCoversSeveralGameFramesUpToTheCap) {
    struct Case {
        int drawMicros;
        int cap;
        double gameToClock;  // game seconds per clock second after the first
    };
    for (const Case c : {Case{1000, 6, 1.0}, Case{41667, 6, 1.0}, Case{200000, 6, 0.5}}) {
        SCOPED_TRACE(c.drawMicros);
        auto* display = new SlowDisplay(clock_, std::chrono::microseconds(c.drawMicros));
        Host host(std::unique_ptr<Display>(display), nullptr, paced(c.cap));
        auto engine = launch(host);
        input::PlayerInput input;
        int frames = 0, turns = 0;
        const TimePoint start = clock_.t;
        while (clock_.t - start < 10s) {
            ASSERT_TRUE(host.step(*engine, input, [&] {
                engine->runFrame();
                ++frames;
            }));
            host.wait();
            ++turns;
        }
        const double clock = std::chrono::duration<double>(clock_.t - start).count();
        EXPECT_NEAR(frames / 60.0 / clock, c.gameToClock, 0.02)
            << frames << " frames in " << clock << " s, " << turns << " turns";
        ASSERT_FALSE(display->drawn.empty());
        // Every turn draws the last frame it ran, so no drawn frame is more than the cap old.
        for (size_t i = 1; i < display->drawn.size(); ++i)
            ASSERT_LE(display->drawn[i] - display->drawn[i - 1], static_cast<uint64_t>(c.cap));
    }
}

// A loop someone else runs (a script, the bot): frames it runs while drawing is behind are
// not drawn, a later one is in their place, and a screenshot draws the latest first.
TEST_F(HostTest, FramesRunByTheCallerAreDrawnLessOftenWhenDrawingFallsBehind) {
    auto* display = new SlowDisplay(clock_, std::chrono::microseconds(50000));  // 3 frames
    Host host(std::unique_ptr<Display>(display), nullptr, paced());
    auto engine = launch(host);
    const TimePoint start = clock_.t;
    for (int i = 0; i < 600; ++i) {
        engine->runFrame();
        ASSERT_TRUE(host.frameRan(*engine, nullptr));
    }
    const double clock = std::chrono::duration<double>(clock_.t - start).count();
    EXPECT_NEAR(600 / 60.0 / clock, 1.0, 0.02) << "the game fell behind the clock";
    EXPECT_NEAR(static_cast<double>(display->drawn.size()), 600 / 3.0, 5);
    const size_t before = display->drawn.size();
    host.presentLatest(*engine);
    if (display->drawn[before - 1] == engine->frame()) {
        EXPECT_EQ(display->drawn.size(), before) << "drawn twice";
    } else {
        ASSERT_EQ(display->drawn.size(), before + 1);
        EXPECT_EQ(display->drawn.back(), engine->frame());
    }

    // Not paced, every frame is drawn whatever it costs.
    auto* every = new SlowDisplay(clock_, std::chrono::microseconds(50000));
    HostOptions unpaced;
    unpaced.clock = &clock_;
    Host all(std::unique_ptr<Display>(every), nullptr, unpaced);
    for (int i = 0; i < 30; ++i) {
        engine->runFrame();
        ASSERT_TRUE(all.frameRan(*engine, nullptr));
    }
    EXPECT_EQ(every->drawn.size(), 30u);
}

// A script paced in real time while drawing falls far behind prints the trace it prints
// headless, line for line: catching up changes which frames are drawn, never which run.
TEST_F(HostTest, CatchingUpLeavesTheTraceAsHeadless) {
    const std::string script =
        "start\nwait 2\nload 1\nuntil scene 1 within 1\nwait 1\nshow scene\nshow "
        "FxDirector.count\n";
    auto run = [&](Host* host) {
        RunOptions options;
        options.host = host;
        std::ostringstream out, err;
        options.err = &err;
        EXPECT_EQ(runScenario("t.scn", script, fixture::scenes(), options, out), 0) << out.str();
        return out.str();
    };
    const std::string headless = run(nullptr);
    auto* display = new SlowDisplay(clock_, std::chrono::microseconds(70000));  // 4.2 frames
    Host host(std::unique_ptr<Display>(display), nullptr, paced());
    EXPECT_EQ(run(&host), headless);
    EXPECT_LT(display->drawn.size(), 60u) << "every frame was drawn: no catching up happened";
}

// Closing the window ends a script's run between two frames with a `fail` line and 129, as a
// terminal that hangs up would; the commands after it do not run.
TEST_F(HostTest, AClosedWindowEndsTheScriptWithAFailLine) {
    HostOptions o;
    o.clock = &clock_;
    o.standStill = false;
    Host host(std::make_unique<SlowDisplay>(clock_, std::chrono::microseconds(0), 10), nullptr, o);
    RunOptions options;
    options.host = &host;
    std::ostringstream out, err;
    options.err = &err;
    const int status =
        runScenario("t.scn", "start\nframes 100\nshow scene\n", fixture::scenes(), options, out);
    EXPECT_EQ(status, kWindowClosedStatus);
    EXPECT_NE(out.str().find("9 fail frames 100: the window was closed; the run stops here\n"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(out.str().find("show"), std::string::npos) << "a command ran after the close";
}

}  // namespace
}  // namespace coal::app
