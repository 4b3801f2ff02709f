#include "levels/level2_manager.h"

#include "levelflow/game_controller.h"
#include "levels/park_vehicle.h"

namespace coal::game {

COAL_DESCRIBE(
    Level2Manager,
    (std::vector<FieldInfo>{field<&Level2Manager::checkpoints>("checkpoints"),
                            staticField<&Level2Manager::checkPointNumber>("checkPointNumber", 0),
                            field<&Level2Manager::truck>("truck"),
                            field<&Level2Manager::screenFader>("screenFader"),
                            field<&Level2Manager::truckBarrels>("truckBarrels"),
                            field<&Level2Manager::groundBarrels>("groundBarrels"),
                            staticField<&Level2Manager::instance>("instance")}),
    (std::vector<OpInfo>{
        op<&Level2Manager::TruckStart>("TruckStart"), op<&Level2Manager::LoadFuel>("LoadFuel"),
        op<&Level2Manager::FADE1>("FADE1"), op<&Level2Manager::FADE1OFF>("FADE1OFF")}));

void Level2Manager::onStart() {
    instance = this;
    checkPointNumber = 0;
    invoke("TruckStart", 3);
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
    groundBarrels->setActive(false);
    truckBarrels->setActive(true);
    invoke("FADE1OFF", 3);
}

// The fader stays up: the level controller's completion covers the screen next.
void Level2Manager::FADE1OFF() {
    GameController::instance->OnClick_TapButton();
}

}  // namespace coal::game
