#include "levels/level10_manager.h"

#include "levelflow/game_controller.h"
#include "levels/park_vehicle.h"

namespace coal::game {

COAL_DESCRIBE(Level10Manager,
              (std::vector<FieldInfo>{
                  staticField<&Level10Manager::checkPointNumber>("checkPointNumber", 0),
                  field<&Level10Manager::checkpoints>("checkpoints"),
                  field<&Level10Manager::dumperTruck>("dumperTruck"),
                  field<&Level10Manager::unloadBtn>("unloadBtn"),
                  field<&Level10Manager::screenFader>("screenFader"),
                  field<&Level10Manager::truckCoal>("truckCoal"),
                  field<&Level10Manager::vehicleUI>("vehicleUI"),
                  staticField<&Level10Manager::instance>("instance")}),
              (std::vector<OpInfo>{op<&Level10Manager::TruckStart>("TruckStart"),
                                   op<&Level10Manager::truckStopped>("truckStopped"),
                                   op<&Level10Manager::FaderOff>("FaderOff"),
                                   op<&Level10Manager::OnClick_UnloadBtn>("OnClick_UnloadBtn")}));

void Level10Manager::onStart() {
    instance = this;
    checkPointNumber = 0;
    invoke("TruckStart", 3);
}

void Level10Manager::TruckStart() {
    dumperTruck->needVehicle().setEnabled(true);
}

void Level10Manager::truckStopped() {
    vehicleUI->setActive(false);
    parkVehicle(dumperTruck);
    FaderOff();
}

void Level10Manager::FaderOff() {
    screenFader->setActive(false);
    GameController::instance->Level10CompleteHandler();
}

void Level10Manager::OnClick_UnloadBtn() {
    unloadBtn->setActive(false);
    screenFader->setActive(true);
    truckCoal->setActive(false);
    invoke("FaderOff", 7);
}

}  // namespace coal::game
