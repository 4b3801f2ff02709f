/*
 * Puts the player into the mining machine and closes the level when the mining is done.
 * OnClick_TapButton removes the walking controls behind a fader; FaderOff, a second later, brings
 * the driving controls and frees the machine. miningComplete parks it, and LevelEnding reports to
 * GameController after half a second.
 */
#include "levels/level6_manager.h"

#include "game/game_prefs.h"
#include "levels/game_controller.h"
#include "levels/park_vehicle.h"

namespace coal::game {

COAL_DESCRIBE(Level6Manager,
              (std::vector<FieldInfo>{
                  COAL_FIELD(Level6Manager, tapButton),
                  COAL_FIELD(Level6Manager, screenFader),
                  COAL_FIELD(Level6Manager, footsteps),
                  COAL_FIELD(Level6Manager, vehicleController),
                  COAL_FIELD(Level6Manager, miningMachineTruck),
                  COAL_FIELD(Level6Manager, miningMachineDoorCollider),
                  COAL_FIELD(Level6Manager, machineTires),
                  COAL_FIELD(Level6Manager, FPSController),
                  COAL_FIELD(Level6Manager, arrow),
                  COAL_FIELD(Level6Manager, arrowDoor),
                  COAL_FIELD(Level6Manager, doorOpenSound),
                  COAL_STATIC(Level6Manager, instance),
              }),
              (std::vector<OpInfo>{
                  COAL_OP(Level6Manager, OnClick_TapButton),
                  COAL_OP(Level6Manager, FaderOff),
                  COAL_OP(Level6Manager, miningComplete),
                  COAL_OP(Level6Manager, LevelEnding),
              }));

void Level6Manager::onStart() {
    instance = this;
}

void Level6Manager::OnClick_TapButton() {
    if (MANAGER::isSound) doorOpenSound->play();
    screenFader->setActive(true);
    // The driving controls arrive in FaderOff, so for the second in between the player controls
    // neither the walker nor the machine.
    FPSController->setActive(false);
    arrowDoor->setActive(false);
    footsteps->setActive(false);
    invoke<&Level6Manager::FaderOff>(1);
}

void Level6Manager::FaderOff() {
    screenFader->setActive(false);
    vehicleController->setActive(true);
    // The body is made dynamic before the controller is enabled, so the controller starts on a
    // body that responds to forces.
    miningMachineTruck->needBody().setKinematic(false);
    miningMachineTruck->needVehicle().setEnabled(true);
    miningMachineDoorCollider->setActive(false);
    // Just the tires' colliders are switched off; the tire objects stay active and visible. An
    // empty array skips the loop.
    for (size_t i = 0; i < machineTires.size(); ++i)
        machineTires[static_cast<long>(i)].needCollider().setEnabled(false);
    arrow->setActive(true);
}

void Level6Manager::miningComplete() {
    parkVehicle(miningMachineTruck);
    // Parking happens at once and the report follows, so the machine is already halted when the
    // completion handler runs.
    invoke<&Level6Manager::LevelEnding>(0.5);
}

void Level6Manager::LevelEnding() {
    GameController::instance->Level6CompleteHandler();
}

}  // namespace coal::game
