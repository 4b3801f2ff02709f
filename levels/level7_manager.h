// Level index 6: walk to the parked dumper truck, board it and drive it back through the
// course; the load-coal button is a second ending that completes the level itself.
#pragma once

#include <cstdint>

#include "platform/eng.h"

namespace coal::game {

class Level7Manager : public Behaviour {
    COAL_BEHAVIOUR(Level7Manager)
  public:
    ObjRef tapButton;
    ObjRef dumperTruck;
    ObjRef doorCollider;
    ObjRef vehicleController;
    ObjRef FPSController;
    ObjRef screenFader;
    ObjArray truckTires;
    ObjRef footSteps;
    ObjRef checkPointHolder;
    ObjArray checkpoints;
    ObjRef loadCoalBtn;
    ObjRef dumperCoal;
    ObjRef screenFaderForCoal;
    ObjRef vehicleUI;
    ObjRef dummyTruck;
    SoundRef doorOpenSound;
    static inline int32_t checkPointNumber = 0;
    static inline Ref<Level7Manager> instance;

    void onStart() override;

    void OnClick_tapButton();
    void FaderOff();
    void truckStopped();  // the course's finishing operation
    void OnClick_LoadBtn();
    void LevelEnding();
};

}  // namespace coal::game
