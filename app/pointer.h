// The window's side of the game loop: its events into the one input queue, and the clock that
// paces frames in real time.
#pragma once

#include <chrono>

#include "platform/display.h"
#include "platform/input_events.h"

namespace coal::app {

class WindowState;  // app/game.h

// Moves every event the window has into `queue` (a resize as a Resize event, so it reaches the
// game in order with the input around it) and hands the window's own state (focus, minimised)
// to `window`. Returns false once the window has been closed.
bool pollInto(Display& display, input::Queue& queue, WindowState& window);

// Sleeps until the next frame is due. A frame that comes late starts the count afresh rather
// than rushing the ones after it.
class FramePacer {
  public:
    void wait(double fps);

  private:
    std::chrono::steady_clock::time_point next_{};
};

}  // namespace coal::app
