// Level index 12, the last: deliver the coal to the merchant in the city.
#pragma once

#include <cstdint>

#include "platform/eng.h"

namespace coal::game {

class Level13Manager : public Behaviour {
    COAL_BEHAVIOUR(Level13Manager)
  public:
    ObjRef cityBlockade;
    ObjArray checkpoints;
    static inline int32_t checkPointNumber = 0;
    ObjRef truck;
    ObjRef vehicleUI;
    static inline Ref<Level13Manager> instance;

    void onStart() override;

    void TruckStart();
    void truckStopped();  // the course's finishing operation
};

}  // namespace coal::game
