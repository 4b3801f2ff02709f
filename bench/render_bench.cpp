// Drawing the game: per scene, the draw calls of a frame (target: at most 16), the instances
// and triangles drawn, heap allocations per steady-state drawn frame (target: 0), the CPU cost
// of preparing a frame (walking the scene, culling, filling the instance buffer) as a ratio to
// the game frame it draws, and frames per second at 1280x720 with the GL at hand (Mesa's
// llvmpipe here). Needs a display: run under xvfb-run, or with SDL_VIDEODRIVER=offscreen.
//
//   draws, instances, triangles   the last drawn frame's counts
//   allocations_per_drawn_frame   heap allocations inside drawing, averaged over the frames
//   prepare_ratio                 DrawList::build time / Engine::runFrame time
//   prepare_us, prepare_worst_us  DrawList::build per frame: the mean and the slowest
//   fps                           frames drawn and shown per second, preparation and game
//                                 frames not included (each frame is prepared once, in the
//                                 window's draw)
//   cpu_ms                        processor time of all the process's threads (the software
//                                 GL's too) per drawn frame: the work a frame takes, which a
//                                 busy machine changes far less than it changes fps
//   main_ms                       the same of the drawing thread alone (its preparation, the
//                                 GL's vertices and binning, the copy to the window): the part
//                                 of the frame no other core can take
//   high                          1 when the frames were drawn at High (auto: what it chose)
//
// The second argument is the quality: 0 auto (the default, measured after it has chosen), 1
// low, 2 high. Five runs of every case, with their spread:
//   xvfb-run -a -s "-screen 0 1280x720x24" build/bench/coal_render_bench --benchmark_repetitions=5
// and on two cores: the same under `taskset -c 0,1`.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "bench/alloc_count.h"
#include "frontend/level_selection.h"
#include "platform/draw_list.h"
#include "platform/engine.h"
#include "scenes/scenes.h"
#include "window/window.h"

using coal::bench::gAllocations;
using coal::bench::gCounting;

namespace coal {
namespace {

using Clock = std::chrono::steady_clock;

Display* window() {
    static std::unique_ptr<Display> w = [] {
        DisplayRequest r;
        std::string why;
        auto d = win::openWindow(r, why);
        if (!d) std::fprintf(stderr, "render bench: %s\n", why.c_str());
        return d;
    }();
    return w.get();
}

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Processor seconds the whole process (or the calling thread alone) has used so far.
double processorSeconds(int who = RUSAGE_SELF) {
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Runs the game to `scene` (a level scene plays LevelSelection.levelNumber = level) and past
// its opening, then measures `frames` drawn frames.
void measure(benchmark::State& state, int scene, int level, Quality quality) {
    Display* d = window();
    if (!d) {
        state.SkipWithError(
            "no window can be opened (run under xvfb-run or SDL_VIDEODRIVER=offscreen)");
        return;
    }
    d->setQuality(quality);
    std::filesystem::path store = std::filesystem::temp_directory_path() /
                                  ("coal-render-bench-" + std::to_string(::getpid()) + ".db");
    NullSink sink;
    EngineConfig c;
    c.storePath = store;
    c.trace = &sink;
    c.drawn = true;
    {
        Engine e(game::sceneTable(), c);
        e.launch();
        e.runFrame();
        if (level >= 0) game::LevelSelection::levelNumber = level;
        e.requestScene(scene);
        // Past the opening cutscene of level 0, the instruction panels and the vehicles'
        // release; a front-end scene only needs to have started and its banners to have
        // loaded (the loading screen moves on by itself after five seconds).
        int warm = level >= 0 ? 2400 : 120;
        for (int i = 0; i < warm; ++i)
            e.runFrame();
        for (int i = 0; i < 30; ++i)
            d->draw(e);  // buffers reach their steady size
        // Auto times its first frames under the sun and then settles (a scene without a sun
        // never asks it to, and is drawn at High); settled at Low, its programs are made and
        // compiled in the frames after.
        if (quality == Quality::Auto) {
            for (int i = 0; i < 300 && d->choosingQuality(); ++i)
                d->draw(e);
            for (int i = 0; i < 30; ++i)
                d->draw(e);
        }

        // The window prepares each frame once, inside its draw, and says how long that took.
        const int frames = 240;
        double drawTime = 0, buildTime = 0, gameTime = 0, worstBuild = 0, drawCpu = 0,
               mainCpu = 0;
        long allocations = 0;
        for (auto _ : state) {
            for (int i = 0; i < frames; ++i) {
                auto t0 = Clock::now();
                e.runFrame();
                auto t1 = Clock::now();
                gAllocations = 0;
                const double c0 = processorSeconds(), m0 = processorSeconds(RUSAGE_THREAD);
                gCounting = true;
                d->draw(e);
                gCounting = false;
                drawCpu += processorSeconds() - c0;
                mainCpu += processorSeconds(RUSAGE_THREAD) - m0;
                auto t2 = Clock::now();
                allocations += gAllocations.load();
                const double prepare = d->counts().prepareSeconds;
                gameTime += seconds(t1 - t0);
                buildTime += prepare;
                worstBuild = std::max(worstBuild, prepare);
                drawTime += seconds(t2 - t1) - prepare;
            }
        }
        const double n = static_cast<double>(state.iterations()) * frames;
        RenderCounts counts = d->counts();
        state.counters["draws"] = static_cast<double>(counts.draws);
        state.counters["instances"] = static_cast<double>(counts.instances);
        state.counters["triangles"] = static_cast<double>(counts.triangles);
        state.counters["allocations_per_drawn_frame"] = static_cast<double>(allocations) / n;
        state.counters["prepare_ratio"] = gameTime > 0 ? buildTime / gameTime : 0;
        state.counters["prepare_us"] = buildTime / n * 1e6;
        state.counters["prepare_worst_us"] = worstBuild * 1e6;
        // Drawing and showing alone: the frame's preparation is counted in prepare_us.
        state.counters["fps"] = drawTime > 0 ? n / drawTime : 0;
        state.counters["cpu_ms"] = drawCpu / n * 1e3;
        state.counters["main_ms"] = mainCpu / n * 1e3;
        state.counters["high"] = d->quality() == Quality::High ? 1 : 0;
    }
    for (auto s : {"", "-wal", "-shm"})
        std::filesystem::remove(store.string() + s);
}

// The second argument: 0 auto, 1 low, 2 high.
Quality qualityOf(const benchmark::State& state) {
    return state.range(1) == 0 ? Quality::Auto : state.range(1) == 2 ? Quality::High : Quality::Low;
}

// The front end: 1 main menu, 2 loading screen, 3 level selection.
void BM_DrawFrontEnd(benchmark::State& state) {
    measure(state, static_cast<int>(state.range(0)), -1, qualityOf(state));
}
BENCHMARK(BM_DrawFrontEnd)
    ->ArgsProduct({{1, 2, 3}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Levels: 0 on foot to the truck, 5 mining in the cave, 7 and 12 driving courses, 9 the
// excavator in the quarry, 10 the city.
void BM_DrawLevel(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    measure(state, level >= 4 && level <= 7 ? 5 : 4, level, qualityOf(state));
}
BENCHMARK(BM_DrawLevel)
    ->ArgsProduct({{0, 5, 7, 9, 10, 12}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace coal
