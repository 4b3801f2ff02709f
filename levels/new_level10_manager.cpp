#include "levels/new_level10_manager.h"

#include "levelflow/game_controller.h"
#include "levels/park_vehicle.h"

namespace coal::game {

COAL_DESCRIBE(
    NewLevel10Manager,
    (std::vector<FieldInfo>{field<&NewLevel10Manager::newExcavator>("newExcavator"),
                            field<&NewLevel10Manager::digInBtn>("digInBtn"),
                            field<&NewLevel10Manager::digOutBtn>("digOutBtn"),
                            field<&NewLevel10Manager::reverseBtn>("reverseBtn"),
                            field<&NewLevel10Manager::screenFader>("screenFader"),
                            field<&NewLevel10Manager::vehicleController>("vehicleController"),
                            field<&NewLevel10Manager::secondaryCamera>("secondaryCamera"),
                            field<&NewLevel10Manager::excavatorCoal1>("excavatorCoal1"),
                            field<&NewLevel10Manager::excavatorCoal2>("excavatorCoal2"),
                            field<&NewLevel10Manager::excavatorCoal3>("excavatorCoal3"),
                            field<&NewLevel10Manager::excavatorCoal4>("excavatorCoal4"),
                            field<&NewLevel10Manager::truckCoal>("truckCoal"),
                            field<&NewLevel10Manager::Counter>("Counter"),
                            staticField<&NewLevel10Manager::instance>("instance")}),
    (std::vector<OpInfo>{op<&NewLevel10Manager::TruckStart>("TruckStart"),
                         op<&NewLevel10Manager::ExcavatorStop>("ExcavatorStop"),
                         op<&NewLevel10Manager::OnClick_DigInButton>("OnClick_DigInButton"),
                         op<&NewLevel10Manager::DigOutBtnActive>("DigOutBtnActive"),
                         op<&NewLevel10Manager::OnClick_DigOutButton>("OnClick_DigOutButton"),
                         op<&NewLevel10Manager::CoalDrop>("CoalDrop"),
                         op<&NewLevel10Manager::ReverseButtonOn>("ReverseButtonOn"),
                         op<&NewLevel10Manager::OnClick_ReverseButton>("OnClick_ReverseButton"),
                         op<&NewLevel10Manager::DigInButtonOn>("DigInButtonOn"),
                         op<&NewLevel10Manager::LevelComplete>("LevelComplete"),
                         op<&NewLevel10Manager::ExcavatorFadedOut>("ExcavatorFadedOut"),
                         op<&NewLevel10Manager::ExcavatorFadedIn>("ExcavatorFadedIn")}));

void NewLevel10Manager::onStart() {
    instance = this;
    Counter = 0;
    invoke("TruckStart", 3);
}

void NewLevel10Manager::TruckStart() {
    newExcavator->needVehicle().setEnabled(true);
    newExcavator->needBody().setKinematic(false);
}

void NewLevel10Manager::ExcavatorStop() {
    screenFader.needObject().setActive(true);
    Engine::current().tweenFade(*screenFader, 1, 1, this, "ExcavatorFadedOut");
}

// Behind the black screen: park the excavator in its digging pose and cut to the digging view.
void NewLevel10Manager::ExcavatorFadedOut() {
    parkVehicle(newExcavator);
    Engine::current().tweenMoveLocal(*newExcavator, kDigPosition, 0.1);
    Engine::current().tweenRotateLocal(*newExcavator, kDigRotation, 0.1);
    vehicleController->setActive(false);
    secondaryCamera.needObject().setActive(true);
    Engine::current().tweenFade(*screenFader, 0, 1, this, "ExcavatorFadedIn");
}

void NewLevel10Manager::ExcavatorFadedIn() {
    screenFader.needObject().setActive(false);
    digInBtn->setActive(true);
    Collider* flat = nullptr;
    for (auto& c : newExcavator->colliders)
        if (c->kind == phys::ShapeKind::Box2D) flat = c.get();
    if (!flat) throw ConfigFault(&newExcavator, -1, "has no two-dimensional box collider");
    flat->setEnabled(false);
}

// Each dig button hides itself when pressed, so that one button is offered at a time; the
// manager shows the next one when its step is due.
void NewLevel10Manager::OnClick_DigInButton() {
    digInBtn->setActive(false);
    if (Counter == 0)
        newExcavator->needAnimator().enabled = true;  // starts from its default state
    else if (Counter >= 1 && Counter <= 3)
        newExcavator->needAnimator().play("DigIn");
    invoke("DigOutBtnActive", 3);
}

void NewLevel10Manager::DigOutBtnActive() {
    digOutBtn->setActive(true);
}

void NewLevel10Manager::OnClick_DigOutButton() {
    digOutBtn->setActive(false);
    newExcavator->needAnimator().play("DigOut");
    invoke("CoalDrop", 3.6);
}

void NewLevel10Manager::CoalDrop() {
    ObjRef* loads[4] = {&excavatorCoal1, &excavatorCoal2, &excavatorCoal3, &excavatorCoal4};
    if (Counter >= 0 && Counter <= 3) {
        (*loads[Counter])->setActive(true);
        Engine::current().tweenScaleY(*truckCoal, kCoalHeapScale[Counter], 0.8);
    }
    invoke("ReverseButtonOn", 0.8);
}

void NewLevel10Manager::ReverseButtonOn() {
    if (Counter >= 0 && Counter <= 2) {
        reverseBtn->setActive(true);
    } else {
        eng::log("LEVEL COMPLETED");
        if (Counter >= 3) invoke("LevelComplete", 1);
    }
}

void NewLevel10Manager::OnClick_ReverseButton() {
    reverseBtn->setActive(false);
    newExcavator->needAnimator().play("Reverse");
    ++Counter;
    invoke("DigInButtonOn", 5);
}

void NewLevel10Manager::DigInButtonOn() {
    digInBtn->setActive(true);
}

void NewLevel10Manager::LevelComplete() {
    GameController::instance->NewLevel10CompleteHandler();
}

}  // namespace coal::game
