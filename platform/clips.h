// The game's sound clips by name: how long each one is and whether it is meant to loop. The
// engine needs the lengths to end a one-shot source without any sound device, so they live here
// as plain numbers; the samples themselves are made by the audio side (audio/synth.h) to exactly
// these lengths.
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

// Every clip, in a fixed order: a clip's index in this table is its id.
std::span<const ClipInfo> table();

constexpr int kNone = -1;
// The clip's id, or kNone when the game has no clip of that name.
int find(std::string_view name);

// The clip the sound layer gives each drivable vehicle; it is pitched by the vehicle's speed.
constexpr std::string_view kEngine = "engine";

}  // namespace coal::clips
