// The window and the sound are a module of their own (coalhaul-window.so, made by the same
// build), loaded only when a run opens a window: a headless run (scenario, check, play, monkey)
// loads none of SDL, X11, Wayland, PulseAudio or the GL driver, some fifty libraries that would
// cost every such run milliseconds and megabytes. The module takes the engine layer from the
// program itself, so there is one engine in the process.
#pragma once

#include <string>

#include "app/host.h"

namespace coal::app {

// Backends that load the module when a window is first opened (or asked whether one can be).
// When it cannot be loaded, opening the window fails with the one line that says why and what
// to do.
Backends windowModule();

}  // namespace coal::app
