#include "scenes/scene_parts.h"

#include <iterator>
#include <string>

#include "ads/ads_network.h"
#include "frontend/level_selection.h"
#include "levels/ambient.h"
#include "levels/checkpoint_handler.h"
#include "levels/driving_gauges.h"
#include "levels/game_controller.h"
#include "platform/driving_controls.h"
#include "scenes/scenes.h"
#include "scenes/vehicle_recovery.h"
#include "scenes/world_parts.h"

namespace coal::game {

SceneObject* addAdsNetwork(Engine& e) {
    SceneObject* obj = e.create("AdsManager");
    auto* net = e.add<AdsNetwork>(*obj);
    // Every other scene value keeps the class's defaults: the public test units, the top
    // position, the standard size and both banners wanted shown.
    net->PackageName = e.packageId();
    return obj;
}

SceneObject* anchor(LevelBuild& b, const char* name) {
    SceneObject* a = b.engine.create(name, b.levelRoot);
    a->position = b.origin - b.levelRoot->worldPosition();
    return a;
}

SceneObject* levelScenery(LevelBuild& b, const char* name, bool cave) {
    Engine& e = b.engine;
    if (!b.scenery) {
        b.scenery = e.create("Level " + std::to_string(b.index) + " Scenery", b.world);
        // Its props collide as one static body, made when the level is played.
        e.gatherSolids(*b.scenery);
        b.scenery->setActive(b.index == LevelSelection::levelNumber);
        SceneObject* edge = group(e, b.scenery, "Bounds", b.origin, 330);
        banks(e, edge, 205, cave ? shade(paint::kRock, 0.9f) : shade(paint::kGrass, 0.9f));
    }
    return group(e, b.scenery, name, b.origin, 330);
}

RectTransform& place(SceneObject* o, Vec2 anchor, Vec2 at, Vec2 size, Vec2 pivot) {
    RectTransform& r = o->rect ? *o->rect : o->addRect();
    r.anchor(anchor);
    r.anchoredPosition = at;
    r.size = size;
    r.pivot = pivot;
    return r;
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
    p->addRect().stretch();
    p->addImage(sprite);
    p->setActive(active);
    return p;
}

SceneObject* uiLabel(Engine& e, SceneObject* parent, const char* name, std::string_view text,
                     Vec2 at, Vec2 size, float letters, Colour colour, TextAlign align) {
    SceneObject* t = e.create(name, parent);
    t->addRect(at).size = size;
    Text& x = t->addText(text);
    x.size = letters;
    x.colour = colour;
    x.align = align;
    return t;
}

SceneObject* wayArrow(Engine& e, SceneObject* vehicleObj) {
    SceneObject* arrow = e.create("WayPointArrow", vehicleObj);
    arrow->position = {0, 4.5f, 1};
    // It turns a look and nothing else: a run that draws nothing leaves it still, and saves a
    // turn every frame of every drive.
    if (e.drawn()) e.add<wayPointArrow>(*arrow);
    return arrow;
}

SceneObject* uiBackdrop(Engine& e, SceneObject* parent) {
    SceneObject* b = e.create("Backdrop", parent);
    b->addRect().stretch();
    b->addImage("menu_bg");
    return b;
}

SceneObject* fader(Engine& e, SceneObject* parent, const char* name, float alpha) {
    SceneObject* f = uiPanel(e, parent, name, "black", false);
    f->image->alpha = alpha;
    return f;
}

void popUpButtons(Engine& e, SceneObject* popUp, GameController& gc) {
    // Going on is the big green one on the right, where the thumb rests. Three across the
    // card, a margin at each end.
    const Vec2 size{282, 122};
    const float apart = (kCompletionCard.x - 60 - size.x) / 2;
    uiButton(e, popUp, "NextBtn", "next", {apart, -268},
             Engine::bindingTo(gc, "OnClick_NextSceneBtn"))
        ->rect->size = size;
    uiButton(e, popUp, "RestartBtn", "restart", {0, -268}, Engine::bindingTo(gc, "OnClick_Restart"))
        ->rect->size = size;
    uiButton(e, popUp, "MainMenuBtn", "home", {-apart, -268},
             Engine::bindingTo(gc, "OnClick_MainMenu"))
        ->rect->size = size;
}

SceneObject* footPrompt(Engine& e, SceneObject* parent, const char* name) {
    SceneObject* reticle = e.create("Reticle", parent);
    reticle->addRect();
    reticle->addImage("reticle");
    SceneObject* t = e.create(name, parent);
    t->addRect({0, -250});
    t->addImage("prompt_panel");
    t->addText().size = 44;
    return t;
}

SceneObject* workButton(Engine& e, SceneObject* parent, const char* name, const char* sprite,
                        Binding click) {
    SceneObject* btn = uiButton(e, parent, name, sprite, {}, click);
    place(btn, {1, 0}, {-300, 580});
    return btn;
}

const Vec3 kWheels[4] = {
    {-1.1f, 0.8f, 1.8f}, {1.1f, 0.8f, 1.8f}, {-1.1f, 0.8f, -1.8f}, {1.1f, 0.8f, -1.8f}};

// The engine's pull (N), the top speeds (m/s) and the brake (an impulse a wheel a step) of each
// kind: from standing to 50 km/h in about 6 s for the truck, braking from there to a stand in
// about 3 s; off the throttle at 50 km/h a vehicle rolls to a stop in 12-15 s.
void applyHandling(phys::VehicleDesc& d, Handling h) {
    // A laden machine's weight sits about a metre up, near the top of its frame rails: not at
    // the wheels' bottoms, where the body's origin is, which would set it upright again from
    // any tilt.
    d.centreOfMassHeight = 1.0f;
    switch (h) {
        case Handling::Truck:
            d.maxEngineForce = 15000;
            d.topSpeed = 22;
            d.reverseSpeed = 5;
            d.maxBrakeForce = 140;
            break;
        case Handling::Dumper:
            d.maxEngineForce = 19000;
            d.topSpeed = 16;
            d.reverseSpeed = 4;
            d.maxBrakeForce = 200;
            break;
        case Handling::Excavator:
            d.maxEngineForce = 16000;
            d.topSpeed = 4;
            d.reverseSpeed = 2.5f;
            d.maxBrakeForce = 300;
            d.steerEaseSpeed = 3;
            break;
        case Handling::Miner:
            d.maxEngineForce = 16000;
            d.topSpeed = 3.5f;
            d.reverseSpeed = 2;
            d.maxBrakeForce = 300;
            d.steerEaseSpeed = 3;
            break;
    }
}

SceneObject* vehicle(Engine& e, SceneObject* parent, const VehicleSpec& s) {
    SceneObject* v = e.create(s.name, parent, s.tag);
    v->position = s.at;
    v->rotation = Quat::fromEuler({0, s.yawDeg, 0});
    v->addBody(s.kinematic, s.mass);
    v->addBox(s.chassis, {0, 0.8f + s.chassis.y / 2, 0});
    phys::VehicleDesc d;
    d.wheels.assign(std::begin(kWheels), std::end(kWheels));
    applyHandling(d, s.handling);
    v->addVehicle(d).setEnabled(false);
    e.add<VehicleRecovery>(*v);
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
        Vec2 corner, at;
        const char* down;
        const char* up;
        ButtonRole role;
    };
    // Pedals under the right thumb, steering under the left, each from its own corner.
    const Pedal pedals[] = {
        {"Accelerator",
         "pedal_gas",
         {1, 0},
         {-150, 215},
         "AcceleratorDown",
         "AcceleratorUp",
         ButtonRole::Accelerator},
        {"Brake", "pedal_brake", {1, 0}, {-390, 170}, "BrakeDown", "BrakeUp", ButtonRole::Brake},
        {"SteerLeft",
         "arrow_left",
         {0, 0},
         {170, 170},
         "SteerLeftDown",
         "SteerLeftUp",
         ButtonRole::SteerLeft},
        {"SteerRight",
         "arrow_right",
         {0, 0},
         {410, 170},
         "SteerRightDown",
         "SteerRightUp",
         ButtonRole::SteerRight},
    };
    for (const Pedal& p : pedals) {
        SceneObject* btn = uiButton(e, panel, p.name, p.sprite, {}, {});
        place(btn, p.corner, p.at);
        btn->button->press = Engine::bindingTo(*controls, p.down);
        btn->button->release = Engine::bindingTo(*controls, p.up);
        btn->button->role = p.role;
    }
    // The view from the cab, under the pause button.
    SceneObject* cab = uiButton(e, panel, "CabViewBtn", "cab_view", {},
                                Engine::bindingTo(*controls, "ToggleView"));
    place(cab, {1, 1}, {-130, -240});
    // The gauges at the foot of the view, between the thumbs: the speed, and over it how far
    // the next checkpoint is (nothing when there is none to reach). Their lines are only read
    // off the screen: a run that draws nothing leaves them as they start, and saves reading the
    // speed and the course every frame of every drive.
    SceneObject* speed = e.create("Speedometer", panel);
    place(speed, {0.5f, 0}, {0, 70}, {300, 96});
    speed->addImage("prompt_panel");
    speed->addText("0 km/h").size = 54;
    SceneObject* togo = e.create("CheckpointDistance", panel);
    place(togo, {0.5f, 0}, {0, 166}, {440, 62});
    togo->addImage("prompt_panel");
    togo->addText().size = 32;
    if (e.drawn()) {
        auto* gauges = e.add<DrivingGauges>(*panel);
        gauges->vehicle = vehicle;
        gauges->speed = speed;
        gauges->distance = togo;
    }
    return panel;
}

void recoverAlong(SceneObject* vehicle, const ObjArray& course) {
    for (Behaviour* b : vehicle->behaviours())
        if (auto* r = dynamic_cast<VehicleRecovery*>(b)) r->course = course;
}

SceneObject* checkpoint(Engine& e, SceneObject* parent, Vec3 at, bool first) {
    SceneObject* cp = e.create("CheckPoint", parent, "CheckPoints");
    cp->position = at;
    cp->addBox({8, 4, 8}, {0, 2, 0}, true);
    e.add<CheckpointHandler>(*cp);
    checkpointGate(e, cp);
    cp->setActive(first);
    return cp;
}

}  // namespace coal::game
