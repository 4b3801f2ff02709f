// The laboratory's 30 s countdown, shown after the report pop-up's skip button.
#pragma once

#include "platform/eng.h"

namespace coal::game {

class TimeCount : public Behaviour {
    COAL_BEHAVIOUR(TimeCount)
  public:
    static inline Ref<TimeCount> instance;
    float timeRemaining = 30;
    bool timerIsRunning = false;
    TextRef AdTimerText;

    void onStart() override;
    void onFrame() override;
};

}  // namespace coal::game
