/*
 * Drives the excavator to its digging point, then runs a chain of button presses and delayed
 * calls: dig in, dig out, drop, reverse. Each step schedules the next, and Counter, shared by them
 * all, tells which cycle is running. A pair of fades hides the cut from driving to digging; their
 * completions park the vehicle, change the view and offer the first button. The fourth drop leads
 * to LevelComplete instead of another reverse.
 */
#include "levels/new_level10_manager.h"

#include "levels/game_controller.h"
#include "levels/park_vehicle.h"

namespace coal::game {

COAL_DESCRIBE(
    NewLevel10Manager,
    (std::vector<FieldInfo>{
        COAL_FIELD(NewLevel10Manager, newExcavator), COAL_FIELD(NewLevel10Manager, digInBtn),
        COAL_FIELD(NewLevel10Manager, digOutBtn), COAL_FIELD(NewLevel10Manager, reverseBtn),
        COAL_FIELD(NewLevel10Manager, screenFader),
        COAL_FIELD(NewLevel10Manager, vehicleController),
        COAL_FIELD(NewLevel10Manager, secondaryCamera),
        COAL_FIELD(NewLevel10Manager, excavatorCoal1),
        COAL_FIELD(NewLevel10Manager, excavatorCoal2),
        COAL_FIELD(NewLevel10Manager, excavatorCoal3),
        COAL_FIELD(NewLevel10Manager, excavatorCoal4), COAL_FIELD(NewLevel10Manager, truckCoal),
        COAL_FIELD(NewLevel10Manager, Counter), COAL_STATIC(NewLevel10Manager, instance)}),
    (std::vector<OpInfo>{
        COAL_OP(NewLevel10Manager, TruckStart), COAL_OP(NewLevel10Manager, ExcavatorStop),
        COAL_OP(NewLevel10Manager, OnClick_DigInButton),
        COAL_OP(NewLevel10Manager, DigOutBtnActive),
        COAL_OP(NewLevel10Manager, OnClick_DigOutButton), COAL_OP(NewLevel10Manager, CoalDrop),
        COAL_OP(NewLevel10Manager, ReverseButtonOn),
        COAL_OP(NewLevel10Manager, OnClick_ReverseButton),
        COAL_OP(NewLevel10Manager, DigInButtonOn), COAL_OP(NewLevel10Manager, LevelComplete),
        COAL_OP(NewLevel10Manager, ExcavatorFadedOut),
        COAL_OP(NewLevel10Manager, ExcavatorFadedIn)}));

void NewLevel10Manager::onStart() {
    instance = this;
    Counter = 0;
    invoke<&NewLevel10Manager::TruckStart>(3);
}

void NewLevel10Manager::TruckStart() {
    newExcavator->needVehicle().setEnabled(true);
    // A kinematic body ignores forces, so the controller could not drive the excavator without
    // this. parkVehicle turns it back at the digging point.
    newExcavator->needBody().setKinematic(false);
}

void NewLevel10Manager::ExcavatorStop() {
    screenFader.needObject().setActive(true);
    // The completion is given by name, and the same name stands in the operation list above, so a
    // rename has to change both.
    eng::tweenFade(*screenFader, 1, 1, this, "ExcavatorFadedOut");
}

// Behind the black screen: park the excavator in its digging pose and cut to the digging view.
void NewLevel10Manager::ExcavatorFadedOut() {
    // Parking comes before the pose tweens, so that the body is already kinematic and physics does
    // not pull against them.
    parkVehicle(newExcavator);
    eng::tweenMoveLocal(*newExcavator, kDigPosition, 0.1);
    eng::tweenRotateLocal(*newExcavator, kDigRotation, 0.1);
    vehicleController->setActive(false);
    secondaryCamera.needObject().setActive(true);
    eng::tweenFade(*screenFader, 0, 1, this, "ExcavatorFadedIn");
}

void NewLevel10Manager::ExcavatorFadedIn() {
    screenFader.needObject().setActive(false);
    digInBtn->setActive(true);
    Collider* flat = nullptr;
    // The loop does not stop at a match, so with several such colliders the last one is switched
    // off.
    for (auto& c : newExcavator->colliders)
        if (c->kind == phys::ShapeKind::Box2D) flat = c.get();
    if (!flat) throw ConfigFault(&newExcavator, -1, "has no two-dimensional box collider");
    flat->setEnabled(false);
}

// Each dig button hides itself when pressed, so that one button is offered at a time; the
// manager shows the next one when its step is due.
void NewLevel10Manager::OnClick_DigInButton() {
    digInBtn->setActive(false);
    // The first cycle has only to enable the animator; cycles with Counter 1 to 3 play the dig by
    // name.
    if (Counter == 0)
        newExcavator->needAnimator().enabled = true;  // starts from its default state
    else if (Counter >= 1 && Counter <= 3)
        newExcavator->needAnimator().play("DigIn");
    invoke<&NewLevel10Manager::DigOutBtnActive>(3);
}

void NewLevel10Manager::DigOutBtnActive() {
    digOutBtn->setActive(true);
}

void NewLevel10Manager::OnClick_DigOutButton() {
    digOutBtn->setActive(false);
    newExcavator->needAnimator().play("DigOut");
    invoke<&NewLevel10Manager::CoalDrop>(3.6);
}

void NewLevel10Manager::CoalDrop() {
    // Pointers to the four fields let Counter pick the load: at 2, excavatorCoal3 appears and
    // truckCoal grows to a Y scale of 0.12423972. The range check guards both four-entry arrays.
    ObjRef* loads[4] = {&excavatorCoal1, &excavatorCoal2, &excavatorCoal3, &excavatorCoal4};
    if (Counter >= 0 && Counter <= 3) {
        (*loads[Counter])->setActive(true);
        eng::tweenScaleY(*truckCoal, kCoalHeapScale[Counter], 0.8);
    }
    invoke<&NewLevel10Manager::ReverseButtonOn>(0.8);
}

void NewLevel10Manager::ReverseButtonOn() {
    // The four drops find Counter at 0, 1, 2 and 3. The first three offer the reverse button, and
    // the fourth schedules the completion.
    if (Counter >= 0 && Counter <= 2) {
        reverseBtn->setActive(true);
    } else {
        eng::log("LEVEL COMPLETED");
        if (Counter >= 3) invoke<&NewLevel10Manager::LevelComplete>(1);
    }
}

void NewLevel10Manager::OnClick_ReverseButton() {
    reverseBtn->setActive(false);
    newExcavator->needAnimator().play("Reverse");
    // Counted here and not at the drop, so that CoalDrop and ReverseButtonOn see the same number
    // within a cycle.
    ++Counter;
    invoke<&NewLevel10Manager::DigInButtonOn>(5);
}

void NewLevel10Manager::DigInButtonOn() {
    digInBtn->setActive(true);
}

void NewLevel10Manager::LevelComplete() {
    GameController::instance->NewLevel10CompleteHandler();
}

}  // namespace coal::game
