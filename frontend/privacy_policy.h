// The privacy-consent panel of the main menu: open on the first launch only, records consent.
#pragma once

#include "platform/eng.h"

namespace coal::game {

class PrivacyPolicy : public Behaviour {
    COAL_BEHAVIOUR(PrivacyPolicy)
  public:
    static inline Ref<PrivacyPolicy> instance;
    static inline bool isFisrtTime = true;

    void onStart() override;

    void OnDisablePolicy();
    void OnEnablePolicy();
    void OnClick_VisitWeb();
};

}  // namespace coal::game
