// The game in a browser: the page's main. The page (web/index.html) turns its query parameters
// into these arguments: --trace, --mute, --offline, --scenario FILE (a script the page has
// fetched into the file system). The game is the desktop's game session, one turn a browser
// frame on the page's one thread; its store lives in the folder the browser keeps.
#include <emscripten.h>

#include <cstdlib>
#include <deque>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "app/game.h"
#include "app/runner.h"
#include "scenes/scenes.h"
#include "window/web_services.h"
#include "window/window.h"

namespace coal::app {

namespace {

// The trace, a line at a time to the console (standard output is console.log). Every store
// write asks the browser to keep it, and its line waits until it is kept.
class WebSink final : public TraceSink {
  public:
    explicit WebSink(bool print) : print_(print) {}
    void line(uint64_t frame, std::string_view kind, std::string_view text) override {
        if (kind == "store") {
            const uint64_t ticket = win::web::keep();
            if (print_) {
                held_.push_back({ticket, std::to_string(frame) + " store "});
                held_.back().text += text;
            }
            return;
        }
        if (print_) std::cout << frame << ' ' << kind << ' ' << text << std::endl;
    }
    // The store lines whose writes the browser has kept by now.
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

GameOptions gOptions;
std::unique_ptr<WebSink> gSink;
std::unique_ptr<GameSession> gGame;

void turn() {
    gGame->turn();
    gSink->flushKept();
}

// The kept folder has been read back: the game starts, laid out for the page.
void startGame() {
    gSink = std::make_unique<WebSink>(gOptions.trace);
    gOptions.sink = gSink.get();
    gOptions.storePath = std::string(win::web::kKeptFolder) + "/settings.db";
    // A touch screen walks the player on foot with the on-screen stick.
    gOptions.walkStick = EM_ASM_INT({ return navigator.maxTouchPoints > 0 ? 1 : 0; }) != 0;
    // SDL takes the canvas's size in CSS pixels and draws it at the device's pixel ratio.
    gOptions.window.width = EM_ASM_INT({ return window.innerWidth; });
    gOptions.window.height = EM_ASM_INT({ return window.innerHeight; });
    gGame = std::make_unique<GameSession>(gOptions, game::sceneTable(),
                                          Backends{&win::openWindow, &win::openSound}, std::cout,
                                          std::cerr);
    if (!gGame->ok()) {
        EM_ASM({
            if (Module.onGameFailed) Module.onGameFailed();
        });
        return;
    }
    EM_ASM({
        if (Module.onGameStarted) Module.onGameStarted();
    });
    // The browser paces the turns (its animation frames); the session runs the frames due.
    emscripten_set_main_loop(turn, 0, 0);
}

// A script, run as `coalhaul scenario FILE` runs it: the trace to the console, then `exit N`.
int runScript(const std::string& file) {
    std::string text, name;
    int status = 2;
    if (readScenario(file, text, name, std::cerr)) {
        RunOptions run;
        run.err = &std::cerr;
        status = runScenario(name, text, game::sceneTable(), run, std::cout);
    }
    std::cout << "exit " << status << std::endl;
    return status;
}

}  // namespace

}  // namespace coal::app

int main(int argc, char** argv) {
    using namespace coal::app;
    std::string scenario;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--trace")
            gOptions.trace = true;
        else if (a == "--mute")
            gOptions.mute = true;
        else if (a == "--offline")
            gOptions.offline = true;
        else if (a == "--scenario" && i + 1 < argc)
            scenario = argv[++i];
    }
    // A script's fresh store is made in the page's memory.
    setenv("COALHAUL_TMPDIR", "/tmp", 1);
    if (!scenario.empty()) {
        const int status = runScript(scenario);
        EM_ASM(
            {
                if (Module.onScenarioDone) Module.onScenarioDone($0);
            },
            status);
        return status;
    }
    coal::win::web::mountKept(&startGame);
    // The page lives on after main returns: the game starts once the kept folder is read.
    emscripten_exit_with_live_runtime();
    return 0;
}
