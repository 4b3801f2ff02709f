// The game's window: SDL2 for the window, input and the OpenGL context, the renderer for the
// picture. The only code that links SDL2 and OpenGL.
#pragma once

#include <memory>
#include <string>

#include "platform/device.h"
#include "platform/display.h"

namespace coal::win {

// Opens a resizable window with an OpenGL 3.3 core context (OpenGL ES 3.0 where core is not
// offered). Returns null and says why in one line when no window can be made.
std::unique_ptr<Display> openWindow(const DisplayRequest& request, std::string& why);

// The machine's services that come with the window: the desktop's through SDL (web addresses
// through SDL_OpenURL, haptics as a game controller's rumble; window/sdl_services.cpp), or the
// browser's in the web build (window/web_services.cpp). Each build links one of the two.
std::unique_ptr<Device> openDevice();

// Makes the clips and opens the audio device (muted: neither); without a device the game runs
// silent and says so once on standard error.
std::unique_ptr<Sound> openSound(bool mute);

}  // namespace coal::win
