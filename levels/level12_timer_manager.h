// The laboratory's report pop-up: the report comes after a rewarded ad or a 30 s countdown, and
// five seconds after it the level completes, once.
#pragma once

#include "platform/eng.h"

namespace coal::game {

class Level12TimerManager : public Behaviour {
    COAL_BEHAVIOUR(Level12TimerManager)
  public:
    ObjRef networkErrorPopUp;
    ObjRef timer;
    ObjRef report;
    static inline Ref<Level12TimerManager> instance;
    ObjRef level12;
    // Set by the first reward (the ad's or the countdown's); later ones change nothing.
    bool reportGranted = false;

    void onStart() override;

    void OnClick_WatchAd();
    void Skip();
    void RewardGranted();
    void FailedToGetReward();
    void PopUpOff();
    void LevelCompelte();
    Sequence AdDelay();
};

}  // namespace coal::game
