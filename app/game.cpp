#include "app/game.h"

#include <cstdlib>
#include <ostream>

#include "app/pointer.h"
#include "app/recorder.h"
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
// drawn, at the frame rate, until the window is closed. With a recording, what the player did
// is written as it happens.
void playInWindow(Engine& engine, const EngineConfig& config, Display& display,
                  Recorder& recorder) {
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
    FramePacer pacer;
    while (pollInto(display, queue)) {
        input.dispatch(engine, queue);
        input.frame(engine);
        engine.runFrame();
        recorder.frameRan(engine.frame());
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
    config.online = !options.offline;
    // Sound is not played yet, so --mute has nothing to silence.
    Engine engine(scenes, config);
    playInWindow(engine, config, *display, recorder);
    return 0;
}

}  // namespace coal::app
