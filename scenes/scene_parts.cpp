#include "scenes/scene_parts.h"

#include <iterator>

#include "levelflow/checkpoint_handler.h"
#include "levelflow/game_controller.h"
#include "platform/driving_controls.h"

namespace coal::game {

SceneObject* anchor(LevelBuild& b, const char* name) {
    SceneObject* a = b.engine.create(name, b.levelRoot);
    a->position = b.origin - b.levelRoot->worldPosition();
    return a;
}

SceneObject* uiButton(Engine& e, SceneObject* parent, const char* name, const char* sprite, Vec2 at,
                      Binding click) {
    SceneObject* btn = e.create(name, parent);
    btn->addRect(at);
    btn->addImage(sprite);
    btn->addButton().click = click;
    return btn;
}

SceneObject* uiPanel(Engine& e, SceneObject* parent, const char* name, const char* sprite,
                     bool active) {
    SceneObject* p = e.create(name, parent);
    p->addRect();
    p->addImage(sprite);
    p->setActive(active);
    return p;
}

SceneObject* fader(Engine& e, SceneObject* parent, const char* name, float alpha) {
    SceneObject* f = uiPanel(e, parent, name, "black", false);
    f->image->alpha = alpha;
    return f;
}

void popUpButtons(Engine& e, SceneObject* popUp, GameController& gc) {
    uiButton(e, popUp, "NextBtn", "next", {220, -300},
             Engine::bindingTo(gc, "OnClick_NextSceneBtn"));
    uiButton(e, popUp, "RestartBtn", "restart", {0, -300},
             Engine::bindingTo(gc, "OnClick_Restart"));
    uiButton(e, popUp, "MainMenuBtn", "home", {-220, -300},
             Engine::bindingTo(gc, "OnClick_MainMenu"));
}

const Vec3 kWheels[4] = {
    {-1.1f, 0.8f, 1.8f}, {1.1f, 0.8f, 1.8f}, {-1.1f, 0.8f, -1.8f}, {1.1f, 0.8f, -1.8f}};

SceneObject* vehicle(Engine& e, SceneObject* parent, const VehicleSpec& s) {
    SceneObject* v = e.create(s.name, parent, s.tag);
    v->position = s.at;
    v->rotation = Quat::fromEuler({0, s.yawDeg, 0});
    v->addBody(s.kinematic, s.mass);
    v->addBox(s.chassis, {0, 0.8f + s.chassis.y / 2, 0});
    phys::VehicleDesc d;
    d.wheels.assign(std::begin(kWheels), std::end(kWheels));
    v->addVehicle(d).setEnabled(false);
    return v;
}

SceneObject* drivingControls(Engine& e, SceneObject* parent, const char* name,
                             SceneObject* vehicle) {
    SceneObject* panel = e.create(name, parent);
    panel->addRect();
    auto* controls = e.add<DrivingControls>(*panel);
    controls->vehicle = vehicle;
    struct Pedal {
        const char* name;
        const char* sprite;
        Vec2 at;
        const char* down;
        const char* up;
    };
    // Pedals under the right thumb, steering under the left.
    const Pedal pedals[] = {
        {"Accelerator", "pedal_gas", {800, -380}, "AcceleratorDown", "AcceleratorUp"},
        {"Brake", "pedal_brake", {620, -380}, "BrakeDown", "BrakeUp"},
        {"SteerLeft", "arrow_left", {-820, -380}, "SteerLeftDown", "SteerLeftUp"},
        {"SteerRight", "arrow_right", {-640, -380}, "SteerRightDown", "SteerRightUp"},
    };
    for (const Pedal& p : pedals) {
        SceneObject* btn = uiButton(e, panel, p.name, p.sprite, p.at, {});
        btn->button->press = Engine::bindingTo(*controls, p.down);
        btn->button->release = Engine::bindingTo(*controls, p.up);
    }
    return panel;
}

SceneObject* checkpoint(Engine& e, SceneObject* parent, Vec3 at, bool first) {
    SceneObject* cp = e.create("CheckPoint", parent, "CheckPoints");
    cp->position = at;
    cp->addBox({8, 4, 8}, {0, 2, 0}, true);
    e.add<CheckpointHandler>(*cp);
    cp->setActive(first);
    return cp;
}

}  // namespace coal::game
