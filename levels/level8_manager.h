// Level index 7 (cave): drive the loaded dumper truck to the conveyor belt and unload the coal.
#pragma once

#include <cstdint>

#include "platform/eng.h"

namespace coal::game {

class Level8Manager : public Behaviour {
    COAL_BEHAVIOUR(Level8Manager)
  public:
    ObjRef dumperTruck;
    static inline int32_t checkPointNumber = 0;
    ObjArray checkpoints;
    ObjRef vehicleUI;
    ObjRef unloadBtn;
    ObjRef screenFader;
    ObjRef dumperCoal;
    static inline Ref<Level8Manager> instance;

    void onStart() override;

    void TruckStart();
    void truckStopped();  // the course's finishing operation
    void FaderOff();
    void OnClick_UnloadBtn();
};

}  // namespace coal::game
