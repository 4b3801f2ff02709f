// The scenario runner: plays one script against a scene table, headless, and writes the trace.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "platform/engine.h"

namespace coal::app {

struct RunOptions {
    std::filesystem::path storePath;  // empty: a fresh temporary store per file, removed after
    int fps = 60;
    std::set<std::string, std::less<>> quiet;  // trace kinds left out
    std::ostream* err = nullptr;               // syntax errors; null: standard error
    // With a window every frame is drawn in it and the window commands work; without one
    // `.rect` and taps lay the interface out for `size`.
    Display* display = nullptr;
    Vec2 size{1280, 720};
    bool realtime = false;   // frames paced at the frame rate; the window's clicks press buttons
    Sound* sound = nullptr;  // the window's sound: hears every frame
};

// Every kind of trace line, engine's and runner's.
const std::vector<std::string>& traceKinds();

// Runs one script. Returns 0 when it ran to its end, 1 when it ended with a `fail` line, 2 when
// it has a syntax error (then nothing of it ran and `FILE:LINE: message` went to options.err).
int runScenario(std::string_view fileName, std::string_view script,
                const std::vector<SceneDef>& scenes, const RunOptions& options, std::ostream& out);

// Reads a scenario file ("-" is standard input). On failure says why on `err` and returns false.
// `name` is how messages name it.
bool readScenario(const std::string& file, std::string& text, std::string& name, std::ostream& err);

}  // namespace coal::app
