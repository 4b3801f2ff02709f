// Build index 2: the loading bar, its two texts and three dots between two scenes.
#include "frontend/loading_screen.h"
#include "scenes/scene_parts.h"
#include "scenes/scenes.h"

namespace coal::game {

void buildLoadingScene(Engine& e) {
    SceneObject* canvas = e.create("Loading Screen");
    canvas->addRect({0, 0});
    auto* screen = e.add<LoadingScreen>(*canvas);

    uiBackdrop(e, canvas);
    SceneObject* emblem = e.create("Emblem", canvas);
    emblem->addImage("splash_logo");
    place(emblem, {0.5f, 0.5f}, {0, 170}, {300, 300});
    // The medium rectangle shown over a loading screen stands beside the logo and the name.
    emblem->rect->keepClearOfAds = true;
    uiLabel(e, canvas, "Title", "COALHAUL", {0, -70}, {800, 150}, 120, kTitleColour)
        ->rect->keepClearOfAds = true;

    SceneObject* frame = e.create("BarFrame", canvas);
    frame->addImage("bar_frame");
    frame->addRect({0, -330});
    // The fill sits inside the frame's rim.
    SceneObject* bar = e.create("Bar", frame);
    bar->addImage("bar_fill").setFill(0);
    bar->addRect().stretch();
    bar->rect->size = {-20, -20};
    screen->bar = bar;

    // The words end just left of the middle, so the dots that follow them keep the line centred.
    auto words = [&](const char* name, const char* text) {
        SceneObject* t = uiLabel(e, canvas, name, text, {}, {800, 80}, 50, {0.90f, 0.92f, 0.95f, 1},
                                 TextAlign::Right);
        place(t, {0.5f, 0.5f}, {60, -245}, {800, 80}, {1, 0.5f});
        return t;
    };
    screen->loadingtext = words("LoadingText", "LOADING");
    SceneObject* adsText = words("AdsLoadingText", "LOADING AD");
    adsText->setActive(false);
    screen->adsloadingtext = adsText;

    const char* names[] = {"Dot1", "Dot2", "Dot3"};
    ObjRef* dots[] = {&screen->Dot1, &screen->Dot2, &screen->Dot3};
    for (int i = 0; i < 3; ++i) {
        SceneObject* d =
            uiLabel(e, canvas, names[i], ".", {70.0f + 26.0f * static_cast<float>(i), -245},
                    {40, 80}, 50, {0.90f, 0.92f, 0.95f, 1});
        d->setActive(false);
        *dots[i] = d;
    }

    uiLabel(e, canvas, "Tip", "TIP: the arrow over your truck points to the next checkpoint",
            {0, -420}, {1500, 60}, 36, {0.62f, 0.66f, 0.72f, 1});
}

}  // namespace coal::game
