// The audio device: the default output opened at 48,000 Hz, two channels, signed 16-bit, its
// callback feeding on the mixer. The one piece of the sound that knows SDL.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace coal::audio {

class Mixer;

struct OutputOptions {
    bool mute = false;  // never open a device: the game runs silent, and says nothing
    // Where the one warning goes when there is no device (the game's log); null: stderr.
    std::function<void(const std::string&)> warn;
};

// Opens the device at once and starts it playing; closes it when destroyed. The mixer must
// outlive it. Without a device the game goes on silent: the output says so once and every call
// is then a no-op.
class SdlOutput {
  public:
    SdlOutput(Mixer& mixer, OutputOptions options);
    ~SdlOutput();
    SdlOutput(const SdlOutput&) = delete;
    SdlOutput& operator=(const SdlOutput&) = delete;

    bool open() const { return device_ != 0; }
    // Holds the device (the callback stops being called; the mixer keeps its place), e.g. while
    // the window has lost the focus.
    void pause(bool paused);
    // The driver SDL chose, for the start-up log; empty without a device.
    const std::string& driver() const { return driver_; }

  private:
    static void callback(void* self, uint8_t* stream, int bytes);

    Mixer& mixer_;
    uint32_t device_ = 0;
    bool subsystem_ = false;
    std::string driver_;
};

}  // namespace coal::audio
