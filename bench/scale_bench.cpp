// The frame at scale: a scene of 1,000 or 10,000 static colliders nested four deep, or of as
// many dynamic bodies at rest on the ground, run by the engine at 50 frames a second (one
// physics step a frame), against Bullet's own step of the very same world, stepped directly
// in the same run:
//   step_ratio   Engine::runFrame / phys::World::step, the same world, same run
//   engine_us    the engine's frame;  bullet_us  the world's step alone
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine.h"

namespace coal {
namespace {

using Clock = std::chrono::steady_clock;

int gBodies = 1000;

// Chains of four: each collider the child of the one before, each turned a little, so that the
// world poses compose four deep.
void buildStatic(Engine& e) {
    e.create("ground")->addBox({2000, 1, 2000}, {0, -0.5f, 0});
    SceneObject* parent = nullptr;
    for (int i = 0; i < gBodies; ++i) {
        const bool top = i % 4 == 0;
        SceneObject* o = e.create("wall", top ? nullptr : parent);
        o->position = top ? Vec3{float(i % 400) * 4.0f - 800, 1, float(i / 400) * 8.0f - 200}
                          : Vec3{0, 0.5f, 1};
        o->rotation = Quat::axisAngle({0, 1, 0}, 0.1f);
        o->addBox({1, 1, 0.5f});
        parent = o;
    }
}

void buildResting(Engine& e) {
    e.create("ground")->addBox({2000, 1, 2000}, {0, -0.5f, 0});
    for (int i = 0; i < gBodies; ++i) {
        SceneObject* o = e.create("crate");
        o->position = {float(i % 100) * 3.0f - 150, 0.5f, float(i / 100) * 3.0f - 150};
        o->addBody(false, 50);
        o->addBox({1, 1, 1});
    }
}

void BM_StaticAndResting(benchmark::State& state) {
    const bool resting = state.range(0) == 1;
    gBodies = static_cast<int>(state.range(1));
    const std::filesystem::path store = std::filesystem::temp_directory_path() /
                                        ("coal-scale-bench-" + std::to_string(::getpid()) + ".db");
    double engineNs = 0, bulletNs = 0;
    {
        EngineConfig c;
        c.storePath = store;
        c.fps = 50;
        Engine e(std::vector<SceneDef>{{"scale", resting ? &buildResting : &buildStatic}}, c);
        e.launch();
        // The crates settle and fall asleep.
        for (int i = 0; i < 300; ++i)
            e.runFrame();
        phys::World& world = e.physics();
        const float dt = e.fixedStep();
        bool engineFirst = true;
        for (auto _ : state) {
            auto t0 = Clock::now();
            engineFirst ? e.runFrame() : world.step(dt);
            auto t1 = Clock::now();
            engineFirst ? world.step(dt) : e.runFrame();
            auto t2 = Clock::now();
            const double first = std::chrono::duration<double, std::nano>(t1 - t0).count();
            const double second = std::chrono::duration<double, std::nano>(t2 - t1).count();
            engineNs += engineFirst ? first : second;
            bulletNs += engineFirst ? second : first;
            engineFirst = !engineFirst;
        }
    }
    for (auto s : {"", "-wal", "-shm"})
        std::filesystem::remove(store.string() + s);
    const double n = static_cast<double>(state.iterations());
    state.counters["engine_us"] = engineNs / n / 1000;
    state.counters["bullet_us"] = bulletNs / n / 1000;
    state.counters["step_ratio"] = engineNs / bulletNs;
}
// Static colliders (0) and resting bodies (1), 1,000 and 10,000 of each.
BENCHMARK(BM_StaticAndResting)
    ->ArgNames({"resting", "bodies"})
    ->Args({0, 1000})
    ->Args({0, 10000})
    ->Args({1, 1000})
    ->Args({1, 10000})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5);

}  // namespace
}  // namespace coal
