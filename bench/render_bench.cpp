// Drawing the game: per scene, the draw calls of a frame (target: at most 64), the instances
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
#include <benchmark/benchmark.h>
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

// Runs the game to `scene` (a level scene plays LevelSelection.levelNumber = level) and past
// its opening, then measures `frames` drawn frames.
void measure(benchmark::State& state, int scene, int level) {
    Display* d = window();
    if (!d) {
        state.SkipWithError(
            "no window can be opened (run under xvfb-run or SDL_VIDEODRIVER=offscreen)");
        return;
    }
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

        // The window prepares each frame once, inside its draw, and says how long that took.
        const int frames = 240;
        double drawTime = 0, buildTime = 0, gameTime = 0, worstBuild = 0;
        long allocations = 0;
        for (auto _ : state) {
            for (int i = 0; i < frames; ++i) {
                auto t0 = Clock::now();
                e.runFrame();
                auto t1 = Clock::now();
                gAllocations = 0;
                gCounting = true;
                d->draw(e);
                gCounting = false;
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
    }
    for (auto s : {"", "-wal", "-shm"})
        std::filesystem::remove(store.string() + s);
}

// The front end: 1 main menu, 2 loading screen, 3 level selection.
void BM_DrawFrontEnd(benchmark::State& state) {
    measure(state, static_cast<int>(state.range(0)), -1);
}
BENCHMARK(BM_DrawFrontEnd)->Arg(1)->Arg(2)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);

// Levels: 0 on foot to the truck, 5 mining in the cave, 7 and 12 driving courses, 9 the
// excavator.
void BM_DrawLevel(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    measure(state, level >= 4 && level <= 7 ? 5 : 4, level);
}
BENCHMARK(BM_DrawLevel)
    ->Arg(0)
    ->Arg(5)
    ->Arg(7)
    ->Arg(9)
    ->Arg(12)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace coal
