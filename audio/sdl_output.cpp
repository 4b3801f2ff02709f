/*
 * Connects the mixer to an SDL audio device: the constructor does all the setup, and SDL then
 * calls back for samples on its own thread. Any failure leaves `device_` at 0, which the other
 * methods test before touching the device.
 */
#include "audio/sdl_output.h"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "audio/mixer.h"
#include "platform/clips.h"

namespace coal::audio {

SdlOutput::SdlOutput(Mixer& mixer, OutputOptions options) : mixer_(mixer) {
    if (options.mute) return;
    std::string failure;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        failure = SDL_GetError();
    } else {
        // Kept apart from `device_`: if the open below fails, the destructor still has this
        // subsystem to quit.
        subsystem_ = true;
        SDL_AudioSpec want{}, have{};
        want.freq = clips::kSampleRate;
        want.format = AUDIO_S16SYS;
        want.channels = kChannels;
        want.samples = 512;  // about 10 ms a callback
        want.callback = &SdlOutput::callback;
        want.userdata = this;
        // No changes allowed: SDL converts if the hardware wants another format, so the
        // mixer always renders what it was made for.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) failure = SDL_GetError();
    }
    if (device_ == 0) {
        const std::string text = "no audio device (" + failure +
                                 "); the game runs silent: set SDL_AUDIODRIVER, or pass --mute";
        if (options.warn)
            options.warn(text);
        else
            std::fprintf(stderr, "warning: %s\n", text.c_str());
        return;
    }
    if (const char* d = SDL_GetCurrentAudioDriver()) driver_ = d;
    // SDL opens a device paused, so no callback runs until this call.
    SDL_PauseAudioDevice(device_, 0);
}

SdlOutput::~SdlOutput() {
    // Closing first ends the callbacks, so none can reach the mixer afterwards.
    if (device_) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlOutput::pause(bool paused) {
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SdlOutput::callback(void* self, uint8_t* stream, int bytes) {
    auto* out = static_cast<SdlOutput*>(self);
    // SDL counts bytes, the mixer stereo frames of 4 bytes: 2048 bytes are 512 frames.
    out->mixer_.render(reinterpret_cast<int16_t*>(stream), bytes / (kChannels * 2));
}

}  // namespace coal::audio
