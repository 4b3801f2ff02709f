#include "app/pointer.h"

#include <thread>

namespace coal::app {

const SceneObject* PointerInput::live(Engine& engine) const {
    SceneObject* o = held_ ? engine.get(held_) : nullptr;
    return o && o->button && !o->destroyed ? o : nullptr;
}

void PointerInput::handle(Engine& engine, const Display& display, const DisplayEvent& e) {
    switch (e.kind) {
        case DisplayEvent::Quit:
            quit_ = true;
            return;
        case DisplayEvent::Resized:
            return;
        case DisplayEvent::Press:
        case DisplayEvent::Release:
            break;
    }
    layout_.update(engine, display.size());
    const SceneObject* under =
        layout_.buttonAt(static_cast<float>(e.x) + 0.5f, static_cast<float>(e.y) + 0.5f);
    engine.beforeInput();
    if (e.kind == DisplayEvent::Press) {
        held_ = under ? under->id : ObjectId{};
        if (under && under->button->press) engine.callBinding(under->button->press);
        return;
    }
    const SceneObject* held = live(engine);
    held_ = {};
    if (!held) return;
    if (held->button->release) engine.callBinding(held->button->release);
    if (held == under && held->activeInHierarchy() && held->button->click)
        engine.callBinding(held->button->click);
}

void FramePacer::wait(double fps) {
    using clock = std::chrono::steady_clock;
    auto frame =
        std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
    auto now = clock::now();
    if (next_ == clock::time_point{} || now - next_ > std::chrono::milliseconds(250)) next_ = now;
    next_ += frame;
    if (next_ > now) std::this_thread::sleep_until(next_);
}

}  // namespace coal::app
