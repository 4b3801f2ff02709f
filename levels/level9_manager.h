// Level index 8: drive the dumper truck to the dumper area.
#pragma once

#include <cstdint>

#include "platform/eng.h"

namespace coal::game {

class Level9Manager : public Behaviour {
    COAL_BEHAVIOUR(Level9Manager)
  public:
    static inline Ref<Level9Manager> instance;
    static inline int32_t checkPointNumber = 0;
    ObjArray checkpoints;
    ObjRef dumperTruck;
    ObjRef vehicleUI;

    void onStart() override;

    void TruckStart();
    void truckStopped();  // the course's finishing operation
    void OnClick_LoadBtn();
};

}  // namespace coal::game
