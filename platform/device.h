// What the machine the game runs on offers besides a picture: the desktop's browser, a game
// controller's rumble and the sound. The window library implements them; headless runs have
// none, and the engine's trace is the same either way (the engine traces first, then hands
// the request on).
#pragma once

#include <optional>
#include <string_view>

#include "platform/clips.h"

namespace coal {

class Engine;

class Device {
  public:
    virtual ~Device() = default;
    // Opens a web address in the desktop's browser.
    virtual void openUrl(std::string_view url) = 0;
    // One short success buzz on a connected game controller; nothing without one.
    virtual void hapticSuccess() = 0;
    // Whether the internet can be reached, where the machine says so itself (a browser's online
    // and offline events); nothing where it does not, and the game looks at the network
    // interfaces instead.
    virtual std::optional<bool> online() const { return std::nullopt; }
};

// The window's sound: the game's audio sources heard through the audio device.
class Sound {
  public:
    virtual ~Sound() = default;
    // After a frame: what is heard as the frame left it (platform/sound_list.h makes the list).
    virtual void publish(const SoundList& list) = 0;
    // Holds the output (the window has lost the focus) or lets it play on.
    virtual void pause(bool paused) = 0;
    // Waits until every clip can be heard (they are made while the window opens and draws).
    virtual void waitUntilReady() {}
};

}  // namespace coal
