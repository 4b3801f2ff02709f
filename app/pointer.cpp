/*
 * Sorts the display's pending events into the input queue or the window's state, and paces frames
 * by sleeping until evenly spaced deadlines.
 */
#include "app/pointer.h"

#include "app/game.h"

#include <thread>

namespace coal::app {

bool pollInto(Display& display, input::Queue& queue, WindowState& window) {
    bool open = true;
    DisplayEvent ev;
    while (display.poll(ev)) {
        switch (ev.kind) {
            case DisplayEvent::Quit:
                // No early return: events waiting behind the quit are still delivered.
                open = false;
                break;
            case DisplayEvent::Resized:
                queue.push(input::Event::resized(ev.x, ev.y));
                break;
            case DisplayEvent::Input:
                queue.push(ev.input);
                break;
            case DisplayEvent::FocusLost:
            case DisplayEvent::FocusGained:
            case DisplayEvent::Minimized:
            case DisplayEvent::Restored:
                window.handle(ev);
                break;
        }
    }
    return open;
}

void FramePacer::wait(double fps) {
    using clock = std::chrono::steady_clock;
    auto frame =
        std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
    auto now = clock::now();
    // Deadlines follow the previous deadline, not the wake-up: at 50 fps, arriving 5 ms late
    // leaves a 15 ms sleep. The first call, or a lag over 250 ms, restarts from now, so a stall
    // brings no burst of unslept frames.
    if (next_ == clock::time_point{} || now - next_ > std::chrono::milliseconds(250)) next_ = now;
    next_ += frame;
    if (next_ > now) std::this_thread::sleep_until(next_);
}

}  // namespace coal::app
