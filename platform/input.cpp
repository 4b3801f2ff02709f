/*
 * Turns a gesture on a button into a call of its binding: press asks refusal first, and only on
 * Ready does bindingFor pick the binding, so the button part is known to exist by then.
 */
#include "platform/input.h"

#include "platform/engine.h"

namespace coal::input {

const Binding& bindingFor(const Button& button, Gesture gesture) {
    switch (gesture) {
        case Gesture::Down:
            return button.press;
        case Gesture::Up:
            return button.release;
        case Gesture::Tap:
            break;
    }
    return button.click;
}

// The first failing check gives the reason, and the null check must stay ahead of the read of
// interactable.
Refusal refusal(const Engine& engine, const SceneObject& button) {
    if (!button.button) return Refusal::NoButton;
    if (!button.activeInHierarchy()) return Refusal::Inactive;
    if (!button.button->interactable) return Refusal::NotInteractable;
    if (engine.sceneRequested()) return Refusal::Leaving;
    return Refusal::Ready;
}

Refusal press(Engine& engine, SceneObject& button, Gesture gesture) {
    const Refusal why = refusal(engine, button);
    if (why != Refusal::Ready) return why;
    // Copied: the operation may destroy the button (a scene change), and the binding with it.
    const Binding binding = bindingFor(*button.button, gesture);
    if (binding) engine.callBinding(binding);
    return Refusal::Ready;
}

}  // namespace coal::input
