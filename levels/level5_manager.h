// Level index 4: walk to the dumper truck, board it and drive it through the course.
#pragma once

#include <cstdint>

#include "platform/eng.h"

namespace coal::game {

class Level5Manager : public Behaviour {
    COAL_BEHAVIOUR(Level5Manager)
  public:
    ObjRef tapButton;
    ObjRef screenFader;
    ObjRef fpsController;
    ObjRef footsteps;
    ObjRef vehicleController;
    ObjRef dumperTruck;
    ObjRef doorCollider;
    ObjArray checkpoints;
    ObjRef truckArrow;
    SoundRef doorOpenSound;
    static inline int32_t checkPointNumber = 0;
    static inline Ref<Level5Manager> instance;

    void onStart() override;

    void OnClick_Tap();
    void FaderOff();
    void truckStopper();  // the course's finishing operation
    void LevelEnding();
};

}  // namespace coal::game
