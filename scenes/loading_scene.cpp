// Build index 2: the loading bar, its two texts and three dots between two scenes.
#include "frontend/loading_screen.h"
#include "scenes/scenes.h"

namespace coal::game {

void buildLoadingScene(Engine& e) {
    SceneObject* canvas = e.create("Loading Screen");
    canvas->addRect({0, 0});
    auto* screen = e.add<LoadingScreen>(*canvas);

    SceneObject* frame = e.create("BarFrame", canvas);
    frame->addImage("bar_frame");
    frame->addRect({0, -380});
    SceneObject* bar = e.create("Bar", frame);
    bar->addImage("bar_fill").setFill(0);
    bar->addRect({0, 0});
    screen->bar = bar;

    SceneObject* text = e.create("LoadingText", canvas);
    text->addText("Loading");
    text->addRect({-40, -300});
    screen->loadingtext = text;

    SceneObject* adsText = e.create("AdsLoadingText", canvas);
    adsText->addText("Loading ads");
    adsText->addRect({-40, -300});
    adsText->setActive(false);
    screen->adsloadingtext = adsText;

    const char* names[] = {"Dot1", "Dot2", "Dot3"};
    ObjRef* dots[] = {&screen->Dot1, &screen->Dot2, &screen->Dot3};
    for (int i = 0; i < 3; ++i) {
        SceneObject* d = e.create(names[i], canvas);
        d->addText(".");
        d->addRect({110.0f + 25.0f * static_cast<float>(i), -300});
        d->setActive(false);
        *dots[i] = d;
    }
}

}  // namespace coal::game
