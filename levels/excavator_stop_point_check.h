// The excavator's digging point: stops the excavator there, once.
#pragma once

#include "platform/eng.h"

namespace coal::game {

class ExcavatorStopPointCheck : public Behaviour {
    COAL_BEHAVIOUR(ExcavatorStopPointCheck)
  public:
    void onTriggerEnter(Collider& other) override;
};

}  // namespace coal::game
