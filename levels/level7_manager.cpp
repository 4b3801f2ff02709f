/*
 * Moves the player from walking into a dumper truck and offers two endings. Boarding runs through
 * OnClick_tapButton and, a second later, FaderOff. truckStopped then leaves completion to
 * GameController, whereas OnClick_LoadBtn shows the coal behind a fader and has LevelEnding
 * complete the level itself, so a change to completion may be needed in both places.
 */
#include "levels/level7_manager.h"

#include "ads/ads_network.h"
#include "game/game_prefs.h"
#include "levels/game_controller.h"
#include "levels/game_manager.h"

namespace coal::game {

COAL_DESCRIBE(Level7Manager,
              (std::vector<FieldInfo>{
                  COAL_FIELD(Level7Manager, tapButton),
                  COAL_FIELD(Level7Manager, dumperTruck),
                  COAL_FIELD(Level7Manager, doorCollider),
                  COAL_FIELD(Level7Manager, vehicleController),
                  COAL_FIELD(Level7Manager, FPSController),
                  COAL_FIELD(Level7Manager, screenFader),
                  COAL_FIELD(Level7Manager, truckTires),
                  COAL_FIELD(Level7Manager, footSteps),
                  COAL_FIELD(Level7Manager, checkPointHolder),
                  COAL_FIELD(Level7Manager, checkpoints),
                  COAL_FIELD(Level7Manager, loadCoalBtn),
                  COAL_FIELD(Level7Manager, dumperCoal),
                  COAL_FIELD(Level7Manager, screenFaderForCoal),
                  COAL_FIELD(Level7Manager, vehicleUI),
                  COAL_FIELD(Level7Manager, dummyTruck),
                  COAL_FIELD(Level7Manager, doorOpenSound),
                  COAL_STATIC(Level7Manager, checkPointNumber, 0),
                  COAL_STATIC(Level7Manager, instance),
              }),
              (std::vector<OpInfo>{
                  COAL_OP(Level7Manager, OnClick_tapButton),
                  COAL_OP(Level7Manager, FaderOff),
                  COAL_OP(Level7Manager, truckStopped),
                  COAL_OP(Level7Manager, OnClick_LoadBtn),
                  COAL_OP(Level7Manager, LevelEnding),
              }));

void Level7Manager::onStart() {
    instance = this;
    checkPointNumber = 0;
}

void Level7Manager::OnClick_tapButton() {
    if (MANAGER::isSound) doorOpenSound->play();
    doorCollider->setActive(false);
    // A trigger reports overlaps without blocking, so the door would not obstruct anything even if
    // its object were activated again.
    doorCollider->needCollider().setTrigger(true);
    FPSController->setActive(false);
    screenFader->setActive(true);
    dummyTruck->setActive(false);
    dumperTruck->setActive(true);
    dumperTruck->needBody().setKinematic(false);
    footSteps->setActive(false);
    invoke<&Level7Manager::FaderOff>(1);
}

void Level7Manager::FaderOff() {
    screenFader->setActive(false);
    vehicleController->setActive(true);
    checkPointHolder->setActive(true);
    dumperTruck->needVehicle().setEnabled(true);
    // The tires lose their colliders but stay visible.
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
    // The coal appears at once, but the level's ending waits seven seconds.
    invoke<&Level7Manager::LevelEnding>(7);
}

void Level7Manager::LevelEnding() {
    AdsNetwork::instance->HideBanner();
    // Uses the current level number, as does the last line of this method, so levelNumber must not
    // change before LevelEnding runs.
    raiseUnlockedAfter(GameManager::levelNumber);
    GameManager::instance->pauseBtn->setActive(false);
    GameManager::instance->levelCompletePopUp->setActive(true);
    AdsNetwork::instance->ShowInterstitial();
    AdsNetwork::instance->ShowCustomBanner();
    GameManager::instance->hintBtn->setActive(false);
    GameManager::instance->hintText.needObject().setActive(false);
    if (MANAGER::isSound) {
        AudioSource& jingle = *GameController::instance->levelComplete;
        // Must be set before the global pause below, which would otherwise silence the jingle just
        // started. With sound off, neither the jingle nor the pause is touched.
        jingle.ignorePause = true;
        jingle.play();
        eng::setAudioPause(true);
    }
    vehicleController->setActive(false);
    // Switching off the level's own object comes last, after the pop-up, the ads and the sound
    // have been started.
    GameManager::instance->Levels[GameManager::levelNumber].setActive(false);
}

}  // namespace coal::game
