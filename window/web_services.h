// The browser's services for the game's page, the web build's counterpart of the desktop's
// window/sdl_services.cpp (openDevice in window/window.h): web addresses in a new tab, haptics
// through navigator.vibrate, reachability from the page's online and offline events; and the
// folder the browser keeps across visits, in IndexedDB, where the store lives. Only the web
// build has this file.
#pragma once

#include <cstdint>

namespace coal::win::web {

// The folder kept across visits: an IndexedDB-backed mount. `ready` runs once what the browser
// kept has been read back into it.
inline constexpr const char* kKeptFolder = "/kept";
void mountKept(void (*ready)());

// After a write in the kept folder: asks for it to be saved to IndexedDB. One save runs at a
// time; writes that come while one runs are saved together by the next. Returns the write's
// ticket: the write is kept once kept() has reached it.
uint64_t keep();
uint64_t kept();

}  // namespace coal::win::web
