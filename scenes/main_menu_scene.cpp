// Build index 1: the main menu, its settings panel with the three toggles, and the privacy
// panel, which is active when the scene loads so that its start runs on every visit.
#include "frontend/main_menu.h"
#include "frontend/privacy_policy.h"
#include "game/game_prefs.h"
#include "scenes/scene_parts.h"
#include "scenes/scenes.h"

namespace coal::game {

namespace {

constexpr Colour kInkDark{0.17f, 0.10f, 0.02f, 1};
constexpr Colour kSoftWhite{0.90f, 0.92f, 0.95f, 1};

SceneObject* button(Engine& e, const char* name, SceneObject* parent, const char* sprite, Vec2 at,
                    Behaviour& target, const char* op) {
    return uiButton(e, parent, name, sprite, at, Engine::bindingTo(target, op));
}

// A row of the settings card: its words on the left, the toggle on the right with its off mark
// as a child image laid over it.
SceneObject* toggle(Engine& e, const char* name, const char* offName, SceneObject* panel,
                    const char* rowName, const char* words, float y, MainMenu& menu,
                    const char* op) {
    SceneObject* row = e.create(rowName, panel);
    row->addRect({0, y});
    row->addImage("setting_row");
    uiLabel(e, row, "Label", words, {-80, 0}, {560, 100}, 50, kSoftWhite, TextAlign::Left);
    SceneObject* t = button(e, name, panel, "toggle_on", {225, y}, menu, op);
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

    // The menu stands as one group around the centre, so it keeps together on a taller screen.
    uiBackdrop(e, canvas);
    uiLabel(e, canvas, "Title", "COALHAUL", {0, 300}, {1600, 220}, 180, kTitleColour);
    uiLabel(e, canvas, "Tagline", "MINE \u00B7 HAUL \u00B7 DELIVER", {0, 175}, {1200, 70}, 46,
            {0.80f, 0.83f, 0.88f, 1});

    SceneObject* play =
        button(e, "PlayBtn", canvas, "btn_play", {0, -20}, *menu, "OnClick_PlayBtn");
    play->addSound("play_click");
    menu->playBtn = play;

    SceneObject* click = e.create("ButtonClick", canvas);
    click->addSound("button_click");
    menu->normalBtn = click;

    button(e, "SettingsBtn", canvas, "btn_settings", {-240, -280}, *menu, "OnClick_settingBtn");
    button(e, "PrivacyBtn", canvas, "btn_privacy", {0, -280}, *menu, "OnClick_PrivacyBtn");
    button(e, "RateUsBtn", canvas, "btn_rate", {240, -280}, *menu, "OnClick_RateUs");

    // The settings card over a dimmed menu: heading in the card's band, a row per setting, the
    // close button in the band's corner.
    SceneObject* settings = e.create("SettingPanel", canvas);
    settings->addImage("panel");
    settings->addRect().stretch();
    uiLabel(e, settings, "Heading", "SETTINGS", {0, 267}, {900, 110}, 60, kInkDark);
    menu->btnMusicOff = toggle(e, "MusicBtn", "MusicOff", settings, "MusicRow", "\u266B  MUSIC",
                               100, *menu, "HandleMusic");
    menu->btnSoundOff = toggle(e, "SoundBtn", "SoundOff", settings, "SoundRow", "\u266A  SOUND",
                               -40, *menu, "HandleSound");
    menu->btnVibrationOff = toggle(e, "VibrationBtn", "VibrationOff", settings, "VibrationRow",
                                   "\u26A1  VIBRATION", -180, *menu, "HandleVibration");
    button(e, "CloseBtn", settings, "btn_close", {430, 267}, *menu, "OnClick_settingClose")
        ->button->role = ButtonRole::Close;
    menu->settingPanel = settings;
    settings->setActive(false);

    SceneObject* privacy = e.create("PrivacyPanel", canvas);
    privacy->addImage("privacy_panel");
    privacy->addRect().stretch();
    auto* policy = e.add<PrivacyPolicy>(*privacy);
    uiLabel(e, privacy, "PrivacyHeading", "YOUR PRIVACY", {0, 337}, {1100, 110}, 60, kInkDark);
    uiLabel(e, privacy, "PolicyText",
            "We use your device's advertising identifier to show ads. Read our privacy policy on "
            "our website.",
            {0, 120}, {1040, 240}, 46, kSoftWhite);
    button(e, "AcceptBtn", privacy, "btn_accept", {0, -270}, *policy, "OnDisablePolicy");
    button(e, "VisitWebBtn", privacy, "btn_web", {0, -100}, *policy, "OnClick_VisitWeb");
    menu->privacyPanel = privacy;
}

}  // namespace coal::game
