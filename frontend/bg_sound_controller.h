// The one music player of a run: survives scene loads and plays through the global audio pause.
#pragma once

#include <vector>

#include "platform/eng.h"

namespace coal::game {

class BgSoundController : public Behaviour {
    COAL_BEHAVIOUR(BgSoundController)
  public:
    static inline Ref<BgSoundController> instance;
    std::vector<Clip> clips;  // 1: normal music, 2: gameplay music; 0 unused
    SoundRef audioSource;

    static Ref<BgSoundController> Instance() { return instance; }

    static constexpr double kCheckTimeSeconds = 61.0;

    void onCreate() override;
    void onStart() override;

    void NormalBgMusic();
    void GamplayBGMusic();
    Sequence CheckTime();
};

}  // namespace coal::game
