// The picture's quality in the game's window. `--quality` rules for its run; otherwise the
// player's stored choice does, and where that is auto, what auto found when the window first
// timed its frames under the sun: that is stored as well, so the next start draws at once at
// the quality it found instead of measuring again. A choice made in the settings panel reaches
// the window at the next turn, and choosing auto there measures again.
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
    uint64_t seen_ = 0;    // the store's change count when last read
    int32_t choice_ = -1;  // the stored choice last followed
    bool measuring_ = false, timing_ = false;
};

}  // namespace coal::app
