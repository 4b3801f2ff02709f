// Build index 0, where the app starts: the splash screen, and the two objects that live for
// the whole run (the ad manager and the music player), created here so that both exist before
// the main menu first needs them.
#include "ads/ads_network.h"
#include "frontend/bg_sound_controller.h"
#include "frontend/splash_screen.h"
#include "scenes/scene_parts.h"
#include "scenes/scenes.h"

namespace coal::game {

void buildSplashScene(Engine& e) {
    // The medium rectangle belongs to level ends and to loading screens that show an
    // interstitial; wanted hidden from the start, it stays off the splash and the menus even
    // though it loads at start-up.
    SceneObject* ads = addAdsNetwork(e);
    ads->find<AdsNetwork>()->statusOfCustomBanner = BannerStatus::Hide;

    SceneObject* canvas = e.create("Splash Canvas");
    canvas->addRect();
    e.add<SplashScreen>(*canvas);
    uiBackdrop(e, canvas);
    SceneObject* logo = e.create("Logo", canvas);
    logo->addImage("splash_logo");
    logo->addRect({0, 120});
    uiLabel(e, canvas, "Title", "COALHAUL", {0, -150}, {1600, 200}, 170, kTitleColour);
    uiLabel(e, canvas, "Tagline", "MINE \u00B7 HAUL \u00B7 DELIVER", {0, -270}, {1200, 70}, 46,
            {0.80f, 0.83f, 0.88f, 1});

    // The menu finds the music by this name to set its volume.
    SceneObject* bg = e.create("BG MANAGER");
    AudioSource& music = bg->addSound("menu_music", true, 0.8f);
    // The menu music plays from the start, before any operation of the player chooses a track.
    music.playOnStart = true;
    auto* player = e.add<BgSoundController>(*bg);
    player->clips = {Clip{"menu_music"}, Clip{"menu_music"}, Clip{"gameplay_music"}};
}

}  // namespace coal::game
