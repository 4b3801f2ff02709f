// The touch screen's walk stick: a thumb on it walks the player on foot as far as it is pushed,
// lifted it stops them; a finger anywhere else still turns the view; without a touch screen the
// same finger turns the view, as the desktop's mouse does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/engine.h"
#include "platform/player_input.h"
#include "platform/walk_stick.h"

namespace coal {
namespace {

struct Silent : TraceSink {
    void line(uint64_t, std::string_view, std::string_view) override {}
};

void buildWalker(Engine& e) {
    SceneObject* canvas = e.create("Canvas");
    canvas->addRect();
    SceneObject* player = e.create("Player");
    SceneObject* eye = e.create("Eye", player);
    eye->addCamera();
    player->addWalker(eye);
}

class WalkStickTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        store_ = std::filesystem::temp_directory_path() /
                 ("coal-walk-stick-" + std::to_string(::getpid()) + ".db");
        EngineConfig c;
        c.storePath = store_;
        c.trace = &sink_;
        c.walkStick = GetParam();
        engine_ = std::make_unique<Engine>(std::vector<SceneDef>{{"Walk", &buildWalker}}, c);
        engine_->launch();
        engine_->runFrame();
        in_.reset(kWindow);
        frame();
    }
    void TearDown() override {
        engine_.reset();
        for (auto s : {"", "-wal", "-shm"})
            std::filesystem::remove(store_.string() + s);
    }
    void frame() {
        in_.frame(*engine_);
        engine_->runFrame();
    }
    void send(input::Event::Kind k, int id, int x, int y) {
        q_.push(input::Event::pointerAt(k, id, x, y));
        in_.dispatch(*engine_, q_);
    }
    FirstPersonController& walker() {
        FirstPersonController* w = nullptr;
        engine_->forEachObject([&](SceneObject& o) {
            if (o.walker) w = o.walker.get();
        });
        return *w;
    }

    static constexpr Vec2 kWindow{1280, 720};
    std::filesystem::path store_;
    Silent sink_;
    std::unique_ptr<Engine> engine_;
    input::PlayerInput in_;
    input::Queue q_;
};

TEST_P(WalkStickTest, AThumbOnItWalksAndAFingerElsewhereTurnsTheView) {
    const bool touch = GetParam();
    const WalkStick& stick = engine_->walkStick();
    EXPECT_EQ(stick.shown, touch);
    WalkStick where;
    where.place(kWindow);
    const int cx = static_cast<int>(where.x), cy = static_cast<int>(where.y);
    const int r = static_cast<int>(where.radius);

    // Down on the stick, pushed all the way forward and a little right.
    send(input::Event::PointerDown, 1, cx, cy);
    send(input::Event::PointerMove, 1, cx + r / 4, cy - 2 * r);
    frame();
    if (touch) {
        EXPECT_GT(walker().walkInput.y, 0.9f);
        EXPECT_GT(walker().walkInput.x, 0.1f);
        EXPECT_FLOAT_EQ(walker().yaw, 0);
    } else {
        // No stick: the same drag turns the view.
        EXPECT_EQ(walker().walkInput.y, 0);
        EXPECT_NE(walker().yaw, 0);
    }
    // A second finger on the world turns the view while the thumb walks.
    const float yaw = walker().yaw;
    send(input::Event::PointerDown, 2, 900, 300);
    send(input::Event::PointerMove, 2, 1000, 300);
    frame();
    EXPECT_GT(walker().yaw, yaw);
    if (touch) {
        EXPECT_GT(walker().walkInput.y, 0.9f);
    }
    send(input::Event::PointerUp, 2, 1000, 300);

    // Lifted, the player stops.
    send(input::Event::PointerUp, 1, cx + r / 4, cy - 2 * r);
    frame();
    EXPECT_EQ(walker().walkInput.x, 0);
    EXPECT_EQ(walker().walkInput.y, 0);
    EXPECT_EQ(stick.pointer, -1);

    // Within the dead zone nothing walks; far from the stick a finger only looks.
    send(input::Event::PointerDown, 3, cx + 2, cy + 2);
    frame();
    EXPECT_EQ(walker().walkInput.y, 0);
    send(input::Event::PointerUp, 3, cx + 2, cy + 2);
    send(input::Event::PointerDown, 4, cx + 3 * r, cy);
    frame();
    EXPECT_EQ(stick.pointer, -1);
    send(input::Event::PointerUp, 4, cx + 3 * r, cy);

    // Under a pause it is not shown and lets go of a thumb.
    if (touch) {
        send(input::Event::PointerDown, 5, cx, cy - r);
        frame();
        EXPECT_GT(walker().walkInput.y, 0.9f);
        engine_->setTimeScale(0);
        frame();
        EXPECT_FALSE(stick.shown);
        EXPECT_EQ(walker().walkInput.y, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(TouchScreen, WalkStickTest, ::testing::Bool());

// Getting out of a vehicle with the accelerator key still down: that key walks nobody until it
// is let go and pressed again.
void buildDriveThenWalk(Engine& e) {
    buildWalker(e);
    SceneObject* pedal = e.create("Accelerator", e.findByName("Canvas"));
    pedal->addRect();
    pedal->addButton().role = ButtonRole::Accelerator;
}

TEST(WalkAfterDriving, AKeyHeldFromTheDriveWalksOnlyOncePressedAgain) {
    const auto store = std::filesystem::temp_directory_path() /
                       ("coal-walk-after-drive-" + std::to_string(::getpid()) + ".db");
    Silent sink;
    EngineConfig c;
    c.storePath = store;
    c.trace = &sink;
    Engine e({{"Drive", &buildDriveThenWalk}}, c);
    e.launch();
    e.runFrame();
    input::PlayerInput in;
    input::Queue q;
    in.reset({1280, 720});
    FirstPersonController* w = nullptr;
    e.forEachObject([&](SceneObject& o) {
        if (o.walker) w = o.walker.get();
    });
    ASSERT_NE(w, nullptr);
    auto key = [&](input::Event::Kind k) {
        q.push(input::Event::keyed(k, input::Key::W));
        in.dispatch(e, q);
    };
    auto frame = [&] {
        in.frame(e);
        e.runFrame();
    };

    key(input::Event::KeyDown);  // driving: W is the accelerator, not a walk
    frame();
    EXPECT_EQ(w->walkInput.y, 0);
    e.findByName("Accelerator")->setActive(false);  // out of the cab, W still down
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_EQ(w->walkInput.y, 0);
    key(input::Event::KeyUp);
    frame();
    key(input::Event::KeyDown);
    frame();
    EXPECT_GT(w->walkInput.y, 0.9f);
    for (auto s : {"", "-wal", "-shm"})
        std::filesystem::remove(store.string() + s);
}

}  // namespace
}  // namespace coal
