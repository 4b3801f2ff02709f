// The player's input as events: pointers (the mouse and touch fingers) at window pixels, the
// keys the game uses, a game controller's axes, window resizes, and a person closing or
// watching a full-screen ad. The window turns what its library reports into these; the
// scenario runner's input commands make the same events; both go through one queue to the
// game (platform/player_input.h), so a script of inputs plays exactly as a person's hands did.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace coal::input {

// The keys the game reads. Their names are the window library's key names, as scripts write
// them (`key W 0.5`, `key "Left Shift" 1`).
enum class Key : uint8_t { W, A, S, D, Up, Down, Left, Right, LeftShift, RightShift, Escape, C };
inline constexpr size_t kKeyCount = 12;
const char* keyName(Key key);
// Case-insensitive, as the window library compares key names.
std::optional<Key> keyByName(std::string_view name);
// Every key name, for a message that lists them.
const char* keyNames();

// A game controller's axes by the window library's names for them (`leftx`, `righttrigger`).
// Sticks run from -1 (left, up) to 1; triggers from 0 to 1.
enum class Axis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
inline constexpr size_t kAxisCount = 6;
const char* axisName(Axis axis);
std::optional<Axis> axisByName(std::string_view name);
const char* axisNames();
// Axis values are kept to thousandths, so that a value written in a recording reads back as
// the very same number.
float axisValue(double raw);

// Pointer 0 is the mouse; fingers are 1 and up. A pointer id is free again once it is lifted.
inline constexpr int kMaxPointers = 16;

struct Event {
    enum Kind : uint8_t {
        PointerDown,
        PointerMove,
        PointerUp,
        KeyDown,
        KeyUp,
        AxisMove,
        Resize,  // the window's new size in pixels, in x and y
        // The person closed the full-screen ad on screen (its close button, Escape), or
        // watched the rewarded ad on screen to its end: whatever runs the ad's countdown in
        // the window sends it, so that a recording holds it as `ad reward`.
        AdClose,
        AdReward,
    } kind = PointerDown;
    uint8_t pointer = 0;
    Key key = Key::W;
    Axis axis = Axis::LeftX;
    int x = 0, y = 0;  // pointers: window pixel, origin top left
    float value = 0;   // AxisMove

    static Event pointerAt(Kind k, int id, int x, int y) {
        Event e;
        e.kind = k;
        e.pointer = static_cast<uint8_t>(id);
        e.x = x;
        e.y = y;
        return e;
    }
    static Event keyed(Kind k, Key key) {
        Event e;
        e.kind = k;
        e.key = key;
        return e;
    }
    static Event moved(Axis axis, float value) {
        Event e;
        e.kind = AxisMove;
        e.axis = axis;
        e.value = value;
        return e;
    }
    static Event resized(int w, int h) {
        Event e;
        e.kind = Resize;
        e.x = w;
        e.y = h;
        return e;
    }
    static Event of(Kind k) {
        Event e;
        e.kind = k;
        return e;
    }
};

// Events in arrival order, in fixed storage: a frame's input never allocates. A move that
// follows a move of the same pointer (or of the same axis) replaces it: the game hears where
// the pointer got to. Far more than a person can make in one frame fit; past that the newest
// are dropped and counted.
class Queue {
  public:
    static constexpr size_t kCapacity = 1024;
    bool push(const Event& e) {
        if (count_ > 0 && (e.kind == Event::PointerMove || e.kind == Event::AxisMove)) {
            Event& last = events_[(head_ + count_ - 1) % kCapacity];
            if (last.kind == e.kind && last.pointer == e.pointer && last.axis == e.axis) {
                last = e;
                return true;
            }
        }
        if (count_ == kCapacity) {
            ++dropped_;
            return false;
        }
        events_[(head_ + count_) % kCapacity] = e;
        ++count_;
        return true;
    }
    bool pop(Event& e) {
        if (count_ == 0) return false;
        e = events_[head_];
        head_ = (head_ + 1) % kCapacity;
        --count_;
        return true;
    }
    size_t size() const { return count_; }
    uint64_t dropped() const { return dropped_; }
    void clear() { head_ = count_ = 0; }

  private:
    std::array<Event, kCapacity> events_{};
    size_t head_ = 0, count_ = 0;
    uint64_t dropped_ = 0;
};

}  // namespace coal::input
