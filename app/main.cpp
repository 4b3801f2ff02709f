#include <iostream>

#include "app/cli.h"
#include "scenes/scenes.h"
#ifdef __EMSCRIPTEN__
#include "window/window.h"
#else
#include "app/window_module.h"
#endif

int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
    // The page is one static program.
    const coal::app::Backends backends{&coal::win::openWindow, &coal::win::openSound};
#else
    // The window and the sound are loaded only when a run opens a window.
    const coal::app::Backends backends = coal::app::windowModule();
#endif
    return coal::app::runCli(argc, argv, coal::game::sceneTable(), std::cout, std::cerr, backends);
}
