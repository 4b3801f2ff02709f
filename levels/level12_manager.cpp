#include "levels/level12_manager.h"

#include "levelflow/game_manager.h"
#include "levels/park_vehicle.h"

namespace coal::game {

COAL_DESCRIBE(Level12Manager,
              (std::vector<FieldInfo>{
                  field<&Level12Manager::truck>("truck"),
                  field<&Level12Manager::cityBlockade>("cityBlockade"),
                  field<&Level12Manager::checkpoints>("checkpoints"),
                  staticField<&Level12Manager::checkPointNumber>("checkPointNumber", 0),
                  staticField<&Level12Manager::instance>("instance"),
                  field<&Level12Manager::level12AllItems>("level12AllItems"),
                  field<&Level12Manager::level12CutScene>("level12CutScene"),
                  field<&Level12Manager::AdpopUp>("AdpopUp")}),
              (std::vector<OpInfo>{op<&Level12Manager::TruckStart>("TruckStart"),
                                   op<&Level12Manager::truckStopped>("truckStopped"),
                                   op<&Level12Manager::CutSceneOff>("CutSceneOff")}));

void Level12Manager::onStart() {
    checkPointNumber = 0;
    eng::setFrameRateTarget(60);
    instance = this;
    cityBlockade->setActive(false);
    invoke("TruckStart", 3);
}

void Level12Manager::TruckStart() {
    truck->needVehicle().setEnabled(true);
    truck->needBody().setKinematic(false);
}

void Level12Manager::truckStopped() {
    parkVehicle(truck);
    GameManager::instance->hintBtn->setActive(false);
    GameManager::instance->hintText.needObject().setActive(false);
    for (size_t i = 0; i < level12AllItems.size(); ++i)
        level12AllItems[static_cast<long>(i)].setActive(false);
    level12CutScene->setActive(true);
    invoke("CutSceneOff", 5);
}

void Level12Manager::CutSceneOff() {
    level12CutScene->setActive(false);
    AdpopUp->setActive(true);
}

}  // namespace coal::game
