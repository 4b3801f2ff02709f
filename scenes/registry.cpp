#include "scenes/scenes.h"

namespace coal::game {

std::vector<SceneDef> sceneTable() {
    return {
        {"Splash", &buildSplashScene},     {"Main menu", &buildMainMenuScene},
        {"Loading", &buildLoadingScene},   {"Level selection", &buildLevelSelectionScene},
        {"Outer scene", &buildOuterScene}, {"Cave Scene", &buildCaveScene},
    };
}

}  // namespace coal::game
