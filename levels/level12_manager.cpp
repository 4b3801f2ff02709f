/*
 * Opens the blocked city road, hands over the truck after three seconds and, on arrival, plays a
 * five-second cut-scene. truckStopped starts the ending and CutSceneOff finishes it by showing a
 * pop-up, so this class never reports completion itself.
 */
#include "levels/level12_manager.h"

#include "levels/game_manager.h"
#include "levels/park_vehicle.h"

namespace coal::game {

COAL_DESCRIBE(
    Level12Manager,
    (std::vector<FieldInfo>{
        COAL_FIELD(Level12Manager, truck), COAL_FIELD(Level12Manager, cityBlockade),
        COAL_FIELD(Level12Manager, checkpoints), COAL_STATIC(Level12Manager, checkPointNumber, 0),
        COAL_STATIC(Level12Manager, instance), COAL_FIELD(Level12Manager, level12AllItems),
        COAL_FIELD(Level12Manager, level12CutScene), COAL_FIELD(Level12Manager, AdpopUp)}),
    (std::vector<OpInfo>{COAL_OP(Level12Manager, TruckStart), COAL_OP(Level12Manager, truckStopped),
                         COAL_OP(Level12Manager, CutSceneOff)}));

void Level12Manager::onStart() {
    checkPointNumber = 0;
    eng::setFrameRateTarget(60);
    instance = this;
    cityBlockade->setActive(false);
    invoke<&Level12Manager::TruckStart>(3);
}

void Level12Manager::TruckStart() {
    truck->needVehicle().setEnabled(true);
    // A kinematic body ignores forces, so the truck could not drive until this is cleared.
    truck->needBody().setKinematic(false);
}

void Level12Manager::truckStopped() {
    parkVehicle(truck);
    // The hint button and its text belong to GameManager, not to level12AllItems, so they are
    // hidden separately.
    GameManager::instance->hintBtn->setActive(false);
    GameManager::instance->hintText.needObject().setActive(false);
    for (size_t i = 0; i < level12AllItems.size(); ++i)
        level12AllItems[static_cast<long>(i)].setActive(false);
    level12CutScene->setActive(true);
    // The cut-scene's length is fixed here: at five seconds it is switched off, whether or not its
    // content has finished.
    invoke<&Level12Manager::CutSceneOff>(5);
}

void Level12Manager::CutSceneOff() {
    level12CutScene->setActive(false);
    AdpopUp->setActive(true);
}

}  // namespace coal::game
