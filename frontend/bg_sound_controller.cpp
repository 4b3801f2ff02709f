/*
 * Keeps one music player alive across scene loads and switches its clip, volume and looping. The
 * first object created claims the shared instance, and later copies destroy themselves. The music
 * methods work through audioSource, which is set in onStart, so they must run after it.
 */
#include "frontend/bg_sound_controller.h"

namespace coal::game {

COAL_DESCRIBE(BgSoundController,
              (std::vector<FieldInfo>{COAL_STATIC(BgSoundController, instance),
                                      COAL_FIELD(BgSoundController, clips),
                                      COAL_FIELD(BgSoundController, audioSource)}),
              (std::vector<OpInfo>{COAL_OP(BgSoundController, NormalBgMusic),
                                   COAL_OP(BgSoundController, GamplayBGMusic),
                                   COAL_OP(BgSoundController, CheckTime)}));

namespace {
const Clip& clipAt(const std::vector<Clip>& clips, size_t i) {
    // With two clips, index 1 passes and index 2 throws. The throw comes before the caller assigns
    // or plays anything, so the current clip stays set.
    if (i >= clips.size()) throw ConfigFault(&clips, static_cast<int>(i), "is out of range");
    return clips[i];
}
}  // namespace

void BgSoundController::onCreate() {
    if (instance && instance.get() != this) {
        // The scene that holds the player loaded again: the first player goes on playing.
        eng::destroy(object());
        return;
    }
    instance = this;
    eng::keepAlive(object());
}

void BgSoundController::onStart() {
    if (instance.get() != this) return;  // a copy on its way out
    audioSource = &object();
    audioSource->ignorePause = true;
}

void BgSoundController::NormalBgMusic() {
    audioSource->clip = clipAt(clips, 1);
    audioSource->play();
    audioSource->loop = true;
    audioSource->volume = 0.7f;
}

void BgSoundController::GamplayBGMusic() {
    audioSource->clip = clipAt(clips, 2);
    audioSource->play();
    audioSource->loop = true;
    audioSource->volume = 0.33f;
}

Sequence BgSoundController::CheckTime() {
    audioSource->volume = 0.7f;
    audioSource->clip = clipAt(clips, 1);
    audioSource->play();
    // The coroutine suspends here for 61 seconds. Volume is not set again afterwards, so clip 2
    // starts at 0.7, not GamplayBGMusic's 0.33, unless another call changed it meanwhile.
    co_await waitRealSeconds(kCheckTimeSeconds);
    audioSource->clip = clipAt(clips, 2);
    audioSource->play();
    audioSource->loop = true;
}

}  // namespace coal::game
