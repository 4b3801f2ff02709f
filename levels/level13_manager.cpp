#include "levels/level13_manager.h"

#include "ads/ads_network.h"
#include "levelflow/game_controller.h"
#include "levels/park_vehicle.h"

namespace coal::game {

COAL_DESCRIBE(Level13Manager,
              (std::vector<FieldInfo>{
                  field<&Level13Manager::cityBlockade>("cityBlockade"),
                  field<&Level13Manager::checkpoints>("checkpoints"),
                  staticField<&Level13Manager::checkPointNumber>("checkPointNumber", 0),
                  field<&Level13Manager::truck>("truck"),
                  field<&Level13Manager::vehicleUI>("vehicleUI"),
                  staticField<&Level13Manager::instance>("instance")}),
              (std::vector<OpInfo>{op<&Level13Manager::TruckStart>("TruckStart"),
                                   op<&Level13Manager::truckStopped>("truckStopped")}));

void Level13Manager::onStart() {
    checkPointNumber = 0;
    instance = this;
    cityBlockade->setActive(false);
    invoke("TruckStart", 3);
}

void Level13Manager::TruckStart() {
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
