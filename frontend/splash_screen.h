// The first scene: moves on to the main menu after three seconds.
#pragma once

#include "platform/eng.h"

namespace coal::game {

class SplashScreen : public Behaviour {
    COAL_BEHAVIOUR(SplashScreen)
  public:
    static constexpr double kSplashSeconds = 3.0;

    void onStart() override;
    void SceneLoading();
};

}  // namespace coal::game
