/*
 * Runs a drive followed by a dressing scene. truckStopped parks the truck and, through two timed
 * fades, replaces the driving controls with the dressing area. There WearBtnClick records what is
 * worn in hatOn and vestOn, and a delayed NextCheck hands over to GameController once both are
 * set.
 */
#include "levels/level3_manager.h"

#include "game/game_prefs.h"
#include "levels/game_controller.h"
#include "levels/park_vehicle.h"
#include "levels/pointer_hit.h"

namespace coal::game {

COAL_DESCRIBE(Level3Manager,
              (std::vector<FieldInfo>{
                  COAL_FIELD(Level3Manager, checkpoints),
                  COAL_FIELD(Level3Manager, truck),
                  COAL_FIELD(Level3Manager, truckController),
                  COAL_FIELD(Level3Manager, dressUp),
                  COAL_FIELD(Level3Manager, dressUpUI),
                  COAL_FIELD(Level3Manager, screenFader),
                  COAL_FIELD(Level3Manager, redVest),
                  COAL_FIELD(Level3Manager, yellowVest),
                  COAL_FIELD(Level3Manager, orangeVest),
                  COAL_FIELD(Level3Manager, yellowHelmet),
                  COAL_FIELD(Level3Manager, wearBtn),
                  COAL_FIELD(Level3Manager, hatOn),
                  COAL_FIELD(Level3Manager, vestOn),
                  COAL_FIELD(Level3Manager, wearBtnSound),
                  COAL_STATIC(Level3Manager, checkPointNumber, 0),
                  COAL_STATIC(Level3Manager, instance),
              }),
              (std::vector<OpInfo>{
                  COAL_OP(Level3Manager, TruckStart),
                  COAL_OP(Level3Manager, truckStopped),
                  COAL_OP(Level3Manager, FADE1),
                  COAL_OP(Level3Manager, FADE1OFF),
                  COAL_OP(Level3Manager, WearBtnClick),
                  COAL_OP(Level3Manager, NextCheck),
                  COAL_OP(Level3Manager, OnClick_NextLevel),
              }));

void Level3Manager::onStart() {
    instance = this;
    checkPointNumber = 0;
    invoke<&Level3Manager::TruckStart>(3);
}

void Level3Manager::TruckStart() {
    truck->needVehicle().setEnabled(true);
    truck->needBody().setKinematic(false);
}

void Level3Manager::truckStopped() {
    // The whole game touches the global audio pause only while sound is on; with sound off
    // it stays as the player left it.
    if (MANAGER::isSound) eng::setAudioPause(true);
    // Nothing in this class advances checkPointNumber, so whatever counts the checkpoints must
    // leave it on a valid element here.
    checkpoints[checkPointNumber].setActive(false);
    parkVehicle(truck);
    invoke<&Level3Manager::FADE1>(1);
}

void Level3Manager::FADE1() {
    screenFader.needObject().setActive(true);
    // The driving controls go and the dressing area comes while the fader is up; FADE1OFF lowers
    // it three seconds later.
    for (size_t i = 0; i < truckController.size(); ++i)
        truckController[static_cast<long>(i)].setActive(false);
    dressUp->setActive(true);
    invoke<&Level3Manager::FADE1OFF>(3);
}

void Level3Manager::FADE1OFF() {
    screenFader.needObject().setActive(false);
}

void Level3Manager::WearBtnClick() {
    if (MANAGER::isSound) {
        // truckStopped has paused the global audio by now, so without this flag the click would be
        // silent.
        wearBtnSound->ignorePause = true;
        wearBtnSound->play();
    }
    // The item is whichever one PointerHit last named; the names must match exactly, case
    // included.
    const std::string& item = PointerHit::itemName;
    bool worn = true;
    if (item == "YellowHelmet") {
        yellowHelmet->setActive(false);
        hatOn = true;
    } else if (item == "OrangeVest") {
        // Changing vests: the other two go back on display.
        redVest->setActive(true);
        yellowVest->setActive(true);
        orangeVest->setActive(false);
        vestOn = true;
    } else if (item == "RedVest") {
        redVest->setActive(false);
        // The display shows what is not worn: after orange and then red, red is hidden and orange
        // is back.
        yellowVest->setActive(true);
        orangeVest->setActive(true);
        vestOn = true;
    } else if (item == "YellowVest") {
        yellowVest->setActive(false);
        vestOn = true;
    } else {
        // An unknown name changes no gear and schedules no check, though the button below is still
        // hidden.
        worn = false;
    }
    // A helmet taken at 0 s is checked at 0.2 s and finds no vest, so nothing happens; a vest
    // taken at 5 s is checked at 5.2 s and completes the pair.
    if (worn) invoke<&Level3Manager::NextCheck>(0.2);
    wearBtn.needObject().setActive(false);
}

void Level3Manager::NextCheck() {
    if (!hatOn || !vestOn || handedOver_) return;
    // Set before the hand-over. With a helmet at 0 s and a vest at 0.1 s, the check at 0.2 s hands
    // over and the one at 0.3 s returns above.
    handedOver_ = true;
    OnClick_NextLevel();
}

// Tests neither the gear nor handedOver_; those conditions are kept by NextCheck.
void Level3Manager::OnClick_NextLevel() {
    dressUpUI->setActive(false);
    GameController::instance->OnClick_TapButton();
}

}  // namespace coal::game
