// The sound's types, all that the sound side (audio/) takes from the engine layer: the clips by
// name (how long each one is and whether it is meant to loop) and the sound list, what is heard
// of them after a frame.
//
// The clips themselves are the game's: it hands its table over once at start-up (scenes/), as it
// does its hook order. The engine needs the lengths to end a one-shot source without any sound
// device, so they are plain numbers; the samples are made by the audio side (audio/synth.h) to
// exactly these lengths.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace coal::clips {

constexpr int kSampleRate = 48000;

struct ClipInfo {
    std::string_view name;
    int frames;  // length in sample frames at kSampleRate
    bool loop;   // what the clip is made for; the source's own loop flag decides
    double seconds() const { return static_cast<double>(frames) / kSampleRate; }
};

// The game's clips, in a fixed order: a clip's index in the table is its id. `engineVoice` names
// the clip each drivable vehicle's running engine is heard as. Both are kept as given: the game
// keeps them alive for the program's life. Before the first engine runs; once is enough.
void useTable(std::span<const ClipInfo> table, std::string_view engineVoice);

// The clips handed over (none before useTable).
std::span<const ClipInfo> table();

constexpr int kNone = -1;
// The clip's id, or kNone when the game has no clip of that name.
int find(std::string_view name);
// The id of the engine voice's clip, or kNone.
int engineVoice();

}  // namespace coal::clips

namespace coal {

// One source heard after a frame.
struct SoundVoice {
    uint64_t source = 0;  // who it is: a voice keeps its place in the clip while this stays
    int16_t clip = -1;    // clip id; -1 plays nothing
    bool playing = false;
    bool loop = false;
    bool ignorePause = false;  // heard through the global audio pause
    float volume = 1.0f;
    float pitch = 1.0f;   // playback rate: 2 plays an octave up and twice as fast
    uint32_t starts = 0;  // changes when the source is played again: the clip starts over
};

// What is heard after a frame, as the draw list is what is seen: every playing source with its
// clip, volume and pitch (the engine voices among them), and the global audio pause. A fixed
// size, so that making one and handing it on allocate nothing.
struct SoundList {
    static constexpr int kMaxVoices = 64;
    SoundVoice voices[kMaxVoices];
    int count = 0;
    bool audioPaused = false;
    // The next voice, or null when the list is full.
    SoundVoice* add() { return count < kMaxVoices ? &voices[count++] : nullptr; }
};

}  // namespace coal
