// The world's look as the window draws it: a floating block's shadow falls where the sun puts
// it, at both qualities, and a thin rail's is unbroken; a patch of dirt shows no dark edge; a
// card's dimmer and the card over the world; the conveyor's and the dumper area's ends seen
// beside the pop-up; every scene keeps within its draw calls; and the surfaces' textures keep
// a shape's colour on average and tile without a seam.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "frontend/level_selection.h"
#include "levels/game_controller.h"
#include "platform/draw_list.h"
#include "platform/engine.h"
#include "platform/ui_look.h"
#include "scenes/scenes.h"
#include "window/shapes.h"
#include "window/surfaces.h"
#include "window/window.h"

namespace coal {
namespace {

struct NullSink : TraceSink {
    void line(uint64_t, std::string_view, std::string_view) override {}
};

Display* window() {
    static std::unique_ptr<Display> w = [] {
        DisplayRequest r;
        r.quality = Quality::High;
        std::string why;
        auto d = win::openWindow(r, why);
        if (!d) ADD_FAILURE() << why;
        return d;
    }();
    return w.get();
}

std::filesystem::path tempPath(const char* what) {
    return std::filesystem::temp_directory_path() /
           (std::string("coal-look-test-") + what + "-" + std::to_string(::getpid()));
}

// A drawn engine's settings with a store of the test's own, taken away with its journal when
// the test ends, however it ends (the engine using it goes first, made after this).
struct DrawnConfig {
    NullSink sink;
    EngineConfig c;
    explicit DrawnConfig(const char* what) {
        c.storePath = tempPath(what);
        c.trace = &sink;
        c.drawn = true;
    }
    ~DrawnConfig() {
        for (auto s : {"", "-wal", "-shm"})
            std::filesystem::remove(c.storePath.string() + s);
    }
};

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    float brightness(int x, int y) const {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
        return (p[0] + p[1] + p[2]) / (3 * 255.0f);
    }
};

Picture shoot(Display& d) {
    const std::string file = tempPath("shot").string() + ".png";
    std::string why;
    EXPECT_TRUE(d.screenshot(file, why)) << why;
    Picture p;
    int n = 0;
    unsigned char* px = stbi_load(file.c_str(), &p.w, &p.h, &n, 3);
    if (px) p.rgb.assign(px, px + static_cast<size_t>(p.w) * p.h * 3);
    stbi_image_free(px);
    std::filesystem::remove(file);
    return p;
}

// Where a point of the world is drawn, in window pixels.
bool project(const DrawView& v, Vec3 p, Vec2 size, int& x, int& y) {
    float c[4];
    float e[4];
    for (int r = 0; r < 4; ++r)
        e[r] = v.view[r] * p.x + v.view[4 + r] * p.y + v.view[8 + r] * p.z + v.view[12 + r];
    for (int r = 0; r < 4; ++r)
        c[r] = v.projection[r] * e[0] + v.projection[4 + r] * e[1] + v.projection[8 + r] * e[2] +
               v.projection[12 + r] * e[3];
    if (c[3] <= 0) return false;
    x = static_cast<int>((c[0] / c[3] * 0.5f + 0.5f) * size.x);
    y = static_cast<int>((0.5f - c[1] / c[3] * 0.5f) * size.y);
    return x >= 0 && y >= 0 && x < size.x && y < size.y;
}

// A block floating 2 m over a field, in a sun slanting down towards +X, seen from above.
void buildYard(Engine& e) {
    SceneObject* cam = e.create("Camera");
    cam->addCamera();
    cam->position = {0, 20, -10};
    cam->rotation = Quat::lookRotation(Vec3{0, 0, 0} - cam->position);
    SceneObject* sun = e.create("Sun");
    Light& l = sun->addLight(Light::Kind::Sun);
    l.direction = Vec3{0.5f, -1, 0}.normalized();
    SceneObject* ground = e.create("Ground");
    Visual& g = ground->addVisual(Shape::Box, {60, 0.2f, 60}, {0.4f, 0.5f, 0.3f, 1});
    g.center = {0, -0.1f, 0};
    g.surface = Surface::Grass;
    SceneObject* block = e.create("Block");
    block->position = {0, 3, 0};
    block->addVisual(Shape::Box, {2, 2, 2}, {0.8f, 0.3f, 0.2f, 1}).surface = Surface::Paint;
}

TEST(Look, AFloatingBlockShadowsTheGroundWhereTheSunPutsItAtBothQualities) {
    Display* d = window();
    ASSERT_TRUE(d);
    DrawnConfig run("yard");
    const EngineConfig& c = run.c;
    {
        Engine e({{"Yard", &buildYard}}, c);
        e.launch();
        for (int i = 0; i < 3; ++i)
            e.runFrame();
        DrawList list;
        list.build(e, d->size());
        // The block's shadow: 1 to 2 m towards +X of it on the ground (its bottom and top
        // faces are 2 and 4 m up); the same distance the other way the sun shines.
        int sx = 0, sy = 0, lx = 0, ly = 0;
        ASSERT_TRUE(project(list.view(), {1.8f, 0, 0}, d->size(), sx, sy));
        ASSERT_TRUE(project(list.view(), {-5, 0, 0}, d->size(), lx, ly));
        for (Quality q : {Quality::High, Quality::Low}) {
            d->setQuality(q);
            d->draw(e);
            const Picture p = shoot(*d);
            ASSERT_EQ(p.w, static_cast<int>(d->size().x));
            const float shadowed = p.brightness(sx, sy), lit = p.brightness(lx, ly);
            EXPECT_LT(shadowed, lit * 0.75f) << "quality " << static_cast<int>(q);
            EXPECT_GT(shadowed, 0.04f) << "the sky's light still reaches into the shadow";
            EXPECT_EQ(d->quality(), q);
        }
    }
}

// The yard with a button in a corner and the pause card over it all, off the middle: the
// card's dimmer over the whole window and the card itself, hidden at first.
void buildYardUnderACard(Engine& e) {
    buildYard(e);
    SceneObject* canvas = e.create("Canvas");
    canvas->addRect();
    SceneObject* button = e.create("Button", canvas);
    button->addRect({-700, 380}).size = {260, 110};
    button->addImage("btn_play");
    SceneObject* panel = e.create("Panel", canvas);
    RectTransform& r = panel->addRect();
    r.stretch();
    r.size = {800, 400};
    r.anchoredPosition = {300, 150};
    panel->addImage("pause_panel");
    panel->setActive(false);
}

TEST(Look, ACardsDimmerDarkensTheWorldAndTheInterfaceUnderItAndTheCardHidesThem) {
    Display* d = window();
    ASSERT_TRUE(d);
    look::setSpriteLooks(game::interfaceLooks());
    DrawnConfig run("card");
    const EngineConfig& c = run.c;
    {
        Engine e({{"Yard", &buildYardUnderACard}}, c);
        e.launch();
        for (int i = 0; i < 3; ++i)
            e.runFrame();
        SceneObject* panel = e.findByName("Panel");
        ASSERT_TRUE(panel);
        for (Quality q : {Quality::High, Quality::Low}) {
            d->setQuality(q);
            panel->setActive(false);
            e.runFrame();
            d->draw(e);
            const Picture open = shoot(*d);
            panel->setActive(true);
            e.runFrame();
            d->draw(e);
            const Picture covered = shoot(*d);
            ASSERT_EQ(open.w, covered.w);
            // The card: the widest framed shape drawn.
            DrawList list;
            list.build(e, d->size());
            float card[4] = {0, 0, 0, 0};
            for (const UiDraw& u : list.ui())
                if (u.kind == UiDraw::Quad && u.borderWidth > 0 && u.w > card[2] - card[0])
                    card[0] = u.x, card[1] = u.y, card[2] = u.x + u.w, card[3] = u.y + u.h;
            ASSERT_GT(card[2] - card[0], 300) << "quality " << static_cast<int>(q);
            ASSERT_GT(card[0], 40);
            // Everywhere else, the world, the button and its shadow are what they were, the
            // dimmer's black laid over them at its 0.62.
            int checked = 0, wrong = 0;
            for (int y = 4; y < open.h; y += 23)
                for (int x = 4; x < open.w; x += 23) {
                    const bool nearCard = x > card[0] - 30 && x < card[2] + 30 &&
                                          y > card[1] - 30 && y < card[3] + 50;  // its shadow
                    if (nearCard) continue;
                    ++checked;
                    for (int ch = 0; ch < 3; ++ch) {
                        const size_t at = (static_cast<size_t>(y) * open.w + x) * 3 + ch;
                        const float want = open.rgb[at] * 0.38f, got = covered.rgb[at];
                        if (std::fabs(want - got) > 3) {
                            if (wrong++ < 5)
                                ADD_FAILURE() << "quality " << static_cast<int>(q) << " at " << x
                                              << "," << y << " channel " << ch << ": " << got
                                              << " where " << want << " was due";
                        }
                    }
                }
            EXPECT_GT(checked, 400);
            EXPECT_EQ(wrong, 0);
            // Inside the card its face, the same colour wherever the world under it differs.
            const int cx = static_cast<int>((card[0] + card[2]) / 2);
            const int top = static_cast<int>(card[1] + (card[3] - card[1]) * 0.45f);
            const int foot = static_cast<int>(card[1] + (card[3] - card[1]) * 0.55f);
            EXPECT_NEAR(covered.brightness(cx - 120, top), covered.brightness(cx + 120, top),
                        0.02f);
            EXPECT_LT(covered.brightness(cx, foot), 0.3f) << "the card's dark face";
        }
    }
}

// The yard with a rail 5 cm thick floating a metre over the field, its shadow a line along Z,
// and a patch of dirt 3 cm high beside it, its edge at x = -3 seen from the side its sun
// leaves in the shade.
void buildYardWithRailAndPatch(Engine& e) {
    buildYard(e);
    SceneObject* rail = e.create("Rail");
    rail->position = {-6, 1, 0};
    rail->addVisual(Shape::Box, {0.05f, 0.05f, 16}, {0.5f, 0.5f, 0.5f, 1});
    SceneObject* patch = e.create("Patch");
    patch->position = {-8, 0.015f, 2};
    patch->addVisual(Shape::Box, {10, 0.03f, 10}, {0.55f, 0.45f, 0.32f, 1}).surface = Surface::Dirt;
}

// The darkest of the pixels within `reach` of (x, y) along the row.
float darkest(const Picture& p, int x, int y, int reach) {
    float d = 1;
    for (int k = std::max(0, x - reach); k <= std::min(p.w - 1, x + reach); ++k)
        d = std::min(d, p.brightness(k, y));
    return d;
}

TEST(Look, AThinRailsShadowIsUnbrokenAndAPatchOfDirtShowsNoDarkEdgeAtBothQualities) {
    Display* d = window();
    ASSERT_TRUE(d);
    DrawnConfig run("rail");
    const EngineConfig& c = run.c;
    {
        Engine e({{"Yard", &buildYardWithRailAndPatch}}, c);
        e.launch();
        for (int i = 0; i < 3; ++i)
            e.runFrame();
        DrawList list;
        list.build(e, d->size());
        for (Quality q : {Quality::High, Quality::Low}) {
            d->setQuality(q);
            d->draw(e);
            const Picture p = shoot(*d);
            int gaps = 0, dark = 0;
            for (float z = -6; z <= 6; z += 0.25f) {
                // The rail's shadow falls half a metre towards +X of it (the sun comes down
                // two for one across); the field beside it is lit.
                int sx = 0, sy = 0, lx = 0, ly = 0;
                ASSERT_TRUE(project(list.view(), {-5.5f, 0, z}, d->size(), sx, sy));
                ASSERT_TRUE(project(list.view(), {-4.3f, 0, z}, d->size(), lx, ly));
                if (darkest(p, sx, sy, 3) > p.brightness(lx, ly) * 0.8f) ++gaps;
            }
            for (float z = -2; z <= 6; z += 0.25f) {
                // Across the patch's edge, nothing darker than the dirt or the grass either side.
                int ex = 0, ey = 0, ix = 0, iy = 0, ox = 0, oy = 0;
                ASSERT_TRUE(project(list.view(), {-3, 0.03f, z}, d->size(), ex, ey));
                ASSERT_TRUE(project(list.view(), {-3.3f, 0.03f, z}, d->size(), ix, iy));
                ASSERT_TRUE(project(list.view(), {-2.7f, 0, z}, d->size(), ox, oy));
                const float floor = std::min(p.brightness(ix, iy), p.brightness(ox, oy));
                if (darkest(p, ex, ey, 2) < floor * 0.7f) ++dark;
            }
            EXPECT_EQ(gaps, 0) << "quality " << static_cast<int>(q) << ": the rail's shadow breaks";
            EXPECT_EQ(dark, 0) << "quality " << static_cast<int>(q) << ": the patch's edge is dark";
        }
    }
}

struct SceneCase {
    int scene, level;
    const char* what;
};

TEST(Look, EveryKindOfSceneDrawsInAtMostSixteenCalls) {
    Display* d = window();
    ASSERT_TRUE(d);
    const SceneCase cases[] = {{1, -1, "the main menu"},      {3, -1, "the level selection"},
                               {4, 1, "a road outside"},      {5, 7, "the cave"},
                               {4, 9, "the quarry"},          {4, 10, "the city"},
                               {4, 0, "on foot to the truck"}};
    DrawnConfig run("scenes");
    const EngineConfig& c = run.c;
    {
        Engine e(game::sceneTable(), c);
        e.launch();
        e.runFrame();
        for (Quality q : {Quality::High, Quality::Low}) {
            d->setQuality(q);
            for (const SceneCase& k : cases) {
                if (k.level >= 0) game::LevelSelection::levelNumber = k.level;
                e.requestScene(k.scene);
                for (int i = 0; i < 400; ++i)
                    e.runFrame();
                d->draw(e);
                const RenderCounts n = d->counts();
                EXPECT_LE(n.draws, 16u) << k.what;
                if (k.level >= 0) {
                    EXPECT_GT(n.instances, 50u) << k.what << ": a world is drawn";
                }
            }
        }
    }
}

// The conveyor's and the dumper area's ends: once their cut-scene is over, the pop-up stands
// over a view of what was done, beside the card: the coal heaped in the belt's hopper; the
// dumper parked on the tipping pad and the fleet on theirs.
TEST(Look, TheConveyorAndTheDumperAreaEndOnWhatWasDoneBesideTheCard) {
    Display* d = window();
    ASSERT_TRUE(d);
    d->setQuality(Quality::High);
    const struct {
        int level, scene;
        void (game::GameController::*cut)();
        const char *left, *right;  // what stands left and right of the card
        float lift;                // how far over its object's place to look for it
    } cases[] = {
        {7, 5, &game::GameController::cutSceneLevel8On, "HopperCoal", nullptr, 0.3f},
        {8, 4, &game::GameController::CutSceneLevel9On, "ParkedHere", "ParkedDumper", 1.2f},
    };
    DrawnConfig run("ends");
    const EngineConfig& c = run.c;
    {
        Engine e(game::sceneTable(), c);
        e.launch();
        e.runFrame();
        for (const auto& k : cases) {
            game::LevelSelection::levelNumber = k.level;
            e.requestScene(k.scene);
            for (int i = 0; i < 240; ++i)
                e.runFrame();
            (game::GameController::instance.operator->()->*k.cut)();
            // The cut-scene's 5 s, and the pop-up.
            for (int i = 0; i < 330; ++i)
                e.runFrame();
            d->draw(e);
            DrawList list;
            list.build(e, d->size());
            // The card spans the middle half of the window; the subjects stand clear of it.
            const Vec2 size = d->size();
            for (const char* name : {k.left, k.right}) {
                if (!name) continue;
                SceneObject* o = e.findByName(name);
                ASSERT_TRUE(o) << name;
                int x = 0, y = 0;
                ASSERT_TRUE(
                    project(list.view(), o->worldPosition() + Vec3{0, k.lift, 0}, size, x, y))
                    << name << " is not in view in level " << k.level;
                const bool left = name == k.left;
                EXPECT_TRUE(left ? x < size.x * 0.24f : x > size.x * 0.76f)
                    << name << " drawn at x " << x << " in level " << k.level;
                const SceneObject* seen = d->worldAt(e, x, y);
                ASSERT_TRUE(seen) << name << ": nothing at " << x << "," << y;
                EXPECT_EQ(seen->name, name) << "level " << k.level << " at " << x << "," << y;
            }
        }
    }
}

// The closed shapes are drawn without the side of each triangle that faces away from the eye,
// so every triangle must wind anticlockwise seen from outside: then the signed volume the
// triangles enclose is the shape's own (a triangle turned the wrong way takes off twice its
// share, and a shape turned inside out comes out below zero).
TEST(Shapes, ClosedShapesWindOutwardAndEncloseTheirVolume) {
    const struct {
        Shape shape;
        float low, high;  // the volume of the unit shape as built of flat faces
    } cases[] = {
        {Shape::Box, 0.9999f, 1.0001f},    {Shape::Wedge, 0.4999f, 0.5001f},
        {Shape::Cylinder, 0.749f, 0.751f},  // a twelve-sided prism of radius 0.5
        {Shape::Sphere, 0.40f, 0.524f},    {Shape::Capsule, 1.15f, 1.274f},
    };
    for (const auto& c : cases) {
        const std::vector<float> v = win::unitShape(c.shape);
        ASSERT_EQ(v.size() % 18, 0u) << shapeName(c.shape);
        double volume = 0;
        for (size_t t = 0; t < v.size(); t += 18) {
            const Vec3 a{v[t], v[t + 1], v[t + 2]}, b{v[t + 6], v[t + 7], v[t + 8]},
                d{v[t + 12], v[t + 13], v[t + 14]};
            volume += a.dot(b.cross(d)) / 6.0;
        }
        EXPECT_GT(volume, c.low) << shapeName(c.shape);
        EXPECT_LT(volume, c.high) << shapeName(c.shape);
        EXPECT_EQ(win::closedShape(c.shape), c.shape != Shape::Wedge) << shapeName(c.shape);
    }
    EXPECT_FALSE(win::closedShape(Shape::Plane));
    EXPECT_FALSE(win::closedShape(Shape::Mesh));
}

TEST(Surfaces, KeepTheShapesColourOnAverageAndTileWithoutASeam) {
    const int size = 64;
    std::vector<std::vector<uint8_t>> layers;
    for (int s = 1; s < kSurfaceCount; ++s) {
        const auto surface = static_cast<Surface>(s);
        const std::vector<uint8_t> px = win::surfaceTexture(surface, size);
        ASSERT_EQ(px.size(), static_cast<size_t>(size * size * 4));
        // Middle grey on average: doubled over a colour, the colour comes back.
        for (int ch = 0; ch < 3; ++ch) {
            double sum = 0;
            for (size_t i = static_cast<size_t>(ch); i < px.size(); i += 4)
                sum += px[i];
            EXPECT_NEAR(sum / (size * size), 127.5, 3.0) << "surface " << s << " channel " << ch;
        }
        // Across the wrap a step is no bigger than steps inside the layer tend to be.
        auto lum = [&](int x, int y) {
            const uint8_t* p = &px[(static_cast<size_t>(y) * size + x) * 4];
            return (p[0] + p[1] + p[2]) / 3.0;
        };
        for (bool alongU : {true, false}) {
            auto at = [&](int a, int b) { return alongU ? lum(a, b) : lum(b, a); };
            double inside = 0, across = 0;
            for (int k = 0; k < size; ++k) {
                inside += std::fabs(at(size / 2, k) - at(size / 2 - 1, k));
                across += std::fabs(at(0, k) - at(size - 1, k));
            }
            EXPECT_LT(across, inside * 2.5 + 3 * size)
                << "surface " << s << " has a seam across " << (alongU ? "u" : "v");
        }
        EXPECT_GT(win::surfaceTile(surface), 0.5f);
        for (const auto& other : layers)
            EXPECT_NE(other, px) << "surface " << s << " is the same as another";
        layers.push_back(px);
    }
}

}  // namespace
}  // namespace coal
