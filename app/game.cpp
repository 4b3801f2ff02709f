#include "app/game.h"

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <thread>

#include "app/pointer.h"
#include "app/reachability.h"
#include "app/recorder.h"
#include "platform/ad_layout.h"
#include "platform/player_input.h"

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

namespace {

// The window's loop: its input reaches the game before each frame, which then runs and is
// drawn, at the frame rate, until the window is closed; minimised, the game stands still. With
// a recording, what the player did is written as it happens, and so is every change of
// reachability, which a replay must see at the same frame.
void playInWindow(Engine& engine, const EngineConfig& config, Display& display, WindowState& window,
                  ReachabilityWatch* reach, Recorder& recorder) {
    LaunchConditions launch;
    if (recorder.recording()) launch = launchOf(config, display.size());
    engine.launch();
    input::PlayerInput input;
    input.reset(display.size());
    input::Queue queue;
    if (recorder.recording()) {
        recorder.begin(launch, engine.frame());
        input.setObserver(&recorder);
    }
    bool online = config.online;
    FramePacer pacer;
    while (pollInto(display, queue, window)) {
        input.dispatch(engine, queue);
        if (window.minimised()) {
            // Nothing is on screen: the game stands still until the window comes back.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        if (reach && reach->online() != online) {
            online = !online;
            recorder.onlineChanged(online, engine.frame());
            engine.setOnline(online);
        }
        input.frame(engine);
        engine.runFrame();
        // A rewarded ad watched to its end earns its reward, told as the player's `ad reward`.
        if (AdLayout::rewardDue(engine.ads()))
            input.handle(engine, input::Event::of(input::Event::AdReward));
        recorder.frameRan(engine.frame());
        window.frameDone(engine);
        display.draw(engine);
        pacer.wait(engine.fps());
    }
    recorder.finish(engine.frame());
}

}  // namespace

int runGame(const GameOptions& options, const std::vector<SceneDef>& scenes, OpenDisplay open,
            std::ostream& out, std::ostream& err) {
    std::unique_ptr<Display> display = openDisplay(open, options.window, err);
    if (!display) return 2;
    StreamSink sink(options.trace ? &out : nullptr);
    // --offline forces it off; otherwise the machine's interfaces say, looked at again as the
    // game runs so that a cable pulled mid-game is noticed.
    std::unique_ptr<ReachabilityWatch> reach;
    if (!options.offline) reach = std::make_unique<ReachabilityWatch>();
    Recorder recorder(err);
    FaultTrail trail(sink, recorder);
    if (!options.record.empty()) {
        std::string why;
        if (!recorder.open(options.record, why)) {
            err << "coalhaul: " << why << '\n';
            return 2;
        }
    }
    EngineConfig config;
    config.storePath = options.storePath;
    config.trace = recorder.recording() ? static_cast<TraceSink*>(&trail) : &sink;
    config.online = reach && reach->online();
    config.device = display->device();
    config.screen = display->size();
    Engine engine(scenes, config);
    WindowState window(display->sound(options.mute));
    playInWindow(engine, config, *display, window, reach.get(), recorder);
    return 0;
}

}  // namespace coal::app
