// The whole game played by the bot, splash screen to the last level's pop-up: how many seconds
// of game time one second of wall time plays.
#include <benchmark/benchmark.h>

#include "app/play.h"

namespace {

void BM_PlayWholeGame(benchmark::State& state) {
    coal::app::PlayOptions options;
    options.progress = coal::app::PlayOptions::Progress::Off;
    double game = 0, wall = 0;
    for (auto _ : state) {
        coal::app::PlayResult r = coal::app::playGame(options, nullptr, nullptr);
        if (!r.ok()) {
            state.SkipWithError(r.stuck.empty() ? "the play did not complete every level"
                                                : r.stuck.c_str());
            return;
        }
        game += r.gameSeconds;
        wall += r.wallSeconds;
    }
    state.counters["game_s_per_wall_s"] = wall > 0 ? game / wall : 0;
    state.counters["game_s"] = benchmark::Counter(game, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PlayWholeGame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
