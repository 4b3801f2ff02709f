#include "levels/level7_manager.h"

#include "ads/ads_network.h"
#include "frontend/game_prefs.h"
#include "levelflow/game_controller.h"
#include "levelflow/game_manager.h"

namespace coal::game {

COAL_DESCRIBE(Level7Manager,
              (std::vector<FieldInfo>{
                  field<&Level7Manager::tapButton>("tapButton"),
                  field<&Level7Manager::dumperTruck>("dumperTruck"),
                  field<&Level7Manager::doorCollider>("doorCollider"),
                  field<&Level7Manager::vehicleController>("vehicleController"),
                  field<&Level7Manager::FPSController>("FPSController"),
                  field<&Level7Manager::screenFader>("screenFader"),
                  field<&Level7Manager::truckTires>("truckTires"),
                  field<&Level7Manager::footSteps>("footSteps"),
                  field<&Level7Manager::checkPointHolder>("checkPointHolder"),
                  field<&Level7Manager::checkpoints>("checkpoints"),
                  field<&Level7Manager::loadCoalBtn>("loadCoalBtn"),
                  field<&Level7Manager::dumperCoal>("dumperCoal"),
                  field<&Level7Manager::screenFaderForCoal>("screenFaderForCoal"),
                  field<&Level7Manager::vehicleUI>("vehicleUI"),
                  field<&Level7Manager::dummyTruck>("dummyTruck"),
                  field<&Level7Manager::doorOpenSound>("doorOpenSound"),
                  staticField<&Level7Manager::checkPointNumber>("checkPointNumber", 0),
                  staticField<&Level7Manager::instance>("instance"),
              }),
              (std::vector<OpInfo>{
                  op<&Level7Manager::OnClick_tapButton>("OnClick_tapButton"),
                  op<&Level7Manager::FaderOff>("FaderOff"),
                  op<&Level7Manager::truckStopped>("truckStopped"),
                  op<&Level7Manager::OnClick_LoadBtn>("OnClick_LoadBtn"),
                  op<&Level7Manager::LevelEnding>("LevelEnding"),
              }));

void Level7Manager::onStart() {
    instance = this;
    checkPointNumber = 0;
}

void Level7Manager::OnClick_tapButton() {
    if (MANAGER::isSound) doorOpenSound->play();
    doorCollider->setActive(false);
    doorCollider->needCollider().setTrigger(true);
    FPSController->setActive(false);
    screenFader->setActive(true);
    dummyTruck->setActive(false);
    dumperTruck->setActive(true);
    dumperTruck->needBody().setKinematic(false);
    footSteps->setActive(false);
    invoke("FaderOff", 1);
}

void Level7Manager::FaderOff() {
    screenFader->setActive(false);
    vehicleController->setActive(true);
    checkPointHolder->setActive(true);
    dumperTruck->needVehicle().setEnabled(true);
    for (size_t i = 0; i < truckTires.size(); ++i)
        truckTires[static_cast<long>(i)].needCollider().setEnabled(false);
}

void Level7Manager::truckStopped() {
    vehicleUI->setActive(false);
    // The truck coasts to a stop: the controller stays on and the body dynamic.
    dumperTruck->needVehicle().killEngine();
    AdsNetwork::instance->HideBanner();
    GameController::instance->Level7CompleteHandler();
}

void Level7Manager::OnClick_LoadBtn() {
    loadCoalBtn->setActive(false);
    screenFaderForCoal->setActive(true);
    dumperCoal->setActive(true);
    invoke("LevelEnding", 7);
}

void Level7Manager::LevelEnding() {
    AdsNetwork::instance->HideBanner();
    raiseUnlockedAfter(GameManager::levelNumber);
    GameManager::instance->pauseBtn->setActive(false);
    GameManager::instance->levelCompletePopUp->setActive(true);
    AdsNetwork::instance->ShowInterstitial();
    AdsNetwork::instance->ShowCustomBanner();
    GameManager::instance->hintBtn->setActive(false);
    GameManager::instance->hintText.needObject().setActive(false);
    if (MANAGER::isSound) {
        AudioSource& jingle = *GameController::instance->levelComplete;
        jingle.ignorePause = true;
        jingle.play();
        eng::setAudioPause(true);
    }
    vehicleController->setActive(false);
    GameManager::instance->Levels[GameManager::levelNumber].setActive(false);
}

}  // namespace coal::game
