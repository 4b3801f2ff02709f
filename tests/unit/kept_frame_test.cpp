// A drawn frame keeps what stands still from frame to frame and works out afresh only what moves
// or changes by itself. Whatever the game changes between two frames, the kept list must draw
// what a walk of the whole scene draws of it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw_list.h"
#include "platform/engine.h"

namespace coal {
namespace {

void yard(Engine& e) {
    SceneObject* cam = e.create("Camera");
    cam->position = {0, 6, -24};
    cam->rotation = Quat::lookRotation(Vec3{0, -6, 24}.normalized());
    cam->addCamera();

    SceneObject* site = e.create("Site");  // a level's scenery under its own root
    site->addBox({60, 1, 60}, {0, -0.5f, 0});
    SceneObject* shed = e.create("Shed", site);
    shed->position = {-6, 1.5f, 4};
    shed->addVisual(Shape::Box, {4, 3, 4}, {0.6f, 0.5f, 0.4f, 1});
    SceneObject* roof = e.create("Roof", shed);
    roof->position = {0, 1.7f, 0};
    roof->addVisual(Shape::Wedge, {4.4f, 0.6f, 4.4f}, {0.4f, 0.2f, 0.2f, 1});
    // A group left out whole when its sphere is out of view.
    SceneObject* stack = e.create("Stack", site);
    stack->position = {5, 0, 6};
    Visual& g = stack->addVisual(Shape::Box, {1, 1, 1}, {});
    g.visible = false;
    g.bounds = 3;
    for (int i = 0; i < 3; ++i) {
        SceneObject* crate = e.create("Crate", stack);
        crate->position = {static_cast<float>(i) - 1, 0.5f, 0};
        crate->addVisual(Shape::Box, {0.9f, 0.9f, 0.9f}, {0.7f, 0.6f, 0.3f, 1});
    }
    // Swaying by the clock, with a board that goes with it.
    SceneObject* sign = e.create("Sign", site);
    sign->position = {0, 3, 8};
    Visual& pole = sign->addVisual(Shape::Cylinder, {0.2f, 3, 0.2f}, {0.3f, 0.3f, 0.3f, 1});
    pole.motion.kind = Motion::Kind::Sway;
    pole.motion.axis = {0, 0, 1};
    pole.motion.amount = 0.2f;
    pole.motion.rate = 2;
    SceneObject* board = e.create("Board", sign);
    board->position = {0, 1.6f, 0};
    board->addVisual(Shape::Box, {2, 1, 0.1f}, {0.9f, 0.9f, 0.2f, 1});
    // Drawn as its collider, having no look of its own.
    SceneObject* wall = e.create("Wall", site);
    wall->position = {8, 1, 0};
    wall->addBox({0.5f, 2, 6});
    // A body that falls to the ground with a load on it.
    SceneObject* cart = e.create("Cart", site);
    cart->position = {0, 3, 0};
    cart->addBody(false, 50);
    cart->addBox({2, 1, 3});
    cart->addVisual(Shape::Box, {2, 1, 3}, {0.2f, 0.4f, 0.8f, 1});
    SceneObject* load = e.create("Load", cart);
    load->position = {0, 0.8f, 0};
    load->addVisual(Shape::Box, {1.6f, 0.6f, 2.4f}, {0.1f, 0.1f, 0.1f, 1});

    // A vehicle whose wheel is dressed: turned where the suspension holds it.
    SceneObject* car = e.create("Car", site);
    car->position = {-3, 1.2f, -6};
    car->addBody(false, 800);
    car->addBox({1.8f, 0.8f, 3.6f}, {0, 0.6f, 0});
    phys::VehicleDesc d;
    d.wheels = {{-0.9f, 0.4f, 1.4f}, {0.9f, 0.4f, 1.4f}, {-0.9f, 0.4f, -1.4f}, {0.9f, 0.4f, -1.4f}};
    car->addVehicle(d);
    car->addVisual(Shape::Box, {1.8f, 0.8f, 3.6f}, {0.8f, 0.2f, 0.2f, 1}).center = {0, 0.6f, 0};
    SceneObject* wheel = e.create("Wheel", car);
    wheel->position = {-0.9f, 0.4f, 1.4f};
    Visual& hold = wheel->addVisual(Shape::Box, {}, {});
    hold.visible = false;
    hold.motion.kind = Motion::Kind::Wheel;
    hold.motion.index = 0;
    SceneObject* tyre = e.create("Tyre", wheel);
    tyre->addVisual(Shape::Cylinder, {0.7f, 0.3f, 0.7f}, {0.1f, 0.1f, 0.1f, 1});

    // A lamp that stands still: only its light is gathered each frame.
    SceneObject* lamp = e.create("Lamp", site);
    lamp->position = {2, 4, 2};
    lamp->addVisual(Shape::Sphere, {0.4f, 0.4f, 0.4f}, {1, 1, 0.8f, 1}).emissive = {1, 1, 0.6f, 1};
    lamp->addLight().range = 12;
    // A fan that spins while its animator is on, its blade's tip going round with it.
    SceneObject* fan = e.create("Fan", site);
    fan->position = {-2, 2, 3};
    fan->addAnimator();
    Visual& blade = fan->addVisual(Shape::Box, {2, 0.1f, 0.3f}, {0.8f, 0.8f, 0.8f, 1});
    blade.motion.kind = Motion::Kind::Spin;
    blade.motion.axis = {0, 0, 1};
    blade.motion.rate = 3;
    SceneObject* tip = e.create("FanTip", fan);
    tip->position = {1, 0, 0};
    tip->addVisual(Shape::Sphere, {0.3f, 0.3f, 0.3f}, {0.9f, 0.1f, 0.1f, 1});
    // On the falling cart: a tailgate that swings to what its animator asks, and a roller that
    // stands where it is built, there being no vehicle to hold it.
    cart->addAnimator();
    SceneObject* gate = e.create("Gate", cart);
    gate->position = {0, 0.6f, -1.5f};
    Visual& hinge = gate->addVisual(Shape::Box, {2, 0.8f, 0.1f}, {0.3f, 0.5f, 0.9f, 1});
    hinge.motion.kind = Motion::Kind::Joint;
    hinge.motion.axis = {1, 0, 0};
    hinge.motion.rate = 4;
    hinge.motion.poses[0] = {"Open", 1.2f};
    SceneObject* roller = e.create("Roller", cart);
    roller->position = {1, -0.5f, 1};
    Visual& roll = roller->addVisual(Shape::Cylinder, {0.5f, 0.2f, 0.5f}, {0.2f, 0.2f, 0.2f, 1});
    roll.motion.kind = Motion::Kind::Wheel;

    SceneObject* other = e.create("OtherSite");  // the next level's, off for now
    other->addVisual(Shape::Sphere, {2, 2, 2}, {0.1f, 0.8f, 0.1f, 1});
    other->setActive(false);
}

// What a list draws, instance by instance, in any order: a kept tree lists what stands still
// before what moves, where a walk lists them in tree order.
struct Drawn {
    std::string what;  // see-through or not, shape, the object it names
    float v[14];       // position, turn, size, colour
};

std::vector<Drawn> drawn(const DrawList& list) {
    std::vector<Drawn> out;
    const DrawLights& l = list.lights();
    for (int i = 0; i < l.count; ++i) {
        Drawn x{"light", {}};
        std::copy_n(l.position[i], 4, x.v);
        std::copy_n(l.colour[i], 4, x.v + 4);
        out.push_back(x);
    }
    for (const DrawGroup& g : list.groups())
        for (uint32_t i = g.first; i < g.first + g.count; ++i) {
            const DrawInstance& d = list.instances()[i];
            const SceneObject* o = list.picked(static_cast<uint32_t>(d.pick));
            Drawn x;
            x.what = std::string(g.transparent ? "see-through " : "") + shapeName(g.shape) + " " +
                     (o ? o->name : "?");
            std::copy_n(d.position, 3, x.v);
            std::copy_n(d.rotation, 4, x.v + 3);
            std::copy_n(d.size, 3, x.v + 7);
            std::copy_n(d.colour, 4, x.v + 10);
            out.push_back(x);
        }
    std::sort(out.begin(), out.end(), [](const Drawn& a, const Drawn& b) {
        if (a.what != b.what) return a.what < b.what;
        return std::lexicographical_compare(a.v, a.v + 3, b.v, b.v + 3);
    });
    return out;
}

// The same instances, each within a hair (a pose composed another way round).
std::string differences(const std::vector<Drawn>& a, const std::vector<Drawn>& b) {
    if (a.size() != b.size())
        return std::to_string(a.size()) + " instances against " + std::to_string(b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].what != b[i].what) return a[i].what + " against " + b[i].what;
        for (int k = 0; k < 14; ++k)
            if (std::fabs(a[i].v[k] - b[i].v[k]) > 1e-3f)
                return a[i].what + ": value " + std::to_string(k) + " is " +
                       std::to_string(a[i].v[k]) + " against " + std::to_string(b[i].v[k]);
    }
    return {};
}

class KeptFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = std::filesystem::temp_directory_path() /
                ("coal-kept-frame-test-" + std::to_string(::getpid()) + ".db");
        EngineConfig c;
        c.storePath = path_;
        c.drawn = true;
        engine_ = std::make_unique<Engine>(std::vector<SceneDef>{{"Yard", &yard}}, c);
        engine_->launch();
        engine_->runFrame();
    }
    void TearDown() override {
        engine_.reset();
        for (auto suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path_.string() + suffix);
    }
    SceneObject& obj(const char* name) { return *engine_->findByName(name); }

    std::filesystem::path path_;
    std::unique_ptr<Engine> engine_;
};

TEST_F(KeptFrameTest, DrawsWhatAFreshListDrawsThroughEveryChange) {
    Engine& e = *engine_;
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"a few frames pass (the cart falls, the sign sways)",
         [&] {
             for (int i = 0; i < 20; ++i)
                 e.runFrame();
         }},
        {"a still object switched off", [&] { obj("Shed").setActive(false); }},
        {"and on again", [&] { obj("Shed").setActive(true); }},
        {"a still object moved",
         [&] {
             obj("Shed").position = Vec3{-9, 1.5f, 2};
         }},
        {"and moved again",
         [&] {
             obj("Shed").position = Vec3{-9, 1.5f, 5};
         }},
        {"a part moved on its body",
         [&] {
             obj("Load").position = Vec3{0, 1.2f, 0.3f};
         }},
        {"an object taken to another parent", [&] { obj("Roof").setParent(&obj("Site")); }},
        {"a still object destroyed", [&] { e.destroy(obj("Roof")); }},
        {"and freed", [&] { e.runFrame(); }},
        {"a group moved out of view",
         [&] {
             obj("Stack").position = Vec3{5, 0, -40};
         }},
        {"a collider switched off", [&] { obj("Wall").collider()->setEnabled(false); }},
        {"a look changed",
         [&] {
             obj("Board").visual->colour = {1, 0, 0, 1};
             obj("Board").drawnChanged();
         }},
        {"a scale grown",
         [&] {
             e.tweenScaleY(obj("Shed"), 2, 0);
             e.runFrame();
         }},
        {"a joint asked to swing on a body",
         [&] {
             obj("Cart").animator->play("Open");
             for (int i = 0; i < 5; ++i)
                 e.runFrame();
         }},
        {"a spin's animator switched off",
         [&] {
             obj("Fan").animator->enabled = false;
             for (int i = 0; i < 5; ++i)
                 e.runFrame();
         }},
        {"a lamp dimmed", [&] { obj("Lamp").light->intensity = 0.3f; }},
        {"a lamp moved",
         [&] {
             obj("Lamp").position = Vec3{3, 4, 1};
         }},
        {"the level's root changed",
         [&] {
             obj("Site").setActive(false);
             obj("OtherSite").setActive(true);
         }},
        {"an object made",
         [&] {
             e.create("Late", &obj("OtherSite"))->addVisual(Shape::Box, {1, 1, 1}, {1, 1, 1, 1});
         }},
    };
    // Both drawn every time, so that what moves with a memory (a spin, a swinging joint) has
    // gone as far in each.
    DrawList kept, fresh;
    fresh.keepStill(false);  // the whole scene walked each frame, nothing kept
    const Vec2 window{1280, 720};
    kept.build(e, window);
    fresh.build(e, window);
    std::vector<Drawn> before = drawn(kept);
    ASSERT_GE(kept.instances().size(), 8u);
    for (const Change& c : changes) {
        c.apply();
        kept.build(e, window);
        fresh.build(e, window);
        const std::vector<Drawn> now = drawn(kept);
        EXPECT_EQ(differences(now, drawn(fresh)), "") << c.what;
        EXPECT_NE(differences(now, before), "")
            << c.what << ": the change showed nothing (the fixture is wrong)";
        before = now;
    }
}

// Standing still, a kept tree is culled again each frame as the view turns, and what it holds
// that moves by itself goes on moving.
TEST_F(KeptFrameTest, AStillTreeIsCulledForEachViewAndWhatMovesInItMovesOn) {
    Engine& e = *engine_;
    DrawList kept;
    const Vec2 window{1280, 720};
    auto names = [&] {
        std::vector<std::string> n;
        for (const SceneObject* o : kept.objects())
            n.push_back(o->name);
        return n;
    };
    auto count = [](const std::vector<std::string>& v, const char* name) {
        return std::count(v.begin(), v.end(), name);
    };
    kept.build(e, window);
    const std::vector<std::string> ahead = names();
    EXPECT_EQ(count(ahead, "Crate"), 3);
    EXPECT_EQ(count(ahead, "Shed"), 1);

    // Turned to look away: the yard is left out, kept or not.
    obj("Camera").rotation = Quat::lookRotation({0, 0, -1});
    kept.build(e, window);
    EXPECT_EQ(count(names(), "Crate"), 0);
    EXPECT_EQ(count(names(), "Shed"), 0);
    EXPECT_GT(kept.culled(), 0u);
    obj("Camera").rotation = Quat::lookRotation(Vec3{0, -6, 24}.normalized());

    // The sign sways on while nothing in the yard changes.
    auto boardAt = [&] {
        kept.build(e, window);
        for (const DrawInstance& d : kept.instances())
            if (const SceneObject* o = kept.picked(static_cast<uint32_t>(d.pick));
                o && o->name == "Board")
                return d.position[0];
        ADD_FAILURE() << "the board is not drawn";
        return 0.0f;
    };
    const float first = boardAt();
    for (int i = 0; i < 15; ++i)
        e.runFrame();
    EXPECT_NE(boardAt(), first);
}

}  // namespace
}  // namespace coal
