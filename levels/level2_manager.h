// Level index 1: drive the truck through the checkpoints to the fuel point and load the fuel.
#pragma once

#include <cstdint>

#include "platform/eng.h"

namespace coal::game {

class Level2Manager : public Behaviour {
    COAL_BEHAVIOUR(Level2Manager)
  public:
    ObjArray checkpoints;
    static inline int32_t checkPointNumber = 0;
    ObjRef truck;
    ImageRef screenFader;
    ObjRef truckBarrels;
    ObjRef groundBarrels;
    static inline Ref<Level2Manager> instance;

    void onStart() override;

    void TruckStart();
    void LoadFuel();  // the course's finishing operation
    void FADE1();
    void FADE1OFF();
};

}  // namespace coal::game
