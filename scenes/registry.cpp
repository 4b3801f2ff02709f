#include <cstdio>

#include "scenes/scenes.h"

namespace coal::game {

const std::vector<const char*>& hookOrder() {
    // Frame and physics hooks run class by class in this order, each class in creation order.
    // A class that reads what another writes in the same frame goes after it; a new class
    // goes here too (a test checks that every class of the game is listed).
    static const std::vector<const char*> order = {
        "AdsNetwork",          "BgSoundController", "MANAGER",
        "LevelSelection",      "LoadingScreen",     "MainMenu",
        "PrivacyPolicy",       "SplashScreen",      "CheckpointHandler",
        "DrivingControls",     "GameController",    "GameManager",
        "CoalHitSoundManager", "WindSoundManager",  "LightToggle",
        "UISlideIn",           "wayPointArrow",     "ExcavatorStopPointCheck",
        "IKControl",           "Level10Manager",    "Level12Manager",
        "Level12TimerManager", "Level13Manager",    "Level2Manager",
        "Level3Manager",       "Level4Manager",     "Level5Manager",
        "Level6Manager",       "Level7Manager",     "Level8Manager",
        "Level9Manager",       "NewLevel10Manager", "PointerHit",
        "RotatorCollision",    "TimeCount",         "VehicleRecovery",
    };
    return order;
}

std::vector<SceneDef> sceneTable() {
    // The hook order, the clips and the interface's looks go to the platform once, before the
    // first engine runs a frame.
    static const bool ordered = [] {
        for (const std::string& name : setHookOrder(hookOrder()))
            std::fprintf(stderr,
                         "the hook order lists %s, which is no class of the game; fix the name "
                         "or take it out of scenes/registry.cpp\n",
                         name.c_str());
        clips::useTable(clipTable(), kEngineClip);
        look::setSpriteLooks(interfaceLooks());
        return true;
    }();
    (void)ordered;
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
