/*
 * Runs the wait between two scenes. onStart puts the labels, bar and banners in their opening
 * state, then onFrame advances the bar until it is full and loads the scene in count. The statics
 * count and adCheck carry the request in from the scene being left, since this object does not
 * exist yet when it is made. LoadingDots runs alongside and has no effect on when the load
 * happens.
 */
#include "frontend/loading_screen.h"

#include "ads/ads_network.h"

namespace coal::game {

COAL_DESCRIBE(LoadingScreen,
              (std::vector<FieldInfo>{
                  COAL_FIELD(LoadingScreen, bar), COAL_FIELD(LoadingScreen, loadingtext),
                  COAL_FIELD(LoadingScreen, adsloadingtext), COAL_FIELD(LoadingScreen, Dot1),
                  COAL_FIELD(LoadingScreen, Dot2), COAL_FIELD(LoadingScreen, Dot3),
                  COAL_STATIC(LoadingScreen, count, 0), COAL_STATIC(LoadingScreen, adCheck, false),
                  COAL_STATIC(LoadingScreen, instance)}),
              (std::vector<OpInfo>{COAL_OP(LoadingScreen, OnClick_NextBtn),
                                   COAL_OP(LoadingScreen, LoadingDots)}));

void LoadingScreen::onStart() {
    eng::setMultiTouch(false);
    instance = this;
    AdsNetwork::instance->HideBanner();
    if (adCheck) AdsNetwork::instance->ShowCustomBanner();
    startSequence<&LoadingScreen::LoadingDots>();
    if (!eng::internetReachable()) eng::warning("No internet connection");
    bar->setFill(0);
    loadingtext->setActive(!adCheck);
    adsloadingtext->setActive(adCheck);
}

// The bar counts frames, not time, so it fills at the same pace at any time scale.
void LoadingScreen::onFrame() {
    Image& fillImage = *bar;
    if (fillImage.fill < 1) fillImage.setFill(fillImage.fill + kStep);
    if (fillImage.fill >= 0.5f) {
        // Clearing the flag makes this a one-time call; otherwise each frame from half full
        // onwards would ask for another interstitial.
        if (adCheck) {
            AdsNetwork::instance->ShowInterstitial();
            adCheck = false;
        }
        eng::log("show interstitial ads");
    }
    if (fillImage.fill == 1.0f) {
        AdsNetwork::instance->HideCustomBanner();
        eng::setTimeScale(1);
        eng::loadScene(count);
    }
}

void LoadingScreen::OnClick_NextBtn() {
    eng::loadScene(count);
}

// One round lasts 0.8 s: the dots appear at 0.2, 0.4 and 0.6, then all go out together.
Sequence LoadingScreen::LoadingDots() {
    for (;;) {
        co_await waitSeconds(0.2);
        Dot1->setActive(true);
        co_await waitSeconds(0.2);
        Dot2->setActive(true);
        co_await waitSeconds(0.2);
        Dot3->setActive(true);
        co_await waitSeconds(0.2);
        Dot1->setActive(false);
        Dot2->setActive(false);
        Dot3->setActive(false);
    }
}

}  // namespace coal::game
