// The driving levels: 1 (fuel), 3 (mining area), 7 (conveyor belt, in the cave), 8 (dumper
// area), 9 (the excavator), 10 (refinery), 11 (laboratory) and 12 (the city). Every position is
// relative to the level's own square of ground; each course snakes along Z in columns 40 m
// apart, so the vehicle only ever drives straight ahead or turns into the next column.
#include <algorithm>
#include <cmath>
#include <vector>

#include "levels/ambient.h"
#include "levels/checkpoint_handler.h"
#include "levels/excavator_stop_point_check.h"
#include "levels/game_controller.h"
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
#include "scenes/moments.h"
#include "scenes/scene_parts.h"
#include "scenes/world_parts.h"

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

// ---------------------------------------------------------------------------------------------
// The look of the route levels: the vehicle dressed, a camera behind it, a road along the
// course, the countryside round it. Scenery stands outside the level's objects, so that the
// cut-scenes, which hide those, still show the place.

constexpr Colour kDust{0.86f, 0.79f, 0.68f, 0.6f};
constexpr Colour kCaveDust{0.55f, 0.51f, 0.46f, 0.4f};

struct Look {
    Colour surface = paint::kAsphalt;
    bool markings = true;
    bool windy = false;
    bool cave = false;
};

// The vehicle of a route, dressed, with its dust, its camera and the way-point arrow's look.
void dressDriven(Engine& e, SceneObject* v, Build kind, Vec3 chassis, const Look& look) {
    SceneObject* arrow = nullptr;
    for (SceneObject* c : v->children())
        if (c->name == "WayPointArrow") arrow = c;
    if (arrow) pointerArrow(e, arrow, 2.4f);
    dressVehicle(e, v, kind, chassis, Driver::Seated);
    if (look.cave) headlights(e, v, chassis.z / 2, 1.6f);
    // Dust where the wheels roll on dirt; the ground under each says.
    wheelDust(e, v, look.cave ? kCaveDust : kDust);
    chaseCamera(e, v, v);
}

SceneObject* scenery(LevelBuild& b, const char* name, bool cave = false) {
    return levelScenery(b, name, cave);
}

// Ground that a level builds on beside its road (a pad, a yard): the country's trees and rocks
// keep off it as they keep off the road.
struct Plot {
    Vec3 centre;
    Vec2 size;
};

// The road along a course and the country round it, clear of the way the road takes and of the
// level's plot.
SceneObject* routeScenery(LevelBuild& b, const Course& c, const Look& look, uint32_t seed,
                          const Plot* plot = nullptr) {
    Engine& e = b.engine;
    SceneObject* g = scenery(b, "Scenery", look.cave);
    roadAlong(e, g, c.points, c.start, 10, look.surface, look.markings);
    if (look.cave) return g;
    std::vector<Vec3> clear = courseWay(c.points, c.start);
    if (plot) {
        // Rows across the plot, near enough that the lane the country keeps clear round each
        // (16 m) leaves none of it between them.
        const float hx = plot->size.x / 2, hz = plot->size.y / 2;
        const int rows = std::max(2, static_cast<int>(std::ceil(plot->size.y / 28)) + 1);
        for (int r = 0; r < rows; ++r) {
            const float z =
                -hz + plot->size.y * static_cast<float>(r) / static_cast<float>(rows - 1);
            const float from = r % 2 ? hx : -hx;
            clear.push_back(plot->centre + Vec3{from, 0, z});
            clear.push_back(plot->centre + Vec3{-from, 0, z});
        }
    }
    countryside(e, g, seed, look.windy, clear);
    return g;
}

void fuelStation(Engine& e, SceneObject* g, Vec3 at) {
    building(e, g, "FuelShop", at + Vec3{12, 0, 8}, {10, 4, 7}, paint::kWhite, paint::kRed, -90);
    SceneObject* canopy =
        solid(e, g, "FuelCanopy", Shape::Box, at + Vec3{0, 5.6f, 0}, {9, 0.5f, 12}, paint::kWhite);
    if (e.drawn()) part(e, canopy, Shape::Box, {0, -0.35f, 0}, {9.1f, 0.25f, 12.1f}, paint::kRed);
    for (float x : {-4.0f, 4.0f})
        for (float z : {-5.5f, 5.5f})
            solidPart(e, canopy, Shape::Box, {x, -2.8f, z}, {0.35f, 5.4f, 0.35f}, paint::kWhite);
    for (float z : {-2.5f, 2.5f}) {
        SceneObject* pump = solid(e, g, "FuelPump", Shape::Box, at + Vec3{6, 0.9f, z},
                                  {0.7f, 1.8f, 1.0f}, paint::kRed);
        if (e.drawn())
            glow(e, pump, Shape::Box, {-0.36f, 0.3f, 0}, {0.04f, 0.4f, 0.6f}, {0.5f, 0.9f, 1, 1});
    }
    SceneObject* sign = solid(e, g, "FuelSign", Shape::Cylinder, at + Vec3{-8, 4, -14},
                              {0.3f, 8, 0.3f}, paint::kSteel);
    if (e.drawn())
        glow(e, sign, Shape::Box, {0, 3.5f, 0}, {2.6f, 1.8f, 0.3f}, {0.95f, 0.3f, 0.2f, 1});
    patch(e, g, at + Vec3{6, 0, 2}, {26, 30}, paint::kAsphalt);
    for (float z : {-14.0f, 14.0f})
        lampPost(e, g, at + Vec3{-7, 0, z}, false);
}

// A machine parked for good: a box of its chassis and cab, solid, to be dressed where drawn.
SceneObject* parked(Engine& e, SceneObject* g, const char* name, Vec3 at, float yawDeg,
                    Vec3 chassis) {
    SceneObject* v = e.create(name, g);
    v->position = at;
    v->rotation = yaw(yawDeg);
    v->addBox({chassis.x, chassis.y + 1.2f, chassis.z}, {0, (chassis.y + 1.2f) / 2 + 0.2f, 0});
    return v;
}

// Where the mine works in the open: benches cut into a hillside, coal heaps, huts, machines.
void miningArea(Engine& e, SceneObject* g, Vec3 at, bool windy) {
    patch(e, g, at + Vec3{0, 0, 10}, {80, 70}, paint::kDirt);
    for (int k = 0; k < 4; ++k) {
        const float f = static_cast<float>(k);
        solid(e, g, "Bench", Shape::Box, at + Vec3{26 + f * 6, 1.5f + f * 3, 30 + f * 5},
              {60 - f * 10, 3 + f * 6, 20 - f * 2}, {0.52f - f * 0.03f, 0.42f, 0.30f, 1});
    }
    heap(e, g, at + Vec3{-12, 0, 28}, {9, 3.5f, 8}, paint::kCoal);
    heap(e, g, at + Vec3{-2, 0, 36}, {7, 2.5f, 7}, paint::kCoal);
    heap(e, g, at + Vec3{18, 0, 14}, {8, 3, 9}, paint::kDirt);
    building(e, g, "SiteHut", at + Vec3{-26, 0, -6}, {8, 3, 4}, {0.85f, 0.85f, 0.80f, 1},
             paint::kDarkSteel, 90);
    building(e, g, "SiteHut", at + Vec3{-26, 0, 4}, {8, 3, 4}, {0.30f, 0.50f, 0.72f, 1},
             paint::kDarkSteel, 90);
    SceneObject* digger = parked(e, g, "ParkedExcavator", at + Vec3{6, 0, 30}, -140, {3, 2, 5});
    SceneObject* dumper = parked(e, g, "ParkedDumper", at + Vec3{-6, 0, 16}, 30, {2.6f, 1.8f, 7});
    if (e.drawn()) {
        dressVehicle(e, digger, Build::Excavator, {3, 2, 5}, Driver::None);
        dressVehicle(e, dumper, Build::Dumper, {2.6f, 1.8f, 7}, Driver::None);
    }
    for (float x : {-18.0f, 22.0f}) {
        SceneObject* tower = solid(e, g, "FloodLight", Shape::Cylinder, at + Vec3{x, 6, 0},
                                   {0.3f, 12, 0.3f}, paint::kSteel);
        if (e.drawn()) glow(e, tower, Shape::Box, {0, 6.2f, 0}, {2.4f, 1, 0.4f}, paint::kLamp);
    }
    flag(e, g, at + Vec3{-20, 0, -12}, paint::kOrange, windy);
    flag(e, g, at + Vec3{-16, 0, -12}, paint::kSafety, windy);
}

// The belt's frame rises from the hopper's mouth up to over the bin's.
constexpr float kBeltLow = 1.8f, kBeltRise = 3.5f, kBeltMid = kBeltLow + kBeltRise / 2;
constexpr float kBeltLength = 20;

// A long belt on legs from the drop point up to a bin, its load riding along it.
void conveyorBelt(Engine& e, SceneObject* belt, float length) {
    belt->scale = {1, 1, 1};
    const float low = kBeltLow, rise = kBeltRise, mid = kBeltMid;
    const float slope = std::atan2(rise, length);
    SceneObject* frame = solidPart(e, belt, Shape::Box, {0, mid, 0}, {2.2f, 0.35f, length},
                                   paint::kSteel, Quat::axisAngle({1, 0, 0}, -slope));
    frame->name = "BeltFrame";
    for (int k = 0; k < 5; ++k) {
        const float z = -length / 2 + length * static_cast<float>(k) / 4;
        const float h = mid + std::tan(slope) * z - 0.15f;  // up to the frame's underside
        solidPart(e, belt, Shape::Box, {0, h / 2, z}, {1.8f, h, 0.3f}, paint::kDarkSteel);
    }
    // The hopper it is fed from at the low end, the bin it drops into at the high end, both
    // standing on the floor.
    solidPart(e, belt, Shape::Box, {0, 1.1f, -length / 2 - 1.4f}, {3.6f, 2.2f, 3}, paint::kSafety);
    const float bin = low + rise - 0.5f;
    solidPart(e, belt, Shape::Box, {0, bin / 2, length / 2 + 1.6f}, {3.2f, bin, 3.2f},
              paint::kDarkSteel);
    if (!e.drawn()) return;
    part(e, frame, Shape::Box, {0, 0.2f, 0}, {1.6f, 0.06f, length}, paint::kTyre);
    for (float x : {-1.0f, 1.0f})
        part(e, frame, Shape::Box, {x * 1.05f, 0.35f, 0}, {0.1f, 0.35f, length}, paint::kSafety);
    for (int k = 0; k < 14; ++k) {
        SceneObject* lump = part(e, frame, Shape::Sphere, {0, 0.38f, -length / 2},
                                 {0.5f, 0.3f, 0.45f}, paint::kCoal);
        lump->visual->motion.kind = Motion::Kind::Scroll;
        lump->visual->motion.axis = {0, 0, 1};
        lump->visual->motion.rate = 1.6f;
        lump->visual->motion.amount = length;
        lump->visual->motion.rest = length * static_cast<float>(k) / 14;
    }
}

// Level index 7's end, behind the pop-up (the cut-scene has tipped the load): the coal heaped
// in the hopper at the foot of the belt at `belt` and riding up it, the emptied dumper backed
// up to it with its bed still raised, under a lamp of the hopper's.
void unloadedAtTheBelt(Engine& e, SceneObject* stage, Vec3 belt) {
    const Vec3 hopper = belt + Vec3{0, 0, -kBeltLength / 2 - 1.4f};
    tippedDumper(e, stage, "EmptiedDumper", belt + Vec3{0, 0, -17.5f}, 180, {2.6f, 1.8f, 7});
    SceneObject* heap = e.create("HopperCoal", stage);
    heap->position = hopper + Vec3{0, 2.2f, -0.3f};
    coalLoad(e, heap, {3.2f, 1.3f, 2.7f});
    // Lumps on the belt's lower half, as the heap feeds it, along the frame's slope.
    SceneObject* load = e.create("BeltLoad", stage);
    load->position = belt + Vec3{0, kBeltMid, 0};
    load->rotation = Quat::axisAngle({1, 0, 0}, -std::atan2(kBeltRise, kBeltLength));
    Dice dice{7};
    for (float z = -kBeltLength / 2 + 0.6f; z < -1; z += 0.55f)
        part(e, load, Shape::Sphere, {dice.range(-0.4f, 0.4f), 0.38f, z},
             {dice.range(0.35f, 0.6f), dice.range(0.22f, 0.34f), dice.range(0.35f, 0.55f)},
             paint::kCoal);
    stageLamp(e, stage, "HopperLamp", hopper + Vec3{-2.5f, 6, -1}, 20);
    // From the lane beside the belt: the heap and the belt's foot left of the pop-up, the
    // dumper beyond.
    stageCamera(e, stage, belt + Vec3{-10, 5.5f, 0}, hopper + Vec3{0, 2.2f, 0}, 60, -37);
}

// Level index 8's end, behind the pop-up: the dumper parked on the tipping pad at `pad`, its bed
// up as the cut-scene left it, and the fleet lined up on their own pad at `fleet`; seen from
// across the haul road, the dumper left of the pop-up and the fleet right of it.
void parkedAtTheDumperArea(Engine& e, SceneObject* stage, Vec3 pad, Vec3 fleet) {
    tippedDumper(e, stage, "ParkedHere", pad, 90, {2.6f, 1.8f, 7});
    const Vec3 between = (pad + fleet) * 0.5f;
    stageCamera(e, stage, between + Vec3{-4, 6.5f, -20}, between + Vec3{0, 1, 0}, 60, 0);
}

void dumperPad(Engine& e, SceneObject* pad) {
    pad->scale = {1, 1, 1};
    // The bund that stops a dumper rolling over the edge, on the far side: solid, headless too.
    solidPart(e, pad, Shape::Wedge, {8.5f, 0.6f, 0}, {14, 1.2f, 2.5f}, paint::kDirt, yaw(90));
    if (!e.drawn()) return;
    Visual& v = pad->addVisual(Shape::Box, {14, 0.12f, 14}, paint::kGravel);
    v.center = {0, 0.06f, 0};
    v.ground = true;
    for (float z : {-7.0f, 7.0f})
        for (float x : {-7.0f, 7.0f})
            glow(e, pad, Shape::Cylinder, {x, 0.6f, z}, {0.3f, 1.2f, 0.3f}, paint::kOrange);
    glow(e, pad, Shape::Box, {0, 0.13f, 0}, {0.4f, 0.02f, 12}, {0.98f, 0.85f, 0.2f, 1});
}

void refinery(Engine& e, SceneObject* r, bool windy) {
    r->scale = {1, 1, 1};
    const Colour tank{0.80f, 0.80f, 0.78f, 1};
    for (int k = 0; k < 3; ++k)
        solidPart(e, r, Shape::Cylinder, {4 + 8.0f * static_cast<float>(k), 4, -9}, {7, 8, 7},
                  tank);
    SceneObject* cols[2];
    for (int k = 0; k < 2; ++k)
        cols[k] = solidPart(e, r, Shape::Cylinder, {6 + 10.0f * static_cast<float>(k), 10, 6},
                            {2.6f, 20, 2.6f}, paint::kSteel);
    SceneObject* stack =
        solidPart(e, r, Shape::Cylinder, {20, 14, 8}, {1.6f, 28, 1.6f}, {0.70f, 0.25f, 0.20f, 1});
    solidPart(e, r, Shape::Box, {12, 2.5f, 0}, {22, 0.6f, 0.6f}, paint::kSteel);
    solidPart(e, r, Shape::Box, {12, 3.5f, -3}, {0.6f, 0.6f, 12}, paint::kSteel);
    building(e, r, "RefineryOffice", {-6, 0, 10}, {9, 6, 7}, paint::kWhite, paint::kDarkSteel);
    // The coal drop: a hopper by the road.
    solidPart(e, r, Shape::Box, {-8, 2, -4}, {5, 4, 5}, paint::kDarkSteel);
    heap(e, r, {-8, 0, -10}, {5, 2, 4}, paint::kCoal);
    if (!e.drawn()) return;
    Visual& base = r->addVisual(Shape::Box, {34, 0.3f, 30}, paint::kGravel);
    base.center = {8, 0.15f, 0};
    base.ground = true;
    for (SceneObject* col : cols)
        for (int ring = 0; ring < 4; ++ring)
            part(e, col, Shape::Cylinder, {0, -7 + 4.5f * static_cast<float>(ring), 0},
                 {3.0f, 0.3f, 3.0f}, paint::kDarkSteel);
    SceneObject* smoke = e.create("StackSmoke", stack);
    smoke->position = {0, 14.5f, 0};
    smoke->rotation = Quat::axisAngle({1, 0, 0}, -1.5707963f);  // +Z up
    ParticleEffect& fx = smoke->addParticles();
    fx.playing = true;
    fx.colour = {0.75f, 0.75f, 0.74f, 0.45f};
    fx.count = 18;
    fx.size = 1.6f;
    fx.grow = 4;
    fx.lifetime = 5;
    fx.speed = 2.2f;
    fx.spread = windy ? 0.5f : 0.25f;
    fx.gravity = -0.3f;
}

// The laboratory is a building, its front to -Z, with its dish and plant on the roof (in its own
// frame, which the building turns about Y by half a turn).
SceneObject* laboratory(Engine& e, SceneObject* parent, Vec3 at) {
    SceneObject* lab = building(e, parent, "Laboratory", at, {14, 7, 11}, {0.93f, 0.94f, 0.95f, 1},
                                {0.25f, 0.50f, 0.70f, 1}, 180);
    SceneObject* dish =
        solidPart(e, lab, Shape::Cylinder, {-4, 8.6f, -2}, {0.3f, 2.6f, 0.3f}, paint::kSteel);
    solidPart(e, lab, Shape::Box, {5, 8, 2}, {2, 2, 2}, paint::kDarkSteel);
    for (float x : {-8.0f, 8.0f})
        lampPost(e, lab, {x, 0, 10}, false);
    if (e.drawn()) {
        part(e, dish, Shape::Sphere, {0, 1.4f, -0.2f}, {2.2f, 0.6f, 2.2f}, paint::kWhite,
             Quat::axisAngle({1, 0, 0}, 0.6f));
        patch(e, lab, {0, 0, 12}, {22, 12}, paint::kAsphalt);
    }
    return lab;
}

// A city block: buildings in a row along a street running along Z, `length` metres of it.
void cityBlock(Engine& e, SceneObject* g, Vec3 at, float side, uint32_t seed, float length) {
    Dice dice{seed};
    float z = 0;
    while (z < length) {
        const float w = dice.range(12, 20), h = dice.range(8, 30), d = dice.range(12, 18);
        const Colour walls = shade(Colour{0.74f, 0.68f, 0.60f, 1}, dice.range(0.7f, 1.15f));
        if (z + w > length) break;
        building(e, g, "CityBuilding", at + Vec3{side * (d / 2 + 8), 0, z + w / 2}, {w, h, d},
                 walls, paint::kDarkSteel, side > 0 ? 90 : -90);
        if (dice.next() < 0.6f) tree(e, g, at + Vec3{side * 6.5f, 0, z + w}, 5, false);
        z += w + dice.range(2, 6);
    }
    // The pavement.
    patch(e, g, at + Vec3{side * 6.5f, 0, length / 2}, {3, length}, paint::kGravel);
}

void blockadeLook(Engine& e, SceneObject* block, Vec3 size) {
    Visual& v = block->addVisual(Shape::Box, {size.x, 0.6f, size.z}, paint::kWhite);
    v.center = {0, 1.3f, 0};
    const bool alongX = size.x > size.z;
    const float span = alongX ? size.x : size.z;
    for (int k = 0; k < static_cast<int>(span / 1.2f); ++k) {
        const float t = -span / 2 + 0.6f + 1.2f * static_cast<float>(k);
        const Vec3 at = alongX ? Vec3{t, 1.3f, 0} : Vec3{0, 1.3f, t};
        if (k % 2 == 0)
            part(e, block, Shape::Box, at,
                 alongX ? Vec3{0.6f, 0.62f, size.z + 0.02f} : Vec3{size.x + 0.02f, 0.62f, 0.6f},
                 paint::kRed);
    }
    for (float t : {-span / 2 + 0.3f, span / 2 - 0.3f})
        part(e, block, Shape::Box, alongX ? Vec3{t, 0.5f, 0} : Vec3{0, 0.5f, t}, {0.25f, 1, 0.25f},
             paint::kDarkSteel);
}

// The merchant's yard: an open plot at the end of the city street, `kYardSize` across, its
// gate on the street and the street's asphalt running in to the heaps at its back. In the
// yard's frame the street comes in along +Z through the gate at -Z; the truck's last gate
// stands just inside it.
constexpr Vec2 kYardSize{24, 44};
constexpr float kYardGate = 6.5f;       // half the gate's opening, clear of the 10 m road
constexpr float kYardLastGate = -6.0f;  // where the course's last gate stands in the yard

void merchantYard(Engine& e, SceneObject* yard) {
    yard->scale = {1, 1, 1};
    const float hx = kYardSize.x / 2, hz = kYardSize.y / 2;
    // Gravel either side of the asphalt the street brings in, and behind its end (the road runs
    // on past the last gate by its run-out and half its width more), so no two floors overlap.
    const float road = 5, roadEnd = kYardLastGate + kTurnOut + road;
    patch(e, yard, {-(hx + road) / 2, 0, 0}, {hx - road, kYardSize.y}, paint::kGravel);
    patch(e, yard, {(hx + road) / 2, 0, 0}, {hx - road, kYardSize.y}, paint::kGravel);
    patch(e, yard, {0, 0, (roadEnd + hz) / 2}, {2 * road, hz - roadEnd}, paint::kGravel);

    fence(e, yard, {-hx, 0, -hz}, {-hx, 0, hz});
    fence(e, yard, {-hx, 0, hz}, {hx, 0, hz});
    fence(e, yard, {hx, 0, hz}, {hx, 0, -hz});
    fence(e, yard, {-hx, 0, -hz}, {-kYardGate, 0, -hz});
    fence(e, yard, {kYardGate, 0, -hz}, {hx, 0, -hz});
    // The gate: two posts and the merchant's board across them, seen down the street.
    for (float x : {-kYardGate, kYardGate})
        solidPart(e, yard, Shape::Box, {x, 2.75f, -hz}, {0.5f, 5.5f, 0.5f}, paint::kDarkSteel);
    if (e.drawn()) {
        SceneObject* beam = part(e, yard, Shape::Box, {0, 5.2f, -hz},
                                 {2 * kYardGate + 0.5f, 0.5f, 0.35f}, paint::kDarkSteel);
        glow(e, beam, Shape::Box, {0, 1.0f, 0}, {7, 1.5f, 0.25f}, {0.2f, 0.2f, 0.22f, 1});
        part(e, beam, Shape::Box, {0, 1.0f, -0.14f}, {6.4f, 1.1f, 0.04f}, paint::kSafety);
    }

    // Coal heaped along the right, the delivery's bay between them; the shed and the office on
    // the left, their doors to the road.
    heap(e, yard, {8.5f, 0, 1}, {5, 2.2f, 5}, paint::kCoal);
    heap(e, yard, {8.5f, 0, 12}, {4.5f, 2.0f, 4.5f}, paint::kCoal);
    heap(e, yard, {-1, 0, 17}, {5, 1.6f, 3}, paint::kCoal);
    building(e, yard, "MerchantShed", {-8.5f, 0, 14}, {12, 4, 6}, {0.55f, 0.35f, 0.22f, 1},
             paint::kDarkSteel, 90);
    building(e, yard, "MerchantOffice", {-8.5f, 0, -13}, {5, 3, 4}, {0.80f, 0.78f, 0.70f, 1},
             paint::kDarkSteel, 90);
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
    recoverAlong(truck, m->checkpoints);
    SceneObject* barrels = prop(e, truck, "TruckBarrels", {0, 2.4f, -1.8f}, {1.8f, 1, 1.8f});
    barrels->setActive(false);
    m->truckBarrels = barrels;
    wayArrow(e, &*m->truck);
    // The fuel barrels wait beside the last checkpoint, clear of the road.
    const Vec3 last = c.points.back();
    m->groundBarrels = prop(e, site, "GroundBarrels", last + Vec3{9, 0, 0}, {1.8f, 1, 1.8f});
    drivingControls(e, b.controls, "VehicleUI", &*m->truck);
    m->screenFader = fader(e, b.controls, "ScreenFader", 1);

    // The fuel station by the last checkpoint, the barrels waiting beside it.
    SceneObject* g = routeScenery(b, c, {}, 11);
    fuelStation(e, g, last + Vec3{16, 0, 0});
    road(e, g, last, last + Vec3{16, 0, 0}, 9, paint::kAsphalt, false);
    if (!e.drawn()) return;
    dressDriven(e, truck, Build::Truck, {2.4f, 1.6f, 6}, {});
    fuelDrums(e, barrels, -1.0f);
    fuelDrums(e, &*m->groundBarrels, 0);
    // The refuelling, while the level's objects are hidden: the truck at the pumps.
    SceneObject* cut = &*b.controller->CutSceneLevel2;
    const Vec3 pumps = b.origin + last + Vec3{16, 0, 0};
    SceneObject* stage =
        standIn(e, cut, "StageTruck", pumps + Vec3{3, 0, 0}, 0, Build::Truck, {2.4f, 1.6f, 6});
    SceneObject* loaded = e.create("StageBarrels", stage);
    loaded->position = {0, 1.4f, -1.8f};
    fuelDrums(e, loaded, 0);
    // From outside the canopy, between its pillars, under its roof.
    shot(cut, pumps + Vec3{-12, 2.5f, -3}, pumps + Vec3{-8, 3.8f, 3}, pumps + Vec3{3, 1.5f, -1},
         pumps + Vec3{3, 1.5f, 0}, 10);
}

// Level index 3: drive to the mining area.
void buildLevel3(LevelBuild& b) {
    Engine& e = b.engine;
    SceneObject* site = anchor(b, "Level4 Site");
    auto* m = e.add<Level4Manager>(*e.create("Level4Manager", site));
    Course c = course(e, site, m->checkpoints, 7, {-20, 0, -100});
    m->truck = vehicle(e, site, {"Truck", "Truck", c.start, 0, 6000, {2.4f, 1.6f, 6}, false});
    recoverAlong(&*m->truck, m->checkpoints);
    wayArrow(e, &*m->truck);
    wind(e, site);
    drivingControls(e, b.controls, "VehicleUI", &*m->truck);

    // A dirt road out to the open mine, windy; the mine's huts stand back from the turn.
    Look look;
    look.surface = paint::kTrack;
    look.markings = false;
    look.windy = true;
    const Vec3 end = c.points.back();
    const Vec3 mine = end + Vec3{36, 0, 26};
    const Plot pad{mine + Vec3{0, 0, 10}, {80, 70}};  // miningArea's dirt
    SceneObject* g = routeScenery(b, c, look, 33, &pad);
    miningArea(e, g, mine, true);
    if (!e.drawn()) return;
    dressDriven(e, &*m->truck, Build::Truck, {2.4f, 1.6f, 6}, look);
    SceneObject* cut = &*b.controller->CutSceneLevel4;
    const Vec3 at = b.origin + end;
    standIn(e, cut, "StageTruck", at + Vec3{0, 0, 6}, 20, Build::Truck, {2.4f, 1.6f, 6});
    shot(cut, at + Vec3{-8, 3, -6}, at + Vec3{-14, 16, 0}, at + Vec3{0, 1.5f, 6},
         at + Vec3{32, 4, 44}, 5.9f);
}

// Level index 7 (cave): bring the loaded dumper truck to the conveyor belt.
void buildLevel7(LevelBuild& b) {
    Engine& e = b.engine;
    SceneObject* site = anchor(b, "Level8 Site");
    auto* m = e.add<Level8Manager>(*e.create("Level8Manager", site));
    Course c = course(e, site, m->checkpoints, 9, {-20, 0, -100});
    SceneObject* dumper = vehicle(
        e, site,
        {"DumperTruck", "Truck", c.start, 0, 9000, {2.6f, 1.8f, 7}, false, Handling::Dumper});
    m->dumperTruck = dumper;
    recoverAlong(dumper, m->checkpoints);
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

    // One hall of the mine, the course's two lanes either side of a rock wall, lamps along the
    // walls, the belt at the end.
    Look look;
    look.surface = paint::kTrack;
    look.markings = false;
    look.cave = true;
    SceneObject* belt = nullptr;
    for (SceneObject* o : site->children())
        if (o->name == "ConveyorBelt") belt = o;
    SceneObject* g = routeScenery(b, c, look, 77);
    // Built as scenery where the belt stands, so that the unloading cut-scene, which hides the
    // level's objects, still shows it.
    SceneObject* beltLook = e.create("ConveyorBelt", g);
    beltLook->position = belt->position;
    conveyorBelt(e, beltLook, 20);
    const float top = c.points[5].z, bottom = c.points[0].z;
    // Two lanes up to a cross hall where the course turns round: the way back is wider, with
    // the belt along its far wall; rock fills the space between the lanes.
    const float turn = top + 12, far = top + 36;
    tunnel(e, g, {-20, 0, bottom - 30}, {-20, 0, turn}, 22, 10, 71, true, false);
    tunnel(e, g, {24, 0, c.points.back().z - 24}, {24, 0, turn}, 28, 10, 72, true, false);
    tunnel(e, g, {3.5f, 0, turn}, {3.5f, 0, far}, 72, 10, 73, false, true);
    solid(e, g, "TunnelWall", Shape::Box, {0.5f, 5.75f, turn - 1.5f}, {17, 11.5f, 3},
          shade(paint::kRock, 1.1f));
    // What the pop-up stands over once the unloading's cut-scene has ended (no camera of the
    // level's is left then).
    SceneObject* unloaded = completionStage(b, &*b.controller->CutSceneLevel8, "UnloadedStage");
    if (!e.drawn()) return;
    unloadedAtTheBelt(e, unloaded, belt->position);
    dressDriven(e, dumper, Build::Dumper, {2.6f, 1.8f, 7}, look);
    coalLoad(e, &*m->dumperCoal, {1, 1.3f, 1});
    for (SceneObject* lamp : site->children())
        if (lamp->name == "MineLamp") mineLamp(e, lamp, {}, lamp->child(0));
    SceneObject* cut = &*b.controller->CutSceneLevel8;
    const Vec3 drop = b.origin + belt->position;
    // The dumper backed up to the belt's hopper, tipping into it.
    SceneObject* tipping = standIn(e, cut, "StageDumper", drop + Vec3{0, 0, -17.5f}, 180,
                                   Build::Dumper, {2.6f, 1.8f, 7});
    unloadingAtTheBelt(e, cut, tipping, drop);
    shot(cut, drop + Vec3{-14, 4, -22}, drop + Vec3{-12, 6, 4}, drop + Vec3{0, 1.5f, -15},
         drop + Vec3{0, 2.5f, -6}, 5);
}

// Level index 8: drive the dumper truck to the dumper area.
void buildLevel8(LevelBuild& b) {
    Engine& e = b.engine;
    SceneObject* site = anchor(b, "Level9 Site");
    auto* m = e.add<Level9Manager>(*e.create("Level9Manager", site));
    Course c = course(e, site, m->checkpoints, 7, {-20, 0, -100});
    m->dumperTruck = vehicle(
        e, site,
        {"DumperTruck", "Truck", c.start, 0, 9000, {2.6f, 1.8f, 7}, false, Handling::Dumper});
    recoverAlong(&*m->dumperTruck, m->checkpoints);
    wayArrow(e, &*m->dumperTruck);
    SceneObject* area =
        prop(e, site, "DumperArea", c.points.back() + Vec3{14, 0, 0}, {12, 0.1f, 12});
    wind(e, site);
    m->vehicleUI = drivingControls(e, b.controls, "VehicleUI", &*m->dumperTruck);
    // Nothing offers the load button: the course's end completes the level.
    hiddenButton(e, b.controls, "LoadBtn", "load", Engine::bindingTo(*m, "OnClick_LoadBtn"));

    // A haul road out to the dumper area's tipping pad, dumpers parked beyond it.
    Look look;
    look.surface = paint::kTrack;
    look.markings = false;
    look.windy = true;
    // The country's trees keep off the tipping pad, the fleet's pad beyond it and the heap.
    const Plot yard{area->position + Vec3{12, 0, 0}, {42, 46}};
    SceneObject* g = routeScenery(b, c, look, 88, &yard);
    std::vector<SceneObject*> dumpers;
    for (int k = 0; k < 3; ++k)
        dumpers.push_back(parked(e, g, "ParkedDumper",
                                 area->position + Vec3{22, 0, -12 + 10.0f * static_cast<float>(k)},
                                 -90, {2.6f, 1.8f, 7}));
    heap(e, g, area->position + Vec3{14, 0, 18}, {10, 4, 9}, paint::kCoal);
    flag(e, g, area->position + Vec3{-8, 0, -9}, paint::kOrange, true);
    // Scenery, so that the tipping cut-scene, which hides the level's objects, still shows it.
    SceneObject* padLook = e.create("DumperArea", g);
    padLook->position = area->position;
    dumperPad(e, padLook);
    const Vec3 fleet = area->position + Vec3{22, 0, -2};
    // What the pop-up stands over once the tipping's cut-scene has ended.
    SceneObject* parkedStage = completionStage(b, &*b.controller->CutSceneLevel9, "ParkedStage");
    if (!e.drawn()) return;
    dressDriven(e, &*m->dumperTruck, Build::Dumper, {2.6f, 1.8f, 7}, look);
    road(e, g, c.points.back(), area->position, 10, paint::kTrack, false);
    // The fleet's own gravel, a lane's width either side of them.
    patch(e, g, fleet, {13, 34}, paint::kGravel);
    parkedAtTheDumperArea(e, parkedStage, area->position, fleet);
    for (SceneObject* d : dumpers)
        dressVehicle(e, d, Build::Dumper, {2.6f, 1.8f, 7}, Driver::None);
    SceneObject* cut = &*b.controller->CutSceneLevel9;
    const Vec3 pad = b.origin + area->position;
    standIn(e, cut, "StageDumper", pad, 90, Build::Dumper, {2.6f, 1.8f, 7});
    shot(cut, pad + Vec3{-18, 4, -14}, pad + Vec3{-10, 12, 12}, pad + Vec3{0, 1.5f, 0},
         pad + Vec3{0, 1.5f, 0}, 5);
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
    SceneObject* ex = vehicle(
        e, yard, {"NewExcavator", "", startLocal, 90, 12000, {3, 2, 5}, true, Handling::Excavator});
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

    // The yard: benches cut into the slope beyond the pile, the country round it.
    SceneObject* g = scenery(b, "Scenery");
    for (int k = 0; k < 3; ++k) {
        const float f = static_cast<float>(k);
        solid(e, g, "Bench", Shape::Box, dig + Vec3{-4 + f * 4, 2 + f * 3, 34 + f * 6},
              {46 - f * 8, 4 + f * 6, 16}, {0.50f - f * 0.04f, 0.41f, 0.30f, 1});
    }
    game::heap(e, g, dig + Vec3{-14, 0, 20}, {8, 3, 7}, paint::kCoal);
    countryside(e, g, 99, true,
                {dig + Vec3{-60, 0, 0}, dig + Vec3{40, 0, 0}, dig + Vec3{0, 0, 40}});
    if (!e.drawn()) return;
    // The look: the excavator, the truck it fills and the coal it digs.
    dressVehicle(e, ex, Build::Excavator, {3, 2, 5}, Driver::Seated);
    chaseCamera(e, ex, ex);
    dressVehicle(e, dumper, Build::Dumper, {2.6f, 1.8f, 7}, Driver::None);
    Visual& heapLook = heap->addVisual(Shape::Sphere, {1, 8, 1}, paint::kCoal);
    heapLook.center = {0, -0.1f, 0};
    for (ObjRef* f : fields) {
        coalLoad(e, &**f, {1, 1, 1});
        // Where the bucket opens, over the bed's near side, as the dig-out pose leaves it.
        droppedFromTheBucket(e, &**f, {-1.2f, 4.6f, -0.9f});
    }
    for (SceneObject* o : site->children())
        if (o->name == "CoalPile") {
            Visual& v = o->addVisual(Shape::Sphere, {10, 6, 9}, paint::kCoal);
            v.center = {0, 0.4f, -2};
        }
    // The digging view: over the excavator's shoulder, the pile on the left, the truck ahead.
    cam->position = dig + Vec3{-11, 10, -9};
    cam->rotation = Quat::lookRotation((dig + Vec3{6, 1, 5}) - cam->position);
    road(e, g, dig + Vec3{-45, 0, 0}, dig, 10, paint::kTrack, false);
    patch(e, g, dig + Vec3{4, 0, 4}, {44, 40}, paint::kDirt);
    glow(e, g, Shape::Box, dig + Vec3{0, 0.04f, -4.5f}, {9, 0.02f, 0.3f}, paint::kSafety);
    glow(e, g, Shape::Box, dig + Vec3{0, 0.04f, 4.5f}, {9, 0.02f, 0.3f}, paint::kSafety);
}

// Level index 10: deliver the coal to the refinery.
void buildLevel10(LevelBuild& b) {
    Engine& e = b.engine;
    SceneObject* site = anchor(b, "Level10 Site");
    auto* m = e.add<Level10Manager>(*e.create("Level10Manager", site));
    Course c = course(e, site, m->checkpoints, 8, {-20, 0, -100});
    SceneObject* dumper = vehicle(
        e, site,
        {"DumperTruck", "Truck", c.start, 0, 9000, {2.6f, 1.8f, 7}, false, Handling::Dumper});
    m->dumperTruck = dumper;
    recoverAlong(dumper, m->checkpoints);
    m->truckCoal = prop(e, dumper, "TruckCoal", {0, 2.8f, -1}, {2.2f, 0.6f, 4});
    wayArrow(e, &*m->dumperTruck);
    wind(e, site);
    m->vehicleUI = drivingControls(e, b.controls, "VehicleUI", &*m->dumperTruck);
    // Nothing offers the unload button: the course's end hands over at once.
    m->unloadBtn = hiddenButton(e, b.controls, "UnloadBtn", "unload",
                                Engine::bindingTo(*m, "OnClick_UnloadBtn"));
    m->screenFader = fader(e, b.controls, "ScreenFader", 1);

    // The refinery at the end of a country road, fenced at its back: scenery, so that it still
    // stands behind the pop-up, where the delivery is seen.
    Look look;
    look.windy = true;
    SceneObject* g = routeScenery(b, c, look, 101);
    SceneObject* works = prop(e, g, "Refinery", c.points.back() + Vec3{20, 0, 0}, {10, 12, 10});
    refinery(e, works, true);
    deliveryAt(b, c.root, "RefineryDelivery", works->position + Vec3{-14, 0, -4}, 0, Build::Dumper,
               {2.6f, 1.8f, 7}, works->position + Vec3{-22, 3.4f, -14}, 40);
    road(e, g, c.points.back(), works->position + Vec3{-8, 0, 0}, 9, paint::kAsphalt, false);
    fence(e, g, works->position + Vec3{-14, 0, -18}, works->position + Vec3{30, 0, -18});
    fence(e, g, works->position + Vec3{30, 0, -18}, works->position + Vec3{30, 0, 18});
    if (!e.drawn()) return;
    dressDriven(e, dumper, Build::Dumper, {2.6f, 1.8f, 7}, look);
    coalLoad(e, &*m->truckCoal, {1, 1.3f, 1});
}

// Level index 11: the coal to the laboratory, then the report after an ad or a countdown.
void buildLevel11(LevelBuild& b) {
    Engine& e = b.engine;
    SceneObject* site = anchor(b, "Level12 Site");
    auto* m = e.add<Level12Manager>(*e.create("Level12Manager", site));
    Course c = course(e, site, m->checkpoints, 8, {-20, 0, -100});
    m->truck = vehicle(e, site, {"Truck", "Truck", c.start, 0, 6000, {2.4f, 1.6f, 6}, true});
    recoverAlong(&*m->truck, m->checkpoints);
    wayArrow(e, &*m->truck);
    // The blockade closes the city road beyond the first column; the level opens it at start.
    SceneObject* block = e.create("CityBlockade", site);
    block->position = c.points[5] + Vec3{0, 0, 25};
    block->addBox({10, 2, 1}, {0, 1, 0});
    m->cityBlockade = block;
    SceneObject* lab = laboratory(e, site, c.points.back() + Vec3{-20, 0, 0});
    const Vec3 labAt = lab->position + Vec3{0, 4, 0};  // the middle of the building
    SceneObject* ui = drivingControls(e, b.controls, "VehicleUI", &*m->truck);
    m->level12AllItems = {c.root, ui};

    SceneObject* cut = e.create("Level12CutScene", site);
    cut->position = c.points.back() + Vec3{-6, 5, -12};
    cut->rotation = Quat::lookRotation((labAt - Vec3{0, 4, 0} - cut->position).normalized());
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

    // The laboratory between the lanes, the road up to its front.
    SceneObject* g = routeScenery(b, c, {}, 111);
    road(e, g, c.points.back(), lab->position + Vec3{0, 0, -12}, 9, paint::kAsphalt, false);
    if (!e.drawn()) return;
    dressDriven(e, &*m->truck, Build::Truck, {2.4f, 1.6f, 6}, {});
    blockadeLook(e, block, {10, 2, 1});
    // The arrival: the camera comes round to the laboratory's front.
    const Vec3 at = c.points.back();
    shot(cut, at + Vec3{-4, 4, -14}, at + Vec3{-12, 6, -20}, at + Vec3{0, 1.5f, 0},
         labAt - Vec3{0, 1, 0}, 5);
}

// Level index 12, the last: deliver the coal to the merchant in the city.
void buildLevel12(LevelBuild& b) {
    Engine& e = b.engine;
    SceneObject* site = anchor(b, "Level13 Site");
    auto* m = e.add<Level13Manager>(*e.create("Level13Manager", site));
    Course c = course(e, site, m->checkpoints, 17, {-40, 0, -100});
    m->truck = vehicle(e, site, {"Truck", "Truck", c.start, 0, 6000, {2.4f, 1.6f, 6}, true});
    recoverAlong(&*m->truck, m->checkpoints);
    wayArrow(e, &*m->truck);
    // The road block stands across the road into the city, between the last two columns; the
    // level opens it at its start.
    SceneObject* block = e.create("CityBlockade", site);
    block->position = (c.points[11] + c.points[12]) * 0.5f;
    block->addBox({1, 2, 10}, {0, 1, 0});
    m->cityBlockade = block;
    wind(e, site);
    m->vehicleUI = drivingControls(e, b.controls, "VehicleUI", &*m->truck);

    // The country road in and the city beyond the road block, its street along the last
    // column, its first corner set back from the turn into it.
    Look look;
    look.windy = true;
    SceneObject* g = routeScenery(b, c, look, 121);
    // The merchant's yard at the end of the street, the last gate 16 m inside its own: the
    // truck drives in off the street. Scenery, so that it still stands behind the pop-up, where
    // the delivery is seen.
    const Vec3 yardAt = c.points.back() + Vec3{0, 0, -kYardLastGate};
    SceneObject* yard = prop(e, g, "MerchantYard", yardAt, {1, 1, 1});
    merchantYard(e, yard);
    // The delivery: the truck turned round and backed up the yard to the heap at its end, its
    // load shovelled off the tail onto the merchant's coal; seen from ahead on its right, so
    // that the tail and the growing heap stand right of the pop-up, the cab behind it.
    deliveryAt(b, c.root, "MerchantDelivery", yardAt + Vec3{0, 0, 8}, 180, Build::Truck,
               {2.4f, 1.6f, 6}, yardAt + Vec3{8, 5, -6}, 36);
    // The street's buildings and lamps end where the yard begins.
    const float x = c.points.back().x, streetFrom = -106;
    const float streetTo = yardAt.z - kYardSize.y / 2 - 2;
    cityBlock(e, g, {x, 0, streetFrom}, -1, 5, streetTo - streetFrom);
    cityBlock(e, g, {x, 0, streetFrom}, 1, 6, streetTo - streetFrom);
    for (float z = streetFrom + 12; z + 15 < streetTo; z += 30) {
        lampPost(e, g, {x - 5.5f, 0, z}, false);
        lampPost(e, g, {x + 5.5f, 0, z + 15}, false);
    }
    if (!e.drawn()) return;
    dressDriven(e, &*m->truck, Build::Truck, {2.4f, 1.6f, 6}, look);
    // The coal for the merchant heaped in the bed, a look only (the truck handles as before).
    SceneObject* load = e.create("TruckLoad", &*m->truck);
    load->position = {0, 1.55f, -1.3f};
    coalLoad(e, load, {2.0f, 1.1f, 3.2f});
    blockadeLook(e, block, {1, 2, 10});
}

}  // namespace coal::game
