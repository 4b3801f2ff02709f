// Level index 11: deliver the coal to the laboratory; the arrival cut-scene leads to the report
// pop-up (Level12TimerManager).
#pragma once

#include <cstdint>

#include "platform/eng.h"

namespace coal::game {

class Level12Manager : public Behaviour {
    COAL_BEHAVIOUR(Level12Manager)
  public:
    ObjRef truck;
    ObjRef cityBlockade;
    ObjArray checkpoints;
    static inline int32_t checkPointNumber = 0;
    static inline Ref<Level12Manager> instance;
    ObjArray level12AllItems;
    ObjRef level12CutScene;
    ObjRef AdpopUp;

    void onStart() override;

    void TruckStart();
    void truckStopped();  // the course's finishing operation
    void CutSceneOff();
};

}  // namespace coal::game
