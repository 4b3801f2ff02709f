/*
 * Runs a truck course and its own ending: the controller comes on after a delay, truckStopped
 * parks the truck and starts the cut-scene, and the load button then completes the level from
 * here. The completion works on shared singletons, the ad network, the game manager and the level
 * controller, so they must exist by then.
 */
#include "levels/level9_manager.h"

#include "ads/ads_network.h"
#include "game/game_prefs.h"
#include "levels/game_controller.h"
#include "levels/game_manager.h"
#include "levels/level_unlock.h"
#include "levels/park_vehicle.h"

namespace coal::game {

COAL_DESCRIBE(Level9Manager,
              (std::vector<FieldInfo>{COAL_STATIC(Level9Manager, instance),
                                      COAL_STATIC(Level9Manager, checkPointNumber, 0),
                                      COAL_FIELD(Level9Manager, checkpoints),
                                      COAL_FIELD(Level9Manager, dumperTruck),
                                      COAL_FIELD(Level9Manager, vehicleUI)}),
              (std::vector<OpInfo>{COAL_OP(Level9Manager, TruckStart),
                                   COAL_OP(Level9Manager, truckStopped),
                                   COAL_OP(Level9Manager, OnClick_LoadBtn)}));

void Level9Manager::onStart() {
    instance = this;
    checkPointNumber = 0;
    invoke<&Level9Manager::TruckStart>(3);
}

void Level9Manager::TruckStart() {
    dumperTruck->needVehicle().setEnabled(true);
}

void Level9Manager::truckStopped() {
    vehicleUI->setActive(false);
    parkVehicle(dumperTruck);
    GameController::instance->CutSceneLevel9On();
}

// Completes the level on its own: the interstitial and the custom banner come now, so the
// loading screen's ad flag is left alone, and the game is not frozen.
void Level9Manager::OnClick_LoadBtn() {
    AdsNetwork::instance->HideBanner();
    GameManager::instance->pauseBtn->setActive(false);
    GameManager::instance->levelCompletePopUp->setActive(true);
    AdsNetwork::instance->ShowInterstitial();
    AdsNetwork::instance->ShowCustomBanner();
    GameManager::instance->hintBtn->setActive(false);
    GameManager::instance->hintText.needObject().setActive(false);
    // The clip is told to ignore the pause before all audio is paused, so the completion sound
    // plays on while the rest falls silent. With sound off, both steps are skipped.
    if (MANAGER::isSound) {
        GameController::instance->levelComplete->ignorePause = true;
        GameController::instance->levelComplete->play();
        eng::setAudioPause(true);
    }
    raiseUnlockedLevel();
    // levelNumber is used as the index just as it stands, so it counts from zero and must name an
    // existing entry: 8 hides the ninth level object.
    GameManager::instance->Levels[GameManager::levelNumber].setActive(false);
}

}  // namespace coal::game
