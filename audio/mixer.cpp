#include "audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace coal::audio {
namespace {

// Volume changes, starts of the pause and stops glide over 5 ms instead of stepping: a step in
// the gain of a sounding clip is heard as a click.
constexpr float kGainStep = 1.0f / 240.0f;
constexpr int kChunk = 256;
constexpr uint64_t kOne = uint64_t{1} << 32;

}  // namespace

Mixer::Mixer(const ClipBank& bank) : bank_(bank) {}

void Mixer::publish(const SoundList& list) {
    SoundList& slot = slots_[back_];
    slot.count = list.count;
    slot.audioPaused = list.audioPaused;
    std::copy_n(list.voices, list.count, slot.voices);
    back_ = middle_.exchange(back_ | kFresh, std::memory_order_acq_rel) & 3u;
}

void Mixer::takeNewest() {
    if (!(middle_.load(std::memory_order_acquire) & kFresh)) return;
    front_ = middle_.exchange(front_, std::memory_order_acq_rel) & 3u;
    const SoundList& s = slots_[front_];
    paused_ = s.audioPaused;

    std::copy(voices_, voices_ + voiceCount_, previous_);
    const int before = voiceCount_;
    bool kept[kMaxVoices] = {};
    voiceCount_ = 0;
    for (int i = 0; i < s.count; ++i) {
        Voice& v = voices_[voiceCount_++];
        v.state = s.voices[i];
        int j = 0;
        while (j < before && previous_[j].state.source != v.state.source)
            ++j;
        const bool same = j < before && previous_[j].state.clip == v.state.clip &&
                          previous_[j].state.starts == v.state.starts;
        if (j < before) kept[j] = true;
        if (same) {
            v.position = previous_[j].position;
            v.gain = previous_[j].gain;
            v.alive = previous_[j].alive;
        } else {
            // A clip starts from its own silence, so it may start at full volume.
            v.position = 0;
            v.gain = v.state.volume;
            v.alive = true;
        }
    }
    // A source gone from the snapshot (stopped, or its object destroyed) fades out rather than
    // cutting off, while there is room for it.
    for (int j = 0; j < before && voiceCount_ < kMaxVoices; ++j)
        if (!kept[j] && previous_[j].gain > 0 && previous_[j].alive) {
            voices_[voiceCount_] = previous_[j];
            voices_[voiceCount_++].state.playing = false;
        }
}

void Mixer::mixVoice(Voice& v, float* acc, int frames) {
    const bool held = paused_ && !v.state.ignorePause;
    const float target = v.alive && v.state.playing && !held ? v.state.volume : 0.0f;
    if (!v.alive || (v.gain == 0 && target == 0))
        return;  // silent, and a paused one keeps its place
    if (v.state.clip < 0 || v.state.clip >= bank_.count()) {
        v.alive = false;
        return;
    }
    // A clip still being made: the voice waits at its start and is heard once it is ready.
    if (!bank_.ready(v.state.clip)) return;
    const std::vector<int16_t>& clip = bank_.samples(v.state.clip);
    const uint64_t length = clip.size();
    if (length == 0) {
        v.alive = false;
        return;
    }
    const int16_t* data = clip.data();
    const auto step =
        static_cast<uint64_t>(std::max(v.state.pitch, 0.0f) * static_cast<float>(kOne));
    constexpr float kScale = 1.0f / 32768.0f;
    for (int i = 0; i < frames; ++i) {
        uint64_t index = v.position >> 32;
        if (index >= length) {
            if (!v.state.loop) {
                v.alive = false;
                return;
            }
            v.position -= (index / length) * length << 32;
            index = v.position >> 32;
        }
        const float frac = static_cast<float>(v.position & (kOne - 1)) * (1.0f / 4294967296.0f);
        const uint64_t next = index + 1 < length ? index + 1 : (v.state.loop ? 0 : index);
        const float a = data[index], b = data[next];
        v.gain += std::clamp(target - v.gain, -kGainStep, kGainStep);
        acc[i] += (a + (b - a) * frac) * kScale * v.gain;
        if (held && v.gain == 0) return;  // faded into the pause: hold here
        v.position += step;
    }
}

void Mixer::render(int16_t* out, int frames) {
    takeNewest();
    while (frames > 0) {
        const int n = std::min(frames, kChunk);
        float acc[kChunk] = {};
        for (int i = 0; i < voiceCount_; ++i)
            mixVoice(voices_[i], acc, n);
        // Every clip is mono and heard from the middle: both channels get the same.
        for (int i = 0; i < n; ++i) {
            const float v = std::clamp(acc[i], -1.0f, 1.0f) * 32767.0f;
            const auto s = static_cast<int16_t>(std::lrint(v));
            out[2 * i] = s;
            out[2 * i + 1] = s;
        }
        out += n * kChannels;
        frames -= n;
    }
}

}  // namespace coal::audio
