// The scenery of the level scenes, headless: each level's under a root of its own, only the
// played level's active, and its solid pieces in the physics.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "frontend/level_selection.h"
#include "scenes/scenes.h"

namespace coal::game {
namespace {

template <class Param>
class SceneryTest : public ::testing::TestWithParam<Param> {
  protected:
    void TearDown() override {
        engine.reset();
        for (auto suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path.string() + suffix);
    }
    std::unique_ptr<Engine> engine;
    std::filesystem::path path;
};

class WorldScenery : public SceneryTest<int> {};

int solidsUnder(const SceneObject& o) {
    int n = 0;
    for (const auto& c : o.colliders)
        n += !c->trigger && c->shape != 0;
    for (const SceneObject* ch : o.children())
        n += solidsUnder(*ch);
    return n;
}

// The bodies that carry the solid colliders under `o`.
void bodiesUnder(const Engine& e, const SceneObject& o, std::set<phys::BodyId>& out) {
    for (const auto& c : o.colliders)
        if (!c->trigger && c->shape != 0) out.insert(e.physics().bodyOf(c->shape));
    for (const SceneObject* ch : o.children())
        bodiesUnder(e, *ch, out);
}

TEST_P(WorldScenery, OnlyThePlayedLevelsSceneryIsActiveAndItIsSolid) {
    const int level = GetParam();
    const int scene = level >= 4 && level <= 7 ? 5 : 4;
    path = std::filesystem::temp_directory_path() /
           ("coal-scenery-test-" + std::to_string(::getpid()) + ".db");
    EngineConfig cfg;
    cfg.storePath = path;
    engine = std::make_unique<Engine>(sceneTable(), cfg);
    engine->launch();
    engine->runFrame();
    LevelSelection::levelNumber = level;
    engine->requestScene(scene);
    for (int i = 0; i < 5; ++i)
        engine->runFrame();
    ASSERT_EQ(engine->activeSceneIndex(), scene);
    SceneObject* world = engine->findByName("World");
    ASSERT_NE(world, nullptr);
    int roots = 0, active = 0;
    for (SceneObject* c : world->children()) {
        const std::string& n = c->name;
        if (n.size() < 8 || n.compare(n.size() - 8, 8, " Scenery") != 0) continue;
        ++roots;
        if (!c->activeSelf()) continue;
        ++active;
        EXPECT_EQ(n, "Level " + std::to_string(level) + " Scenery");
        EXPECT_GT(solidsUnder(*c), 8) << n << " should hold solid scenery, banks at least";
        std::set<phys::BodyId> bodies;
        bodiesUnder(*engine, *c, bodies);
        EXPECT_EQ(bodies.size(), 1u) << n << " should collide as one static group";
    }
    // The scene makes only the level it plays, so that level's scenery is the only one.
    EXPECT_EQ(roots, 1) << "the scene should make the played level's scenery and no other";
    EXPECT_EQ(active, 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, WorldScenery, ::testing::Values(1, 5, 11, 12));

// The course's gate posts and the dumper pad's bund are solid, headless too: a ray across the
// road meets the post of the level's first checkpoint, one across the pad the bund at its far
// edge, each named as a piece of what it belongs to.
struct SolidPiece {
    const char* name;
    int level;
    const char* holder;  // the active object the piece belongs to
    Vec3 from;           // from the holder, looking along +X
    float distance;      // to what the ray meets
};

class WorldSolidPieces : public SceneryTest<SolidPiece> {};

TEST_P(WorldSolidPieces, ARayAcrossMeetsThePiece) {
    const SolidPiece& c = GetParam();
    path = std::filesystem::temp_directory_path() /
           ("coal-pieces-test-" + std::to_string(::getpid()) + ".db");
    EngineConfig cfg;
    cfg.storePath = path;
    engine = std::make_unique<Engine>(sceneTable(), cfg);
    engine->launch();
    engine->runFrame();
    LevelSelection::levelNumber = c.level;
    engine->requestScene(4);
    for (int i = 0; i < 5; ++i)
        engine->runFrame();
    SceneObject* holder = nullptr;
    engine->forEachObject([&](SceneObject& o) {
        if (!holder && o.name == c.holder && o.activeInHierarchy()) holder = &o;
    });
    ASSERT_NE(holder, nullptr) << c.holder;
    SceneObject* hit = nullptr;
    auto ray = engine->rayCast(holder->worldPosition() + c.from, {1, 0, 0}, 30, &hit);
    ASSERT_TRUE(ray.has_value()) << c.name << " should stop the ray";
    ASSERT_NE(hit, nullptr);
    EXPECT_NEAR(ray->distance, c.distance, 0.05f) << c.name;
    ASSERT_NE(hit->parent(), nullptr);
    EXPECT_EQ(hit->parent()->name, c.holder) << c.name << " should be a piece of its holder";
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, WorldSolidPieces,
    ::testing::Values(SolidPiece{"GatePost", 1, "CheckPoint", {-8, 1, 0}, 8 - 5.2f - 0.19f},
                      SolidPiece{"DumperPadBund", 8, "DumperArea", {0, 0.3f, 0}, 8.5f - 1.25f}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace coal::game
