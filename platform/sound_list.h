// The sound list of a frame (platform/clips.h), made from the loaded scenes without touching
// them, as the draw list is for the picture: the sound side is fed it and never reads the scene.
#pragma once

#include "platform/clips.h"

namespace coal {

class Engine;

// Fills `list` (from empty) with what is heard after the frame that ran last: every playing
// audio source, in creation order, at its volume; and for each drivable vehicle whose engine
// runs, an engine voice (see below). Past SoundList::kMaxVoices the rest is not heard.
void buildSoundList(const Engine& engine, SoundList& list);

// The engine voice's rule: the engine-voice clip looping at half volume, pitched by speed (in
// metres a second): idle at 1, rising with speed up to 3.5 at 25 m/s and beyond.
constexpr float kEngineVoiceVolume = 0.5f;
float enginePitch(float speed);

}  // namespace coal
