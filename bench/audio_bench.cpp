// The mixer's cost, reported as ratios:
//   load_ratio   time to render 10 ms of audio with 32 sources playing / 10 ms (the share of
//                one core the audio callback takes)
//   allocations  heap allocations inside render over the whole run: must be 0
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "audio/mixer.h"
#include "bench/alloc_count.h"
#include "platform/clips.h"

using coal::bench::gAllocations;
using coal::bench::gCounting;

namespace coal::audio {
namespace {

const ClipBank& bank() {
    static const ClipBank b;
    return b;
}

// 32 sources: every clip of the table, loops and one-shots alike played as loops so that all
// keep sounding, at varied volumes and pitches (the pitched path is the dearer one).
Snapshot busy() {
    Snapshot s;
    const int clipCount = static_cast<int>(clips::table().size());
    for (int i = 0; i < 32; ++i) {
        VoiceState& v = s.voices[s.count++];
        v.source = static_cast<uint64_t>(i + 1);
        v.clip = static_cast<int16_t>(i % clipCount);
        v.playing = true;
        v.loop = true;
        v.volume = 0.03f * static_cast<float>(1 + i % 4);
        v.pitch = i % 3 == 0 ? 1.0f + 0.05f * static_cast<float>(i) : 1.0f;
        v.starts = 1;
        v.ignorePause = i % 2 == 0;
    }
    return s;
}

void BM_Render10ms(benchmark::State& state) {
    Mixer mixer(bank());
    const Snapshot s = busy();
    constexpr int kFrames = clips::kSampleRate / 100;
    std::vector<int16_t> out(kFrames * kChannels);
    mixer.publish(s);
    mixer.render(out.data(), kFrames);
    gAllocations = 0;
    double seconds = 0;
    long calls = 0;
    for (auto _ : state) {
        mixer.publish(s);  // a new snapshot every callback: the matching is part of the cost
        gCounting = true;
        const auto t0 = std::chrono::steady_clock::now();
        mixer.render(out.data(), kFrames);
        const auto t1 = std::chrono::steady_clock::now();
        gCounting = false;
        benchmark::DoNotOptimize(out.data());
        seconds += std::chrono::duration<double>(t1 - t0).count();
        ++calls;
    }
    state.counters["load_ratio"] = seconds / static_cast<double>(calls) / 0.010;
    state.counters["allocations"] = static_cast<double>(gAllocations.load());
}
BENCHMARK(BM_Render10ms);

}  // namespace
}  // namespace coal::audio
