/*
 * Gives the player a truck to drive three seconds after the level starts, then ends the level by
 * one of two routes. truckStopped ends the drive at once, while the unload button first runs a
 * seven-second fade. Both routes meet in FaderOff, which reports completion to GameController.
 */
#include "levels/level10_manager.h"

#include "levels/game_controller.h"
#include "levels/park_vehicle.h"

namespace coal::game {

COAL_DESCRIBE(Level10Manager,
              (std::vector<FieldInfo>{
                  COAL_STATIC(Level10Manager, checkPointNumber, 0),
                  COAL_FIELD(Level10Manager, checkpoints), COAL_FIELD(Level10Manager, dumperTruck),
                  COAL_FIELD(Level10Manager, unloadBtn), COAL_FIELD(Level10Manager, screenFader),
                  COAL_FIELD(Level10Manager, truckCoal), COAL_FIELD(Level10Manager, vehicleUI),
                  COAL_STATIC(Level10Manager, instance)}),
              (std::vector<OpInfo>{
                  COAL_OP(Level10Manager, TruckStart), COAL_OP(Level10Manager, truckStopped),
                  COAL_OP(Level10Manager, FaderOff), COAL_OP(Level10Manager, OnClick_UnloadBtn)}));

void Level10Manager::onStart() {
    instance = this;
    // Static, so the value outlives an instance; without this reset a replay would begin at the
    // previous run's count.
    checkPointNumber = 0;
    invoke<&Level10Manager::TruckStart>(3);
}

void Level10Manager::TruckStart() {
    dumperTruck->needVehicle().setEnabled(true);
}

void Level10Manager::truckStopped() {
    vehicleUI->setActive(false);
    parkVehicle(dumperTruck);
    // Called directly, with no wait: this route never raised the fader and needs FaderOff for its
    // completion call.
    FaderOff();
}

void Level10Manager::FaderOff() {
    screenFader->setActive(false);
    GameController::instance->Level10CompleteHandler();
}

void Level10Manager::OnClick_UnloadBtn() {
    unloadBtn->setActive(false);
    screenFader->setActive(true);
    truckCoal->setActive(false);
    invoke<&Level10Manager::FaderOff>(7);
}

}  // namespace coal::game
