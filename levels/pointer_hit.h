// The first-person pointer: one short ray from the camera every frame decides which enter or
// wear button shows and what the instruction line under the pointer says. The pointer's own
// interface (the ring, that line and its button, the instruction's group) shows only while the
// player is on foot: it goes when the character does, at boarding, and comes back with it.
#pragma once

#include <string>

#include "platform/eng.h"

namespace coal::game {

class PointerHit : public Behaviour {
    COAL_BEHAVIOUR(PointerHit)
  public:
    CameraRef fpsCam;
    TextRef Instruction;
    ButtonRef tapButton;
    Sprite jacket;
    Sprite hat;
    static inline std::string itemName;
    static inline Ref<PointerHit> instance;

    void onStart() override;
    void onFrame() override;
    void onEnable() override;
    void onDisable() override;

  private:
    void outerScene(SceneObject& hit);
    void caveScene(SceneObject& hit);
};

}  // namespace coal::game
