// The game in a browser: the page's main. The page (web/index.html) turns its query parameters
// into these arguments: --trace, --mute, --offline, --scenario FILE (a script the page has
// fetched into the file system). The game runs one frame a browser frame, on the page's one
// thread; the store lives in a folder the browser keeps in IndexedDB.
#include <emscripten.h>

#include <cstdlib>
#include <deque>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "app/game.h"
#include "app/pointer.h"
#include "app/runner.h"
#include "platform/ad_layout.h"
#include "platform/engine.h"
#include "platform/player_input.h"
#include "scenes/scenes.h"
#include "window/web_services.h"
#include "window/window.h"

namespace coal::app {

namespace {

struct WebOptions {
    bool trace = false, mute = false, offline = false;
    std::string scenario;
};

// The trace, a line at a time to the console (standard output goes to console.log). A store
// write's line waits until the write is safely kept in the browser's IndexedDB, and every write
// asks for that.
class WebSink final : public TraceSink {
  public:
    explicit WebSink(bool print) : print_(print) {}
    void line(uint64_t frame, std::string_view kind, std::string_view text) override {
        if (kind == "store") {
            const uint64_t ticket = win::web::keep();
            if (print_)
                held_.push_back({ticket, std::to_string(frame) + " store " + std::string(text)});
            return;
        }
        if (print_) std::cout << frame << ' ' << kind << ' ' << text << std::endl;
    }
    // Prints the store lines whose writes the browser has kept by now.
    void flushKept() {
        while (!held_.empty() && held_.front().ticket <= win::web::kept()) {
            std::cout << held_.front().text << std::endl;
            held_.pop_front();
        }
    }

  private:
    struct Held {
        uint64_t ticket;
        std::string text;
    };
    bool print_;
    std::deque<Held> held_;
};

struct Game {
    WebOptions options;
    std::unique_ptr<Display> display;
    std::unique_ptr<Device> device;
    std::unique_ptr<WebSink> sink;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<WindowState> window;
    input::PlayerInput input;
    input::Queue queue;
    bool online = true;
};

Game* gGame = nullptr;

void frame() {
    Game& g = *gGame;
    pollInto(*g.display, g.queue, *g.window);
    // A back gesture is the game's back, as Escape is.
    for (int n = win::web::takeBacks(); n > 0; --n) {
        g.queue.push(input::Event::keyed(input::Event::KeyDown, input::Key::Escape));
        g.queue.push(input::Event::keyed(input::Event::KeyUp, input::Key::Escape));
    }
    Engine& engine = *g.engine;
    g.input.dispatch(engine, g.queue);
    g.sink->flushKept();
    // A hidden page (another tab, the phone's screen off) holds the game and its sound.
    if (g.window->minimised()) return;
    const bool online = !g.options.offline && win::web::online();
    if (online != g.online) {
        g.online = online;
        engine.setOnline(online);
    }
    g.input.frame(engine);
    engine.runFrame();
    if (AdLayout::rewardDue(engine.ads()))
        g.input.handle(engine, input::Event::of(input::Event::AdReward));
    g.window->frameDone(engine);
    g.display->draw(engine);
}

// The kept folder has been read back: the game starts.
void startGame() {
    Game& g = *gGame;
    std::string why;
    DisplayRequest request;
    // The canvas fills the page; SDL takes the page's size in CSS pixels and draws at the
    // device's pixel ratio.
    request.width = EM_ASM_INT({ return window.innerWidth; });
    request.height = EM_ASM_INT({ return window.innerHeight; });
    g.display = openDisplay(&win::openWindow, request, std::cerr);
    if (!g.display) return;
    g.device = win::web::openDevice();
    g.sink = std::make_unique<WebSink>(g.options.trace);
    g.online = !g.options.offline && win::web::online();
    EngineConfig config;
    config.storePath = std::string(win::web::kKeptFolder) + "/settings.db";
    config.trace = g.sink.get();
    config.online = g.online;
    config.device = g.device.get();
    config.screen = g.display->size();
    config.drawn = true;
    g.engine = std::make_unique<Engine>(game::sceneTable(), config);
    g.window = std::make_unique<WindowState>(g.display->sound(g.options.mute));
    g.engine->launch();
    g.input.reset(g.display->size());
    EM_ASM({
        if (Module.onGameStarted) Module.onGameStarted();
    });
    emscripten_set_main_loop(frame, 0, 0);
}

// A script, run as `coalhaul scenario FILE` runs it: the trace to the console, then `exit N`.
int runScript(const WebOptions& o) {
    std::string text, name;
    if (!readScenario(o.scenario, text, name, std::cerr)) {
        std::cout << "exit 2" << std::endl;
        return 2;
    }
    RunOptions run;
    run.err = &std::cerr;
    const int status = runScenario(name, text, game::sceneTable(), run, std::cout);
    std::cout << "exit " << status << std::endl;
    return status;
}

}  // namespace

}  // namespace coal::app

int main(int argc, char** argv) {
    using namespace coal::app;
    WebOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--trace")
            o.trace = true;
        else if (a == "--mute")
            o.mute = true;
        else if (a == "--offline")
            o.offline = true;
        else if (a == "--scenario" && i + 1 < argc)
            o.scenario = argv[++i];
    }
    // Temporary stores (a script's fresh one) go in the page's memory.
    setenv("COALHAUL_TMPDIR", "/tmp", 1);
    if (!o.scenario.empty()) {
        const int status = runScript(o);
        EM_ASM(
            {
                if (Module.onScenarioDone) Module.onScenarioDone($0);
            },
            status);
        return status;
    }
    gGame = new Game;
    gGame->options = o;
    coal::win::web::mountKept(&startGame);
    // The page lives on after main returns: the game starts when the kept folder is ready.
    emscripten_exit_with_live_runtime();
    return 0;
}
