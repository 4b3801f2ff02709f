// The one way a finger reaches an on-screen button: whether the button can take it now, and
// what a tap, a finger held down and a finger lifted run. The scenario runner, the autoplay bot
// and the window's pointer all come through here, so a button behaves the same whoever presses
// it.
#pragma once

#include <cstdint>

#include "platform/object.h"

namespace coal {

class Engine;

namespace input {

// What a finger does on a button, and the binding each runs: a tap runs `click`, a finger put
// down runs `press` and lifted again runs `release` (the pedals, the rotor).
enum class Gesture : uint8_t { Tap, Down, Up };

const Binding& bindingFor(const Button& button, Gesture gesture);

// Why a button cannot be pressed now; `Ready` when it can. `Leaving`: another scene has been
// requested and replaces this one at the next frame. A second finger in that frame would start
// a second way out on top of the first (main menu, then restart: the level scene again, for
// level 0), so the scene being left takes no more fingers.
enum class Refusal : uint8_t { Ready, NoButton, Inactive, NotInteractable, Leaving };

// A button can be pressed while it is active in the hierarchy and interactable, and its scene is
// not being left. What lies over it on screen is the pointer's business (it finds the topmost
// button under a finger), not the button's.
Refusal refusal(const Engine& engine, const SceneObject& button);
inline bool pressable(const Engine& engine, const SceneObject& button) {
    return refusal(engine, button) == Refusal::Ready;
}

// Runs the gesture's binding when the button can be pressed (a gesture without a binding
// does nothing); otherwise runs nothing and says why.
Refusal press(Engine& engine, SceneObject& button, Gesture gesture);
inline Refusal tap(Engine& engine, SceneObject& button) {
    return press(engine, button, Gesture::Tap);
}
inline Refusal hold(Engine& engine, SceneObject& button) {
    return press(engine, button, Gesture::Down);
}
inline Refusal release(Engine& engine, SceneObject& button) {
    return press(engine, button, Gesture::Up);
}

}  // namespace input
}  // namespace coal
