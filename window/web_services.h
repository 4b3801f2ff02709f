// The browser's services for the game's page, beside the desktop's (window/sdl_services.h):
// web addresses in a new tab, haptics through navigator.vibrate, reachability from the page's
// online and offline events, the Android back gesture as the game's back, and the store kept in
// IndexedDB. Only the web build has this file.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/device.h"

namespace coal::win::web {

std::unique_ptr<Device> openDevice();

// The browser says whether it is online; its online and offline events keep this up to date.
bool online();

// Each back gesture (Android's, the browser's back button) and each Escape counted since the
// last call: the page keeps one history entry of its own, so a back stays in the game.
int takeBacks();

// The folder where files are kept across visits: an IndexedDB-backed mount. `ready` runs once
// what the browser kept has been read back into it (at once under node: no browser).
inline constexpr const char* kKeptFolder = "/kept";
void mountKept(void (*ready)());

// After a write to the kept folder: asks for it to be saved to IndexedDB. One save runs at a
// time; writes that come while one runs are saved together by the next. Returns the write's
// ticket: it is kept once kept() reaches it.
uint64_t keep();
uint64_t kept();

}  // namespace coal::win::web
