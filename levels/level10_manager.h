// Level index 10: deliver the coal to the refinery.
#pragma once

#include <cstdint>

#include "platform/eng.h"

namespace coal::game {

class Level10Manager : public Behaviour {
    COAL_BEHAVIOUR(Level10Manager)
  public:
    static inline int32_t checkPointNumber = 0;
    ObjArray checkpoints;
    ObjRef dumperTruck;
    ObjRef unloadBtn;
    ObjRef screenFader;
    ObjRef truckCoal;
    ObjRef vehicleUI;
    static inline Ref<Level10Manager> instance;

    void onStart() override;

    void TruckStart();
    void truckStopped();  // the course's finishing operation
    void FaderOff();
    void OnClick_UnloadBtn();
};

}  // namespace coal::game
