// `coalhaul monkey`: plays the game at random, as a careless player would, and checks after
// every frame that the game still holds together. The monkey only writes script commands and
// the runner executes them, so the commands it wrote are a scenario that replays the run: on a
// violation it prints that script up to the frame where it happened.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace coal::app {

struct MonkeyOptions {
    uint64_t seed = 1;
    uint64_t frames = 20000;          // frames to play, counted across relaunches
    std::filesystem::path storePath;  // empty: a fresh temporary store, removed at the end
    int fps = 60;
    bool adsSdkThread = false;  // the ad network's notifications come from a thread of their own
    bool trace = false;         // also print the game's trace
};

struct MonkeyResult {
    uint64_t frames = 0;    // frames played
    uint64_t commands = 0;  // commands given
    double wallSeconds = 0;
    std::string violation;  // empty: none
    uint64_t violationFrame = 0;
    std::vector<std::string> script;  // the commands so far, one a line
    int interrupted = 0;              // the signal that ended the play, or 0
};

// Plays one seed. Trace lines go to `trace` when it is not null.
MonkeyResult playMonkey(const MonkeyOptions& options, std::ostream* trace);

// The command: prints a summary line, or on a violation the seed, the frame, what broke and
// the replay script. Exit status 0, 1 on a violation, 128 + the signal when interrupted.
int runMonkey(const MonkeyOptions& options, std::ostream& out);

}  // namespace coal::app
