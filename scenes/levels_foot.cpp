// The levels that begin on foot: level 0 (find the truck), 2 (drive to the shop, wear the
// safety gear), 4 (board the dumper truck), 5 (the mining machine) and 6 (bring the dumper
// truck back). Every position is relative to the level's own square of ground.
#include <cmath>

#include "levels/checkpoint_handler.h"
#include "levels/game_controller.h"
#include "levels/game_manager.h"
#include "levels/level3_manager.h"
#include "levels/level5_manager.h"
#include "levels/level6_manager.h"
#include "levels/level7_manager.h"
#include "levels/pointer_hit.h"
#include "levels/rotator_collision.h"
#include "scenes/level_build.h"
#include "scenes/moments.h"
#include "scenes/scene_parts.h"
#include "scenes/world_parts.h"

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
        // On top of a road's surface (7 cm), where it is seen.
        step->position = {from.x + d.x * t, 0.05f, from.z + d.z * t};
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

// ---------------------------------------------------------------------------------------------
// The look of the levels on foot.

SceneObject* scenery(LevelBuild& b, const char* name, bool cave = false) {
    return levelScenery(b, name, cave);
}

// The player's own lamp on the helmet, for the dark of the mine.
void headLamp(Engine& e, const Walker& w) {
    SceneObject* lamp = e.create("HeadLamp", w.camera);
    lamp->position = {0, 0.3f, 0.2f};
    Light& l = lamp->addLight();
    l.colour = {1.0f, 0.95f, 0.85f, 1};
    l.intensity = 0.9f;
    l.range = 13;
}

// A cab door that stands out of the vehicle's side until the player gets in.
void doorLook(SceneObject* door, Colour colour) {
    Visual& v = door->addVisual(Shape::Box, {0.1f, 1.4f, 1.3f}, colour);
    v.part = true;
}

// Colliders that stand in for tyres are drawn as the wheels the vehicle already has.
void hide(SceneObject* o) {
    o->addVisual(Shape::Box, {1, 1, 1}, {}).visible = false;
}

// The mine's own hall round a straight course along Z: rock walls, a roof, lamps.
void mineTunnel(LevelBuild& b, float from, float to, uint32_t seed) {
    SceneObject* g = scenery(b, "Scenery", true);
    tunnel(b.engine, g, {4, 0, from}, {4, 0, to}, 24, 10, seed);
    road(b.engine, g, {4, 0, from + 4}, {4, 0, to - 4}, 10, paint::kTrack, false);
}

// A parked truck for a cut-scene, which shows while the level's own objects are hidden.
void standIn(Engine& e, SceneObject* cut, const char* name, Vec3 at) {
    SceneObject* v = e.create(name, cut);
    v->position = at;
    dressVehicle(e, v, Build::Truck, {2.4f, 1.6f, 6}, Driver::None);
}

}  // namespace

namespace {

// The seam of coal: black and glinting, lumps standing out of it.
void coalFace(Engine& e, SceneObject* face) {
    face->addVisual(Shape::Box, {14, 4.2f, 2}, paint::kCoal);
    Dice dice{5};
    for (int k = 0; k < 26; ++k) {
        const Vec3 at{dice.range(-6.5f, 6.5f), dice.range(-1.8f, 1.8f), -1.0f};
        part(e, face, Shape::Sphere, at, Vec3{1, 0.8f, 0.6f} * dice.range(0.5f, 1.1f),
             shade(paint::kCoal, dice.range(0.8f, 1.6f)));
        if (k % 3 == 0)
            glow(e, face, Shape::Box, at + Vec3{0.2f, 0.1f, -0.2f}, {0.06f, 0.06f, 0.02f},
                 {0.5f, 0.5f, 0.55f, 1});
    }
    // The rock round the seam, up to the roof.
    part(e, face, Shape::Box, {0, 5, 0.5f}, {24, 6, 3}, paint::kRock);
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
    const Vec3 truckAt{3.5f, 0, 30};
    SceneObject* truck =
        vehicle(e, root, {"Truck", "Truck", truckAt, 0, 6000, {2.4f, 1.6f, 6.0f}, true});
    SceneObject* trail = footsteps(e, root, "Footsteps", {0, 0, 1.5f}, {1.2f, 0, 29});

    // The mine's yard, the truck parked at its edge.
    SceneObject* g = scenery(b, "Scenery");
    patch(e, g, {2, 0, 18}, {30, 50}, paint::kGravel);
    road(e, g, truckAt + Vec3{0, 0, 6}, truckAt + Vec3{0, 0, 120}, 9, paint::kTrack, false);
    building(e, g, "SiteOffice", {-11, 0, 6}, {9, 3.2f, 4}, {0.86f, 0.86f, 0.82f, 1},
             paint::kDarkSteel, 90);
    building(e, g, "SiteOffice", {-11, 0, 16}, {9, 3.2f, 4}, {0.32f, 0.52f, 0.74f, 1},
             paint::kDarkSteel, 90);
    building(e, g, "Workshop", {-14, 0, 34}, {12, 7, 14}, {0.62f, 0.60f, 0.56f, 1}, paint::kRed,
             90);
    SceneObject* dumper = e.create("ParkedDumper", g);
    dumper->position = {13, 0, 34};
    dumper->rotation = yaw(-15);
    dumper->addBox({2.6f, 3.0f, 7}, {0, 1.7f, 0});
    fence(e, g, {-18, 0, -6}, {18, 0, -6});
    fence(e, g, {18, 0, -6}, {18, 0, 44});
    for (float z : {-2.0f, 22.0f, 44.0f})
        lampPost(e, g, {8, 0, z}, false);
    flag(e, g, {-6, 0, -3}, paint::kSafety, false);
    countryside(e, g, 7, false, {{0, 0, -10}, {0, 0, 45}, truckAt + Vec3{0, 0, 120}});

    if (!e.drawn()) return;
    dressVehicle(e, truck, Build::Truck, {2.4f, 1.6f, 6}, Driver::None);
    handsLook(e, foot.walker.camera);
    footprints(trail);
    if (SceneObject* arrow = b.controller->level1Arrow.get()) {
        SceneObject* aim = e.create("ArrowAim", arrow);
        aim->rotation =
            Quat::lookRotation((b.origin + truckAt + Vec3{0, 1.5f, 0}) - arrow->worldPosition());
        pointerArrow(e, aim, 1.8f);
    }
    dressVehicle(e, dumper, Build::Dumper, {2.6f, 1.8f, 7}, Driver::None);

    // The opening, before the level's objects are out: over the yard down to the truck.
    const Vec3 truckWorld = b.origin + truckAt;
    if (SceneObject* open = b.director->mainCutScene.get()) {
        standIn(e, open, "StageTruck", truckWorld);
        shot(open, b.origin + Vec3{-70, 45, -60}, b.origin + Vec3{-2, 5, -4},
             b.origin + Vec3{0, 0, 40}, truckWorld + Vec3{0, 1.5f, 0}, 15.55f);
    }
    // Getting in: round the cab's door.
    if (SceneObject* board = b.controller->CutSceneLevel1.get()) {
        standIn(e, board, "StageTruck", truckWorld);
        SceneObject* worker = e.create("StageWorker", board);
        worker->position = truckWorld + Vec3{-1.9f, 0, 1.8f};
        worker->rotation = yaw(90);
        workerLook(e, worker);
        shot(board, truckWorld + Vec3{-8, 2.4f, -4}, truckWorld + Vec3{-7, 3.2f, 7},
             truckWorld + Vec3{-1.5f, 1.5f, 1}, truckWorld + Vec3{-1, 1.8f, 1.8f}, 6);
    }
}

namespace {

// The helmet on display: a dome with a brim, in the collider's place.
void helmetLook(Engine& e, SceneObject* helmet) {
    Visual& dome = helmet->addVisual(Shape::Sphere, {0.40f, 0.5f, 0.44f}, paint::kSafety);
    dome.center = {0, -0.1f, 0};
    part(e, helmet, Shape::Cylinder, {0, -0.12f, 0.03f}, {0.5f, 0.03f, 0.56f}, paint::kSafety);
    part(e, helmet, Shape::Box, {0, 0.14f, 0}, {0.06f, 0.05f, 0.4f}, shade(paint::kSafety, 0.85f));
}

// A safety vest on a stand: the vest with its bright bands.
void vestLook(Engine& e, SceneObject* vest, Colour colour) {
    Visual& v = vest->addVisual(Shape::Box, {0.62f, 0.78f, 0.1f}, colour);
    v.center = {0, -0.04f, 0};
    for (float x : {-0.2f, 0.2f})
        part(e, vest, Shape::Box, {x, 0.42f, 0}, {0.17f, 0.12f, 0.1f}, colour);
    const Colour band{0.9f, 0.9f, 0.88f, 1};
    for (float y : {-0.25f, 0.0f}) {
        SceneObject* b = part(e, vest, Shape::Box, {0, y, 0}, {0.64f, 0.06f, 0.12f}, band);
        b->visual->emissive = {0.5f, 0.5f, 0.5f, 0.4f};
    }
    part(e, vest, Shape::Box, {0, -0.55f, 0.08f}, {0.04f, 0.3f, 0.04f}, paint::kDarkSteel);
}

// The shop: a room round the dressing place with its door on the road's side, a lamp in the
// ceiling, shelves along the walls.
void shop(Engine& e, SceneObject* g, Vec3 at) {
    const Colour walls{0.86f, 0.82f, 0.74f, 1};
    const float h = 4;
    SceneObject* s = solid(e, g, "Shop", Shape::Box, at + Vec3{0, h + 0.15f, 2}, {15, 0.3f, 12},
                           paint::kDarkSteel);
    solidPart(e, s, Shape::Box, {0, -h / 2, 5.5f}, {14, h, 0.3f}, walls);
    solidPart(e, s, Shape::Box, {7, -h / 2, 0}, {0.3f, h, 11}, walls);
    solidPart(e, s, Shape::Box, {0, -h / 2, -5.5f}, {14, h, 0.3f}, walls);
    // The side to the road, with its door.
    solidPart(e, s, Shape::Box, {-7, -h / 2, -3.5f}, {0.3f, h, 4}, walls);
    solidPart(e, s, Shape::Box, {-7, -h / 2, 3.5f}, {0.3f, h, 4}, walls);
    solidPart(e, s, Shape::Box, {-7, -0.6f, 0}, {0.3f, 1.2f, 3}, walls);
    if (!e.drawn()) return;
    part(e, s, Shape::Box, {0, -h - 0.13f, 0}, {14, 0.04f, 11}, {0.55f, 0.50f, 0.45f, 1});
    // The walls stand on a plinth, which closes the gap under them down to the floor: without
    // it the grass outside shows through along every wall's foot.
    const Colour plinth = shade(walls, 0.55f);
    const float foot = -h - 0.15f + 0.11f;  // the plinth's middle, from the ground to 22 cm
    part(e, s, Shape::Box, {0, foot, 5.5f}, {14.3f, 0.22f, 0.36f}, plinth);
    part(e, s, Shape::Box, {0, foot, -5.5f}, {14.3f, 0.22f, 0.36f}, plinth);
    part(e, s, Shape::Box, {7, foot, 0}, {0.36f, 0.22f, 11}, plinth);
    for (float z : {-3.5f, 3.5f})
        part(e, s, Shape::Box, {-7, foot, z}, {0.36f, 0.22f, 4}, plinth);
    glow(e, s, Shape::Box, {-7.3f, 0.6f, 0}, {0.2f, 1.0f, 5}, {0.2f, 0.55f, 0.9f, 1});
    // Shelves of boxes along the back wall, a poster of the gear beside them.
    for (float y : {0.6f, 1.5f, 2.4f}) {
        part(e, s, Shape::Box, {4.5f, -h + y, 5.0f}, {4, 0.06f, 0.6f}, paint::kTimber);
        for (int k = 0; k < 4; ++k)
            part(e, s, Shape::Box, {3.0f + static_cast<float>(k), -h + y + 0.2f, 5.0f},
                 {0.6f, 0.34f, 0.45f}, k % 2 ? paint::kOrange : paint::kSafety);
    }
    part(e, s, Shape::Box, {-2.5f, -h + 2.2f, 5.33f}, {1.6f, 2.0f, 0.04f}, paint::kSafety);
    part(e, s, Shape::Box, {-2.5f, -h + 2.2f, 5.31f}, {1.2f, 1.6f, 0.04f}, paint::kDarkSteel);
    SceneObject* lamp = glow(e, s, Shape::Box, {0, -0.2f, 1}, {3, 0.1f, 0.6f}, paint::kLamp);
    Light& l = lamp->addLight();
    l.colour = {1, 0.95f, 0.85f, 1};
    l.intensity = 0.9f;
    l.range = 12;
}

}  // namespace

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
    SceneObject* way = wayArrow(e, &*m->truck);
    recoverAlong(&*m->truck, m->checkpoints);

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

    const Walker dressing = walker(e, dress, "DressingPlayer", {0, 0, 0}, 0, text);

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

    // The road up to the shop and the country round it.
    SceneObject* g = scenery(b, "Scenery");
    std::vector<Vec3> points;
    for (int i = 0; i < 6; ++i)
        points.push_back({0, 0, -100 + 40.0f * static_cast<float>(i)});
    roadAlong(e, g, points, {0, 0, -115}, 10, paint::kAsphalt, true);
    road(e, g, {0, 0, 100}, dress->position + Vec3{-8, 0, 0}, 8, paint::kAsphalt, false);
    shop(e, g, dress->position);
    countryside(e, g, 22, false, {{0, 0, -130}, {0, 0, 130}, dress->position});

    if (!e.drawn()) return;
    // The look: the truck with its own camera behind, the road up to the shop, and inside the
    // shop the counter with the gear on it.
    dressVehicle(e, &*m->truck, Build::Truck, {2.4f, 1.6f, 6}, Driver::Seated);
    handsLook(e, dressing.camera);
    pointerArrow(e, way, 2.4f);
    Camera& chase = truckCam->needCamera();
    chase.rig = Camera::Rig::Chase;
    chase.target = m->truck->id;
    chase.nearPlane = 0.5f;
    chase.farPlane = 500;
    shelf->addVisual(Shape::Box, {5, 1.0f, 0.6f}, paint::kTimber).center = {0, 0.5f, 0};
    part(e, shelf, Shape::Box, {0, 1.02f, 0}, {5.1f, 0.05f, 0.7f}, shade(paint::kTimber, 0.7f));
    helmetLook(e, &*m->yellowHelmet);
    vestLook(e, &*m->redVest, paint::kRed);
    vestLook(e, &*m->yellowVest, {0.85f, 0.95f, 0.20f, 1});
    vestLook(e, &*m->orangeVest, paint::kOrange);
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

    SceneObject* dumper = vehicle(e, root,
                                  {"DumperTruck",
                                   "DumperTruck",
                                   {4, 0, 20},
                                   0,
                                   8000,
                                   {2.6f, 1.8f, 6.4f},
                                   true,
                                   Handling::Dumper});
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
    recoverAlong(dumper, m->checkpoints);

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
    mineTunnel(b, -14, 180, 41);

    if (!e.drawn()) return;
    // The look: the dumper in the tunnel, its door open to the player until boarded.
    dressVehicle(e, dumper, Build::Dumper, {2.6f, 1.8f, 6.4f}, Driver::Boards);
    headlights(e, dumper, 3.2f, 1.8f);
    hide(dumper->children()[0]);  // the core the course counts
    doorLook(door, paint::kSafety);
    footprints(&*m->footsteps);
    downArrow(e, arrow);
    chaseCamera(e, driving, dumper);
    headLamp(e, foot.walker);
    handsLook(e, foot.walker.camera);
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
    // Under the objective strip and the banner, not across them.
    place(slider, {0.5f, 1}, {0, -196}, {900, 46});
    slider->setActive(false);
    SceneObject* fill = e.create("MiningProgressFill", slider);
    fill->addImage("progress").setFill(0);

    SceneObject* machine = vehicle(e, root,
                                   {"MiningMachine",
                                    "MinerMachine",
                                    {4, 0, 20},
                                    0,
                                    12000,
                                    {2.8f, 2.0f, 6.0f},
                                    true,
                                    Handling::Miner});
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
    // Over the coal, just short of the face: the chase camera stops some 12 m behind the machine
    // there, so an arrow half way along the tunnel would fill the view while the player mines.
    SceneObject* arrow = e.create("ArrowToCoal", root);
    arrow->position = {4, 6.5f, 43};
    arrow->setActive(false);
    m->arrow = arrow;

    SceneObject* driving =
        drivingControls(e, b.controls, "MachineVehicleControls", m->miningMachineTruck.get());
    driving->setActive(false);
    m->vehicleController = driving;
    m->screenFader = fader(e, b.controls, "ScreenFader");
    m->doorOpenSound = doorSound(e, managerObj);
    mineTunnel(b, -14, 49, 51);

    if (!e.drawn()) return;
    // The look: the machine, its rotor, the coal flying off the face it cuts.
    dressVehicle(e, machine, Build::Miner, {2.8f, 2.0f, 6.0f}, Driver::Boards);
    headlights(e, machine, 3.0f, 1.8f);
    rotorLook(e, rotor);
    spray->rotation = Quat::axisAngle({1, 0, 0}, -2.2f);  // up and back off the face
    ParticleEffect& chips = spray->needParticles();
    chips.colour = paint::kCoal;
    chips.count = 40;
    chips.size = 0.16f;
    chips.lifetime = 0.9f;
    chips.speed = 5;
    chips.spread = 0.8f;
    for (SceneObject* t : tires)
        hide(t);
    doorLook(door, paint::kOrange);
    footprints(&*m->footsteps);
    coalFace(e, coal);
    downArrow(e, arrowDoor);
    SceneObject* aim = e.create("ArrowAim", arrow);
    pointerArrow(e, aim, 2.2f);
    chaseCamera(e, driving, machine);
    headLamp(e, foot.walker);
    handsLook(e, foot.walker.camera);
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

    SceneObject* truck = vehicle(
        e, root,
        {"DumperTruck", "DumperTruck", park, 0, 8000, {2.6f, 1.8f, 6.4f}, true, Handling::Dumper});
    courseBody(e, truck);
    SceneObject* way = wayArrow(e, truck);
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
    recoverAlong(truck, m->checkpoints);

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
    mineTunnel(b, -14, 220, 61);
    // The loader stands over the road just before the last gate: where the dumper is loaded.
    loadingAtTheChute(b, scenery(b, "Loader", true), managerObj, {park.x, 0, park.z + 165});

    if (!e.drawn()) return;
    // The look: the parked dumper the player walks to, and its drivable twin.
    dressVehicle(e, dummy, Build::Dumper, {2.6f, 1.8f, 6.4f}, Driver::None);
    doorLook(door, paint::kSafety);
    dressVehicle(e, truck, Build::Dumper, {2.6f, 1.8f, 6.4f}, Driver::Seated);
    pointerArrow(e, way, 2.4f);
    headlights(e, truck, 3.2f, 1.8f);
    wheelDust(e, truck, {0.55f, 0.51f, 0.46f, 0.4f});
    hide(truck->children()[0]);
    for (SceneObject* t : tires)
        hide(t);
    coalLoad(e, coal, {2.2f, 0.8f, 4});
    footprints(&*m->footSteps);
    chaseCamera(e, driving, truck);
    headLamp(e, foot.walker);
    handsLook(e, foot.walker.camera);
}

}  // namespace coal::game
