#include "frontend/splash_screen.h"

namespace coal::game {

COAL_DESCRIBE(SplashScreen, (std::vector<FieldInfo>{}),
              (std::vector<OpInfo>{COAL_OP(SplashScreen, SceneLoading)}));

void SplashScreen::onStart() {
    invoke<&SplashScreen::SceneLoading>(kSplashSeconds);
}

// Straight to the main menu: the one scene change that does not go through the loading screen.
void SplashScreen::SceneLoading() {
    eng::loadScene(1);
}

}  // namespace coal::game
