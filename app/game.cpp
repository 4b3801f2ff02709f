#include "app/game.h"

#include <cstdlib>
#include <ostream>

#include "app/pointer.h"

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

int runGame(const GameOptions& options, const std::vector<SceneDef>& scenes, OpenDisplay open,
            std::ostream& out, std::ostream& err) {
    std::unique_ptr<Display> display = openDisplay(open, options.window, err);
    if (!display) return 2;
    StreamSink sink(options.trace ? &out : nullptr);
    EngineConfig config;
    config.storePath = options.storePath;
    config.trace = &sink;
    config.online = !options.offline;
    // Sound is not played yet, so --mute has nothing to silence.
    Engine engine(scenes, config);
    engine.launch();
    PointerInput pointer;
    FramePacer pacer;
    while (!pointer.quit()) {
        DisplayEvent ev;
        while (display->poll(ev))
            pointer.handle(engine, *display, ev);
        if (pointer.quit()) break;
        engine.runFrame();
        display->draw(engine);
        pacer.wait(engine.fps());
    }
    return 0;
}

}  // namespace coal::app
