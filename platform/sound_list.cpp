/*
 * Rebuilds the list of voices from the engine's objects, starting from an empty list on each call.
 * One object can give two voices: its playing audio source and the running engine of its vehicle.
 * The source key tells them apart and stays the same between calls while the object's id does.
 */
#include "platform/sound_list.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"

namespace coal {
namespace {

// A source is its object; an engine voice is its vehicle's object with the top bit set, so the
// two never share a voice.
constexpr uint64_t kEngineVoice = uint64_t{1} << 63;

// Index 5 with gen 2 gives 0x200000005, so an index used again under another gen gets a new key.
uint64_t sourceOf(ObjectId id) {
    return (uint64_t{id.gen} << 32) | id.index;
}

}  // namespace

// 1 at rest, 2 at speed 10, and 3.5 from 25 up, forwards or in reverse.
float enginePitch(float speed) {
    return 1.0f + std::min(std::abs(speed), 25.0f) / 10.0f;
}

void buildSoundList(const Engine& engine, SoundList& list) {
    list.count = 0;
    list.audioPaused = engine.audioPaused();
    const int engineClip = clips::engineVoice();
    engine.forEachObject([&](const SceneObject& o) {
        if (const AudioSource* a = o.sound.get(); a && a->playing) {
            SoundVoice* v = list.add();
            // This return leaves only the lambda, for this object.
            if (!v) return;
            v->source = sourceOf(o.id);
            v->clip = static_cast<int16_t>(a->clipId);
            v->playing = true;
            v->loop = a->loop;
            v->ignorePause = a->ignorePause;
            v->volume = a->volume;
            v->pitch = 1.0f;
            v->starts = a->starts;
        }
        if (const VehicleController* c = o.vehicle.get();
            c && c->enabled && c->engineRunning && o.activeInHierarchy()) {
            SoundVoice* v = list.add();
            if (!v) return;
            v->source = sourceOf(o.id) | kEngineVoice;
            v->clip = static_cast<int16_t>(engineClip);
            v->playing = true;
            v->loop = true;
            v->ignorePause = false;
            v->volume = kEngineVoiceVolume;
            v->pitch = enginePitch(c->speed());
            v->starts = 1;
        }
    });
}

}  // namespace coal
