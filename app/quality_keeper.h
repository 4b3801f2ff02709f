// The picture's quality in the game's window. `--quality` rules for its run; otherwise the
// player's stored choice does, and where that is auto, what auto found: the window starts at
// High and times the first frames of each scene with a world, dropping to Low where one takes
// too long. What it found is stored each time it settles; a stored Low is kept, so the next
// start draws at once at Low instead of measuring again, and a stored High starts at High and
// goes on watching new scenes. A choice made in the settings panel reaches the window at the
// next turn, and choosing auto there measures again.
#pragma once

#include <cstdint>

#include "platform/display.h"

namespace coal {
class SettingsStore;
}

namespace coal::app {

class QualityKeeper {
  public:
    // When the game starts: `given` with the run's --quality, else the store decides (no store:
    // auto, measured each run).
    void start(bool given, Quality flag, SettingsStore* store, Display& display);
    // After each turn of the game's loop: a new choice in the store, or auto's choice made.
    void turn(Display& display);

  private:
    void follow(Display& display);

    SettingsStore* store_ = nullptr;
    uint64_t seen_ = 0;       // the store's change count when last read
    int32_t choice_ = -1;     // the stored choice last followed
    int32_t measured_ = -1;   // what auto found, as stored
    bool measuring_ = false;  // auto rules and may still drop to Low
};

}  // namespace coal::app
