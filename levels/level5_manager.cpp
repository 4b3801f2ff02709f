/*
 * Moves the player from walking to driving, then ends the level when the truck is stopped.
 * OnClick_Tap swaps the controls behind a fader, FaderOff makes the truck drivable two seconds
 * later, and truckStopper cuts the engine before LevelEnding reports to GameController.
 */
#include "levels/level5_manager.h"

#include "game/game_prefs.h"
#include "levels/game_controller.h"

namespace coal::game {

COAL_DESCRIBE(Level5Manager,
              (std::vector<FieldInfo>{
                  COAL_FIELD(Level5Manager, tapButton),
                  COAL_FIELD(Level5Manager, screenFader),
                  COAL_FIELD(Level5Manager, fpsController),
                  COAL_FIELD(Level5Manager, footsteps),
                  COAL_FIELD(Level5Manager, vehicleController),
                  COAL_FIELD(Level5Manager, dumperTruck),
                  COAL_FIELD(Level5Manager, doorCollider),
                  COAL_FIELD(Level5Manager, checkpoints),
                  COAL_FIELD(Level5Manager, truckArrow),
                  COAL_FIELD(Level5Manager, doorOpenSound),
                  COAL_STATIC(Level5Manager, checkPointNumber, 0),
                  COAL_STATIC(Level5Manager, instance),
              }),
              (std::vector<OpInfo>{
                  COAL_OP(Level5Manager, OnClick_Tap),
                  COAL_OP(Level5Manager, FaderOff),
                  COAL_OP(Level5Manager, truckStopper),
                  COAL_OP(Level5Manager, LevelEnding),
              }));

void Level5Manager::onStart() {
    instance = this;
    // No timer is started here: the truck stays disabled until the player taps to board.
    checkPointNumber = 0;
}

void Level5Manager::OnClick_Tap() {
    if (MANAGER::isSound) doorOpenSound->play();
    // The body can move from the tap on, but the controller stays off until FaderOff, so the truck
    // cannot be driven behind the fader.
    dumperTruck->needBody().setKinematic(false);
    screenFader->setActive(true);
    fpsController->setActive(false);
    vehicleController->setActive(true);
    footsteps->setActive(false);
    truckArrow->setActive(true);
    invoke<&Level5Manager::FaderOff>(2);
}

void Level5Manager::FaderOff() {
    doorCollider->setActive(false);
    // Disabled as well as its object, so activating the object again would not bring the collision
    // back.
    doorCollider->needCollider().setEnabled(false);
    screenFader->setActive(false);
    dumperTruck->needVehicle().setEnabled(true);
}

void Level5Manager::truckStopper() {
    // The truck coasts to a stop: the controller stays on and the body dynamic.
    dumperTruck->needVehicle().killEngine();
    // The quarter second lets the truck roll on a little before the completion handler runs.
    invoke<&Level5Manager::LevelEnding>(0.25);
}

void Level5Manager::LevelEnding() {
    GameController::instance->Level5CompleteHandler();
}

}  // namespace coal::game
