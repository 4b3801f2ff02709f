// The driving levels: 1 (fuel), 3 (mining area), 7 (conveyor belt, in the cave), 8 (dumper
// area), 9 (the excavator), 10 (refinery), 11 (laboratory) and 12 (the city). Every position is
// relative to the level's own square of ground; each course snakes along Z in columns 40 m
// apart, so the vehicle only ever drives straight ahead or turns into the next column.
#include <vector>

#include "levelflow/checkpoint_handler.h"
#include "levels/ambient.h"
#include "levels/excavator_stop_point_check.h"
#include "levels/level10_manager.h"
#include "levels/level12_manager.h"
#include "levels/level12_timer_manager.h"
#include "levels/level13_manager.h"
#include "levels/level2_manager.h"
#include "levels/level4_manager.h"
#include "levels/level8_manager.h"
#include "levels/level9_manager.h"
#include "levels/new_level10_manager.h"
#include "levels/time_count.h"
#include "scenes/level_build.h"
#include "scenes/scene_parts.h"

namespace coal::game {

namespace {

constexpr float kGap = 40;     // metres between checkpoints
constexpr float kRunUp = 15;   // the vehicle starts this far before checkpoint 0
constexpr int kPerColumn = 6;  // checkpoints per straight column of a course

// A level's own button in the middle of the screen, hidden: the courses here end without it.
SceneObject* hiddenButton(Engine& e, SceneObject* parent, const char* name, const char* sprite,
                          Binding click) {
    SceneObject* btn = uiButton(e, parent, name, sprite, {0, -300}, click);
    btn->setActive(false);
    return btn;
}

SceneObject* prop(Engine& e, SceneObject* parent, const char* name, Vec3 at, Vec3 scale) {
    SceneObject* p = e.create(name, parent);
    p->position = at;
    p->scale = scale;
    return p;
}

// The checkpoints of a course in driving order, `kGap` apart: columns of `kPerColumn` along +Z,
// then -Z, and so on, each column `kGap` further along +X.
std::vector<Vec3> snake(int count, Vec3 first) {
    std::vector<Vec3> points;
    for (int i = 0; i < count; ++i) {
        const int column = i / kPerColumn, row = i % kPerColumn;
        const float z = column % 2 == 0 ? static_cast<float>(row) * kGap
                                        : static_cast<float>(kPerColumn - 1 - row) * kGap;
        points.push_back({first.x + kGap * static_cast<float>(column), 0, first.z + z});
    }
    return points;
}

struct Course {
    SceneObject* root;
    std::vector<Vec3> points;
    Vec3 start;  // where the vehicle stands, facing +Z towards checkpoint 0
};

Course course(Engine& e, SceneObject* parent, ObjArray& out, int count, Vec3 first) {
    Course c{e.create("Course", parent), snake(count, first), first - Vec3{0, 0, kRunUp}};
    for (size_t i = 0; i < c.points.size(); ++i)
        out.push_back(checkpoint(e, c.root, c.points[i], i == 0));
    return c;
}

// The arrow over the vehicle that points at the checkpoint to reach next.
void wayArrow(Engine& e, SceneObject* vehicleObj) {
    SceneObject* arrow = e.create("WayPointArrow", vehicleObj);
    arrow->position = {0, 4.5f, 1};
    e.add<wayPointArrow>(*arrow);
}

void wind(Engine& e, SceneObject* parent) {
    SceneObject* w = e.create("Wind", parent);
    w->addSound("wind", true, 0.5f);
    e.add<WindSoundManager>(*w)->windSound = w;
}

// A heap of coal that rings when something lands on it and keeps what landed there.
SceneObject* coalHeap(Engine& e, SceneObject* parent, const char* name, Vec3 at) {
    SceneObject* heap = e.create(name, parent, "CoalRocks");
    heap->position = at;
    heap->addBox({3, 1.5f, 3}, {0, 0.75f, 0});
    heap->addSound("coal_hit");
    e.add<CoalHitSoundManager>(*heap)->coalHitSound = heap;
    return heap;
}

}  // namespace

// Level index 1: collect the checkpoints and load the fuel at the last one.
void buildLevel1(LevelBuild& b) {
    Engine& e = b.engine;
    SceneObject* site = anchor(b, "Level2 Site");
    auto* m = e.add<Level2Manager>(*e.create("Level2Manager", site));
    Course c = course(e, site, m->checkpoints, 4, {0, 0, -60});
    SceneObject* truck =
        vehicle(e, site, {"Truck", "Truck", c.start, 0, 6000, {2.4f, 1.6f, 6}, true});
    m->truck = truck;
    SceneObject* barrels = prop(e, truck, "TruckBarrels", {0, 2.4f, -1.8f}, {1.8f, 1, 1.8f});
    barrels->setActive(false);
    m->truckBarrels = barrels;
    wayArrow(e, &*m->truck);
    // The fuel barrels wait beside the last checkpoint, clear of the road.
    const Vec3 last = c.points.back();
    m->groundBarrels = prop(e, site, "GroundBarrels", last + Vec3{9, 0, 0}, {1.8f, 1, 1.8f});
    drivingControls(e, b.controls, "VehicleUI", &*m->truck);
    m->screenFader = fader(e, b.controls, "ScreenFader", 1);
}

// Level index 3: drive to the mining area.
void buildLevel3(LevelBuild& b) {
    Engine& e = b.engine;
    SceneObject* site = anchor(b, "Level4 Site");
    auto* m = e.add<Level4Manager>(*e.create("Level4Manager", site));
    Course c = course(e, site, m->checkpoints, 7, {-20, 0, -100});
    m->truck = vehicle(e, site, {"Truck", "Truck", c.start, 0, 6000, {2.4f, 1.6f, 6}, false});
    wayArrow(e, &*m->truck);
    wind(e, site);
    drivingControls(e, b.controls, "VehicleUI", &*m->truck);
}

// Level index 7 (cave): bring the loaded dumper truck to the conveyor belt.
void buildLevel7(LevelBuild& b) {
    Engine& e = b.engine;
    SceneObject* site = anchor(b, "Level8 Site");
    auto* m = e.add<Level8Manager>(*e.create("Level8Manager", site));
    Course c = course(e, site, m->checkpoints, 9, {-20, 0, -100});
    SceneObject* dumper =
        vehicle(e, site, {"DumperTruck", "Truck", c.start, 0, 9000, {2.6f, 1.8f, 7}, false});
    m->dumperTruck = dumper;
    m->dumperCoal = prop(e, dumper, "DumperCoal", {0, 2.8f, -1}, {2.2f, 0.6f, 4});
    wayArrow(e, &*m->dumperTruck);
    // The conveyor belt past the last checkpoint, off to the side of the turn-in.
    prop(e, site, "ConveyorBelt", c.points.back() + Vec3{12, 0, 0}, {3, 2, 20});
    // Mine lamps along the tunnel; the first bay's lamp is out.
    for (int i = 0; i < 3; ++i) {
        SceneObject* lamp = e.create("MineLamp", site);
        lamp->position = c.points[static_cast<size_t>(i * 3)] + Vec3{-8, 4, 0};
        auto* toggle = e.add<LightToggle>(*lamp);
        toggle->LightSource = e.create("Light", lamp);
        toggle->ToggleLight = i != 0;
    }
    m->vehicleUI = drivingControls(e, b.controls, "VehicleUI", &*m->dumperTruck);
    // Nothing offers the unload button: the course's end unloads in the cutscene.
    m->unloadBtn = hiddenButton(e, b.controls, "UnloadBtn", "unload",
                                Engine::bindingTo(*m, "OnClick_UnloadBtn"));
    m->screenFader = fader(e, b.controls, "ScreenFader", 1);
}

// Level index 8: drive the dumper truck to the dumper area.
void buildLevel8(LevelBuild& b) {
    Engine& e = b.engine;
    SceneObject* site = anchor(b, "Level9 Site");
    auto* m = e.add<Level9Manager>(*e.create("Level9Manager", site));
    Course c = course(e, site, m->checkpoints, 7, {-20, 0, -100});
    m->dumperTruck =
        vehicle(e, site, {"DumperTruck", "Truck", c.start, 0, 9000, {2.6f, 1.8f, 7}, false});
    wayArrow(e, &*m->dumperTruck);
    prop(e, site, "DumperArea", c.points.back() + Vec3{14, 0, 0}, {12, 0.1f, 12});
    wind(e, site);
    m->vehicleUI = drivingControls(e, b.controls, "VehicleUI", &*m->dumperTruck);
    // Nothing offers the load button: the course's end completes the level.
    hiddenButton(e, b.controls, "LoadBtn", "load", Engine::bindingTo(*m, "OnClick_LoadBtn"));
}

// Level index 9: drive the excavator to its digging point beside the dumper truck and load it.
void buildLevel9(LevelBuild& b) {
    Engine& e = b.engine;
    SceneObject* site = anchor(b, "NewLevel10 Site");
    auto* m = e.add<NewLevel10Manager>(*e.create("NewLevel10Manager", site));

    // The digging pose is given in the excavator's parent frame, so the parent sits where that
    // pose lands on the digging point (on the ground at the site's centre).
    const Vec3 dig{0, 0, 0};
    SceneObject* yard = e.create("ExcavatorYard", site);
    yard->position = dig - NewLevel10Manager::kDigPosition;

    // The excavator comes in along +X, 30 m out, towards the digging point.
    const Vec3 startLocal = NewLevel10Manager::kDigPosition - Vec3{30, 0, 0};
    SceneObject* ex =
        vehicle(e, yard, {"NewExcavator", "", startLocal, 90, 12000, {3, 2, 5}, true});
    ex->addBox2D({3, 2}, {0, 1.8f, 2.6f});  // the bucket's face
    ex->addAnimator().enabled = false;      // the first dig-in starts it from its default state
    m->newExcavator = ex;

    SceneObject* point = e.create("DiggingPoint", site);
    point->position = dig;
    point->addBox({8, 4, 8}, {0, 2, 0}, true);
    e.add<ExcavatorStopPointCheck>(*point);

    // The dumper truck to fill, parked across the excavator's reach; its heap grows per drop.
    SceneObject* dumper = e.create("LoadingDumper", site);
    dumper->position = dig + Vec3{14, 0, 0};
    dumper->addBox({2.6f, 2.6f, 7}, {0, 1.3f, 0});
    SceneObject* heap = prop(e, dumper, "TruckCoal", {0, 2.7f, -1}, {2.2f, 0.05f, 4});
    m->truckCoal = heap;
    const char* loads[4] = {"ExcavatorCoal1", "ExcavatorCoal2", "ExcavatorCoal3", "ExcavatorCoal4"};
    ObjRef* fields[4] = {&m->excavatorCoal1, &m->excavatorCoal2, &m->excavatorCoal3,
                         &m->excavatorCoal4};
    for (int i = 0; i < 4; ++i) {
        SceneObject* load = prop(e, dumper, loads[i], {0, 3, -2.5f + 1.6f * static_cast<float>(i)},
                                 {1.2f, 0.6f, 1.2f});
        load->setActive(false);
        *fields[i] = load;
    }
    coalHeap(e, site, "CoalPile", dig + Vec3{0, 0, 14});
    wind(e, site);

    SceneObject* cam = e.create("SecondaryCamera", site);
    cam->position = dig + Vec3{-6, 7, -10};
    cam->rotation = Quat::lookRotation((dumper->position - cam->position).normalized());
    cam->addCamera();
    cam->setActive(false);
    m->secondaryCamera = cam;

    m->vehicleController = drivingControls(e, b.controls, "VehicleUI", ex);
    // One dig button at a time: each hides itself when pressed, the manager shows the next.
    m->digInBtn = workButton(e, b.controls, "DigInBtn", "dig_in",
                             Engine::bindingTo(*m, "OnClick_DigInButton"));
    m->digOutBtn = workButton(e, b.controls, "DigOutBtn", "dig_out",
                              Engine::bindingTo(*m, "OnClick_DigOutButton"));
    m->reverseBtn = workButton(e, b.controls, "ReverseBtn", "reverse",
                               Engine::bindingTo(*m, "OnClick_ReverseButton"));
    m->digInBtn->setActive(false);
    m->digOutBtn->setActive(false);
    m->reverseBtn->setActive(false);
    m->screenFader = fader(e, b.controls, "ScreenFader", 0);
}

// Level index 10: deliver the coal to the refinery.
void buildLevel10(LevelBuild& b) {
    Engine& e = b.engine;
    SceneObject* site = anchor(b, "Level10 Site");
    auto* m = e.add<Level10Manager>(*e.create("Level10Manager", site));
    Course c = course(e, site, m->checkpoints, 8, {-20, 0, -100});
    SceneObject* dumper =
        vehicle(e, site, {"DumperTruck", "Truck", c.start, 0, 9000, {2.6f, 1.8f, 7}, false});
    m->dumperTruck = dumper;
    m->truckCoal = prop(e, dumper, "TruckCoal", {0, 2.8f, -1}, {2.2f, 0.6f, 4});
    wayArrow(e, &*m->dumperTruck);
    prop(e, site, "Refinery", c.points.back() + Vec3{20, 0, 0}, {10, 12, 10});
    wind(e, site);
    m->vehicleUI = drivingControls(e, b.controls, "VehicleUI", &*m->dumperTruck);
    // Nothing offers the unload button: the course's end hands over at once.
    m->unloadBtn = hiddenButton(e, b.controls, "UnloadBtn", "unload",
                                Engine::bindingTo(*m, "OnClick_UnloadBtn"));
    m->screenFader = fader(e, b.controls, "ScreenFader", 1);
}

// Level index 11: the coal to the laboratory, then the report after an ad or a countdown.
void buildLevel11(LevelBuild& b) {
    Engine& e = b.engine;
    SceneObject* site = anchor(b, "Level12 Site");
    auto* m = e.add<Level12Manager>(*e.create("Level12Manager", site));
    Course c = course(e, site, m->checkpoints, 8, {-20, 0, -100});
    m->truck = vehicle(e, site, {"Truck", "Truck", c.start, 0, 6000, {2.4f, 1.6f, 6}, true});
    wayArrow(e, &*m->truck);
    // The blockade closes the city road beyond the first column; the level opens it at start.
    SceneObject* block = e.create("CityBlockade", site);
    block->position = c.points[5] + Vec3{0, 0, 25};
    block->addBox({10, 2, 1}, {0, 1, 0});
    m->cityBlockade = block;
    SceneObject* lab = prop(e, site, "Laboratory", c.points.back() + Vec3{-20, 0, 0}, {12, 8, 12});
    SceneObject* ui = drivingControls(e, b.controls, "VehicleUI", &*m->truck);
    m->level12AllItems = {c.root, ui};

    SceneObject* cut = e.create("Level12CutScene", site);
    cut->position = c.points.back() + Vec3{-6, 5, -12};
    cut->rotation = Quat::lookRotation((lab->position - cut->position).normalized());
    cut->addCamera();
    cut->addAnimator().play("LabArrival");
    cut->setActive(false);
    m->level12CutScene = cut;

    // The report pop-up slides in from the bottom when the cut-scene ends.
    SceneObject* pop = uiPanel(e, b.controls, "AdPopUp", "report_offer", true);
    auto* slide = e.add<UISlideIn>(*pop);
    slide->slideType = SlideType::FromBottom;
    slide->smooth = 0.2f;
    auto* tm = e.add<Level12TimerManager>(*pop);
    uiButton(e, pop, "WatchAdBtn", "watch_ad", {-200, -250},
             Engine::bindingTo(*tm, "OnClick_WatchAd"));
    uiButton(e, pop, "SkipBtn", "skip", {200, -250}, Engine::bindingTo(*tm, "Skip"));
    tm->networkErrorPopUp = uiPanel(e, pop, "NetworkErrorPopUp", "network_error", false);
    SceneObject* timer = uiPanel(e, pop, "TimerPanel", "timer", false);
    auto* count = e.add<TimeCount>(*timer);
    SceneObject* digits = e.create("AdTimerText", timer);
    digits->addRect();
    digits->addText("30").size = 200;
    count->AdTimerText = digits;
    tm->timer = timer;
    tm->report = uiPanel(e, pop, "LabReport", "lab_report", false);
    tm->level12 = &*m->truck;
    pop->setActive(false);
    m->AdpopUp = pop;
}

// Level index 12, the last: deliver the coal to the merchant in the city.
void buildLevel12(LevelBuild& b) {
    Engine& e = b.engine;
    SceneObject* site = anchor(b, "Level13 Site");
    auto* m = e.add<Level13Manager>(*e.create("Level13Manager", site));
    Course c = course(e, site, m->checkpoints, 17, {-40, 0, -100});
    m->truck = vehicle(e, site, {"Truck", "Truck", c.start, 0, 6000, {2.4f, 1.6f, 6}, true});
    wayArrow(e, &*m->truck);
    // The road block stands across the road into the city, between the last two columns; the
    // level opens it at its start.
    SceneObject* block = e.create("CityBlockade", site);
    block->position = (c.points[11] + c.points[12]) * 0.5f;
    block->addBox({1, 2, 10}, {0, 1, 0});
    m->cityBlockade = block;
    prop(e, site, "MerchantYard", c.points.back() + Vec3{0, 0, -20}, {12, 0.1f, 12});
    wind(e, site);
    m->vehicleUI = drivingControls(e, b.controls, "VehicleUI", &*m->truck);
}

}  // namespace coal::game
