// The loading scene: a frame-counted bar and three dots between two scenes, with the custom
// banner and an interstitial when the load follows a pause or a completion.
#pragma once

#include <cstdint>

#include "platform/eng.h"

namespace coal::game {

class LoadingScreen : public Behaviour {
    COAL_BEHAVIOUR(LoadingScreen)
  public:
    ImageRef bar;
    ObjRef loadingtext;
    ObjRef adsloadingtext;
    ObjRef Dot1;
    ObjRef Dot2;
    ObjRef Dot3;

    static inline int32_t count = 0;     // build index to load when the bar is full
    static inline bool adCheck = false;  // this load shows the custom banner and an interstitial
    static inline Ref<LoadingScreen> instance;

    // The bar's step per frame: half full on the 143rd frame, full on the 286th.
    static constexpr float kStep = 0.0035f;

    void onStart() override;
    void onFrame() override;

    void OnClick_NextBtn();
    Sequence LoadingDots();
};

}  // namespace coal::game
