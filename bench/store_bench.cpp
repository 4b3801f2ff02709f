// SettingsStore: a durable write (target: p99 under 1 ms) and reads from memory.
//
// Each write is timed on its own and the counters report p50/p99/max in microseconds; the mean
// that Google Benchmark prints hides the tail, which is what a frame notices. The store lives in
// a fresh folder under $COAL_BENCH_DIR, else the system temp folder: the figures are only
// meaningful on the kind of disk the game will write to (tmpfs makes fsync free).
#include "platform/store.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace coal {
namespace {

namespace fs = std::filesystem;

// A store in a folder of its own, removed afterwards.
class BenchStore {
  public:
    BenchStore() {
        static int counter = 0;
        const char* base = std::getenv("COAL_BENCH_DIR");
        dir_ = (base && *base ? fs::path(base) : fs::temp_directory_path()) /
               ("coal_store_bench_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(dir_);
        store_ = SettingsStore::open(dir_ / "settings.db", [](std::string_view w) {
            std::fprintf(stderr, "store_bench: %.*s\n", static_cast<int>(w.size()), w.data());
        });
    }
    ~BenchStore() {
        store_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    BenchStore(const BenchStore&) = delete;
    BenchStore& operator=(const BenchStore&) = delete;

    SettingsStore* get() { return store_.get(); }

  private:
    fs::path dir_;
    std::unique_ptr<SettingsStore> store_;
};

// A typical settings file: a few dozen keys of each type.
void fill(SettingsStore& s) {
    for (int i = 0; i < 24; ++i) {
        s.setInt("int.setting." + std::to_string(i), i);
        s.setFloat("float.setting." + std::to_string(i), 0.5f * static_cast<float>(i));
        s.setString("string.setting." + std::to_string(i), "value " + std::to_string(i));
    }
}

double percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0.0;
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

void reportLatencies(benchmark::State& state, std::vector<double>& us, int failures) {
    state.counters["p50_us"] = percentile(us, 0.50);
    state.counters["p99_us"] = percentile(us, 0.99);
    state.counters["max_us"] = us.empty() ? 0.0 : *std::max_element(us.begin(), us.end());
    state.counters["p99_under_1ms"] = percentile(us, 0.99) < 1000.0 ? 1 : 0;
    state.counters["failures"] = failures;
}

// The bench's store with its typical settings written; null, and the benchmark skipped, when it
// cannot be opened.
SettingsStore* filledStore(BenchStore& bs, benchmark::State& state) {
    SettingsStore* s = bs.get();
    if (!s) {
        state.SkipWithError("the store could not be opened");
        return nullptr;
    }
    fill(*s);
    return s;
}

// Overwrites one existing key: the steady case (a slider being dragged, a toggle flipped).
template <typename Write>
void timeWrites(benchmark::State& state, Write write) {
    BenchStore bs;
    SettingsStore* s = filledStore(bs, state);
    if (!s) return;
    std::vector<double> us;
    us.reserve(static_cast<size_t>(state.max_iterations));
    int failures = 0;
    int32_t i = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = write(*s, i++);
        const auto t1 = std::chrono::steady_clock::now();
        failures += ok ? 0 : 1;
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    reportLatencies(state, us, failures);
}

void BM_StoreWriteInt(benchmark::State& state) {
    timeWrites(state, [](SettingsStore& s, int32_t i) { return s.setInt("video.fps", i); });
}
BENCHMARK(BM_StoreWriteInt)->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BM_StoreWriteFloat(benchmark::State& state) {
    timeWrites(state, [](SettingsStore& s, int32_t i) {
        return s.setFloat("audio.volume", static_cast<float>(i % 100) / 100.0f);
    });
}
BENCHMARK(BM_StoreWriteFloat)->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BM_StoreWriteString(benchmark::State& state) {
    const std::string names[2] = {"Night shift hauler", "Deep seam driller"};
    timeWrites(state, [&names](SettingsStore& s, int32_t i) {
        return s.setString("player.name", names[i & 1]);
    });
}
BENCHMARK(BM_StoreWriteString)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// Reads never touch SQLite: a map lookup by string_view.
template <class Read>
void timeReads(benchmark::State& state, Read read) {
    BenchStore bs;
    SettingsStore* s = filledStore(bs, state);
    if (!s) return;
    s->setInt("video.fps", 144);
    for (auto _ : state)
        benchmark::DoNotOptimize(read(*s));
}

void BM_StoreReadInt(benchmark::State& state) {
    timeReads(state, [](SettingsStore& s) { return s.getInt("video.fps", 60); });
}
BENCHMARK(BM_StoreReadInt);

void BM_StoreReadString(benchmark::State& state) {
    timeReads(state, [](SettingsStore& s) { return s.getString("string.setting.17"); });
}
BENCHMARK(BM_StoreReadString);

void BM_StoreReadMissing(benchmark::State& state) {
    timeReads(state, [](SettingsStore& s) { return s.getFloat("no.such.setting", 1.0f); });
}
BENCHMARK(BM_StoreReadMissing);

}  // namespace
}  // namespace coal
