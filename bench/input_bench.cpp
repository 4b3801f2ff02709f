// The player's input and the recording of a play, in a real level (the truck of level 1):
//   record_ratio   a frame with the input path and the recording on, when no input arrives, /
//                  the bare frame; measured in alternating blocks, five repetitions
//   allocations    heap allocations over 10,000 frames of driving with W held down through the
//                  input path, the recording on: the input path's and recording's own, and
//                  the game's (the truck reaching its checkpoints) apart
//   event_ns       an event from its push to its binding having run (a key held and let go:
//                  the accelerator pressed and released through the driving controls)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <sstream>
#include <string>

#include "app/recorder.h"
#include "bench/alloc_count.h"
#include "frontend/level_selection.h"
#include "game/scene_table.h"
#include "platform/engine.h"
#include "platform/player_input.h"
#include "scenes/scenes.h"

using coal::bench::gAllocations;
using coal::bench::gCounting;

namespace coal {
namespace {

using Clock = std::chrono::steady_clock;

// Level 1 with its truck released, the input path and a recording ready beside it.
struct Level {
    std::filesystem::path store, record;
    NullSink sink;
    std::ostringstream log;
    std::unique_ptr<Engine> engine;
    input::PlayerInput input;
    input::Queue queue;
    app::Recorder recorder{log};

    Level() {
        const std::string id = std::to_string(::getpid());
        store = std::filesystem::temp_directory_path() / ("coal-input-bench-" + id + ".db");
        record = std::filesystem::temp_directory_path() / ("coal-input-bench-" + id + ".scn");
        EngineConfig c;
        c.storePath = store;
        c.trace = &sink;
        engine = std::make_unique<Engine>(game::sceneTable(), c);
        engine->launch();
        engine->runFrame();
        game::LevelSelection::levelNumber = 1;
        engine->requestScene(game::levelScene(1));
        for (int i = 0; i < 400; ++i)
            engine->runFrame();
        input.reset({1280, 720});
        std::string why;
        if (recorder.open(record, why)) {
            recorder.begin({}, engine->frame());
            input.setObserver(&recorder);
        }
    }
    ~Level() {
        engine.reset();
        for (auto s : {"", "-wal", "-shm"})
            std::filesystem::remove(store.string() + s);
        std::filesystem::remove(record);
    }
    void recordedFrame() {
        input.dispatch(*engine, queue);
        input.frame(*engine);
        engine->runFrame();
        recorder.frameRan(engine->frame());
    }
};

// Blocks of frames of the same level, bare and with the input path and the recording, in the
// order bare, recorded, recorded, bare, ..., so that neither gains from the game's state or
// from going second.
void BM_RecordingWithoutInput(benchmark::State& state) {
    Level l;
    double bareNs = 0, recordedNs = 0;
    constexpr int kBlock = 300;
    bool bareFirst = true;
    auto time = [](auto&& run) {
        auto t0 = Clock::now();
        for (int i = 0; i < kBlock; ++i)
            run();
        return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    };
    for (auto _ : state) {
        auto b = [&] { bareNs += time([&] { l.engine->runFrame(); }); };
        auto r = [&] { recordedNs += time([&] { l.recordedFrame(); }); };
        if (bareFirst) {
            b();
            r();
        } else {
            r();
            b();
        }
        bareFirst = !bareFirst;
    }
    const double frames = static_cast<double>(state.iterations()) * kBlock;
    state.counters["bare_us_per_frame"] = bareNs / frames / 1000;
    state.counters["recorded_us_per_frame"] = recordedNs / frames / 1000;
    state.counters["record_ratio"] = recordedNs / bareNs;
}
// Five repetitions, each with its own ratio, and their mean, median and spread.
BENCHMARK(BM_RecordingWithoutInput)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_HeldKeyAllocations(benchmark::State& state) {
    Level l;
    l.queue.push(input::Event::keyed(input::Event::KeyDown, input::Key::W));
    l.recordedFrame();
    for (int i = 0; i < 120; ++i)
        l.recordedFrame();  // the recording's first flushes, the truck under way
    long path = 0, frames = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            gAllocations = 0;
            gCounting = true;
            l.input.dispatch(*l.engine, l.queue);
            l.input.frame(*l.engine);
            gCounting = false;
            path += gAllocations.exchange(0);
            gCounting = true;
            l.engine->runFrame();
            gCounting = false;
            frames += gAllocations.exchange(0);
            gCounting = true;
            l.recorder.frameRan(l.engine->frame());
            gCounting = false;
            path += gAllocations.exchange(0);
        }
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["path_allocations_per_10000_frames"] = static_cast<double>(path) / n;
    state.counters["game_allocations_per_10000_frames"] = static_cast<double>(frames) / n;
}
BENCHMARK(BM_HeldKeyAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EventToBinding(benchmark::State& state) {
    Level l;
    long events = 0;
    for (auto _ : state) {
        l.queue.push(input::Event::keyed(input::Event::KeyDown, input::Key::W));
        l.input.dispatch(*l.engine, l.queue);
        l.queue.push(input::Event::keyed(input::Event::KeyUp, input::Key::W));
        l.input.dispatch(*l.engine, l.queue);
        events += 2;
    }
    state.counters["event_ns"] = benchmark::Counter(
        static_cast<double>(events), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EventToBinding);

}  // namespace
}  // namespace coal
