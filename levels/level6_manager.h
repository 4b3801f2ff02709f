// Level index 5: walk to the mining machine, board it, and mine the coal face (the rotor's
// RotatorCollision reports when the progress bar is full).
#pragma once

#include "platform/eng.h"

namespace coal::game {

class Level6Manager : public Behaviour {
    COAL_BEHAVIOUR(Level6Manager)
  public:
    ObjRef tapButton;
    ObjRef screenFader;
    ObjRef footsteps;
    ObjRef vehicleController;
    ObjRef miningMachineTruck;
    ObjRef miningMachineDoorCollider;
    ObjArray machineTires;
    ObjRef FPSController;
    ObjRef arrow;
    ObjRef arrowDoor;
    SoundRef doorOpenSound;
    static inline Ref<Level6Manager> instance;

    void onStart() override;

    void OnClick_TapButton();
    void FaderOff();
    void miningComplete();
    void LevelEnding();
};

}  // namespace coal::game
