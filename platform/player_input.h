// The player's hands on the game: input events (platform/input_events.h) become presses of
// the on-screen buttons, the walker's steps and the view's turns. The window game, the
// scenario runner and the bot playing through input all hand their events to this one class,
// so a click, a held key or a drag does the same thing whoever makes it.
//
// Pointers (the mouse, each touch finger):
// - put down on the interface, a pointer reaches the top element that blocks it there; when
//   that element or one it lies in is a button, the button is held (its press binding);
//   anything else that blocks (a panel) takes the pointer and nothing under it gets it;
// - a held button stays held until the pointer is lifted (its release binding, then its click
//   binding when the pointer is still on it) or the pointer moves off it (release only);
// - put down where no interface element blocks, a pointer drags the view of the player on
//   foot: the window's height turns it by kLookPerWindowHeight degrees; on a touch screen, put
//   down on the walk stick (low on the left, platform/walk_stick.h) it walks them instead;
// - with the game's multi-touch switch off only the first pointer down counts; the others are
//   ignored until they are lifted;
// - the ads take the pointers put down on them (platform/ad_layout.h): a banner those on it, a
//   full-screen ad every one; a tap on the full-screen ad's close button closes it.
//
// Keys and the game controller (the table in the window's documentation):
// - driving (the driving controls on screen): W/Up, S/Down, A/Left and D/Right hold the
//   accelerator, brake, steer-left and steer-right buttons for as long as they are down, as a
//   thumb on them would; the left stick (past half way) and the triggers do the same;
// - on foot: the same keys and the left stick walk and strafe; with Shift the arrows turn the
//   view, as the right stick does, at kLookRate degrees a second;
// - Escape (the controller's Start) closes a full-screen ad, else presses the top close or
//   pause button on screen (the pause panel's resume, the settings panel's close, the pause
//   button).
//
// Everything an event does it does at once, between frames; keys and sticks held down are also
// applied before every frame (`frame`), so controls that appear under a held key take it.
// Nothing here allocates once the scene's buttons are known.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/ad_layout.h"
#include "platform/input_events.h"
#include "platform/layout.h"
#include "platform/math.h"
#include "platform/object.h"

namespace coal {

class Engine;

namespace input {

// Told of every event as it reaches the game.
class Observer {
  public:
    virtual ~Observer() = default;
    // `frame` is the frame that ran last. A pointer put down on a full-screen ad reaches no
    // part of the game and is not told; the close it makes is told as an AdClose.
    virtual void received(const Event& event, uint64_t frame) = 0;
    // The next frame is about to run.
    virtual void frameStarts(uint64_t) {}
};

class PlayerInput {
  public:
    static constexpr float kLookPerWindowHeight = 90;  // degrees
    static constexpr float kLookRate = 90;             // degrees a second
    static constexpr float kPitchLimit = 85;           // degrees up or down
    static constexpr float kStickDeadZone = 0.2f;
    static constexpr float kStickPedal = 0.5f;  // a stick or trigger past this holds a pedal

    PlayerInput();

    // A new run of the game in a window of this size: nothing is held.
    void reset(Vec2 window);
    Vec2 window() const { return window_; }
    void setObserver(Observer* observer) { observer_ = observer; }

    // Every queued event reaches the game now, in order.
    void dispatch(Engine& engine, Queue& queue);
    void handle(Engine& engine, const Event& event);
    // Before each frame: held keys and sticks onto the controls, the walker and the view.
    void frame(Engine& engine);

    // The button a pointer put down at window pixel (x, y) would hold, or null; `blocked` is
    // set when an interface element takes the pointer there (a button or not).
    const SceneObject* buttonAt(const Engine& engine, int x, int y, bool* blocked = nullptr);
    bool held(Key key) const { return keys_[static_cast<size_t>(key)]; }
    bool pointerDown(int id) const { return pointers_[static_cast<size_t>(id)].down; }
    // The degrees a drag of one pixel turns the view, at the current window size.
    float lookPerPixel() const { return kLookPerWindowHeight / (window_.y > 0 ? window_.y : 1); }

  private:
    struct Pointer {
        bool down = false;
        bool counted = false;  // not ignored for multi-touch
        bool onAd = false;     // put down on an ad
        AdPointer ad;
        bool look = false;   // put down on the world
        bool stick = false;  // put down on the walk stick
        ObjectId held;
        int x = 0, y = 0;
    };
    struct Pedal {
        ButtonRole role;  // which of the driving controls' buttons it holds
        std::vector<ObjectId> buttons;
        ObjectId held;
    };

    const SceneObject* reach(int x, int y, bool* blocked = nullptr) const;  // as laid out last
    void pointer(Engine& engine, const Event& e);
    void escape(Engine& engine);
    void apply(Engine& engine);
    void look(Engine& engine, float yaw, float pitch);
    void know(Engine& engine);  // the scene's pedals, close buttons and walkers
    bool driving(const Engine& engine);
    FirstPersonController* walker(const Engine& engine);
    bool anyHeld() const;
    void tell(const Event& e, uint64_t frame) {
        if (observer_) observer_->received(e, frame);
    }

    Vec2 window_{1280, 720};
    Observer* observer_ = nullptr;
    Layout layout_;
    std::array<Pointer, kMaxPointers> pointers_{};
    std::array<bool, kKeyCount> keys_{};
    // The keys still down from the drive when the player got out: they walk nobody until let go,
    // so the W that drove to the shop does not march the walker into its counter.
    std::array<bool, kKeyCount> fromTheDrive_{};
    bool drove_ = false;  // the last frame applied was a drive
    std::array<float, kAxisCount> axes_{};
    std::array<Pedal, 4> pedals_;
    Vec2 walked_;        // what the keys and the stick last gave the walker
    bool busy_ = false;  // something is held: the frames need `apply`
    std::vector<ObjectId> closers_, walkers_;
    int knownScene_ = -2;
};

}  // namespace input
}  // namespace coal
