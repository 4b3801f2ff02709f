// The engine core's costs, each measured against its bare baseline in the same run and
// reported as a ratio counter:
//   dispatch_ratio  the frame hooks of 100, 1,000 and 10,000 behaviours of 4 classes mixed, as
//                   the engine dispatches them / the same hooks on the same behaviours called
//                   directly by hand, one loop per class
//   fire_ratio      firing a delayed call / bare binary-heap push and pop, same queue size
//   search_ratio    objects with one tag among 10,000 after a change to the tree / linear scan
//                   comparing strings; repeat_ratio the same search with nothing changed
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

// The same behaviours by hand: one loop per class over its own list, each calling the class's
// hook directly, the way a game without the engine would run them. A frame is one call, from a
// function of its own, as the engine's pass is one call from its frame: a game's loop calls
// its frame, it does not have every frame's hooks written out inside it.
struct ByClass {
    std::vector<BenchA*> as;
    std::vector<BenchB*> bs;
    std::vector<BenchC*> cs;
    std::vector<BenchD*> ds;
};
[[gnu::noinline]] void frameByHand(const ByClass& c) {
    for (BenchA* x : c.as)
        x->BenchA::onFrame();
    for (BenchB* x : c.bs)
        x->BenchB::onFrame();
    for (BenchC* x : c.cs)
        x->BenchC::onFrame();
    for (BenchD* x : c.ds)
        x->BenchD::onFrame();
}
[[gnu::noinline]] void framesByHand(const ByClass& c, int frames) {
    for (int f = 0; f < frames; ++f) {
        frameByHand(c);
        benchmark::ClobberMemory();
    }
}
[[gnu::noinline]] void framesByEngine(Engine& e, int frames) {
    for (int f = 0; f < frames; ++f) {
        e.runFrameHooksOnly();
        benchmark::ClobberMemory();
    }
}

// The frame hooks of N behaviours of four classes, as the engine runs them (class by class,
// each class's own hook called directly), against the same calls on the same behaviours made
// by hand (framesByHand). Both make exactly the same calls, checked before timing: every
// behaviour's hook once a frame, no more and no other. Neither looks at whether an object is
// active: the engine's lists hold the live ones only, and so do the hand's. The difference is
// the engine's dispatch alone: its lists, the fault boundary, the per-class loop.
//
// Each sample is a pair, the engine's frames and the hand's, some 100,000 calls each (tens of
// microseconds, far above the clock's grain), the two in turn and each going first every other
// pair so neither always finds the behaviours warm. The ratio is the median of the pairs'
// ratios: on a shared machine a pair that was interrupted says nothing, and the median leaves
// it out where a sum would not.
void BM_FrameDispatch(benchmark::State& state) {
    gCount = static_cast<int>(state.range(0));
    Fixture f(&buildMixed);
    gCount = 10000;
    ByClass byClass;
    f.engine->forEachBehaviour([&](Behaviour& b) {
        if (&b.classInfo() == &BenchA::info()) byClass.as.push_back(static_cast<BenchA*>(&b));
        if (&b.classInfo() == &BenchB::info()) byClass.bs.push_back(static_cast<BenchB*>(&b));
        if (&b.classInfo() == &BenchC::info()) byClass.cs.push_back(static_cast<BenchC*>(&b));
        if (&b.classInfo() == &BenchD::info()) byClass.ds.push_back(static_cast<BenchD*>(&b));
    });
    auto tickOf = [](Behaviour& b) -> int32_t {
        if (auto* a = dynamic_cast<BenchA*>(&b)) return a->ticks;
        if (auto* x = dynamic_cast<BenchB*>(&b)) return x->ticks;
        if (auto* x = dynamic_cast<BenchC*>(&b)) return x->ticks;
        if (auto* x = dynamic_cast<BenchD*>(&b)) return x->ticks;
        return -1;
    };
    // The same work: one engine pass and one hand pass each add exactly one to every
    // behaviour's count.
    std::vector<int32_t> before;
    f.engine->forEachBehaviour([&](Behaviour& b) { before.push_back(tickOf(b)); });
    framesByEngine(*f.engine, 1);
    framesByHand(byClass, 1);
    size_t k = 0;
    bool same = before.size() == static_cast<size_t>(state.range(0));
    f.engine->forEachBehaviour([&](Behaviour& b) { same = same && tickOf(b) == before[k++] + 2; });
    if (!same) {
        state.SkipWithError("the engine's pass and the hand's do not make the same calls");
        return;
    }

    const int count = static_cast<int>(state.range(0));
    const int frames = std::max(1, 100000 / count);
    std::vector<double> ratios;
    ratios.reserve(1 << 16);
    double engineNs = 0, bareNs = 0;
    bool engineFirst = true;
    for (auto _ : state) {
        auto t0 = Clock::now();
        engineFirst ? framesByEngine(*f.engine, frames) : framesByHand(byClass, frames);
        auto t1 = Clock::now();
        engineFirst ? framesByHand(byClass, frames) : framesByEngine(*f.engine, frames);
        auto t2 = Clock::now();
        const double first = std::chrono::duration<double, std::nano>(t1 - t0).count();
        const double second = std::chrono::duration<double, std::nano>(t2 - t1).count();
        const double engine = engineFirst ? first : second;
        const double bare = engineFirst ? second : first;
        engineNs += engine;
        bareNs += bare;
        if (ratios.size() < ratios.capacity()) ratios.push_back(engine / bare);
        engineFirst = !engineFirst;
    }
    const double calls = static_cast<double>(state.iterations()) * frames * count;
    state.counters["engine_ns_per_behaviour"] = engineNs / calls;
    state.counters["direct_ns_per_call"] = bareNs / calls;
    std::nth_element(ratios.begin(), ratios.begin() + static_cast<long>(ratios.size() / 2),
                     ratios.end());
    state.counters["dispatch_ratio"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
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

// A tag search right after a change to the tree (an object switched off and on again, outside
// the timing): the index walked, against the same answer by a scan comparing strings
// (search_ratio); and the same search asked again with nothing changed, which is answered from
// the last one (repeat_ratio, against the same scan).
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
    SceneObject* other = f.engine->create("switched");
    double indexNs = 0, repeatNs = 0, scanNs = 0;
    for (auto _ : state) {
        other->setActive(false);
        other->setActive(true);
        auto t0 = Clock::now();
        f.engine->findWithTag(tag, found);
        benchmark::DoNotOptimize(found.data());
        auto t1 = Clock::now();
        f.engine->findWithTag(tag, found);
        benchmark::DoNotOptimize(found.data());
        auto t2 = Clock::now();
        scanned.clear();
        for (const Plain& p : plain)
            if (p.active && p.tag == wanted) scanned.push_back(&p);
        benchmark::DoNotOptimize(scanned.data());
        auto t3 = Clock::now();
        indexNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        repeatNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        scanNs += std::chrono::duration<double, std::nano>(t3 - t2).count();
    }
    state.counters["found"] = static_cast<double>(found.size());
    state.counters["search_ratio"] = indexNs / scanNs;
    state.counters["repeat_ratio"] = repeatNs / scanNs;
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
