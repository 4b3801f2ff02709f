/*
 * Shows or hides the consent panel's own object and keeps two separate marks in the store.
 * StartPolicy is written when the panel starts for the first time, and ConsentSet when it is
 * closed. On later launches onStart finds the first mark and closes the panel itself.
 */
#include "frontend/privacy_policy.h"

#include <string>

#include "game/app_settings.h"

namespace coal::game {

COAL_DESCRIBE(PrivacyPolicy,
              (std::vector<FieldInfo>{COAL_STATIC(PrivacyPolicy, instance),
                                      COAL_STATIC(PrivacyPolicy, isFisrtTime, true)}),
              (std::vector<OpInfo>{COAL_OP(PrivacyPolicy, OnDisablePolicy),
                                   COAL_OP(PrivacyPolicy, OnEnablePolicy),
                                   COAL_OP(PrivacyPolicy, OnClick_VisitWeb)}));

void PrivacyPolicy::onStart() {
    instance = this;
    // Only the key's presence matters: it marks that this device has seen the panel once.
    if (eng::storedHas("StartPolicy")) {
        OnDisablePolicy();
    } else {
        eng::storeInt("StartPolicy", 100);
    }
}

void PrivacyPolicy::OnDisablePolicy() {
    // The flag is static and cleared at the first closing, so later closings only hide the panel.
    if (isFisrtTime) {
        isFisrtTime = false;
        eng::storeInt("ConsentSet", 1);
    }
    object().setActive(false);
}

void PrivacyPolicy::OnEnablePolicy() {
    object().setActive(true);
}

void PrivacyPolicy::OnClick_VisitWeb() {
    eng::openUrl(std::string("https://") + app_settings::kMakerHost + "/");
}

}  // namespace coal::game
