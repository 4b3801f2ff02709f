#include "app/game.h"

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <thread>

#include "app/pointer.h"
#include "app/reachability.h"
#include "platform/ad_layout.h"

namespace coal::app {

namespace {

class StreamSink : public TraceSink {
  public:
    explicit StreamSink(std::ostream* out) : out_(out) {}
    void line(uint64_t frame, std::string_view kind, std::string_view text) override {
        if (!out_) return;
        *out_ << frame << ' ' << kind << ' ' << text << '\n';
        out_->flush();
    }

  private:
    std::ostream* out_;
};

}  // namespace

bool WindowState::handle(const DisplayEvent& e) {
    switch (e.kind) {
        case DisplayEvent::FocusLost:
            focused_ = false;
            break;
        case DisplayEvent::FocusGained:
            focused_ = true;
            break;
        case DisplayEvent::Minimized:
            minimised_ = true;
            break;
        case DisplayEvent::Restored:
            minimised_ = false;
            break;
        case DisplayEvent::Resized:
            return true;
        default:
            return false;
    }
    const bool hold = !focused_ || minimised_;
    if (hold != held_ && sound_) sound_->pause(hold);
    held_ = hold;
    return true;
}

std::unique_ptr<Display> openDisplay(OpenDisplay open, const DisplayRequest& request,
                                     std::ostream& err) {
    if (!open) {
        err << "coalhaul: this build has no window\n";
        return nullptr;
    }
    std::string why;
    std::unique_ptr<Display> d = open(request, why);
    if (!d) {
        err << "coalhaul: " << why << '\n';
        return nullptr;
    }
    std::string line = "log video driver: " + std::string(d->driver());
    // With neither a display nor a chosen driver SDL quietly draws off screen: say so.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
        !std::getenv("SDL_VIDEODRIVER"))
        line += " (no DISPLAY is set: the window is not shown on any screen)";
    err << line << '\n';
    if (!d->warning().empty()) err << "warning " << d->warning() << '\n';
    err.flush();
    return d;
}

int runGame(const GameOptions& options, const std::vector<SceneDef>& scenes, OpenDisplay open,
            std::ostream& out, std::ostream& err) {
    std::unique_ptr<Display> display = openDisplay(open, options.window, err);
    if (!display) return 2;
    StreamSink sink(options.trace ? &out : nullptr);
    // --offline forces it off; otherwise the machine's interfaces say, looked at again as the
    // game runs so that a cable pulled mid-game is noticed.
    std::unique_ptr<ReachabilityWatch> reach;
    if (!options.offline) reach = std::make_unique<ReachabilityWatch>();
    bool online = reach && reach->online();

    EngineConfig config;
    config.storePath = options.storePath;
    config.trace = &sink;
    config.online = online;
    config.device = display->device();
    config.screen = display->size();
    Engine engine(scenes, config);
    engine.launch();
    WindowState window(display->sound(options.mute));
    PointerInput pointer;
    FramePacer pacer;
    while (!pointer.quit()) {
        DisplayEvent ev;
        while (display->poll(ev)) {
            if (!window.handle(ev))
                pointer.handle(engine, *display, ev);
            else if (ev.kind == DisplayEvent::Resized)
                engine.setScreenSize(display->size());  // the interface is laid out anew each frame
        }
        if (pointer.quit()) break;
        if (window.minimised()) {
            // Nothing is on screen: the game stands still until the window comes back.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        if (reach && reach->online() != online) engine.setOnline(online = reach->online());
        engine.runFrame();
        // A rewarded ad watched to its end earns its reward, as the player's `ad reward` would.
        if (AdLayout::rewardDue(engine.ads())) engine.ads().grantReward();
        window.frameDone(engine);
        display->draw(engine);
        pacer.wait(engine.fps());
    }
    return 0;
}

}  // namespace coal::app
