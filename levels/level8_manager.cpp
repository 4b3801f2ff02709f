/*
 * Runs one truck course: onStart schedules TruckStart, which switches the truck's controller on
 * after a delay, and truckStopped takes the truck away again and hands over to the level
 * controller's cut-scene. The unload button reaches the same FaderOff by a delayed call, with the
 * fader shown in the meantime. Other code finds the manager through its static instance, so
 * onStart has to come first.
 */
#include "levels/level8_manager.h"

#include "levels/game_controller.h"
#include "levels/park_vehicle.h"

namespace coal::game {

COAL_DESCRIBE(Level8Manager,
              (std::vector<FieldInfo>{
                  COAL_FIELD(Level8Manager, dumperTruck),
                  COAL_STATIC(Level8Manager, checkPointNumber, 0),
                  COAL_FIELD(Level8Manager, checkpoints), COAL_FIELD(Level8Manager, vehicleUI),
                  COAL_FIELD(Level8Manager, unloadBtn), COAL_FIELD(Level8Manager, screenFader),
                  COAL_FIELD(Level8Manager, dumperCoal), COAL_STATIC(Level8Manager, instance)}),
              (std::vector<OpInfo>{
                  COAL_OP(Level8Manager, TruckStart), COAL_OP(Level8Manager, truckStopped),
                  COAL_OP(Level8Manager, FaderOff), COAL_OP(Level8Manager, OnClick_UnloadBtn)}));

void Level8Manager::onStart() {
    instance = this;
    // Static members outlive the scene object, so without this a replay would begin with the
    // number the last run left.
    checkPointNumber = 0;
    invoke<&Level8Manager::TruckStart>(3);
}

void Level8Manager::TruckStart() {
    dumperTruck->needVehicle().setEnabled(true);
}

void Level8Manager::truckStopped() {
    vehicleUI->setActive(false);
    parkVehicle(dumperTruck);
    FaderOff();
}

void Level8Manager::FaderOff() {
    screenFader->setActive(false);
    GameController::instance->cutSceneLevel8On();
}

void Level8Manager::OnClick_UnloadBtn() {
    unloadBtn->setActive(false);
    screenFader->setActive(true);
    dumperCoal->setActive(false);
    invoke<&Level8Manager::FaderOff>(7);
}

}  // namespace coal::game
