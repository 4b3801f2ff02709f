/*
 * Turns pointer, key and gamepad events into presses of on-screen buttons, a walk direction and
 * turns of the view. dispatch() drains the queue into handle(), which records new state in keys_,
 * axes_ or pointers_; apply() derives from it which driving buttons are held and where the walker
 * goes. frame() repeats apply() while something is held, so a held key still acts when buttons
 * come or go between events, and adds the turning that lasts as long as a key or stick does.
 * driving() and walker() read id lists that know() gathers, so know() has to run before them.
 */
#include "platform/player_input.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/input.h"

namespace coal::input {

namespace {

// The buttons Escape presses: what closes a panel (or leaves the level selection), and the pause
// button. The top one on screen is pressed.
bool pressedByEscape(const Button& b) {
    return b.role == ButtonRole::Close || b.role == ButtonRole::Pause;
}

// Brings an angle into (-180, 180]: 190 becomes -170, and both 540 and -180 become 180. fmod keeps
// the sign of its input, so either end may need one correction.
float wrapDegrees(float a) {
    a = std::fmod(a, 360.0f);
    if (a > 180) a -= 360;
    if (a <= -180) a += 360;
    return a;
}

// Cuts off at the dead zone without rescaling: a value just past it comes through whole, and one
// exactly at it gives 0.
float past(float v, float dead) {
    return std::fabs(v) > dead ? v : 0.0f;
}

}  // namespace

PlayerInput::PlayerInput() {
    // The order is relied on elsewhere: want[] in apply() is indexed the same way, and driving()
    // takes entry 0 as the accelerator.
    const ButtonRole roles[4] = {ButtonRole::Accelerator, ButtonRole::Brake, ButtonRole::SteerLeft,
                                 ButtonRole::SteerRight};
    for (size_t i = 0; i < pedals_.size(); ++i)
        pedals_[i].role = roles[i];
}

// Forgets all input state for a new start. Held buttons are dropped without a Gesture::Up, since
// only the ids are cleared here.
void PlayerInput::reset(Vec2 window) {
    window_ = window;
    pointers_ = {};
    keys_ = {};
    fromTheDrive_ = {};
    drove_ = false;
    axes_ = {};
    for (Pedal& p : pedals_) {
        p.buttons.clear();
        p.held = {};
    }
    walked_ = {};
    busy_ = false;
    closers_.clear();
    walkers_.clear();
    // Makes the scene look changed, so the next know() gathers the lists again. The lists just
    // emptied would not do that by themselves, as an empty list holds no dead id.
    knownScene_ = -2;
}

void PlayerInput::dispatch(Engine& engine, Queue& queue) {
    Event e;
    while (queue.pop(e))
        handle(engine, e);
}

void PlayerInput::handle(Engine& engine, const Event& e) {
    const uint64_t frame = engine.frame();
    switch (e.kind) {
        case Event::Resize:
            window_ = {static_cast<float>(e.x), static_cast<float>(e.y)};
            engine.setScreenSize(window_);  // the interface is laid out anew each frame
            tell(e, frame);
            return;
        case Event::AdClose:
            engine.ads().closeFullScreen();
            tell(e, frame);
            return;
        case Event::AdReward:
            engine.ads().grantReward();
            tell(e, frame);
            return;
        case Event::PointerDown:
        case Event::PointerMove:
        case Event::PointerUp:
            // The pointer id indexes pointers_, so one out of range is dropped before anything is
            // told or stored.
            if (e.pointer >= kMaxPointers) return;
            pointer(engine, e);
            return;
        case Event::KeyDown:
        case Event::KeyUp: {
            const bool down = e.kind == Event::KeyDown;
            if (down && e.key == Key::Escape && engine.ads().onScreen()) {
                // The ad on top takes Escape: told as the close it is.
                keys_[static_cast<size_t>(e.key)] = true;
                // The key is marked held before this, so a repeated KeyDown after the ad has
                // closed finds it already down and does not press a close button as well.
                handle(engine, Event::of(Event::AdClose));
                return;
            }
            tell(e, frame);
            engine.beforeInput();
            // Tells a fresh press from a key repeat: Escape and C act once per press, however many
            // KeyDown events arrive before the KeyUp.
            const bool was = keys_[static_cast<size_t>(e.key)];
            keys_[static_cast<size_t>(e.key)] = down;
            // Letting go ends the carry-over from a drive: the next press of this key walks again.
            if (!down) fromTheDrive_[static_cast<size_t>(e.key)] = false;
            if (down && !was && e.key == Key::Escape) escape(engine);
            // C switches a driven vehicle's view between the chase and the cab.
            if (down && !was && e.key == Key::C) {
                // driving() looks only at the gathered button lists, which may belong to an
                // earlier scene until know() has run.
                know(engine);
                if (driving(engine)) engine.viewInput().cab = !engine.viewInput().cab;
            }
            apply(engine);
            return;
        }
        case Event::AxisMove:
            tell(e, frame);
            engine.beforeInput();
            axes_[static_cast<size_t>(e.axis)] = e.value;
            apply(engine);
            return;
    }
}

const SceneObject* PlayerInput::buttonAt(const Engine& engine, int x, int y, bool* blocked) {
    layout_.update(engine, window_);
    return reach(x, y, blocked);
}

// Finds the button under a pixel in the layout as it stands, so the caller must have updated it.
// The half added to each coordinate tests the pixel's centre: (10, 20) is looked up at (10.5,
// 20.5). blocked is set for any element on top, button or not, which lets the caller tell an empty
// spot from a plain panel.
const SceneObject* PlayerInput::reach(int x, int y, bool* blocked) const {
    const UiElement* top =
        layout_.topAt(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
    if (blocked) *blocked = top != nullptr;
    // A picture or a label on a button is part of the button: the pointer reaches the button
    // it lies in.
    const auto& all = layout_.elements();
    for (const UiElement* el = top; el;
         el = el->parent >= 0 ? &all[static_cast<size_t>(el->parent)] : nullptr)
        if (el->obj->button) return el->obj;
    return nullptr;
}

// Follows one pointer from down to up. What it landed on decides its role for the whole gesture:
// an ad, a button, the walk stick, or a drag that turns the view. Later moves are read by that
// role, not by what lies beneath them, except that a held button is let go when the pointer leaves
// it.
void PlayerInput::pointer(Engine& engine, const Event& e) {
    Pointer& p = pointers_[e.pointer];
    const uint64_t frame = engine.frame();
    if (e.kind == Event::PointerDown) {
        // A second down without an up first ends the old gesture at its last position, so a button
        // it held gets its release.
        if (p.down) pointer(engine, Event::pointerAt(Event::PointerUp, e.pointer, p.x, p.y));
        p = {};
        p.down = true;
        p.x = e.x;
        p.y = e.y;
        bool other = false;
        for (const Pointer& q : pointers_)
            other = other || (&q != &p && q.down && q.counted);
        // Decided once, at the down. Without multi-touch a second finger stays uncounted until it
        // is lifted, even if the first finger goes up before it.
        p.counted = engine.multiTouch() || !other;
        layout_.update(engine, window_);
        // The press is tried before onScreen() so that p.ad records it in either case. While a
        // full-screen ad is up, a pointer landing anywhere belongs to the ad and never reaches the
        // game beneath.
        if (p.ad.press(layout_.ads(), static_cast<float>(e.x) + 0.5f,
                       static_cast<float>(e.y) + 0.5f) ||
            engine.ads().onScreen()) {
            p.onAd = true;
            return;
        }
        tell(e, frame);
        if (!p.counted) return;
        engine.beforeInput();
        bool blocked = false;
        const SceneObject* b = buttonAt(engine, e.x, e.y, &blocked);
        if (b) {
            SceneObject* live = engine.get(b->id);
            // Held only when the press was accepted: a button that refused gets no Up or Tap from
            // this pointer later.
            if (live && press(engine, *live, Gesture::Down) == Refusal::Ready) p.held = b->id;
        } else if (WalkStick& stick = engine.walkStick(); !blocked && stick.enabled &&
                                                          stick.shown && stick.pointer < 0 &&
                                                          stick.reaches(e.x, e.y)) {
            p.stick = true;
            stick.pointer = e.pointer;
            stick.thumb(e.x, e.y);
            apply(engine);
        } else {
            // A drag that starts on a panel or label turns nothing, even after it moves off it.
            p.look = !blocked;
        }
        return;
    }
    // Moves with no button or finger down, such as a hovering mouse, end here.
    if (!p.down) return;
    const int dx = e.x - p.x, dy = e.y - p.y;
    p.x = e.x;
    p.y = e.y;
    if (p.onAd) {
        if (e.kind != Event::PointerUp) return;
        layout_.update(engine, window_);
        const AdPointer::Release r =
            p.ad.release(engine.ads(), layout_.ads(), static_cast<float>(e.x) + 0.5f,
                         static_cast<float>(e.y) + 0.5f);
        p = {};
        if (r == AdPointer::Close) handle(engine, Event::of(Event::AdClose));
        return;
    }
    tell(e, frame);
    if (!p.counted) {
        if (e.kind == Event::PointerUp) p = {};
        return;
    }
    engine.beforeInput();
    if (p.stick) {
        WalkStick& stick = engine.walkStick();
        // frame() may have let the stick go while the finger stayed down, and another pointer may
        // have taken it since, so only the pointer the stick names may move it.
        if (stick.pointer == e.pointer) {
            if (e.kind == Event::PointerUp)
                stick.release();
            else
                stick.thumb(e.x, e.y);
        }
        apply(engine);
    } else if (p.held) {
        // If the button's object is gone, the pointer does nothing more until it is lifted; it
        // does not turn into a view drag.
        SceneObject* held = engine.get(p.held);
        const SceneObject* under = held ? buttonAt(engine, e.x, e.y) : nullptr;
        if (held && under != held) {
            // Off the button: it lets go, and lifting the pointer later clicks nothing.
            press(engine, *held, Gesture::Up);
            p.held = {};
        } else if (held && e.kind == Event::PointerUp) {
            press(engine, *held, Gesture::Up);
            // The click follows the release, and the object is looked up again because handling
            // the release may have removed it.
            if (SceneObject* still = engine.get(p.held)) press(engine, *still, Gesture::Tap);
        }
    } else if (p.look && (dx || dy)) {
        const float k = lookPerPixel();
        look(engine, static_cast<float>(dx) * k, static_cast<float>(dy) * k);
    }
    if (e.kind == Event::PointerUp) p = {};
}

void PlayerInput::escape(Engine& engine) {
    know(engine);
    layout_.update(engine, window_);
    // The close or pause button drawn last is the top one; it must also be the one the pointer
    // would reach at its middle, so a button under a panel is not pressed through it.
    const UiElement* best = nullptr;
    size_t bestAt = 0;
    const auto& all = layout_.elements();
    for (ObjectId id : closers_) {
        const SceneObject* o = engine.get(id);
        if (!o || !o->activeInHierarchy()) continue;
        const UiElement* el = layout_.find(*o);
        if (!el) continue;
        // The position in the element list stands for the drawing order: a higher index is nearer
        // the top.
        const auto at = static_cast<size_t>(el - all.data());
        if (!best || at > bestAt) {
            best = el;
            bestAt = at;
        }
    }
    if (!best) return;
    // Pressed when some of it shows: a point on a grid over it where the pointer reaches it.
    const PixelRect r = Layout::pixels(*best);
    const SceneObject* target = best->obj;
    bool shows = false;
    for (int j = 1; j < 4 && !shows; ++j)
        for (int i = 1; i < 6 && !shows; ++i) {
            // Tries 15 inner points, five across and three down. For a button 60 by 40 at (100,
            // 200), x runs from 110 to 150 in tens and y from 210 to 230. Points outside the
            // window are skipped. If none reaches the button, Escape does nothing and no lower
            // button is tried.
            const int x = r.x + r.w * i / 6, y = r.y + r.h * j / 4;
            shows = x >= 0 && y >= 0 && x < window_.x && y < window_.y && reach(x, y) == target;
        }
    if (!shows) return;
    if (SceneObject* o = engine.get(target->id)) tap(engine, *o);
}

// Gathers the ids of walkers, closing buttons and pedals, but only when the scene index has
// changed or a kept id no longer resolves, which spares a walk over all objects on each event.
// Whether an object is active is not recorded, so users of the lists check that each time.
void PlayerInput::know(Engine& engine) {
    bool stale = engine.activeSceneIndex() != knownScene_;
    auto dead = [&](const std::vector<ObjectId>& ids) {
        for (ObjectId id : ids)
            if (!engine.get(id)) return true;
        return false;
    };
    stale = stale || dead(closers_) || dead(walkers_);
    for (const Pedal& p : pedals_)
        stale = stale || dead(p.buttons);
    if (!stale) return;
    knownScene_ = engine.activeSceneIndex();
    closers_.clear();
    walkers_.clear();
    for (Pedal& p : pedals_)
        p.buttons.clear();
    engine.forEachObject([&](SceneObject& o) {
        if (o.walker) walkers_.push_back(o.id);
        if (!o.button) return;
        if (pressedByEscape(*o.button)) closers_.push_back(o.id);
        for (Pedal& p : pedals_)
            if (o.button->role == p.role) p.buttons.push_back(o.id);
    });
}

// A drive is on while some accelerator button can be pressed; no vehicle is consulted.
bool PlayerInput::driving(const Engine& engine) {
    for (ObjectId id : pedals_[0].buttons)
        if (const SceneObject* o = engine.get(id); o && pressable(engine, *o)) return true;
    return false;
}

FirstPersonController* PlayerInput::walker(const Engine& engine) {
    for (ObjectId id : walkers_)
        if (SceneObject* o = engine.get(id); o && o->walker && o->activeInHierarchy())
            return o->walker.get();
    return nullptr;
}

// Turns the walker by degrees, or the chase camera when nobody is on foot. The walker's yaw wraps
// round while its pitch stops at the limit.
void PlayerInput::look(Engine& engine, float yaw, float pitch) {
    if (engine.timeScale() == 0) return;  // the game stands still under a pause
    know(engine);
    FirstPersonController* w = walker(engine);
    if (!w) {
        // Nobody on foot: the drag orbits the chase camera round the vehicle instead.
        if (driving(engine)) {
            engine.viewInput().orbitYaw += yaw;
            engine.viewInput().orbitPitch += pitch;
        }
        return;
    }
    w->yaw = wrapDegrees(w->yaw + yaw);
    w->pitch = std::fmax(-kPitchLimit, std::fmin(kPitchLimit, w->pitch + pitch));
}

bool PlayerInput::anyHeld() const {
    for (bool k : keys_)
        if (k) return true;
    for (float a : axes_)
        if (a != 0) return true;
    for (const Pedal& p : pedals_)
        if (p.held) return true;
    // A walk last written as non-zero counts as held, so frames keep calling apply() until the
    // zero has been written.
    return walked_.x != 0 || walked_.y != 0;
}

void PlayerInput::frame(Engine& engine) {
    if (observer_) observer_->frameStarts(engine.frame() + 1);
    // The walk stick shows while a player on foot can walk; it lets go when they cannot.
    if (WalkStick& stick = engine.walkStick(); stick.enabled) {
        know(engine);
        stick.place(window_);
        stick.shown = engine.timeScale() != 0 && walker(engine) && !driving(engine);
        if (!stick.shown && stick.pointer >= 0) {
            stick.release();
            busy_ = true;  // the walker is told it stopped, below
        }
    }
    if (!busy_) {
        drove_ = false;  // nothing is held that a drive could hand on
        return;
    }
    // Done again without a new event: a key held since before the accelerator appeared presses it
    // now, and a press that was refused is tried again.
    apply(engine);
    // Turning with Shift and the arrows, or the right stick, goes on frame by frame.
    const bool shift = held(Key::LeftShift) || held(Key::RightShift);
    float yaw = past(axes_[static_cast<size_t>(Axis::RightX)], kStickDeadZone);
    float pitch = past(axes_[static_cast<size_t>(Axis::RightY)], kStickDeadZone);
    if (shift) {
        // Opposite arrows cancel out. The keys add to the stick, so both together turn faster than
        // either alone.
        yaw += (held(Key::Right) ? 1.0f : 0.0f) - (held(Key::Left) ? 1.0f : 0.0f);
        pitch += (held(Key::Down) ? 1.0f : 0.0f) - (held(Key::Up) ? 1.0f : 0.0f);
    }
    if (yaw == 0 && pitch == 0) return;
    // Spreads a rate per second over the frames: at 60 fps each frame turns a sixtieth of
    // kLookRate.
    const float step = kLookRate / static_cast<float>(engine.fps());
    engine.beforeInput();
    look(engine, yaw * step, pitch * step);
}

// Brings the pedals and the walker in line with the state held now. It works from the difference
// to what is already held, so calling it repeatedly does not press a held pedal twice.
void PlayerInput::apply(Engine& engine) {
    know(engine);
    const bool shift = held(Key::LeftShift) || held(Key::RightShift);
    auto axis = [&](Axis a) { return axes_[static_cast<size_t>(a)]; };
    const float lx = past(axis(Axis::LeftX), kStickDeadZone);
    const float ly = past(axis(Axis::LeftY), kStickDeadZone);
    const bool drive = driving(engine);
    // On the step where a drive ends, the keys still down are remembered as the drive's. Someone
    // holding W while leaving the vehicle does not walk off until W is released and pressed again.
    if (drove_ && !drive) fromTheDrive_ = keys_;
    drove_ = drive;

    // The driving controls, as thumbs on the buttons.
    const bool want[4] = {
        held(Key::W) || held(Key::Up) || ly < -kStickPedal ||
            axis(Axis::RightTrigger) > kStickPedal,
        held(Key::S) || held(Key::Down) || ly > kStickPedal ||
            axis(Axis::LeftTrigger) > kStickPedal,
        held(Key::A) || held(Key::Left) || lx < -kStickPedal,
        held(Key::D) || held(Key::Right) || lx > kStickPedal,
    };
    for (size_t i = 0; i < pedals_.size(); ++i) {
        Pedal& p = pedals_[i];
        SceneObject* on = p.held ? engine.get(p.held) : nullptr;
        // A button that has left the screen was let go by its controls.
        if (on && !pressable(engine, *on)) on = nullptr;
        if (!on) p.held = {};
        const bool w = drive && want[i];
        if (on && !w) {
            press(engine, *on, Gesture::Up);
            p.held = {};
        } else if (!on && w) {
            // The first button to accept takes the pedal and the rest are left alone. If all
            // refuse, held stays empty and the next apply() tries again.
            for (ObjectId id : p.buttons) {
                SceneObject* b = engine.get(id);
                if (b && press(engine, *b, Gesture::Down) == Refusal::Ready) {
                    p.held = id;
                    break;
                }
            }
        }
    }

    // Walking: keys first, else the left stick.
    Vec2 walk;
    if (!drive) {
        auto key = [&](Key k) {
            return held(k) && !fromTheDrive_[static_cast<size_t>(k)] ? 1.0f : 0.0f;
        };
        // With Shift the arrows turn the view in frame(), so they must not walk as well; W, A, S
        // and D still do.
        const float arrows = shift ? 0.0f : 1.0f;
        // The caps make D and Right together count as one key, so adding A still cancels them to
        // 0.
        walk.x = std::fmin(1.0f, key(Key::D) + key(Key::Right) * arrows) -
                 std::fmin(1.0f, key(Key::A) + key(Key::Left) * arrows);
        walk.y = std::fmin(1.0f, key(Key::W) + key(Key::Up) * arrows) -
                 std::fmin(1.0f, key(Key::S) + key(Key::Down) * arrows);
        // The on-screen stick comes before the gamepad's. The latter's Y is negative when pushed
        // forward, hence the sign change below.
        if (walk.x == 0 && walk.y == 0) walk = engine.walkStick().walk();
        if (walk.x == 0 && walk.y == 0) walk = {lx, -ly};
        const float len = std::sqrt(walk.x * walk.x + walk.y * walk.y);
        // Keeps diagonals no faster than straight walking: W and D give (1, 1), which becomes
        // about (0.71, 0.71). Shorter vectors stay as they are, so a half-pushed stick walks
        // slowly.
        if (len > 1) walk = {walk.x / len, walk.y / len};
    }
    // Written only while the hands give something or stop giving it, so the walker is left to
    // whoever else moves it when they do not.
    if (walk.x != 0 || walk.y != 0 || walked_.x != 0 || walked_.y != 0) {
        if (FirstPersonController* w = walker(engine)) w->walkInput = walk;
        walked_ = walk;
    }
    // A finger resting at the stick's centre gives no walk but still keeps frame() working.
    busy_ = anyHeld() || engine.walkStick().pointer >= 0;
}

}  // namespace coal::input
