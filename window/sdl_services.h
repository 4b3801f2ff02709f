// The desktop's services and the sound that come with the game's window, on SDL: web addresses
// through SDL_OpenURL, haptics as a game controller's rumble, the sound through the audio
// device fed by the mixer.
#pragma once

#include <memory>

#include "platform/device.h"

namespace coal::win {

std::unique_ptr<Device> openDevice();

}  // namespace coal::win
