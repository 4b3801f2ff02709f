/*
 * Lets the truck go three seconds after the start and, at the end of the course, parks it and
 * starts a cut-scene through GameController. FADE1 is a separate step, listed as an operation and
 * not called from this class: it swaps the barrels behind a fader, and FADE1OFF then hands over to
 * GameController.
 */
#include "levels/level2_manager.h"

#include "levels/game_controller.h"
#include "levels/park_vehicle.h"

namespace coal::game {

COAL_DESCRIBE(Level2Manager,
              (std::vector<FieldInfo>{
                  COAL_FIELD(Level2Manager, checkpoints),
                  COAL_STATIC(Level2Manager, checkPointNumber, 0), COAL_FIELD(Level2Manager, truck),
                  COAL_FIELD(Level2Manager, screenFader), COAL_FIELD(Level2Manager, truckBarrels),
                  COAL_FIELD(Level2Manager, groundBarrels), COAL_STATIC(Level2Manager, instance)}),
              (std::vector<OpInfo>{COAL_OP(Level2Manager, TruckStart),
                                   COAL_OP(Level2Manager, LoadFuel), COAL_OP(Level2Manager, FADE1),
                                   COAL_OP(Level2Manager, FADE1OFF)}));

void Level2Manager::onStart() {
    instance = this;
    checkPointNumber = 0;
    invoke<&Level2Manager::TruckStart>(3);
}

void Level2Manager::TruckStart() {
    truck->needVehicle().setEnabled(true);
    truck->needBody().setKinematic(false);
}

void Level2Manager::LoadFuel() {
    parkVehicle(truck);
    GameController::instance->CutScene2On();
}

void Level2Manager::FADE1() {
    screenFader.needObject().setActive(true);
    // The ground set goes as the truck set appears, both behind the raised fader, so the barrels
    // seem to have been loaded.
    groundBarrels->setActive(false);
    truckBarrels->setActive(true);
    invoke<&Level2Manager::FADE1OFF>(3);
}

// The fader stays up: the level controller's completion covers the screen next.
void Level2Manager::FADE1OFF() {
    GameController::instance->OnClick_TapButton();
}

}  // namespace coal::game
