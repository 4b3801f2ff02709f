// Build index 1: the main menu, its settings panel with the three toggles, and the privacy
// panel, which is active when the scene loads so that its start runs on every visit.
#include "frontend/game_prefs.h"
#include "frontend/main_menu.h"
#include "frontend/privacy_policy.h"
#include "scenes/scene_parts.h"
#include "scenes/scenes.h"

namespace coal::game {

namespace {

SceneObject* button(Engine& e, const char* name, SceneObject* parent, const char* sprite, Vec2 at,
                    Behaviour& target, const char* op) {
    return uiButton(e, parent, name, sprite, at, Engine::bindingTo(target, op));
}

// A settings toggle: the button, and its off mark as a child image.
SceneObject* toggle(Engine& e, const char* name, const char* offName, SceneObject* panel, Vec2 at,
                    MainMenu& menu, const char* op) {
    SceneObject* t = button(e, name, panel, "toggle_on", at, menu, op);
    SceneObject* off = e.create(offName, t);
    off->addImage("toggle_off");
    off->addRect({0, 0});
    return off;
}

}  // namespace

void buildMainMenuScene(Engine& e) {
    SceneObject* canvas = e.create("Main Menu");
    canvas->addRect({0, 0});
    auto* menu = e.add<MainMenu>(*canvas);

    SceneObject* manager = e.create("MANAGER");
    e.add<MANAGER>(*manager);

    SceneObject* title = e.create("Title", canvas);
    title->addText("Coalhaul");
    title->addRect({0, 380});

    SceneObject* play = button(e, "PlayBtn", canvas, "btn_play", {0, 0}, *menu, "OnClick_PlayBtn");
    play->addSound("play_click");
    menu->playBtn = play;

    SceneObject* click = e.create("ButtonClick", canvas);
    click->addSound("button_click");
    menu->normalBtn = click;

    button(e, "SettingsBtn", canvas, "btn_settings", {-820, 420}, *menu, "OnClick_settingBtn");
    button(e, "PrivacyBtn", canvas, "btn_privacy", {-820, -420}, *menu, "OnClick_PrivacyBtn");
    button(e, "RateUsBtn", canvas, "btn_rate", {820, -420}, *menu, "OnClick_RateUs");

    SceneObject* settings = e.create("SettingPanel", canvas);
    settings->addImage("panel");
    settings->addRect({0, 0});
    SceneObject* heading = e.create("Heading", settings);
    heading->addText("Settings");
    heading->addRect({0, 260});
    menu->btnMusicOff = toggle(e, "MusicBtn", "MusicOff", settings, {0, 120}, *menu, "HandleMusic");
    menu->btnSoundOff = toggle(e, "SoundBtn", "SoundOff", settings, {0, 0}, *menu, "HandleSound");
    menu->btnVibrationOff =
        toggle(e, "VibrationBtn", "VibrationOff", settings, {0, -120}, *menu, "HandleVibration");
    button(e, "CloseBtn", settings, "btn_close", {380, 260}, *menu, "OnClick_settingClose");
    menu->settingPanel = settings;
    settings->setActive(false);

    SceneObject* privacy = e.create("PrivacyPanel", canvas);
    privacy->addImage("panel");
    privacy->addRect({0, 0});
    auto* policy = e.add<PrivacyPolicy>(*privacy);
    SceneObject* text = e.create("PolicyText", privacy);
    text->addText(
        "We use your device's advertising identifier to show ads. Read our privacy policy on "
        "our website.");
    text->addRect({0, 80});
    button(e, "AcceptBtn", privacy, "btn_accept", {0, -200}, *policy, "OnDisablePolicy");
    button(e, "VisitWebBtn", privacy, "btn_web", {0, -80}, *policy, "OnClick_VisitWeb");
    menu->privacyPanel = privacy;
}

}  // namespace coal::game
