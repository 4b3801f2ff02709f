// The levels that begin on foot: level 0 (find the truck), 2 (drive to the shop, wear the
// safety gear), 4 (board the dumper truck), 5 (the mining machine) and 6 (bring the dumper
// truck back). Every position is relative to the level's own square of ground.
#include <cmath>

#include "levelflow/checkpoint_handler.h"
#include "levelflow/game_controller.h"
#include "levels/level3_manager.h"
#include "levels/level5_manager.h"
#include "levels/level6_manager.h"
#include "levels/level7_manager.h"
#include "levels/pointer_hit.h"
#include "levels/rotator_collision.h"
#include "scenes/level_build.h"
#include "scenes/scene_parts.h"

namespace coal::game {

namespace {

constexpr float kEyeHeight = 1.6f;

// The door sound played on boarding, beside its manager.
SceneObject* doorSound(Engine& e, SceneObject* parent) {
    SceneObject* sound = e.create("DoorOpenSound", parent);
    sound->addSound("door_open");
    return sound;
}

struct Walker {
    SceneObject* body;
    SceneObject* camera;
    PointerHit* pointer;
};

// The first-person character with the pointer on it; the camera child at eye height.
Walker walker(Engine& e, SceneObject* parent, const char* name, Vec3 at, float yawDeg,
              SceneObject* instruction) {
    SceneObject* w = e.create(name, parent);
    w->position = at;
    w->rotation = Quat::fromEuler({0, yawDeg, 0});
    SceneObject* cam = e.create("FirstPersonCamera", w);
    cam->position = {0, kEyeHeight, 0};
    cam->addCamera();
    w->addWalker(cam).yaw = yawDeg;
    auto* p = e.add<PointerHit>(*w);
    p->fpsCam = cam;
    p->Instruction = instruction;
    p->hat = Sprite{"helmet"};
    p->jacket = Sprite{"vest"};
    return {w, cam, p};
}

struct OnFoot {
    SceneObject* tap;
    Walker walker;
};

// The player on foot: the pointer's instruction, the enter button that the pointer offers at
// the vehicle (hidden until then), and the first-person character at the level's origin.
OnFoot onFoot(Engine& e, LevelBuild& b, SceneObject* root, const char* tapName, Binding enter) {
    SceneObject* ui = e.create("FootUI", b.controls);
    SceneObject* text = footPrompt(e, ui, "PointerInstruction");
    SceneObject* tap = uiButton(e, ui, tapName, "enter", kFootActionAt, enter);
    tap->setActive(false);
    return {tap, walker(e, root, "FPSController", {0, 0, 0}, 0, text)};
}

// Footprints every 1.5 m from `from` to `to`; no colliders, so the pointer looks through them.
SceneObject* footsteps(Engine& e, SceneObject* parent, const char* name, Vec3 from, Vec3 to) {
    SceneObject* trail = e.create(name, parent);
    Vec3 d = to - from;
    float len = std::sqrt(d.x * d.x + d.z * d.z);
    int n = static_cast<int>(len / 1.5f);
    float yaw = std::atan2(d.x, d.z) * 180.0f / 3.14159265f;
    for (int i = 0; i <= n; ++i) {
        SceneObject* step = e.create("Footstep", trail);
        float t = n ? static_cast<float>(i) / static_cast<float>(n) : 0.0f;
        step->position = {from.x + d.x * t, 0.01f, from.z + d.z * t};
        step->rotation = Quat::fromEuler({0, yaw, 0});
        step->scale = {0.3f, 0.02f, 0.4f};
    }
    return trail;
}

// A course straight along +Z from `first`, `gap` metres apart; only the first is active.
void course(Engine& e, SceneObject* parent, ObjArray& out, int count, Vec3 first, float gap) {
    for (int i = 0; i < count; ++i)
        out.push_back(
            checkpoint(e, parent, {first.x, 0, first.z + gap * static_cast<float>(i)}, i == 0));
}

std::vector<Vec3> cube(float h) {
    Vec3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                 {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    const int f[12][3] = {{0, 1, 2}, {0, 2, 3}, {4, 6, 5}, {4, 7, 6}, {0, 4, 5}, {0, 5, 1},
                          {3, 2, 6}, {3, 6, 7}, {0, 3, 7}, {0, 7, 4}, {1, 5, 6}, {1, 6, 2}};
    std::vector<Vec3> tris;
    for (auto& t : f)
        for (int k : t)
            tris.push_back(p[k]);
    return tris;
}

// The part of a dumper truck that counts through a course: the checkpoints react to "Truck",
// while the pointer sees the "DumperTruck" chassis around it.
void courseBody(Engine& e, SceneObject* truck) {
    SceneObject* core = e.create("DumperTruckCore", truck, "Truck");
    core->addBox({1.6f, 0.8f, 4.0f}, {0, 1.6f, 0});
}

std::vector<SceneObject*> tyres(Engine& e, SceneObject* v, const char* name) {
    std::vector<SceneObject*> out;
    for (const Vec3& w : kWheels) {
        SceneObject* t = e.create(name, v);
        t->position = {w.x * 1.05f, 0.45f, w.z};
        t->addMesh(cube(0.4f));
        out.push_back(t);
    }
    return out;
}

}  // namespace

// Level 0: follow the footsteps to the truck and look at it to get in.
void buildLevel0(LevelBuild& b) {
    Engine& e = b.engine;
    SceneObject* root = anchor(b, "FindTheTruck");
    const OnFoot foot =
        onFoot(e, b, root, "TapButton", Engine::bindingTo(*b.controller, "OnClick_TapButton"));
    foot.walker.pointer->tapButton = foot.tap;

    // The truck stands 30 m ahead; the trail ends at its left door.
    vehicle(e, root, {"Truck", "Truck", {3.5f, 0, 30}, 0, 6000, {2.4f, 1.6f, 6.0f}, true});
    footsteps(e, root, "Footsteps", {0, 0, 1.5f}, {1.2f, 0, 29});
}

// Level 2: drive to the shop, then wear a helmet and a vest.
void buildLevel2(LevelBuild& b) {
    Engine& e = b.engine;
    SceneObject* root = anchor(b, "ShopRun");
    SceneObject* managerObj = e.create("Level3Manager", root);
    auto* m = e.add<Level3Manager>(*managerObj);

    // Six checkpoints 40 m apart up the road; the truck 15 m before the first.
    SceneObject* cps = e.create("Checkpoints", root);
    course(e, cps, m->checkpoints, 6, {0, 0, -100}, 40);
    m->truck =
        vehicle(e, root, {"Truck", "Truck", {0, 0, -115}, 0, 6000, {2.4f, 1.6f, 6.0f}, true});

    SceneObject* drive = drivingControls(e, b.controls, "TruckControls", m->truck.get());
    SceneObject* truckCam = e.create("TruckCamera", m->truck.get());
    truckCam->position = {0, 3.5f, -7};
    truckCam->addCamera();
    m->truckController.push_back(drive);
    m->truckController.push_back(truckCam);

    // The shop's dressing area, 30 m off the road beside the last checkpoint, so the truck
    // is out of the pointer's reach. The player stands facing the display.
    SceneObject* dress = e.create("DressUp", root);
    dress->position = {30, 0, 100};
    dress->setActive(false);
    m->dressUp = dress;

    SceneObject* dressUI = e.create("DressUpUI", b.controls);
    m->dressUpUI = dressUI;
    SceneObject* text = footPrompt(e, dressUI, "PointerInstruction");
    SceneObject* wear = uiButton(e, dressUI, "WearBtn", "helmet", kFootActionAt);
    wear->button->click = Engine::bindingTo(*m, "WearBtnClick");
    wear->setActive(false);
    m->wearBtn = wear;

    walker(e, dress, "DressingPlayer", {0, 0, 0}, 0, text);

    // The display, 2.5 m ahead at chest height: helmet, red, yellow and orange vests.
    SceneObject* shelf = e.create("GearShelf", dress);
    shelf->position = {0, 0, 3.2f};
    shelf->addBox({5, 1.0f, 0.6f}, {0, 0.5f, 0});
    auto gear = [&](const char* name, const char* tag, float x, Vec3 size) {
        SceneObject* g = e.create(name, dress, tag);
        g->position = {x, 1.0f + size.y / 2, 3.2f};
        g->addBox(size);
        return g;
    };
    m->yellowHelmet = gear("YellowHelmet", "Helmet", -1.8f, {0.4f, 0.35f, 0.4f});
    m->redVest = gear("RedVest", "Jacket", -0.6f, {0.7f, 0.9f, 0.2f});
    m->yellowVest = gear("YellowVest", "Jacket", 0.6f, {0.7f, 0.9f, 0.2f});
    m->orangeVest = gear("OrangeVest", "Jacket", 1.8f, {0.7f, 0.9f, 0.2f});

    SceneObject* fade = fader(e, b.controls, "ScreenFader");
    m->screenFader = fade;
    SceneObject* sound = e.create("WearSound", managerObj);
    sound->addSound("wear");
    m->wearBtnSound = sound;
}

// Level 4: walk to the dumper truck, board it and drive the course.
void buildLevel4(LevelBuild& b) {
    Engine& e = b.engine;
    SceneObject* root = anchor(b, "DumperRun");
    SceneObject* managerObj = e.create("Level5Manager", root);
    auto* m = e.add<Level5Manager>(*managerObj);

    const OnFoot foot = onFoot(e, b, root, "EnterBtn", Engine::bindingTo(*m, "OnClick_Tap"));
    m->tapButton = foot.tap;
    m->fpsController = foot.walker.body;

    SceneObject* dumper = vehicle(
        e, root, {"DumperTruck", "DumperTruck", {4, 0, 20}, 0, 8000, {2.6f, 1.8f, 6.4f}, true});
    m->dumperTruck = dumper;
    courseBody(e, dumper);
    // The door's blocking volume sticks out of the left side.
    SceneObject* door = e.create("DumperDoorCollider", dumper, "DumperTruck");
    door->position = {-1.45f, 1.7f, 1.2f};
    door->addBox({0.3f, 1.6f, 1.4f});
    m->doorCollider = door;
    m->footsteps = footsteps(e, root, "Footsteps", {0, 0, 1.5f}, {2.1f, 0, 20.5f});

    SceneObject* cps = e.create("Checkpoints", root);
    course(e, cps, m->checkpoints, 4, {4, 0, 35}, 40);

    SceneObject* arrow = e.create("TruckArrow", root);
    arrow->position = {4, 5, 28};
    arrow->setActive(false);
    m->truckArrow = arrow;

    SceneObject* driving =
        drivingControls(e, b.controls, "DumperVehicleControls", m->dumperTruck.get());
    driving->setActive(false);
    m->vehicleController = driving;
    m->screenFader = fader(e, b.controls, "ScreenFader");
    m->doorOpenSound = doorSound(e, managerObj);
}

// Level 5: board the mining machine, drive the rotor into the coal face and mine.
void buildLevel5(LevelBuild& b) {
    Engine& e = b.engine;
    SceneObject* root = anchor(b, "MiningRun");
    SceneObject* managerObj = e.create("Level6Manager", root);
    auto* m = e.add<Level6Manager>(*managerObj);

    const OnFoot foot =
        onFoot(e, b, root, "EnterMachineBtn", Engine::bindingTo(*m, "OnClick_TapButton"));
    m->tapButton = foot.tap;
    m->FPSController = foot.walker.body;

    // The rotor's controls and progress bar.
    SceneObject* rotate = workButton(e, b.controls, "RotateBtn", "rotate");
    rotate->setActive(false);
    SceneObject* slider = e.create("MiningProgress", b.controls);
    place(slider, {0.5f, 1}, {0, -110}, {900, 46});
    slider->setActive(false);
    SceneObject* fill = e.create("MiningProgressFill", slider);
    fill->addImage("progress").setFill(0);

    SceneObject* machine = vehicle(
        e, root, {"MiningMachine", "MinerMachine", {4, 0, 20}, 0, 12000, {2.8f, 2.0f, 6.0f}, true});
    m->miningMachineTruck = machine;
    // The rotor's reach runs 2 m past the front of the chassis. The spinning blade is the rotor
    // itself: its box is the trigger that meets the coal, so disabling it when the mining is
    // done ends the contact and the rotate button stays hidden.
    SceneObject* rotor = e.create("Rotor", machine);
    rotor->position = {0, 1.8f, 4.0f};
    rotor->addBox({2.8f, 2.2f, 2.0f}, {}, true);
    rotor->addAnimator().enabled = false;
    auto* rot = e.add<RotatorCollision>(*rotor);
    rot->rotatorBlade = rotor;
    SceneObject* spray = e.create("CoalParticles", rotor);
    spray->addParticles();
    rot->coalParticles = spray;
    SceneObject* door = e.create("MachineDoorCollider", machine, "MinerMachine");
    door->position = {-1.55f, 1.8f, 0.5f};
    door->addBox({0.3f, 1.6f, 1.4f});
    const std::vector<SceneObject*> tires = tyres(e, machine, "MachineTire");
    m->miningMachineDoorCollider = door;
    for (SceneObject* t : tires)
        m->machineTires.push_back(t);
    rot->rotateButton = rotate;
    rotate->button->press = Engine::bindingTo(*rot, "OnPressRotatorBtn");
    rotate->button->release = Engine::bindingTo(*rot, "OnReleaseRotatorBtn");
    rot->slider = slider;
    rot->sliderFiller = fill;
    SceneObject* s1 = e.create("MiningSound1", rot->rotatorBlade.get());
    s1->addSound("rotor", true);
    SceneObject* s2 = e.create("MiningSound2", rot->rotatorBlade.get());
    s2->addSound("coal_crush", true);
    rot->sound1 = s1;
    rot->sound2 = s2;

    m->footsteps = footsteps(e, root, "Footsteps", {0, 0, 1.5f}, {2.0f, 0, 20.5f});

    // The coal face across the tunnel 25 m ahead of the machine: the blade touches it with
    // the rotor's reach inside it.
    SceneObject* coal = e.create("CoalFace", root, "CoalRocks");
    coal->position = {4, 2, 46};
    coal->addBox({14, 4, 2});

    SceneObject* arrowDoor = e.create("ArrowDoor", root);
    arrowDoor->position = {2.0f, 3.5f, 20.5f};
    m->arrowDoor = arrowDoor;
    SceneObject* arrow = e.create("ArrowToCoal", root);
    arrow->position = {4, 5, 32};
    arrow->setActive(false);
    m->arrow = arrow;

    SceneObject* driving =
        drivingControls(e, b.controls, "MachineVehicleControls", m->miningMachineTruck.get());
    driving->setActive(false);
    m->vehicleController = driving;
    m->screenFader = fader(e, b.controls, "ScreenFader");
    m->doorOpenSound = doorSound(e, managerObj);
}

// Level 6: walk to the parked dumper truck, board it and drive it back.
void buildLevel6(LevelBuild& b) {
    Engine& e = b.engine;
    SceneObject* root = anchor(b, "DumperReturn");
    SceneObject* managerObj = e.create("Level7Manager", root);
    auto* m = e.add<Level7Manager>(*managerObj);

    const OnFoot foot = onFoot(e, b, root, "EnterBtn", Engine::bindingTo(*m, "OnClick_tapButton"));
    m->tapButton = foot.tap;
    m->FPSController = foot.walker.body;

    // The parked truck that the player walks to, and the drivable one in its place.
    const Vec3 park{4, 0, 20};
    SceneObject* dummy = e.create("DummyDumperTruck", root, "DumperTruck");
    dummy->position = park;
    dummy->addBox({2.6f, 1.8f, 6.4f}, {0, 1.7f, 0});
    m->dummyTruck = dummy;
    SceneObject* door = e.create("DumperDoorCollider", root, "DumperTruck");
    door->position = {park.x - 1.45f, 1.7f, park.z + 1.2f};
    door->addBox({0.3f, 1.6f, 1.4f});
    m->doorCollider = door;

    SceneObject* truck =
        vehicle(e, root, {"DumperTruck", "DumperTruck", park, 0, 8000, {2.6f, 1.8f, 6.4f}, true});
    courseBody(e, truck);
    const std::vector<SceneObject*> tires = tyres(e, truck, "DumperTire");
    SceneObject* coal = e.create("DumperCoal", truck);
    coal->position = {0, 2.9f, -1.0f};
    coal->setActive(false);
    truck->setActive(false);
    m->dumperTruck = truck;
    for (SceneObject* t : tires)
        m->truckTires.push_back(t);
    m->dumperCoal = coal;
    m->footSteps = footsteps(e, root, "Footsteps", {0, 0, 1.5f}, {2.1f, 0, 20.5f});

    SceneObject* holder = e.create("CheckPointHolder", root);
    holder->setActive(false);
    m->checkPointHolder = holder;
    course(e, holder, m->checkpoints, 5, {park.x, 0, park.z + 15}, 40);

    SceneObject* driving = e.create("DumperVehicleControls", b.controls);
    driving->setActive(false);
    m->vehicleController = driving;
    SceneObject* drivingUI = drivingControls(e, driving, "DumperDrivingUI", truck);
    m->vehicleUI = drivingUI;

    // Nothing in the game shows the load-coal button; it stays hidden.
    SceneObject* load = uiButton(e, b.controls, "LoadCoalBtn", "load");
    load->button->click = Engine::bindingTo(*m, "OnClick_LoadBtn");
    load->setActive(false);
    m->loadCoalBtn = load;
    m->screenFaderForCoal = fader(e, b.controls, "ScreenFaderForCoal");
    m->screenFader = fader(e, b.controls, "ScreenFader");
    m->doorOpenSound = doorSound(e, managerObj);
}

}  // namespace coal::game
