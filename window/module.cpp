// The window module's one entry (see app/window_module.h): what the program looks up by name
// once it has loaded coalhaul-window.so.
#include "platform/display.h"
#include "window/window.h"

extern "C" __attribute__((visibility("default"))) const coal::WindowEntry* coalhaul_window_entry() {
    static const coal::WindowEntry entry{&coal::win::openWindow, &coal::win::openSound};
    return &entry;
}
