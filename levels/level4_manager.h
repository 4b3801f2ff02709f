// Level index 3: drive the truck to the mining area.
#pragma once

#include <cstdint>

#include "platform/eng.h"

namespace coal::game {

class Level4Manager : public Behaviour {
    COAL_BEHAVIOUR(Level4Manager)
  public:
    ObjArray checkpoints;
    static inline int32_t checkPointNumber = 0;
    ObjRef truck;
    static inline Ref<Level4Manager> instance;

    void onStart() override;

    void TruckStart();
    void truckStopped();  // the course's finishing operation
};

}  // namespace coal::game
