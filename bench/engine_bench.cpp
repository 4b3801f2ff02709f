// The engine core's costs, each measured against its bare baseline in the same run and
// reported as a ratio counter:
//   dispatch_ratio  the frame hooks of 100, 1,000 and 10,000 behaviours of 4 classes mixed, as
//                   the engine dispatches them / the same hooks on the same behaviours called
//                   directly by hand, one loop per class
//   fire_ratio      firing a delayed call / bare binary-heap push and pop, same queue size
//   search_ratio    objects with one tag among 10,000 / linear scan comparing strings
//   allocations     heap allocations over 10,000 steady-state frames (delayed calls, sequence
//                   steps, tag searches and settings reads included), on a synthetic scene and
//                   in four real levels
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "bench/alloc_count.h"
#include "frontend/level_selection.h"
#include "platform/engine.h"
#include "scenes/scenes.h"

using coal::bench::gAllocations;
using coal::bench::gCounting;

namespace coal {
namespace {

using Clock = std::chrono::steady_clock;

// Four behaviour classes with the same small per-frame work.
#define COAL_BENCH_CLASS(Name)                                                  \
    class Name : public Behaviour {                                             \
        COAL_BEHAVIOUR(Name)                                                    \
      public:                                                                   \
        int32_t ticks = 0;                                                      \
        void onFrame() override { ++ticks; }                                    \
        void Tick() { ++ticks; }                                                \
    };                                                                          \
    COAL_DESCRIBE(Name, (std::vector<FieldInfo>{field<&Name::ticks>("ticks")}), \
                  (std::vector<OpInfo>{op<&Name::Tick>("Tick")}))
COAL_BENCH_CLASS(BenchA);
COAL_BENCH_CLASS(BenchB);
COAL_BENCH_CLASS(BenchC);
COAL_BENCH_CLASS(BenchD);
#undef COAL_BENCH_CLASS

// A steady-state game: timers that re-arm themselves, a looping sequence, a tag search and a
// settings read on every frame.
class Busy : public Behaviour {
    COAL_BEHAVIOUR(Busy)
  public:
    int32_t found = 0;
    std::vector<SceneObject*> hits;
    void onStart() override {
        hits.reserve(16);
        invoke("Again", 0.1);
        startSequence("Loop");
    }
    void onFrame() override {
        static const Tag kCheck = Tag::of("CheckPoints");
        eng::findWithTag(kCheck, hits);
        found += static_cast<int32_t>(hits.size()) + eng::storedInt("LevelUnlocked");
    }
    void Again() { invoke("Again", 0.1); }
    Sequence Loop() {
        for (;;)
            co_await waitSeconds(0.2);
    }
};
COAL_DESCRIBE(Busy, (std::vector<FieldInfo>{field<&Busy::found>("found")}),
              (std::vector<OpInfo>{op<&Busy::Again>("Again"), op<&Busy::Loop>("Loop")}));

int gCount = 10000;
void buildMixed(Engine& e) {
    for (int i = 0; i < gCount; ++i) {
        SceneObject* o = e.create("o", nullptr, i % 1000 == 0 ? "CheckPoints" : "");
        switch (i % 4) {
            case 0:
                e.add<BenchA>(*o);
                break;
            case 1:
                e.add<BenchB>(*o);
                break;
            case 2:
                e.add<BenchC>(*o);
                break;
            default:
                e.add<BenchD>(*o);
                break;
        }
    }
}
void buildBusy(Engine& e) {
    buildMixed(e);
    for (int i = 0; i < 8; ++i)
        e.add<Busy>(*e.create("busy"));
}

struct Fixture {
    std::filesystem::path store;
    std::unique_ptr<Engine> engine;
    explicit Fixture(void (*build)(Engine&)) {
        store = std::filesystem::temp_directory_path() /
                ("coal-bench-" + std::to_string(::getpid()) + ".db");
        EngineConfig c;
        c.storePath = store;
        engine = std::make_unique<Engine>(std::vector<SceneDef>{{"bench", build}}, c);
        engine->launch();
        for (int i = 0; i < 120; ++i)
            engine->runFrame();  // warm-up: starts, first timers
    }
    ~Fixture() {
        engine.reset();
        for (auto s : {"", "-wal", "-shm"})
            std::filesystem::remove(store.string() + s);
    }
};

// The frame hooks of N behaviours of four classes, as the engine runs them (class by class,
// each class's own hook called directly), against the same calls on the same behaviours made
// by hand: one loop per class over its behaviours, calling its hook directly. The difference is
// the engine's dispatch alone: its lists, the fault boundary, the per-class loop.
void BM_FrameDispatch(benchmark::State& state) {
    gCount = static_cast<int>(state.range(0));
    Fixture f(&buildMixed);
    gCount = 10000;
    std::vector<BenchA*> as;
    std::vector<BenchB*> bs;
    std::vector<BenchC*> cs;
    std::vector<BenchD*> ds;
    f.engine->forEachBehaviour([&](Behaviour& b) {
        if (&b.classInfo() == &BenchA::info()) as.push_back(static_cast<BenchA*>(&b));
        if (&b.classInfo() == &BenchB::info()) bs.push_back(static_cast<BenchB*>(&b));
        if (&b.classInfo() == &BenchC::info()) cs.push_back(static_cast<BenchC*>(&b));
        if (&b.classInfo() == &BenchD::info()) ds.push_back(static_cast<BenchD*>(&b));
    });
    const int count = static_cast<int>(state.range(0));
    const int reps = std::max(1, 20000 / count);  // some 20,000 calls a sample, at every size
    auto byHand = [&] {
        for (BenchA* x : as)
            x->BenchA::onFrame();
        for (BenchB* x : bs)
            x->BenchB::onFrame();
        for (BenchC* x : cs)
            x->BenchC::onFrame();
        for (BenchD* x : ds)
            x->BenchD::onFrame();
        benchmark::ClobberMemory();
    };
    auto byEngine = [&] {
        f.engine->runFrameHooksOnly();
        benchmark::ClobberMemory();
    };
    double engineNs = 0, bareNs = 0;
    bool engineFirst = true;
    for (auto _ : state) {
        // Each goes first in turn, so neither always finds the behaviours warm in the cache.
        auto t0 = Clock::now();
        for (int r = 0; r < reps; ++r)
            engineFirst ? byEngine() : byHand();
        auto t1 = Clock::now();
        for (int r = 0; r < reps; ++r)
            engineFirst ? byHand() : byEngine();
        auto t2 = Clock::now();
        const double first = std::chrono::duration<double, std::nano>(t1 - t0).count();
        const double second = std::chrono::duration<double, std::nano>(t2 - t1).count();
        engineNs += engineFirst ? first : second;
        bareNs += engineFirst ? second : first;
        engineFirst = !engineFirst;
    }
    const double calls = static_cast<double>(state.iterations()) * reps * count;
    state.counters["engine_ns_per_behaviour"] = engineNs / calls;
    state.counters["direct_ns_per_call"] = bareNs / calls;
    state.counters["dispatch_ratio"] = engineNs / bareNs;
}
// Five repetitions, each with its own ratio, and their mean, median and spread: one run on a
// busy machine says little.
BENCHMARK(BM_FrameDispatch)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5);

void BM_DelayedCallFire(benchmark::State& state) {
    const int queue = static_cast<int>(state.range(0));
    gCount = 1;
    Fixture f(&buildMixed);
    gCount = 10000;
    Engine& e = *f.engine;
    Behaviour* b = nullptr;
    e.forEachBehaviour([&](Behaviour& x) { b = &x; });
    const OpInfo& tick = *b->classInfo().op("Tick");
    for (int i = 0; i < queue; ++i)
        e.invoke(*b, tick, 1e9 + i);  // pending, far away

    struct Entry {
        double due;
        uint64_t order;
        BehaviourId owner;
        const OpInfo* op;
    };
    auto later = [](const Entry& x, const Entry& y) {
        return x.due > y.due || (x.due == y.due && x.order > y.order);
    };
    std::vector<Entry> heap;
    heap.reserve(static_cast<size_t>(queue) + 1);
    for (int i = 0; i < queue; ++i) {
        heap.push_back({1e9 + i, static_cast<uint64_t>(i), b->id(), &tick});
        std::push_heap(heap.begin(), heap.end(), later);
    }
    uint64_t order = static_cast<uint64_t>(queue);
    const int batch = 64;
    double engineNs = 0, bareNs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < batch; ++i) {
            e.invoke(*b, tick, 0);
            e.runDueCalls();
        }
        auto t1 = Clock::now();
        for (int i = 0; i < batch; ++i) {
            heap.push_back({0, order++, b->id(), &tick});
            std::push_heap(heap.begin(), heap.end(), later);
            std::pop_heap(heap.begin(), heap.end(), later);
            benchmark::DoNotOptimize(heap.back());
            heap.pop_back();
        }
        auto t2 = Clock::now();
        engineNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        bareNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    state.counters["fire_ns"] = engineNs / state.iterations() / batch;
    state.counters["heap_ns"] = bareNs / state.iterations() / batch;
    state.counters["fire_ratio"] = engineNs / bareNs;
}
BENCHMARK(BM_DelayedCallFire)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_TagSearch(benchmark::State& state) {
    Fixture f(&buildMixed);
    struct Plain {
        std::string tag;
        bool active = true;
    };
    std::vector<Plain> plain(static_cast<size_t>(gCount));
    for (int i = 0; i < gCount; ++i)
        plain[static_cast<size_t>(i)].tag = i % 1000 == 0 ? "CheckPoints" : "Untagged";
    const Tag tag = Tag::of("CheckPoints");
    std::vector<SceneObject*> found;
    found.reserve(64);
    std::vector<const Plain*> scanned;
    scanned.reserve(64);
    const std::string wanted = "CheckPoints";
    double indexNs = 0, scanNs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        f.engine->findWithTag(tag, found);
        benchmark::DoNotOptimize(found.data());
        auto t1 = Clock::now();
        scanned.clear();
        for (const Plain& p : plain)
            if (p.active && p.tag == wanted) scanned.push_back(&p);
        benchmark::DoNotOptimize(scanned.data());
        auto t2 = Clock::now();
        indexNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        scanNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    state.counters["found"] = static_cast<double>(found.size());
    state.counters["search_ratio"] = indexNs / scanNs;
}
BENCHMARK(BM_TagSearch)->Unit(benchmark::kMicrosecond);

void BM_SteadyStateAllocations(benchmark::State& state) {
    Fixture f(&buildBusy);
    long total = 0;
    for (auto _ : state) {
        gAllocations = 0;
        gCounting = true;
        for (int i = 0; i < 10000; ++i)
            f.engine->runFrame();
        gCounting = false;
        total += gAllocations.load();
    }
    state.counters["allocations_per_10000_frames"] =
        static_cast<double>(total) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SteadyStateAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace coal

// ---------------------------------------------------------------------------------------------
// The same count inside the real game: a level scene running its frames with the pointer's ray,
// the way-point arrow's tag search, the countdown and the managers' per-frame work.

namespace coal {
namespace {

void BM_LevelFrameAllocations(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const int scene = game::levelScene(level);
    std::filesystem::path store = std::filesystem::temp_directory_path() /
                                  ("coal-bench-level-" + std::to_string(::getpid()) + ".db");
    NullSink sink;
    EngineConfig c;
    c.storePath = store;
    c.trace = &sink;
    long total = 0;
    {
        Engine e(game::sceneTable(), c);
        e.launch();
        e.runFrame();
        game::LevelSelection::levelNumber = level;
        e.requestScene(scene);
        // Past the opening cutscene of level 0, the instruction panels and the vehicles' release.
        for (int i = 0; i < 2400; ++i)
            e.runFrame();
        for (auto _ : state) {
            gAllocations = 0;
            gCounting = true;
            for (int i = 0; i < 10000; ++i)
                e.runFrame();
            gCounting = false;
            total += gAllocations.load();
        }
    }
    for (auto s : {"", "-wal", "-shm"})
        std::filesystem::remove(store.string() + s);
    state.counters["allocations_per_10000_frames"] =
        static_cast<double>(total) / static_cast<double>(state.iterations());
}
// Level 0 walks with the pointer, 5 mines with it, 7 and 12 drive with the way-point arrow.
BENCHMARK(BM_LevelFrameAllocations)
    ->Arg(0)
    ->Arg(5)
    ->Arg(7)
    ->Arg(12)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace coal
