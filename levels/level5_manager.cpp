#include "levels/level5_manager.h"

#include "frontend/game_prefs.h"
#include "levelflow/game_controller.h"

namespace coal::game {

COAL_DESCRIBE(Level5Manager,
              (std::vector<FieldInfo>{
                  field<&Level5Manager::tapButton>("tapButton"),
                  field<&Level5Manager::screenFader>("screenFader"),
                  field<&Level5Manager::fpsController>("fpsController"),
                  field<&Level5Manager::footsteps>("footsteps"),
                  field<&Level5Manager::vehicleController>("vehicleController"),
                  field<&Level5Manager::dumperTruck>("dumperTruck"),
                  field<&Level5Manager::doorCollider>("doorCollider"),
                  field<&Level5Manager::checkpoints>("checkpoints"),
                  field<&Level5Manager::truckArrow>("truckArrow"),
                  field<&Level5Manager::doorOpenSound>("doorOpenSound"),
                  staticField<&Level5Manager::checkPointNumber>("checkPointNumber", 0),
                  staticField<&Level5Manager::instance>("instance"),
              }),
              (std::vector<OpInfo>{
                  op<&Level5Manager::OnClick_Tap>("OnClick_Tap"),
                  op<&Level5Manager::FaderOff>("FaderOff"),
                  op<&Level5Manager::truckStopper>("truckStopper"),
                  op<&Level5Manager::LevelEnding>("LevelEnding"),
              }));

void Level5Manager::onStart() {
    instance = this;
    checkPointNumber = 0;
}

void Level5Manager::OnClick_Tap() {
    if (MANAGER::isSound) doorOpenSound->play();
    dumperTruck->needBody().setKinematic(false);
    screenFader->setActive(true);
    fpsController->setActive(false);
    vehicleController->setActive(true);
    footsteps->setActive(false);
    truckArrow->setActive(true);
    invoke("FaderOff", 2);
}

void Level5Manager::FaderOff() {
    doorCollider->setActive(false);
    doorCollider->needCollider().setEnabled(false);
    screenFader->setActive(false);
    dumperTruck->needVehicle().setEnabled(true);
}

void Level5Manager::truckStopper() {
    // The truck coasts to a stop: the controller stays on and the body dynamic.
    dumperTruck->needVehicle().killEngine();
    invoke("LevelEnding", 0.25);
}

void Level5Manager::LevelEnding() {
    GameController::instance->Level5CompleteHandler();
}

}  // namespace coal::game
