// The mixer's cost, reported as ratios:
//   load_ratio   time to render 10 ms of audio with 32 sources playing / 10 ms (the share of
//                one core the audio callback takes)
//   allocations  heap allocations inside render over the whole run: must be 0
// and the sound list's, made after each frame of the real main menu and handed to the mixer:
//   list_ns      the time to make and publish one list
//   allocations  heap allocations making and publishing lists over the whole run: must be 0
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "bench/alloc_count.h"
#include "platform/clips.h"
#include "platform/engine.h"
#include "platform/sound_list.h"
#include "scenes/scenes.h"

using coal::bench::gAllocations;
using coal::bench::gCounting;

namespace coal::audio {
namespace {

const ClipBank& bank() {
    static const ClipBank b = (game::sceneTable(), ClipBank());  // the game's clips handed over
    b.waitAll();
    return b;
}

// 32 sources: every clip of the table, loops and one-shots alike played as loops so that all
// keep sounding, at varied volumes and pitches (the pitched path is the dearer one).
SoundList busy() {
    SoundList s;
    const int clipCount = static_cast<int>(clips::table().size());
    for (int i = 0; i < 32; ++i) {
        SoundVoice& v = s.voices[s.count++];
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
    const SoundList s = busy();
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

void BM_SoundList(benchmark::State& state) {
    const char* dir = std::getenv("TMPDIR");
    EngineConfig config;
    config.storePath = std::string(dir ? dir : "/tmp") + "/coal_audio_bench.db";
    Engine e(game::sceneTable(), config);
    e.launch();
    for (int i = 0; i < 240; ++i)  // the splash, then the menu with its music
        e.runFrame();
    Mixer mixer(bank());
    SoundList list;
    gAllocations = 0;
    double seconds = 0;
    long lists = 0;
    for (auto _ : state) {
        e.runFrame();
        gCounting = true;
        const auto t0 = std::chrono::steady_clock::now();
        buildSoundList(e, list);
        mixer.publish(list);
        const auto t1 = std::chrono::steady_clock::now();
        gCounting = false;
        seconds += std::chrono::duration<double>(t1 - t0).count();
        ++lists;
    }
    state.counters["voices"] = list.count;
    state.counters["list_ns"] = seconds / static_cast<double>(lists) * 1e9;
    state.counters["allocations"] = static_cast<double>(gAllocations.load());
    std::remove(config.storePath.c_str());
}
BENCHMARK(BM_SoundList);

}  // namespace
}  // namespace coal::audio
