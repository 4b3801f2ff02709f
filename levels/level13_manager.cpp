/*
 * Opens the city road, enables the truck three seconds after the start and, when the course is
 * finished, parks it and passes completion to GameController. Unlike the levels with a fade or
 * cut-scene, truckStopped does its whole ending in one call, with no timer.
 */
#include "levels/level13_manager.h"

#include "ads/ads_network.h"
#include "levels/game_controller.h"
#include "levels/park_vehicle.h"

namespace coal::game {

COAL_DESCRIBE(Level13Manager,
              (std::vector<FieldInfo>{
                  COAL_FIELD(Level13Manager, cityBlockade), COAL_FIELD(Level13Manager, checkpoints),
                  COAL_STATIC(Level13Manager, checkPointNumber, 0),
                  COAL_FIELD(Level13Manager, truck), COAL_FIELD(Level13Manager, vehicleUI),
                  COAL_STATIC(Level13Manager, instance)}),
              (std::vector<OpInfo>{COAL_OP(Level13Manager, TruckStart),
                                   COAL_OP(Level13Manager, truckStopped)}));

void Level13Manager::onStart() {
    checkPointNumber = 0;
    // Set at start, so code that reaches the level through instance must run after onStart.
    instance = this;
    cityBlockade->setActive(false);
    invoke<&Level13Manager::TruckStart>(3);
}

void Level13Manager::TruckStart() {
    // The controller and the body are released together; until then the truck has neither engine
    // control nor response to forces.
    truck->needVehicle().setEnabled(true);
    truck->needBody().setKinematic(false);
}

// The last level's pop-up shows without a banner, so it goes before the hand-over.
void Level13Manager::truckStopped() {
    vehicleUI->setActive(false);
    parkVehicle(truck);
    AdsNetwork::instance->HideBanner();
    GameController::instance->Level13CompleteHandler();
}

}  // namespace coal::game
