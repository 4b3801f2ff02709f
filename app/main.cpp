#include <iostream>

#include "app/cli.h"
#include "scenes/scenes.h"
#include "window/window.h"

int main(int argc, char** argv) {
    return coal::app::runCli(argc, argv, coal::game::sceneTable(), std::cout, std::cerr,
                             {&coal::win::openWindow, &coal::win::openSound});
}
