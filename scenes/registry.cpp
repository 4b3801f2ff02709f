#include <cstdio>
#include <string>

#include "ads/ads_network.h"
#include "frontend/bg_sound_controller.h"
#include "frontend/level_selection.h"
#include "frontend/loading_screen.h"
#include "frontend/main_menu.h"
#include "frontend/privacy_policy.h"
#include "frontend/splash_screen.h"
#include "game/game_prefs.h"
#include "levels/ambient.h"
#include "levels/checkpoint_handler.h"
#include "levels/completion_stage.h"
#include "levels/driving_gauges.h"
#include "levels/excavator_stop_point_check.h"
#include "levels/game_controller.h"
#include "levels/game_manager.h"
#include "levels/ik_control.h"
#include "levels/level10_manager.h"
#include "levels/level12_manager.h"
#include "levels/level12_timer_manager.h"
#include "levels/level13_manager.h"
#include "levels/level2_manager.h"
#include "levels/level3_manager.h"
#include "levels/level4_manager.h"
#include "levels/level5_manager.h"
#include "levels/level6_manager.h"
#include "levels/level7_manager.h"
#include "levels/level8_manager.h"
#include "levels/level9_manager.h"
#include "levels/new_level10_manager.h"
#include "levels/pointer_hit.h"
#include "levels/rotator_collision.h"
#include "levels/time_count.h"
#include "platform/driving_controls.h"
#include "scenes/scenes.h"
#include "scenes/vehicle_recovery.h"

namespace coal::game {

namespace {

// The game's classes, written once: the list registers each class and gives the order its frame
// and physics hooks run in, each class in creation order. A class that reads what another writes
// in the same frame goes after it; a new class goes here too (a test checks that every class of
// the game is listed). A misspelt class does not compile.
template <class... T>
std::vector<const char*> classes() {
    (registerClass(const_cast<ClassInfo&>(T::info())), ...);
    return {T::info().name...};
}

}  // namespace

const std::vector<const char*>& hookOrder() {
    static const std::vector<const char*> order =
        classes<AdsNetwork, BgSoundController, MANAGER, LevelSelection, LoadingScreen, MainMenu,
                PrivacyPolicy, SplashScreen, CheckpointHandler, DrivingControls, GameController,
                GameManager, CoalHitSoundManager, WindSoundManager, LightToggle, UISlideIn,
                wayPointArrow, DrivingGauges, ExcavatorStopPointCheck, IKControl, Level10Manager,
                Level12Manager, Level12TimerManager, Level13Manager, Level2Manager, Level3Manager,
                Level4Manager, Level5Manager, Level6Manager, Level7Manager, Level8Manager,
                Level9Manager, NewLevel10Manager, PointerHit, RotatorCollision, TimeCount,
                VehicleRecovery, CompletionStage>();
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
