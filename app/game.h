// `coalhaul` with no subcommand: the game in a window, in real time, played with the mouse,
// touch, the keys or a game controller, and heard.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/host.h"
#include "platform/display.h"
#include "platform/engine.h"

namespace coal::app {

struct GameOptions {
    std::filesystem::path storePath;  // empty: the player's own store in the data directory
    bool trace = false;               // the trace lines on standard output as they happen
    bool mute = false;
    bool offline = false;
    // window.quality is the picture for this run alone when `qualityGiven` (--quality); else
    // the stored setting says (app/quality_keeper.h).
    DisplayRequest window;
    bool qualityGiven = false;
    std::filesystem::path record;  // empty: no recording
    HostClock* clock = nullptr;    // what the frames are paced by; null: the machine's clock
    // Where the trace goes; null: standard output with `trace`, else nowhere. (The page's own
    // sink holds a store write's line until the browser has kept the write.)
    TraceSink* sink = nullptr;
    bool walkStick = false;  // a touch screen: the on-screen walk stick (platform/walk_stick.h)
};

// The game in a window, one turn at a time: the desktop loops over turn(), the web build's main
// loop calls it once a browser frame. Each turn the window's input reaches the game, the frames
// due by the clock run (none while minimised), and the last of them is drawn and heard. With a
// recording, what the player did is written as it happens, and so is every change of
// reachability, which a replay must see at the same frame.
class GameSession {
  public:
    // Opens the window, the sound and the recording and launches the game; ok() is false when
    // one of them could not be opened (the line on `err` says why).
    GameSession(const GameOptions& options, const std::vector<SceneDef>& scenes,
                const Backends& backends, std::ostream& out, std::ostream& err);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    bool ok() const;
    // One turn; false once the player has closed the window (the recording is then finished).
    bool turn();
    // Sleeps until the next turn is due (the desktop's loop; the browser paces its own).
    void wait();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Returns 0 when the player closes the window, 2 when no window can be opened.
int runGame(const GameOptions& options, const std::vector<SceneDef>& scenes,
            const Backends& backends, std::ostream& out, std::ostream& err);

}  // namespace coal::app
