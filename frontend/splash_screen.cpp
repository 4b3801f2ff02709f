#include "frontend/splash_screen.h"

namespace coal::game {

COAL_DESCRIBE(SplashScreen, (std::vector<FieldInfo>{}),
              (std::vector<OpInfo>{op<&SplashScreen::SceneLoading>("SceneLoading")}));

void SplashScreen::onStart() {
    invoke("SceneLoading", kSplashSeconds);
}

// Straight to the main menu: the one scene change that does not go through the loading screen.
void SplashScreen::SceneLoading() {
    eng::loadScene(1);
}

}  // namespace coal::game
