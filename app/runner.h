// The scenario runner: plays one script against a scene table, headless, and writes the trace.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/host.h"
#include "platform/display.h"
#include "platform/engine.h"

namespace coal::app {

struct RunOptions {
    std::filesystem::path storePath;  // empty: a fresh temporary store per file, removed after
    int fps = 60;
    std::set<std::string, std::less<>> quiet;  // trace kinds left out
    bool adsSdkThread = false;                 // `ads thread=sdk` unless the script says otherwise
    std::ostream* err = nullptr;               // syntax errors; null: standard error
    // With a window every frame is drawn in it and heard, and the window commands work;
    // without one `.rect` and taps lay the interface out for `size`. The host's options say
    // whether frames are paced in real time and whether the window's own input plays.
    Host* host = nullptr;
    Vec2 size{1280, 720};
};

// Every kind of trace line, engine's and runner's.
const std::vector<std::string>& traceKinds();

// The status of a windowed run whose window was closed: 128 + SIGHUP, as for a run whose
// terminal went away, since either way the one watching asked it to stop.
inline constexpr int kWindowClosedStatus = 129;

// Runs one script. Returns 0 when it ran to its end, 1 when it ended with a `fail` line, 2 when
// it has a syntax error (then nothing of it ran and `FILE:LINE: message` went to options.err),
// 128 + the signal when SIGINT or SIGTERM stopped it (with a `fail` line saying so; see
// app/interrupt.h), kWindowClosedStatus when its window was closed (with a `fail` line too).
int runScenario(std::string_view fileName, std::string_view script,
                const std::vector<SceneDef>& scenes, const RunOptions& options, std::ostream& out);

struct Command;

// A script run fed one command at a time, for a tool that picks the next command from what
// the game shows (the monkey player). The commands run exactly as in a script file.
class ScriptRun {
  public:
    ScriptRun(const std::vector<SceneDef>& scenes, const RunOptions& options, std::ostream& out,
              const std::filesystem::path& store);
    ~ScriptRun();
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

    // 0 to go on; 1 when the command ended the run with a `fail` line; 128 + the signal when
    // the run was interrupted; kWindowClosedStatus when its window was closed.
    int execute(const Command& c);
    // The running game, or null before `start`.
    Engine* engine();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Reads a scenario file ("-" is standard input). On failure says why on `err` and returns false.
// `name` is how messages name it.
bool readScenario(const std::string& file, std::string& text, std::string& name, std::ostream& err);

}  // namespace coal::app
