// `coalhaul` with no subcommand: the game in a window, in real time, played with the mouse,
// touch, the keys or a game controller, and heard.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

#include "platform/display.h"
#include "platform/engine.h"

namespace coal::app {

struct GameOptions {
    std::filesystem::path storePath;  // empty: the player's own store in the data directory
    bool trace = false;               // the trace lines on standard output as they happen
    bool mute = false;
    bool offline = false;
    DisplayRequest window;
    std::filesystem::path record;  // empty: no recording
};

// Returns 0 when the player closes the window, 2 when no window can be opened.
int runGame(const GameOptions& options, const std::vector<SceneDef>& scenes, OpenDisplay open,
            std::ostream& out, std::ostream& err);

// Opens the window for a command, with the one line that says which video driver SDL chose
// (on `err`, so that the trace on standard output stays the same with and without a window).
// On failure writes the one line that says why and returns null.
std::unique_ptr<Display> openDisplay(OpenDisplay open, const DisplayRequest& request,
                                     std::ostream& err);

// What a running window does around the frames, whoever runs them (the player, the bot, a
// script): the sound hears every frame and is held while the window has no focus or shows
// nothing; a minimised window wants no frames until it is restored. Only reads the game, so a
// script's trace is the same with sound or without.
class WindowState {
  public:
    explicit WindowState(Sound* sound = nullptr) : sound_(sound) {}
    // Takes the window's own events (focus, minimise, restore, resize); false for any other.
    bool handle(const DisplayEvent& event);
    bool minimised() const { return minimised_; }
    bool focused() const { return focused_; }
    // After each frame.
    void frameDone(const Engine& engine) {
        if (sound_) sound_->publish(engine);
    }

  private:
    Sound* sound_;
    bool focused_ = true, minimised_ = false, held_ = false;
};

}  // namespace coal::app
