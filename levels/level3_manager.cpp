#include "levels/level3_manager.h"

#include "frontend/game_prefs.h"
#include "levelflow/game_controller.h"
#include "levels/park_vehicle.h"
#include "levels/pointer_hit.h"

namespace coal::game {

COAL_DESCRIBE(Level3Manager,
              (std::vector<FieldInfo>{
                  field<&Level3Manager::checkpoints>("checkpoints"),
                  field<&Level3Manager::truck>("truck"),
                  field<&Level3Manager::truckController>("truckController"),
                  field<&Level3Manager::dressUp>("dressUp"),
                  field<&Level3Manager::dressUpUI>("dressUpUI"),
                  field<&Level3Manager::screenFader>("screenFader"),
                  field<&Level3Manager::redVest>("redVest"),
                  field<&Level3Manager::yellowVest>("yellowVest"),
                  field<&Level3Manager::orangeVest>("orangeVest"),
                  field<&Level3Manager::yellowHelmet>("yellowHelmet"),
                  field<&Level3Manager::wearBtn>("wearBtn"),
                  field<&Level3Manager::hatOn>("hatOn"),
                  field<&Level3Manager::vestOn>("vestOn"),
                  field<&Level3Manager::wearBtnSound>("wearBtnSound"),
                  staticField<&Level3Manager::checkPointNumber>("checkPointNumber", 0),
                  staticField<&Level3Manager::instance>("instance"),
              }),
              (std::vector<OpInfo>{
                  op<&Level3Manager::TruckStart>("TruckStart"),
                  op<&Level3Manager::truckStopped>("truckStopped"),
                  op<&Level3Manager::FADE1>("FADE1"),
                  op<&Level3Manager::FADE1OFF>("FADE1OFF"),
                  op<&Level3Manager::WearBtnClick>("WearBtnClick"),
                  op<&Level3Manager::NextCheck>("NextCheck"),
                  op<&Level3Manager::OnClick_NextLevel>("OnClick_NextLevel"),
              }));

void Level3Manager::onStart() {
    instance = this;
    checkPointNumber = 0;
    invoke("TruckStart", 3);
}

void Level3Manager::TruckStart() {
    truck->needVehicle().setEnabled(true);
    truck->needBody().setKinematic(false);
}

void Level3Manager::truckStopped() {
    // The whole game touches the global audio pause only while sound is on; with sound off
    // it stays as the player left it.
    if (MANAGER::isSound) eng::setAudioPause(true);
    checkpoints[checkPointNumber].setActive(false);
    parkVehicle(truck);
    invoke("FADE1", 1);
}

void Level3Manager::FADE1() {
    screenFader.needObject().setActive(true);
    for (size_t i = 0; i < truckController.size(); ++i)
        truckController[static_cast<long>(i)].setActive(false);
    dressUp->setActive(true);
    invoke("FADE1OFF", 3);
}

void Level3Manager::FADE1OFF() {
    screenFader.needObject().setActive(false);
}

void Level3Manager::WearBtnClick() {
    if (MANAGER::isSound) {
        wearBtnSound->ignorePause = true;
        wearBtnSound->play();
    }
    const std::string& item = PointerHit::itemName;
    bool worn = true;
    if (item == "YellowHelmet") {
        yellowHelmet->setActive(false);
        hatOn = true;
    } else if (item == "OrangeVest") {
        // Changing vests: the other two go back on display.
        redVest->setActive(true);
        yellowVest->setActive(true);
        orangeVest->setActive(false);
        vestOn = true;
    } else if (item == "RedVest") {
        redVest->setActive(false);
        yellowVest->setActive(true);
        orangeVest->setActive(true);
        vestOn = true;
    } else if (item == "YellowVest") {
        yellowVest->setActive(false);
        vestOn = true;
    } else {
        worn = false;
    }
    if (worn) invoke("NextCheck", 0.2);
    wearBtn.needObject().setActive(false);
}

void Level3Manager::NextCheck() {
    if (!hatOn || !vestOn || handedOver_) return;
    handedOver_ = true;
    OnClick_NextLevel();
}

void Level3Manager::OnClick_NextLevel() {
    dressUpUI->setActive(false);
    GameController::instance->OnClick_TapButton();
}

}  // namespace coal::game
