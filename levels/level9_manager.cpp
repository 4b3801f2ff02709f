#include "levels/level9_manager.h"

#include "ads/ads_network.h"
#include "frontend/game_prefs.h"
#include "levelflow/game_controller.h"
#include "levelflow/game_manager.h"
#include "levels/level_unlock.h"
#include "levels/park_vehicle.h"

namespace coal::game {

COAL_DESCRIBE(Level9Manager,
              (std::vector<FieldInfo>{
                  staticField<&Level9Manager::instance>("instance"),
                  staticField<&Level9Manager::checkPointNumber>("checkPointNumber", 0),
                  field<&Level9Manager::checkpoints>("checkpoints"),
                  field<&Level9Manager::dumperTruck>("dumperTruck"),
                  field<&Level9Manager::vehicleUI>("vehicleUI")}),
              (std::vector<OpInfo>{op<&Level9Manager::TruckStart>("TruckStart"),
                                   op<&Level9Manager::truckStopped>("truckStopped"),
                                   op<&Level9Manager::OnClick_LoadBtn>("OnClick_LoadBtn")}));

void Level9Manager::onStart() {
    instance = this;
    checkPointNumber = 0;
    invoke("TruckStart", 3);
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
    if (MANAGER::isSound) {
        GameController::instance->levelComplete->ignorePause = true;
        GameController::instance->levelComplete->play();
        eng::setAudioPause(true);
    }
    raiseUnlockedLevel();
    GameManager::instance->Levels[GameManager::levelNumber].setActive(false);
}

}  // namespace coal::game
