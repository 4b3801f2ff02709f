#include "levels/level4_manager.h"

#include "levelflow/game_controller.h"
#include "levelflow/game_manager.h"

namespace coal::game {

COAL_DESCRIBE(Level4Manager,
              (std::vector<FieldInfo>{
                  field<&Level4Manager::checkpoints>("checkpoints"),
                  staticField<&Level4Manager::checkPointNumber>("checkPointNumber", 0),
                  field<&Level4Manager::truck>("truck"),
                  staticField<&Level4Manager::instance>("instance")}),
              (std::vector<OpInfo>{op<&Level4Manager::TruckStart>("TruckStart"),
                                   op<&Level4Manager::truckStopped>("truckStopped")}));

void Level4Manager::onStart() {
    instance = this;
    checkPointNumber = 0;
    invoke("TruckStart", 2.8);
}

void Level4Manager::TruckStart() {
    truck->needVehicle().setEnabled(true);
}

// The truck is not halted here: the cutscene hides the level's objects, truck included.
void Level4Manager::truckStopped() {
    GameController::instance->CutScene4On();
    GameManager::instance->LevelUI[GameManager::levelNumber].setActive(false);
    GameManager::instance->hintBtn->setActive(false);
    GameManager::instance->hintText.needObject().setActive(false);
}

}  // namespace coal::game
