// The window's sound on SDL, the same on the desktop and in the browser: the clips made by
// code, the mixer, and SDL's audio device (the page's Web Audio in the browser).
#include <cstdint>
#include <vector>

#include "audio/mixer.h"
#include "audio/sdl_output.h"
#include "window/window.h"

namespace coal::win {

namespace {

audio::ClipBank clipsFor(bool mute) {
    // Muted, nothing is ever heard: no clips need making.
    return mute ? audio::ClipBank(std::vector<std::vector<int16_t>>{}) : audio::ClipBank();
}

class SdlSound final : public Sound {
  public:
    explicit SdlSound(bool mute)
        : bank_(clipsFor(mute)), mixer_(bank_), output_(mixer_, {.mute = mute, .warn = nullptr}) {}

    void publish(const SoundList& list) override {
        if (output_.open()) mixer_.publish(list);
    }
    void pause(bool paused) override { output_.pause(paused); }
    void waitUntilReady() override { bank_.waitAll(); }

  private:
    audio::ClipBank bank_;
    audio::Mixer mixer_;
    audio::SdlOutput output_;
};

}  // namespace

std::unique_ptr<Sound> openSound(bool mute) {
    return std::make_unique<SdlSound>(mute);
}

}  // namespace coal::win
