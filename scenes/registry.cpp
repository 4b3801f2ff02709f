#include "scenes/scenes.h"

namespace coal::game {

std::vector<SceneDef> sceneTable() {
    std::vector<SceneDef> t(kSceneCount);
    t[kSplashScene] = {"Splash", &buildSplashScene};
    t[kMainMenuScene] = {"Main menu", &buildMainMenuScene};
    t[kLoadingScene] = {"Loading", &buildLoadingScene};
    t[kLevelSelectionScene] = {"Level selection", &buildLevelSelectionScene};
    t[kOuterScene] = {"Outer scene", &buildOuterScene};
    t[kCaveScene] = {"Cave Scene", &buildCaveScene};
    return t;
}

}  // namespace coal::game
