// The flakes of the drawn world: one pool of a fixed size that gives up its oldest flake when
// full and never grows, and the effects that throw into it as the frames are drawn (dust only
// over dirt, a pour only for its time).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/draw_list.h"
#include "platform/engine.h"
#include "platform/particle_pool.h"

namespace coal {
namespace {

TEST(ParticlePool, HoldsAFixedNumberAndGivesUpTheOldestWhenFull) {
    ParticlePool pool(4);
    const Particle* storage = pool.slots().data();
    for (int i = 0; i < 6; ++i) {
        Particle& p = pool.spawn();
        p.size = static_cast<float>(i);  // which one it is
        p.life = 10;
    }
    EXPECT_EQ(pool.capacity(), 4u);
    EXPECT_EQ(pool.alive(), 4u);
    EXPECT_EQ(pool.recycled(), 2u);
    // The first two thrown gave way to the last two; the storage is the one made at the start.
    std::multiset<float> up;
    for (const Particle& p : pool.slots())
        if (p.alive()) up.insert(p.size);
    EXPECT_EQ(up, (std::multiset<float>{2, 3, 4, 5}));
    EXPECT_EQ(pool.slots().data(), storage);
    EXPECT_EQ(pool.slots().size(), 4u);

    // Thrown on and on, it stays the same size and keeps the newest.
    for (int i = 6; i < 1000; ++i) {
        Particle& p = pool.spawn();
        p.size = static_cast<float>(i);
        p.life = 10;
    }
    up.clear();
    for (const Particle& p : pool.slots())
        if (p.alive()) up.insert(p.size);
    EXPECT_EQ(up, (std::multiset<float>{996, 997, 998, 999}));
    EXPECT_EQ(pool.slots().data(), storage);
}

TEST(ParticlePool, FlakesFlyAgeAndAreLetGoAtTheEndOfTheirLife) {
    ParticlePool pool(8);
    Particle& falling = pool.spawn();
    falling.life = 1;
    falling.velocity = {2, 0, 0};
    falling.gravity = 10;
    Particle& smoke = pool.spawn();  // the clock's time: flies on while the game stands still
    smoke.life = 1;
    smoke.realTime = true;
    smoke.gravity = -1;
    ASSERT_EQ(pool.alive(), 2u);

    pool.step(0.5f, 0.5f);
    const Particle& f = pool.slots()[0];
    EXPECT_NEAR(f.at.x, 1.0f, 1e-5f);
    EXPECT_LT(f.at.y, -1.0f);               // pulled down
    EXPECT_GT(pool.slots()[1].at.y, 0.0f);  // rising

    // The game stands still: only the clock's flake ages, and it is let go at its end.
    pool.step(0, 0.6f);
    EXPECT_NEAR(pool.slots()[0].age, 0.5f, 1e-6f);
    EXPECT_FALSE(pool.slots()[1].alive());
    EXPECT_EQ(pool.alive(), 1u);
    pool.step(0.6f, 0);
    EXPECT_EQ(pool.alive(), 0u);
    // A free slot is taken again before any live flake gives way.
    pool.spawn().life = 5;
    EXPECT_EQ(pool.recycled(), 0u);
    pool.clear();
    EXPECT_EQ(pool.alive(), 0u);
}

// The walk over live flakes reads only the slots since the oldest one still up; whatever dies
// first and wherever the pool wraps round, it must meet every live flake, in slot order, once.
TEST(ParticlePool, TheLiveWalkMeetsEveryLiveFlakeAndNoOther) {
    ParticlePool pool(8);
    auto scanned = [&] {
        std::vector<size_t> v;
        for (size_t i = 0; i < pool.slots().size(); ++i)
            if (pool.slots()[i].alive()) v.push_back(i);
        return v;
    };
    auto walked = [&] {
        std::vector<size_t> v;
        pool.forEachAlive([&](size_t i, const Particle& p) {
            EXPECT_EQ(&p, &pool.slots()[i]);
            v.push_back(i);
        });
        return v;
    };
    // Lives that let young flakes die before old ones, and throws that wrap the pool round.
    const float lives[] = {5, 0.5f, 3, 0.5f, 9, 1, 0.5f, 4, 2, 0.5f, 7, 1, 0.5f};
    int thrown = 0;
    for (int round = 0; round < 12; ++round) {
        for (int k = 0; k < 1 + round % 4; ++k)
            pool.spawn().life = lives[thrown++ % 13];
        EXPECT_EQ(walked(), scanned()) << "after round " << round;
        pool.step(0.6f, 0.6f);
        EXPECT_EQ(walked(), scanned()) << "after round " << round << "'s step";
        EXPECT_EQ(walked().size(), pool.alive());
    }
    pool.step(10, 10);
    EXPECT_TRUE(walked().empty());
    pool.spawn().life = 1;
    EXPECT_EQ(walked(), scanned());
}

// Effects in a drawn scene, throwing as frames are drawn.
class EffectsTest : public ::testing::Test {
  protected:
    void TearDown() override {
        engine.reset();
        for (auto suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path.string() + suffix);
    }
    Engine& launch(std::function<void(Engine&)> s) {
        scene = std::move(s);
        path = std::filesystem::temp_directory_path() /
               ("coal-effects-test-" + std::to_string(::getpid()) + ".db");
        EngineConfig c;
        c.storePath = path;
        c.drawn = true;
        engine = std::make_unique<Engine>(std::vector<SceneDef>{{"A", &build}}, c);
        engine->launch();
        return *engine;
    }
    // Runs and draws `frames` frames; the flakes the last one draws.
    size_t flakes(int frames) {
        size_t n = 0;
        for (int i = 0; i < frames; ++i) {
            engine->runFrame();
            list.build(*engine, {1280, 720});
        }
        for (const DrawGroup& g : list.groups())
            if (g.sprites) n += g.count;
        return n;
    }
    static void build(Engine& e) { scene(e); }
    static inline std::function<void(Engine&)> scene;
    std::unique_ptr<Engine> engine;
    std::filesystem::path path;
    DrawList list;
};

SceneObject* ground(Engine& e, const char* name, Vec3 at, Surface surface) {
    SceneObject* g = e.create(name);
    g->position = at;
    Visual& v = g->addVisual(Shape::Box, {10, 0.1f, 10}, {0.5f, 0.5f, 0.5f, 1});
    v.surface = surface;
    v.ground = true;
    return g;
}

SceneObject* emitter(Engine& e, const char* name, Vec3 at) {
    SceneObject* o = e.create(name);
    o->position = at;
    ParticleEffect& fx = o->addParticles();
    fx.playing = true;
    fx.count = 30;
    fx.lifetime = 1;
    fx.gravity = 0;
    fx.speed = 0.5f;
    return o;
}

TEST_F(EffectsTest, ThrowsAboutItsCountALifetimeAndNoMore) {
    launch([](Engine& e) {
        SceneObject* cam = e.create("Camera");
        cam->position = {0, 2, -12};
        cam->addCamera();
        emitter(e, "Puff", {0, 1, 0});
    });
    // Its air fills over a lifetime, then stays about as full.
    const size_t early = flakes(15);
    const size_t full = flakes(120);
    EXPECT_GT(early, 3u);
    EXPECT_LT(early, full);
    EXPECT_NEAR(static_cast<double>(full), 30.0, 8.0);
    EXPECT_NEAR(static_cast<double>(flakes(60)), 30.0, 8.0);
}

TEST_F(EffectsTest, DustRisesOnlyOverDirt) {
    launch([](Engine& e) {
        SceneObject* cam = e.create("Camera");
        cam->position = {0, 4, -14};
        cam->addCamera();
        ground(e, "Dirt", {-5, 0, 0}, Surface::Dirt);
        ground(e, "Asphalt", {5, 0, 0}, Surface::Asphalt);
        // A strip of road laid over the dirt: the top piece is what the wheel meets.
        SceneObject* road = ground(e, "Road", {-8, 0.05f, 0}, Surface::Asphalt);
        road->scale = {0.2f, 1, 1};
        for (auto [name, x] : {std::pair{"OverDirt", -4.0f}, std::pair{"OverAsphalt", 4.0f},
                               std::pair{"OverTheRoad", -8.0f}}) {
            SceneObject* o = emitter(e, name, {x, 0.3f, 0});
            o->particles->onlyOver = Surface::Dirt;
        }
    });
    EXPECT_NEAR(static_cast<double>(flakes(120)), 30.0, 8.0);  // one of the three throws
    for (const DrawGroup& g : list.groups())
        for (uint32_t i = g.first; g.sprites && i < g.first + g.count; ++i) {
            EXPECT_GT(list.instances()[i].position[0], -6.5f);
            EXPECT_LT(list.instances()[i].position[0], -1.5f);
        }
}

TEST_F(EffectsTest, APourThrowsOnlyForItsTimeAfterItIsShown) {
    launch([](Engine& e) {
        SceneObject* cam = e.create("Camera");
        cam->position = {0, 2, -12};
        cam->addCamera();
        SceneObject* o = emitter(e, "Pour", {0, 1, 0});
        o->particles->delay = 0.5f;
        o->particles->pourFor = 1;
        o->particles->lifetime = 0.5f;
        o->setActive(false);
    });
    EXPECT_EQ(flakes(60), 0u);  // hidden: nothing
    engine->findByName("Pour")->setActive(true);
    EXPECT_EQ(flakes(20), 0u);   // shown, not yet pouring
    EXPECT_GT(flakes(40), 20u);  // pouring
    EXPECT_EQ(flakes(90), 0u);   // poured, and the last flakes are down
}

}  // namespace
}  // namespace coal
