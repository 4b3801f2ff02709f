// The walk stick of a touch screen: a thumb put down low on the left of the screen, where no
// interface element is, walks the player on foot, as far as the thumb moves from where the
// stick is drawn (all the way at its rim); the view is turned by dragging anywhere else, as
// ever. The input (platform/player_input.h) works it; the interface draws it from this state,
// which the engine keeps between the two. Off unless the game runs on a touch screen (the web
// page), so the desktop's mouse drags the view everywhere.
#pragma once

#include <vector>

#include "platform/math.h"

namespace coal {

struct UiDraw;

struct WalkStick {
    bool enabled = false;            // a touch screen: the stick can be used and is shown
    bool shown = false;              // a player on foot is walking (not driving, not paused)
    int pointer = -1;                // the finger on it; -1: none
    float x = 0, y = 0, radius = 0;  // where it is drawn, window pixels
    Vec2 knob;                       // the thumb's offset from the middle, -1..1 each way

    // Lays it out for a window: low on the left, clear of the corners.
    void place(Vec2 window);
    // Whether a finger put down at (x, y) takes it: within a little more than its rim.
    bool reaches(int px, int py) const;
    // The finger is at (x, y) now.
    void thumb(int px, int py);
    void release() {
        pointer = -1;
        knob = {};
    }
    // What it gives the walker: x strafe, y forward, each -1..1 (none inside a small dead zone).
    Vec2 walk() const;
    // Its shapes, over the interface.
    void draw(std::vector<UiDraw>& out) const;
};

}  // namespace coal
