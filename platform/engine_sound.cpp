// The scene's sounds: started, stopped, moved on through their clips, paused all at once.
#include "platform/engine.h"

#include <algorithm>
#include <cmath>

#include "platform/clips.h"

namespace coal {

void Engine::playSound(AudioSource& s) {
    if (s.owner) requireMainThread(*s.owner);
    s.clipId = clips::find(s.clip.name);
    if (s.clipId == clips::kNone &&
        std::find(unknownClips_.begin(), unknownClips_.end(), s.clip.name) == unknownClips_.end()) {
        unknownClips_.push_back(s.clip.name);
        warning("no sound clip named \"" + s.clip.name +
                "\": its sources play silence; name one of the game's clips (its clip table)");
    }
    ++s.starts;
    s.played = 0;
    s.playing = true;
    if (s.owner && std::find(playingSounds_.begin(), playingSounds_.end(), s.owner->id) ==
                       playingSounds_.end())
        playingSounds_.push_back(s.owner->id);
    trace("sound", "play " + nameOf(*s.owner));
}

// Sounds run on the frame clock, not the device's, so that whether a source is still playing
// is the same on every machine, with or without sound. They ignore the time scale, as the
// device would: a click at a frozen pause panel still ends. A source held by the global audio
// pause does not move on, so a one-shot paused halfway plays its second half when the pause
// lifts. A clip the game does not have lasts no time: a one-shot of it ends on the next frame.
void Engine::advanceSounds(double seconds) {
    if (playingSounds_.empty()) return;
    const auto clipTable = clips::table();
    size_t kept = 0;
    for (size_t i = 0; i < playingSounds_.size(); ++i) {
        SceneObject* o = get(playingSounds_[i]);
        AudioSource* s = o && !o->destroyed ? o->sound.get() : nullptr;
        if (!s || !s->playing) continue;
        playingSounds_[kept++] = playingSounds_[i];
        if (audioPaused_ && !s->ignorePause) continue;
        const double length = s->clipId == clips::kNone ? 0.0 : clipTable[s->clipId].seconds();
        s->played += seconds;
        if (!s->loop && s->played + kTimeEpsilon >= length) {
            stopSound(*s);
            --kept;
        } else if (s->loop && length > 0 && s->played >= length) {
            // Within the clip the position stands as it is (what the remainder would give).
            s->played = std::fmod(s->played, length);
        }
    }
    playingSounds_.resize(kept);
}

void Engine::stopSound(AudioSource& s) {
    if (s.owner) requireMainThread(*s.owner);
    if (!s.playing) return;
    s.playing = false;
    trace("sound", "stop " + nameOf(*s.owner));
}

void Engine::setAudioPause(bool paused) {
    if (audioPaused_ == paused) return;
    audioPaused_ = paused;
    trace("audio-pause", paused ? "on" : "off");
}

}  // namespace coal
