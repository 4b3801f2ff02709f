// The interface layout and the frame's draw list, headless: where elements land at several
// window sizes, what the pointer meets, how the world is grouped for drawing, which camera
// draws, and bodies shown between physics steps.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <functional>

#include "platform/draw_list.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/layout.h"
#include "platform/ui_look.h"
#include "scenes/scenes.h"

namespace coal {
namespace {

std::function<void(Engine&)> scene;
void build(Engine& e) {
    scene(e);
}

class LayoutTest : public ::testing::Test {
  protected:
    void TearDown() override {
        engine.reset();
        for (auto suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path.string() + suffix);
    }
    Engine& launch(std::function<void(Engine&)> s) {
        scene = std::move(s);
        path = std::filesystem::temp_directory_path() /
               ("coal-layout-test-" + std::to_string(::getpid()) + ".db");
        EngineConfig c;
        c.storePath = path;
        c.drawn = true;
        // The pictures below are the game's own, with their natural sizes.
        look::setSpriteLooks(game::interfaceLooks());
        engine = std::make_unique<Engine>(std::vector<SceneDef>{{"A", &build}}, c);
        engine->launch();
        return *engine;
    }
    PixelRect rectOf(const char* name, Vec2 window) {
        layout.update(*engine, window);
        const UiElement* e = layout.find(*engine->findByName(name));
        EXPECT_NE(e, nullptr) << name;
        return e ? Layout::pixels(*e) : PixelRect{};
    }
    std::string topAt(float x, float y) {
        const UiElement* e = layout.topAt(x, y);
        return e ? e->obj->name : "nothing";
    }

    std::unique_ptr<Engine> engine;
    std::filesystem::path path;
    Layout layout;
};

// A canvas with a corner badge (top right, pivot at its own top right), a stretched frame
// 20 reference pixels inside the canvas, and a centred button.
void canvasScene(Engine& e) {
    SceneObject* canvas = e.create("Canvas");
    canvas->addRect();
    SceneObject* badge = e.create("Badge", canvas);
    RectTransform& r = badge->addRect({-20, -20});
    r.anchor({1, 1});
    r.pivot = {1, 1};
    r.size = {200, 100};
    badge->addImage("badge");
    SceneObject* frame = e.create("Frame", canvas);
    RectTransform& f = frame->addRect();
    f.stretch();
    f.size = {-40, -40};
    SceneObject* button = e.create("Button", canvas);
    button->addRect({0, -100});
    button->addImage("go");
    button->addButton();
    SceneObject* mark = e.create("Mark", button);
    mark->addImage("mark");
}

TEST_F(LayoutTest, AnchoredElementsKeepTheirPlaceAtAnyWindowSize) {
    launch(canvasScene);
    struct Case {
        Vec2 window;
        const char* element;
        PixelRect want;
    };
    const Case cases[] = {
        // At the reference size, reference pixels are window pixels.
        {{1920, 1080}, "Badge", {1700, 20, 200, 100}},
        {{1920, 1080}, "Frame", {20, 20, 1880, 1040}},
        {{1920, 1080}, "Button", {800, 580, 320, 120}},
        // 16:9 smaller: everything scales by 2/3.
        {{1280, 720}, "Badge", {1133, 13, 134, 67}},
        {{1280, 720}, "Button", {533, 387, 214, 80}},
        // Square: scaled by the width; the badge stays in the corner, the button centred, the
        // frame follows the window's edges.
        {{800, 800}, "Badge", {708, 8, 84, 42}},
        {{800, 800}, "Frame", {8, 8, 784, 784}},
        {{800, 800}, "Button", {333, 417, 134, 50}},
        // Wide: scaled by the height.
        {{2400, 600}, "Badge", {2278, 11, 111, 56}},
        {{2400, 600}, "Button", {1111, 322, 178, 67}},
    };
    for (const Case& c : cases) {
        PixelRect r = rectOf(c.element, c.window);
        EXPECT_EQ(r.x, c.want.x) << c.element << " at " << c.window.x << "x" << c.window.y;
        EXPECT_EQ(r.y, c.want.y) << c.element << " at " << c.window.x << "x" << c.window.y;
        EXPECT_EQ(r.w, c.want.w) << c.element << " at " << c.window.x << "x" << c.window.y;
        EXPECT_EQ(r.h, c.want.h) << c.element << " at " << c.window.x << "x" << c.window.y;
    }
}

TEST_F(LayoutTest, ElementsWithoutASizeTakeTheDefaultOfWhatTheyCarry) {
    launch(canvasScene);
    PixelRect canvas = rectOf("Canvas", {1920, 1080});
    EXPECT_EQ(canvas.w, 1920);
    EXPECT_EQ(canvas.h, 1080);
    PixelRect button = rectOf("Button", {1920, 1080});
    EXPECT_EQ(button.w, 320);
    EXPECT_EQ(button.h, 120);
    // A picture laid on a button, without a rect of its own, covers the button.
    PixelRect mark = rectOf("Mark", {1920, 1080});
    EXPECT_EQ(mark.x, button.x);
    EXPECT_EQ(mark.w, button.w);
}

TEST_F(LayoutTest, ThePointerMeetsTheTopBlockingElement) {
    Image* bar = nullptr;
    Engine& e = launch([&](Engine& en) {
        SceneObject* canvas = en.create("Canvas");
        canvas->addRect();
        SceneObject* under = en.create("Under", canvas);
        under->addRect().size = {400, 400};
        under->addButton();
        SceneObject* label = en.create("Label", canvas);  // texts never block
        label->addRect().size = {400, 400};
        label->addText("hello");
        SceneObject* panel = en.create("Panel", canvas);  // a later sibling: on top
        panel->addRect({0, 100}).size = {400, 200};
        panel->addImage("panel");
        SceneObject* child = en.create("Child", panel);  // a child: over its parent
        child->addRect().size = {100, 100};
        child->addButton();
        SceneObject* fill = en.create("Fill", canvas);
        RectTransform& fr = fill->addRect({0, -300});
        fr.size = {400, 40};
        bar = &fill->addImage("bar_fill");
        bar->setFill(0.25f);
    });
    layout.update(e, {1920, 1080});
    // The centre (960, 540) is the child's; just below the panel the button under it.
    EXPECT_EQ(topAt(960, 440), "Child");
    EXPECT_EQ(topAt(1100, 440), "Panel");
    EXPECT_EQ(topAt(960, 700), "Under");
    EXPECT_EQ(topAt(100, 100), "nothing");
    // A bar takes the pointer only where it is filled.
    EXPECT_EQ(topAt(770, 840), "Fill");
    EXPECT_EQ(topAt(1000, 840), "nothing");

    // Hidden, switched off or fully transparent pictures let the pointer through.
    e.findByName("Child")->setActive(false);
    layout.update(e, {1920, 1080});
    EXPECT_EQ(topAt(960, 440), "Panel");
    e.findByName("Panel")->image->alpha = 0;
    layout.update(e, {1920, 1080});
    EXPECT_EQ(topAt(1100, 440), "Under");
    e.findByName("Panel")->image->alpha = 1;
    e.findByName("Panel")->image->enabled = false;
    layout.update(e, {1920, 1080});
    EXPECT_EQ(topAt(1100, 440), "Under");
}

TEST_F(LayoutTest, APictureWithANaturalSizeTakesItAndOneWithoutCoversWhatItLiesOn) {
    launch([](Engine& en) {
        SceneObject* canvas = en.create("Canvas");
        canvas->addRect();
        SceneObject* play = en.create("Play", canvas);
        play->addRect();
        play->addImage("btn_play");  // a look with a natural size
        play->addButton();
        SceneObject* veil = en.create("Veil", play);
        veil->addImage("lock");  // a look without one, laid on the button
        SceneObject* other = en.create("Other", canvas);
        other->addRect({0, 300});
        other->addImage("no_such_sprite");  // no look at all: the button default
        other->addButton();
    });
    PixelRect play = rectOf("Play", {1920, 1080});
    EXPECT_EQ(play.w, 560);
    EXPECT_EQ(play.h, 180);
    PixelRect veil = rectOf("Veil", {1920, 1080});
    EXPECT_EQ(veil.x, play.x);
    EXPECT_EQ(veil.w, play.w);
    EXPECT_EQ(veil.h, play.h);
    EXPECT_EQ(rectOf("Other", {1920, 1080}).w, 320);

    // The looks and sizes found are kept from frame to frame: a sprite given another name, one
    // of a name too long to keep, and an element that takes another's place in the list (the
    // one before it hidden) must each be laid out as they now are.
    engine->findByName("Other")->image->sprite.name = "btn_play";
    EXPECT_EQ(rectOf("Other", {1920, 1080}).w, 560);
    engine->findByName("Play")->image->sprite.name = "a_sprite_name_longer_than_any_kept_one";
    EXPECT_EQ(rectOf("Play", {1920, 1080}).w, 320);
    EXPECT_EQ(rectOf("Play", {1920, 1080}).w, 320);
    engine->findByName("Play")->image->sprite.name = "btn_play";
    EXPECT_EQ(rectOf("Play", {1920, 1080}).w, 560);
    engine->findByName("Other")->image->sprite.name = "no_such_sprite";
    engine->findByName("Play")->setActive(false);
    layout.update(*engine, {1920, 1080}, true);
    const UiElement* other = layout.find(*engine->findByName("Other"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(Layout::pixels(*other).w, 320);
}

// A board that clips a sliding page: the page moves by its object's local position, and what
// lies on it is met by the pointer only inside the board. A picture on a button (a toggle's off
// mark) is what is drawn on top.
TEST_F(LayoutTest, PagesSlideByTheirPositionAndTheBoardClipsThem) {
    Engine& e = launch([](Engine& en) {
        SceneObject* canvas = en.create("Canvas");
        canvas->addRect();
        SceneObject* board = en.create("Board", canvas);
        board->addRect().size = {1000, 600};
        board->addImage("page_board");
        SceneObject* page = en.create("Page", board);
        page->addRect().stretch();
        page->position = {900, 0, 0};  // off to the right, half outside the board
        SceneObject* card = en.create("Card", page);
        card->addRect().size = {400, 400};
        card->addImage("level_button");
        card->addButton();
        SceneObject* toggle = en.create("Toggle", canvas);
        toggle->addRect({0, -400});
        toggle->addImage("toggle_on");
        toggle->addButton();
        SceneObject* off = en.create("Off", toggle);
        off->addImage("toggle_off");
    });
    layout.update(e, {1920, 1080});
    // The board spans x 460..1460 and y 240..840 of the window; the card x 1660..2060.
    EXPECT_EQ(Layout::pixels(*layout.find(*e.findByName("Card"))).x, 1660);
    EXPECT_EQ(topAt(1450, 540), "Board");
    EXPECT_EQ(topAt(1700, 540), "nothing") << "the card outside the board is not there";
    e.findByName("Page")->position = {400, 0, 0};  // the card now spans 1160..1560
    layout.update(e, {1920, 1080});
    EXPECT_EQ(topAt(1400, 540), "Card") << "inside the board";
    EXPECT_EQ(topAt(1500, 540), "nothing") << "clipped at the board's edge";

    EXPECT_EQ(topAt(960, 940), "Off") << "the off mark is drawn over its toggle";
}

// On foot the aiming ring lies at the centre of the view and the prompt's backing under it:
// neither stops a drag from turning the view, unless the prompt says something.
TEST_F(LayoutTest, TheAimingRingAndASilentPromptLetThePointerThrough) {
    Engine& e = launch([](Engine& en) {
        SceneObject* canvas = en.create("Canvas");
        canvas->addRect();
        SceneObject* ring = en.create("Ring", canvas);
        ring->addRect();
        ring->addImage("reticle");
        SceneObject* prompt = en.create("Prompt", canvas);
        prompt->addRect({0, -250});
        prompt->addImage("prompt_panel");
        prompt->addText();
    });
    layout.update(e, {1920, 1080});
    EXPECT_EQ(topAt(960, 540), "nothing");
    EXPECT_EQ(topAt(960, 790), "nothing");
    e.findByName("Prompt")->text->text = "Press Button To Enter";
    layout.update(e, {1920, 1080});
    EXPECT_EQ(topAt(960, 790), "Prompt");
}

// ---------------------------------------------------------------------------------------------
// The draw list

TEST_F(LayoutTest, TheWorldIsGroupedByShapeWithTriggersLeftOut) {
    Engine& e = launch([](Engine& en) {
        SceneObject* cam = en.create("Camera");
        cam->position = {0, 5, -30};
        cam->addCamera();
        for (int i = 0; i < 3; ++i) {
            SceneObject* b = en.create("Block");
            b->position = {static_cast<float>(i) * 3, 0, 0};
            b->addVisual(Shape::Box, {1, 1, 1}, {0.5f, 0.5f, 0.5f, 1});
        }
        SceneObject* ball = en.create("Ball");
        ball->addVisual(Shape::Sphere, {1, 1, 1}, {1, 0, 0, 1});
        SceneObject* glass = en.create("Glass");  // see-through: drawn in a group of its own
        glass->addVisual(Shape::Box, {1, 1, 1}, {1, 1, 1, 0.5f});
        SceneObject* wall = en.create("Wall");  // no look yet: drawn as its solid collider
        wall->position = {-5, 0, 0};
        wall->addBox({1, 2, 1});
        wall->addBox({4, 4, 4}, {}, true);
        SceneObject* behind = en.create("Behind");  // behind the camera: culled
        behind->position = {0, 5, -60};
        behind->addVisual(Shape::Box, {1, 1, 1}, {1, 1, 1, 1});
    });
    DrawList list;
    list.build(e, {1280, 720});
    ASSERT_EQ(list.groups().size(), 3u);
    EXPECT_EQ(list.groups()[0].shape, Shape::Box);
    EXPECT_EQ(list.groups()[0].count, 4u);  // three blocks and the wall
    EXPECT_EQ(list.groups()[1].shape, Shape::Sphere);
    EXPECT_TRUE(list.groups()[2].transparent);
    EXPECT_EQ(list.instances().size(), 6u);
    EXPECT_EQ(list.culled(), 1u);
    // Each instance names what it draws, for picking.
    for (const DrawInstance& d : list.instances())
        ASSERT_NE(list.picked(static_cast<uint32_t>(d.pick)), nullptr);
    EXPECT_EQ(list.picked(0), nullptr);
}

// A button held down is drawn pushed in: a darker, smaller face inside a ring, from the press
// until the lift; a lift that the button can no longer take (hidden meanwhile) still lets go.
TEST_F(LayoutTest, AHeldButtonIsDrawnPressedUntilItIsLetGo) {
    Engine& e = launch([](Engine& en) {
        SceneObject* canvas = en.create("Canvas");
        canvas->addRect();
        SceneObject* pedal = en.create("Pedal", canvas);
        pedal->addRect({0, 0}).size = {200, 300};
        pedal->addImage("pedal_gas");
        pedal->addButton();
    });
    SceneObject* pedal = e.findByName("Pedal");
    DrawList list;
    struct Seen {
        size_t quads = 0;
        bool ring = false;
        float w = 0, light = 0;  // the widest face's width and how bright it is
    };
    auto look = [&] {
        list.build(e, {1280, 720});
        Seen s;
        for (const UiDraw& d : list.ui()) {
            if (d.kind != UiDraw::Quad || d.soft > 0) continue;  // shadows and glows aside
            ++s.quads;
            if (d.ring > 0) {
                s.ring = true;
            } else if (d.w > s.w) {
                s.w = d.w;
                s.light = d.colour.r + d.colour.g + d.colour.b;
            }
        }
        return s;
    };
    const Seen up = look();
    ASSERT_GT(up.quads, 0u);
    EXPECT_FALSE(up.ring);
    ASSERT_EQ(input::press(e, *pedal, input::Gesture::Down), input::Refusal::Ready);
    const Seen down = look();
    EXPECT_TRUE(down.ring) << "held: ringed";
    EXPECT_LT(down.w, up.w) << "held: pushed in";
    EXPECT_LT(down.light, up.light) << "held: darker";
    pedal->setActive(false);
    input::press(e, *pedal, input::Gesture::Up);
    pedal->setActive(true);
    const Seen again = look();
    EXPECT_FALSE(again.ring);
    EXPECT_EQ(again.w, up.w);
}

TEST_F(LayoutTest, TheCameraThatBecameActiveLastDraws) {
    Engine& e = launch([](Engine& en) {
        en.create("First")->addCamera();
        en.create("Second")->addCamera();
        SceneObject* cut = en.create("Cut");
        cut->addCamera();
        cut->setActive(false);
    });
    // Active together from the scene's load: the one created later.
    EXPECT_EQ(DrawList::currentCamera(e)->name, "Second");
    e.findByName("Cut")->setActive(true);
    EXPECT_EQ(DrawList::currentCamera(e)->name, "Cut");
    e.findByName("First")->setActive(false);
    e.findByName("First")->setActive(true);
    EXPECT_EQ(DrawList::currentCamera(e)->name, "First");
    e.findByName("First")->setActive(false);
    EXPECT_EQ(DrawList::currentCamera(e)->name, "Cut");
}

TEST_F(LayoutTest, AFallingBodyIsDrawnBetweenItsLastTwoSteps) {
    Engine& e = launch([](Engine& en) {
        SceneObject* cam = en.create("Camera");
        cam->position = {0, 45, -20};
        cam->addCamera();
        SceneObject* crate = en.create("Crate");
        crate->position = {0, 50, 0};
        crate->addBody(false, 10);
        crate->addBox({1, 1, 1});
        crate->addVisual(Shape::Box, {1, 1, 1}, {1, 1, 1, 1});
    });
    SceneObject* crate = e.findByName("Crate");
    DrawList list;
    int between = 0;
    for (int i = 0; i < 12; ++i) {
        e.runFrame();
        list.build(e, {1280, 720});
        ASSERT_EQ(list.instances().size(), 1u);
        const StepPoses& p = crate->body->poses;
        if (p.step == 0) continue;  // no physics step yet
        float blend = e.physicsBlend();
        float want = p.from.position.y + (p.to.position.y - p.from.position.y) * blend;
        EXPECT_NEAR(list.instances()[0].position[1], want, 1e-4f) << "frame " << i;
        if (blend > 0.01f && p.to.position.y < p.from.position.y) ++between;
    }
    // Steps at 50 Hz under frames at 60 leave most frames between two steps.
    EXPECT_GE(between, 6);

    // Moved by the game since the last step: drawn where it is, not where physics left it.
    crate->position = {10, 50, 0};
    list.build(e, {1280, 720});
    EXPECT_FLOAT_EQ(list.instances()[0].position[0], 10);
}

// The walks keep the loaded scenes' roots from frame to frame and go down only the trees that
// draw in the world or hold interface elements: whatever changes those trees between two frames
// is seen by the next one.
TEST_F(LayoutTest, TreesMadeChangedOrFreedBetweenFramesAreWalkedAsTheyNowStand) {
    Engine& e = launch([](Engine& en) {
        SceneObject* cam = en.create("Camera");
        cam->position = {0, 2, -10};
        cam->addCamera();
        SceneObject* canvas = en.create("Canvas");
        canvas->addRect().stretch();
        en.create("Play", canvas)->addButton();
        en.create("Block")->addVisual(Shape::Box, {1, 1, 1}, {1, 1, 1, 1});
        en.create("Plain");
    });
    DrawList list;
    auto instances = [&] {
        list.build(e, {1280, 720});
        return list.instances().size();
    };
    auto laidOut = [&](const char* name) {
        list.build(e, {1280, 720});
        return list.layout().find(*e.findByName(name)) != nullptr;
    };
    EXPECT_EQ(instances(), 1u);
    EXPECT_TRUE(laidOut("Play"));

    e.create("Late")->addVisual(Shape::Sphere, {1, 1, 1}, {1, 0, 0, 1});
    EXPECT_EQ(instances(), 2u);
    e.findByName("Plain")->addVisual(Shape::Box, {1, 1, 1}, {0, 1, 0, 1});
    EXPECT_EQ(instances(), 3u);
    // A world object taken into the interface's tree is still drawn; an element made under a
    // world object is laid out.
    e.findByName("Block")->setParent(e.findByName("Canvas"));
    EXPECT_EQ(instances(), 3u);
    SceneObject* tag = e.create("Tag", e.findByName("Late"));
    tag->addRect();
    EXPECT_TRUE(laidOut("Tag"));
    e.destroy(*e.findByName("Late"));
    e.runFrame();  // freed
    EXPECT_EQ(instances(), 2u);
    EXPECT_TRUE(laidOut("Play"));
}

TEST_F(LayoutTest, AVehicleIsDrawnWithItsWheels) {
    Engine& e = launch([](Engine& en) {
        SceneObject* ground = en.create("Ground");
        ground->addBox({100, 1, 100}, {0, -0.5f, 0});
        SceneObject* car = en.create("Car");
        car->position = {0, 1, 0};
        car->addBody(false, 1000);
        car->addBox({2, 1, 4}, {0, 1, 0});
        phys::VehicleDesc d;
        d.wheels = {{-1, 0.5f, 1.5f}, {1, 0.5f, 1.5f}, {-1, 0.5f, -1.5f}, {1, 0.5f, -1.5f}};
        car->addVehicle(d);
    });
    for (int i = 0; i < 30; ++i)
        e.runFrame();
    DrawList list;
    list.build(e, {1280, 720});
    size_t wheels = 0;
    for (const DrawGroup& g : list.groups())
        if (g.shape == Shape::Cylinder) wheels += g.count;
    EXPECT_EQ(wheels, 4u);
    // Each wheel sits beside the chassis, under suspension, near its attachment point.
    const phys::World& w = e.physics();
    SceneObject* car = e.findByName("Car");
    ASSERT_EQ(w.wheelCount(car->vehicle->vehicle), 4u);
    Vec3 first = w.wheelPose(car->vehicle->vehicle, 0).position;
    Vec3 want = car->worldPosition() + car->worldRotation().rotate({-1, 0.5f, 1.5f});
    EXPECT_NEAR(first.x, want.x, 0.05f);
    EXPECT_NEAR(first.z, want.z, 0.05f);
    EXPECT_LT(first.y, want.y);
}

}  // namespace
}  // namespace coal
