// The whole game played by the bot, splash screen to the last level's pop-up: how many seconds
// of game time one second of wall time plays, and the whole play's wall time against the time
// its own physics world spent stepping in the same play (bullet_ratio: everything the engine,
// the game and the bot do, Bullet included, over Bullet's part of it).
#include <benchmark/benchmark.h>

#include "app/play.h"

namespace {

void BM_PlayWholeGame(benchmark::State& state) {
    coal::app::PlayOptions options;
    options.progress = coal::app::PlayOptions::Progress::Off;
    double game = 0, wall = 0, physics = 0;
    for (auto _ : state) {
        coal::app::PlayResult r = coal::app::playGame(options, nullptr, nullptr);
        if (!r.ok()) {
            state.SkipWithError(r.stuck.empty() ? "the play did not complete every level"
                                                : r.stuck.c_str());
            return;
        }
        game += r.gameSeconds;
        wall += r.wallSeconds;
        physics += r.physicsSeconds;
        state.SetIterationTime(r.wallSeconds);
    }
    state.counters["game_s_per_wall_s"] = wall > 0 ? game / wall : 0;
    state.counters["game_s"] = benchmark::Counter(game, benchmark::Counter::kAvgIterations);
    state.counters["bullet_ratio"] = physics > 0 ? wall / physics : 0;
}
// Five repetitions of one play each: each its own ratio, then their spread.
BENCHMARK(BM_PlayWholeGame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseManualTime();

}  // namespace
