#include "levels/level6_manager.h"

#include "frontend/game_prefs.h"
#include "levelflow/game_controller.h"
#include "levels/park_vehicle.h"

namespace coal::game {

COAL_DESCRIBE(Level6Manager,
              (std::vector<FieldInfo>{
                  field<&Level6Manager::tapButton>("tapButton"),
                  field<&Level6Manager::screenFader>("screenFader"),
                  field<&Level6Manager::footsteps>("footsteps"),
                  field<&Level6Manager::vehicleController>("vehicleController"),
                  field<&Level6Manager::miningMachineTruck>("miningMachineTruck"),
                  field<&Level6Manager::miningMachineDoorCollider>("miningMachineDoorCollider"),
                  field<&Level6Manager::machineTires>("machineTires"),
                  field<&Level6Manager::FPSController>("FPSController"),
                  field<&Level6Manager::arrow>("arrow"),
                  field<&Level6Manager::arrowDoor>("arrowDoor"),
                  field<&Level6Manager::doorOpenSound>("doorOpenSound"),
                  staticField<&Level6Manager::instance>("instance"),
              }),
              (std::vector<OpInfo>{
                  op<&Level6Manager::OnClick_TapButton>("OnClick_TapButton"),
                  op<&Level6Manager::FaderOff>("FaderOff"),
                  op<&Level6Manager::miningComplete>("miningComplete"),
                  op<&Level6Manager::LevelEnding>("LevelEnding"),
              }));

void Level6Manager::onStart() {
    instance = this;
}

void Level6Manager::OnClick_TapButton() {
    if (MANAGER::isSound) doorOpenSound->play();
    screenFader->setActive(true);
    FPSController->setActive(false);
    arrowDoor->setActive(false);
    footsteps->setActive(false);
    invoke("FaderOff", 1);
}

void Level6Manager::FaderOff() {
    screenFader->setActive(false);
    vehicleController->setActive(true);
    miningMachineTruck->needBody().setKinematic(false);
    miningMachineTruck->needVehicle().setEnabled(true);
    miningMachineDoorCollider->setActive(false);
    for (size_t i = 0; i < machineTires.size(); ++i)
        machineTires[static_cast<long>(i)].needCollider().setEnabled(false);
    arrow->setActive(true);
}

void Level6Manager::miningComplete() {
    parkVehicle(miningMachineTruck);
    invoke("LevelEnding", 0.5);
}

void Level6Manager::LevelEnding() {
    GameController::instance->Level6CompleteHandler();
}

}  // namespace coal::game
