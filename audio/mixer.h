// The mixer: the sound list of each frame (platform/clips.h) rendered into signed 16-bit stereo
// at 48 kHz.
//
// Two threads meet here and nothing else. The game thread calls publish() after a frame with
// that frame's sound list (a fixed size, at most SoundList::kMaxVoices voices), which goes into
// a triple buffer. The audio callback calls render(): it takes the newest list, if there is a
// new one, and plays on from where each voice was. The callback never waits for the game, never
// allocates and never reads the game's objects; the game never waits for the callback.
#pragma once

#include <atomic>
#include <cstdint>

#include "audio/synth.h"
#include "platform/clips.h"

namespace coal::audio {

constexpr int kChannels = 2;
constexpr int kMaxVoices = SoundList::kMaxVoices;

class Mixer {
  public:
    explicit Mixer(const ClipBank& bank);

    // Game thread, after a frame: what is heard now.
    void publish(const SoundList& list);

    // Audio thread: `frames` stereo frames, interleaved left, right.
    void render(int16_t* out, int frames);

  private:
    struct Voice {
        SoundVoice state;
        uint64_t position = 0;  // in the clip, 32.32 fixed-point frames
        float gain = 0;         // the volume heard now, moving toward the target without steps
        bool alive = false;     // still has sound to make (a one-shot that ran out has not)
    };

    void takeNewest();
    void mixVoice(Voice& v, float* acc, int frames);

    const ClipBank& bank_;

    // Triple buffer: the writer fills `slots_[back_]`, then swaps it with the middle; the
    // reader swaps the middle with its front when the fresh bit is set.
    static constexpr unsigned kFresh = 4;
    SoundList slots_[3];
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
