// The window's own input and clock, for the game in a window: a click on an on-screen button
// is a press of it, as a script's `press` is; frames are paced to the frame rate in real time.
#pragma once

#include <chrono>

#include "platform/display.h"
#include "platform/engine.h"
#include "platform/layout.h"

namespace coal::app {

// A left press on the top interface element that blocks the pointer holds that element's
// button down (its press binding); the release lets it go (its release binding) and clicks it
// (its click binding) when the pointer is still on it. Panels and other blocking elements over
// a button keep the click from it.
class PointerInput {
  public:
    void handle(Engine& engine, const Display& display, const DisplayEvent& event);
    bool quit() const { return quit_; }

  private:
    const SceneObject* live(Engine& engine) const;
    Layout layout_;
    AdPointer ads_;
    ObjectId held_;
    bool quit_ = false;
};

// Sleeps until the next frame is due. A frame that comes late starts the count afresh rather
// than rushing the ones after it.
class FramePacer {
  public:
    void wait(double fps);

  private:
    std::chrono::steady_clock::time_point next_{};
};

}  // namespace coal::app
