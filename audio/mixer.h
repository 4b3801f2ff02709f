// The mixer: the game's audio sources rendered into signed 16-bit stereo at 48 kHz.
//
// Two threads meet here and nothing else. The game thread calls publish() after each frame: it
// copies what the sources are doing (a fixed-size snapshot, at most kMaxVoices of them) into a
// triple buffer. The audio callback calls render(): it takes the newest snapshot, if there is a
// new one, and plays on from where each voice was. The callback never waits for the game, never
// allocates and never reads the game's objects; the game never waits for the callback.
#pragma once

#include <atomic>
#include <cstdint>

#include "audio/synth.h"

namespace coal {
class Engine;
}

namespace coal::audio {

constexpr int kMaxVoices = 64;
constexpr int kChannels = 2;

// What one source is doing, as the game left it after a frame.
struct VoiceState {
    uint64_t source = 0;  // who it is: a voice keeps its place in the clip while this stays
    int16_t clip = -1;    // clip table id; -1 plays nothing
    bool playing = false;
    bool loop = false;
    bool ignorePause = false;
    float volume = 1.0f;
    float pitch = 1.0f;   // playback rate: 2 plays an octave up and twice as fast
    uint32_t starts = 0;  // changes when the source is played again: the clip starts over
};

struct Snapshot {
    VoiceState voices[kMaxVoices];
    int count = 0;
    bool audioPaused = false;
};

class Mixer {
  public:
    explicit Mixer(const ClipBank& bank);

    // Game thread, after each frame: every audio source in the loaded scenes, and an engine
    // voice for each drivable vehicle whose engine runs, pitched by its speed.
    void publish(const Engine& engine);
    // Game thread: a snapshot made by hand (tests, benchmarks, a front end of its own).
    void publish(const Snapshot& snapshot);

    // Audio thread: `frames` stereo frames, interleaved left, right.
    void render(int16_t* out, int frames);

    // A vehicle's engine pitch at a speed in metres a second: idle at 1, rising with speed.
    static float enginePitch(float speed);

  private:
    struct Voice {
        VoiceState state;
        uint64_t position = 0;  // in the clip, 32.32 fixed-point frames
        float gain = 0;         // the volume heard now, moving toward the target without steps
        bool alive = false;     // still has sound to make (a one-shot that ran out has not)
    };

    void takeNewest();
    void mixVoice(Voice& v, float* acc, int frames);

    const ClipBank& bank_;
    int engineClip_;

    // Triple buffer: the writer fills `slots_[back_]`, then swaps it with the middle; the
    // reader swaps the middle with its front when the fresh bit is set.
    static constexpr unsigned kFresh = 4;
    Snapshot slots_[3];
    std::atomic<unsigned> middle_{1};
    unsigned back_ = 0;   // game thread only
    unsigned front_ = 2;  // audio thread only

    // Audio thread only.
    Voice voices_[kMaxVoices];
    Voice previous_[kMaxVoices];
    int voiceCount_ = 0;
    bool paused_ = false;
};

}  // namespace coal::audio
