// A drawn frame's preparation without a window: the engine runs a scene dressed for drawing
// (its looks, lamps and particles built) and each frame DrawList::build walks it for a
// 1280x720 window, as the window does before it draws. No GL is involved, so the figures are
// the walk's alone, and callgrind can count them.
//   prepare_us        DrawList::build per frame, the mean of 240 frames
//   prepare_worst_us  the slowest of them
//   prepare_ratio     DrawList::build / Engine::runFrame, the same frames
//   prepare_cpu_us    the same per frame in the thread's own processor time: the time other
//                     processes take while it waits is not counted, so a busy machine changes
//                     it less than prepare_us (it still shares the caches with them)
// The second argument, when 1, writes 64 MB between two frames first, as the window's software
// GL does in drawing one: the caches are then cold when the frame is prepared, which is what
// makes a preparation in the window cost several times the same one here.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/level_selection.h"
#include "platform/draw_list.h"
#include "platform/engine.h"
#include "scenes/scenes.h"

namespace coal {
namespace {

using Clock = std::chrono::steady_clock;

struct NullSink : TraceSink {
    void line(uint64_t, std::string_view, std::string_view) override {}
};

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The calling thread's own processor time: what other processes take of the machine while
// it waits is not in it.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void prepare(benchmark::State& state, int scene, int level, bool cold) {
    const std::filesystem::path store =
        std::filesystem::temp_directory_path() /
        ("coal-prepare-bench-" + std::to_string(::getpid()) + ".db");
    NullSink sink;
    EngineConfig c;
    c.storePath = store;
    c.trace = &sink;
    c.drawn = true;
    double buildTime = 0, gameTime = 0, worst = 0;
    double buildCpu = 0;
    const int frames = 240;
    {
        Engine e(game::sceneTable(), c);
        e.launch();
        e.runFrame();
        if (level >= 0) game::LevelSelection::levelNumber = level;
        e.requestScene(scene);
        // Past the opening cutscene of level 0, the instruction panels and the vehicles' release.
        const int warm = level >= 0 ? 2400 : 120;
        for (int i = 0; i < warm; ++i)
            e.runFrame();
        DrawList list;
        const Vec2 window{1280, 720};
        for (int i = 0; i < 30; ++i)
            list.build(e, window);  // storage at its steady size
        std::vector<char> other(cold ? size_t{64} << 20 : 0);
        for (auto _ : state) {
            for (int i = 0; i < frames; ++i) {
                for (size_t k = 0; k < other.size(); k += 64)
                    other[k] = static_cast<char>(other[k] + 1);
                benchmark::DoNotOptimize(other.data());
                auto t0 = Clock::now();
                e.runFrame();
                auto t1 = Clock::now();
                const double c0 = threadSeconds();
                list.build(e, window);
                buildCpu += threadSeconds() - c0;
                auto t2 = Clock::now();
                benchmark::DoNotOptimize(list.instances().data());
                gameTime += seconds(t1 - t0);
                buildTime += seconds(t2 - t1);
                worst = std::max(worst, seconds(t2 - t1));
            }
        }
    }
    for (auto s : {"", "-wal", "-shm"})
        std::filesystem::remove(store.string() + s);
    const double n = static_cast<double>(state.iterations()) * frames;
    state.counters["prepare_us"] = buildTime / n * 1e6;
    state.counters["prepare_worst_us"] = worst * 1e6;
    state.counters["prepare_ratio"] = gameTime > 0 ? buildTime / gameTime : 0;
    state.counters["prepare_cpu_us"] = buildCpu / n * 1e6;
}

// The front end: 1 main menu, 2 loading screen, 3 level selection.
void BM_PrepareFrontEnd(benchmark::State& state) {
    prepare(state, static_cast<int>(state.range(0)), -1, state.range(1) != 0);
}
BENCHMARK(BM_PrepareFrontEnd)
    ->ArgsProduct({{1, 2, 3}, {0, 1}})
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

// Levels, as the render bench draws them.
void BM_PrepareLevel(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    prepare(state, level >= 4 && level <= 7 ? 5 : 4, level, state.range(1) != 0);
}
BENCHMARK(BM_PrepareLevel)
    ->ArgsProduct({{0, 5, 7, 9, 12}, {0, 1}})
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace coal
