#include "levels/level8_manager.h"

#include "levelflow/game_controller.h"
#include "levels/park_vehicle.h"

namespace coal::game {

COAL_DESCRIBE(Level8Manager,
              (std::vector<FieldInfo>{
                  field<&Level8Manager::dumperTruck>("dumperTruck"),
                  staticField<&Level8Manager::checkPointNumber>("checkPointNumber", 0),
                  field<&Level8Manager::checkpoints>("checkpoints"),
                  field<&Level8Manager::vehicleUI>("vehicleUI"),
                  field<&Level8Manager::unloadBtn>("unloadBtn"),
                  field<&Level8Manager::screenFader>("screenFader"),
                  field<&Level8Manager::dumperCoal>("dumperCoal"),
                  staticField<&Level8Manager::instance>("instance")}),
              (std::vector<OpInfo>{op<&Level8Manager::TruckStart>("TruckStart"),
                                   op<&Level8Manager::truckStopped>("truckStopped"),
                                   op<&Level8Manager::FaderOff>("FaderOff"),
                                   op<&Level8Manager::OnClick_UnloadBtn>("OnClick_UnloadBtn")}));

void Level8Manager::onStart() {
    instance = this;
    checkPointNumber = 0;
    invoke("TruckStart", 3);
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
    invoke("FaderOff", 7);
}

}  // namespace coal::game
