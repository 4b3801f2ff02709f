// `coalhaul play`: the whole game, from the splash screen to the last level's pop-up and back to
// the main menu, played headless by a bot through the real scenes. The bot only does what a
// player can: it presses buttons that are on screen, walks and looks with the first-person
// character, and drives the vehicles with throttle, brake and steering through the physics.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/math.h"

namespace coal {
class Engine;
}

namespace coal::app {

struct PlayOptions {
    std::filesystem::path storePath;  // empty: a fresh temporary store, removed at the end
    bool watchAds = false;  // in the laboratory, watch the rewarded ad instead of skipping it
    bool trace = false;     // print the full trace instead of the readable report
    int fps = 60;
    // A level that has not completed after this much time is reported as stuck. Counted in
    // frames (real time), so that a frozen game cannot hold the play forever.
    double levelLimitSeconds = 600;
    // The same limit for the way between levels (menus, loading screens).
    double frontEndLimitSeconds = 120;
    // The progress line while a level runs: shown when standard output is a terminal.
    enum class Progress { Auto, On, Off } progress = Progress::Auto;
    // Called after every frame (to draw it in a window); returning false stops the play.
    std::function<bool(Engine&)> afterFrame;
    // Play only through input events (taps at the buttons, keys, drags), as a person would.
    bool input = false;
    // With `input`: by touch alone, as on a phone: fingers hold the pedals on screen and a thumb
    // works the walk stick; no keys.
    bool touch = false;
    // With `input`: the window size the taps are aimed for, and where the play is recorded
    // as a scenario script (empty: not recorded).
    Vec2 window{1280, 720};
    std::filesystem::path record;
    // Where the recording says a fault was traced (standard error when null).
    std::ostream* log = nullptr;
    // Stop once this many levels have completed.
    int levels = 13;
};

struct LevelResult {
    int index = 0;
    double gameSeconds = 0;  // from the level scene's start to the pop-up
    uint64_t frames = 0;
};

struct PlayResult {
    std::vector<LevelResult> levels;  // the levels completed, in play order
    bool backAtMenu = false;          // the main menu loaded after the last level
    uint64_t faults = 0;              // `fault` trace lines
    uint64_t frames = 0;
    double gameSeconds = 0, wallSeconds = 0;
    double physicsSeconds = 0;       // of the wall time, in the physics world's steps
    std::string stuck;               // empty, or where the bot gave up and what it was doing
    std::vector<std::string> notes;  // what the bot found odd in a scene but could work around
    int interrupted = 0;             // the signal (SIGINT, SIGTERM) that ended the play, or 0
    size_t wanted = 13;              // the levels the play was to complete
    bool ok() const {
        return levels.size() == wanted && (wanted < 13 || backAtMenu) && faults == 0 &&
               stuck.empty();
    }
};

// Plays the game once. Trace lines (`FRAME KIND TEXT`) go to `trace`, the readable report (a line
// per level, the progress line, the summary) to `report`; either may be null.
PlayResult playGame(const PlayOptions& options, std::ostream* trace, std::ostream* report);

// The command: prints the report (or the trace with `options.trace`) on `out`. Exit status 0
// only when all thirteen levels completed and no fault was traced; 128 + the signal when SIGINT
// or SIGTERM ended it.
int runPlay(const PlayOptions& options, std::ostream& out);

}  // namespace coal::app
