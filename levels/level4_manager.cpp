/*
 * Enables the truck's controller shortly after the start and ends the level with a cut-scene.
 * truckStopped starts that cut-scene through GameController, then clears the level's interface and
 * the hints held by GameManager.
 */
#include "levels/level4_manager.h"

#include "levels/game_controller.h"
#include "levels/game_manager.h"

namespace coal::game {

COAL_DESCRIBE(Level4Manager,
              (std::vector<FieldInfo>{COAL_FIELD(Level4Manager, checkpoints),
                                      COAL_STATIC(Level4Manager, checkPointNumber, 0),
                                      COAL_FIELD(Level4Manager, truck),
                                      COAL_STATIC(Level4Manager, instance)}),
              (std::vector<OpInfo>{COAL_OP(Level4Manager, TruckStart),
                                   COAL_OP(Level4Manager, truckStopped)}));

void Level4Manager::onStart() {
    instance = this;
    checkPointNumber = 0;
    invoke<&Level4Manager::TruckStart>(2.8);
}

void Level4Manager::TruckStart() {
    // The body's kinematic state is left as it is; this level switches just the controller.
    truck->needVehicle().setEnabled(true);
}

// The truck is not halted here: the cutscene hides the level's objects, truck included.
void Level4Manager::truckStopped() {
    GameController::instance->CutScene4On();
    // LevelUI is indexed by the current level number, so levelNumber must still be this level's
    // when the course ends.
    GameManager::instance->LevelUI[GameManager::levelNumber].setActive(false);
    GameManager::instance->hintBtn->setActive(false);
    GameManager::instance->hintText.needObject().setActive(false);
}

}  // namespace coal::game
