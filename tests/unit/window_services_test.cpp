// The window game's services, headless: the loop around the frames (sound heard after every
// frame and held without the focus, no frames while minimised, the screen size following the
// window, --offline), the desktop's browser and rumble behind the engine's trace, and the
// reachability rule over the machine's network interfaces.
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/game.h"
#include "app/reachability.h"
#include "app/temp_store.h"
#include "fixture_scenes.h"

namespace coal {
namespace {

struct FakeSound : Sound {
    int published = 0;
    std::vector<bool> pauses;
    void publish(const SoundList&) override { ++published; }
    void pause(bool p) override { pauses.push_back(p); }
};

struct FakeDevice : Device {
    std::vector<std::string> urls;
    int buzzes = 0;
    void openUrl(std::string_view url) override { urls.emplace_back(url); }
    void hapticSuccess() override { ++buzzes; }
};

// A window that plays a script of events: each turn of the game's loop drains one entry, and
// once they run out the player closes it.
struct Script {
    std::vector<std::vector<DisplayEvent>> turns;
    struct Drawn {
        uint64_t frame;
        Vec2 screen;
        bool online;
    };
    std::vector<Drawn> drawn;
    FakeSound sound;
    FakeDevice device;
    bool muted = false;
};
Script* gScript = nullptr;

class FakeDisplay final : public Display {
  public:
    explicit FakeDisplay(Vec2 size) : size_(size) {}
    Vec2 size() const override { return size_; }
    std::string_view driver() const override { return "fake"; }
    std::string_view warning() const override { return {}; }
    void draw(const Engine& e) override {
        gScript->drawn.push_back({e.frame(), e.screenSize(), e.internetReachable()});
    }
    bool screenshot(const std::string&, std::string&) override { return false; }
    const SceneObject* worldAt(const Engine&, int, int) override { return nullptr; }
    RenderCounts counts() const override { return {}; }
    bool poll(DisplayEvent& e) override {
        if (turn_ >= gScript->turns.size()) {
            e = {DisplayEvent::Quit, 0, 0, {}};
            return !std::exchange(quit_, true);
        }
        std::vector<DisplayEvent>& now = gScript->turns[turn_];
        if (next_ == now.size()) {
            ++turn_, next_ = 0;
            return false;
        }
        e = now[next_++];
        if (e.kind == DisplayEvent::Resized) size_ = {float(e.x), float(e.y)};
        return true;
    }
    void resize(int, int) override {}
    Device* device() override { return &gScript->device; }

  private:
    Vec2 size_;
    size_t turn_ = 0, next_ = 0;
    bool quit_ = false;
};

std::unique_ptr<Display> openFake(const DisplayRequest& r, std::string&) {
    return std::make_unique<FakeDisplay>(Vec2{float(r.width), float(r.height)});
}

// The script's sound, lent to the host for the run.
struct LentSound : Sound {
    void publish(const SoundList& l) override { gScript->sound.publish(l); }
    void pause(bool p) override { gScript->sound.pause(p); }
};
std::unique_ptr<Sound> openFakeSound(bool mute) {
    gScript->muted = mute;
    return std::make_unique<LentSound>();
}

// Time that passes only when the host sleeps, so each turn finds exactly one frame due however
// loaded the machine is.
struct StillClock : app::HostClock {
    TimePoint t{};
    TimePoint now() override { return t; }
    void sleepUntil(TimePoint until) override { t = std::max(t, until); }
};

class GameLoop : public ::testing::Test {
  protected:
    int run(app::GameOptions options) {
        std::string why;
        EXPECT_TRUE(store.make("coal-game-loop", why)) << why;
        options.storePath = store.file();
        gScript = &script;
        std::ostringstream out, err;
        StillClock clock;
        options.clock = &clock;
        const int status =
            app::runGame(options, fixture::scenes(), {&openFake, &openFakeSound}, out, err);
        gScript = nullptr;
        return status;
    }
    static DisplayEvent ev(DisplayEvent::Kind k, int x = 0, int y = 0) { return {k, x, y, {}}; }
    Script script;
    app::TempStore store;
};

TEST_F(GameLoop, FocusHoldsTheSoundMinimisedStopsTheFramesAndTheScreenFollowsTheWindow) {
    using K = DisplayEvent;
    script.turns = {
        {},                                                     // frame 1
        {ev(K::FocusLost)},                                     // frame 2, heard no more
        {ev(K::FocusGained)},                                   // frame 3
        {ev(K::Minimized)},                                     // no frame
        {},                                                     // no frame
        {ev(K::Restored)},                                      // frame 4
        {ev(K::Resized, 800, 500)},                             // frame 5 in the new size
        {ev(K::FocusLost), ev(K::Minimized), ev(K::Restored)},  // frame 6, still held
    };
    app::GameOptions options;
    options.window.width = 1024;
    options.window.height = 576;
    options.offline = true;
    ASSERT_EQ(run(options), 0);

    ASSERT_EQ(script.drawn.size(), 6u);
    for (size_t i = 1; i < script.drawn.size(); ++i)
        EXPECT_EQ(script.drawn[i].frame, script.drawn[i - 1].frame + 1)
            << "a frame ran that was not drawn";
    EXPECT_EQ(script.drawn[0].screen, (Vec2{1024, 576}));
    EXPECT_EQ(script.drawn[3].screen, (Vec2{1024, 576}));
    EXPECT_EQ(script.drawn[4].screen, (Vec2{800, 500}));
    for (const Script::Drawn& d : script.drawn)
        EXPECT_FALSE(d.online) << "--offline, yet online at frame " << d.frame;
    EXPECT_EQ(script.sound.published, 6) << "the sound missed a frame";
    EXPECT_EQ(script.sound.pauses, (std::vector<bool>{true, false, true, false, true}));
    EXPECT_FALSE(script.muted);
}

TEST_F(GameLoop, MuteReachesTheSound) {
    // The game's sound is opened once its first frame is on screen.
    script.turns = {{}};
    app::GameOptions options;
    options.mute = true;
    ASSERT_EQ(run(options), 0);
    EXPECT_TRUE(script.muted);
}

// The engine traces first and hands the request on, so the trace is the same with a desktop
// behind it or without one.
TEST(DeviceHook, WebAddressesAndHapticsReachTheDesktopAfterTheTrace) {
    struct Lines : TraceSink {
        std::vector<std::string> got;
        void line(uint64_t, std::string_view kind, std::string_view text) override {
            if (kind == "url" || kind == "haptic")
                got.push_back(std::string(kind) + " " + std::string(text));
        }
    } lines;
    app::TempStore store;
    std::string why;
    ASSERT_TRUE(store.make("coal-device-hook", why)) << why;
    FakeDevice device;
    for (Device* d : {static_cast<Device*>(nullptr), static_cast<Device*>(&device)}) {
        EngineConfig config;
        config.storePath = store.file();
        config.trace = &lines;
        config.device = d;
        Engine engine(fixture::scenes(), config);
        engine.launch();
        engine.openUrl("https://example.org/a");
        engine.hapticSuccess();
    }
    EXPECT_EQ(lines.got, (std::vector<std::string>{"url https://example.org/a", "haptic success",
                                                   "url https://example.org/a", "haptic success"}));
    EXPECT_EQ(device.urls, std::vector<std::string>{"https://example.org/a"});
    EXPECT_EQ(device.buzzes, 1);
}

// Reachable while some interface is up, is not the loopback and has an address to send from.
TEST(Reachability, AnUpInterfaceOtherThanTheLoopbackWithAnAddress) {
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    sockaddr link{};
    link.sa_family = AF_PACKET;
    auto* a4 = reinterpret_cast<sockaddr*>(&v4);
    auto* a6 = reinterpret_cast<sockaddr*>(&v6);
    const unsigned up = IFF_UP | IFF_RUNNING;
    struct Case {
        const char* what;
        std::vector<std::pair<unsigned, sockaddr*>> interfaces;
        bool reachable;
    };
    const Case cases[] = {
        {"no interfaces", {}, false},
        {"only the loopback", {{up | IFF_LOOPBACK, a4}, {up | IFF_LOOPBACK, a6}}, false},
        {"an Ethernet card with an IPv4 address", {{up | IFF_LOOPBACK, a4}, {up, a4}}, true},
        {"only an IPv6 address", {{up, a6}}, true},
        {"a card that is down", {{IFF_RUNNING, a4}}, false},
        {"a card with a link but no address", {{up, &link}, {up, nullptr}}, false},
        {"one down, one up", {{0, a4}, {up, a6}}, true},
    };
    for (const Case& c : cases) {
        std::vector<ifaddrs> list(c.interfaces.size());
        for (size_t i = 0; i < list.size(); ++i) {
            list[i] = {};
            list[i].ifa_flags = c.interfaces[i].first;
            list[i].ifa_addr = c.interfaces[i].second;
            list[i].ifa_next = i + 1 < list.size() ? &list[i + 1] : nullptr;
        }
        EXPECT_EQ(app::reachableThrough(list.empty() ? nullptr : list.data()), c.reachable)
            << c.what;
    }
}

}  // namespace
}  // namespace coal
