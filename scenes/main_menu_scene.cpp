// Build index 1: the main menu, its settings panel with the three toggles, and the privacy
// panel, which is active when the scene loads so that its start runs on every visit.
#include "frontend/main_menu.h"
#include "frontend/privacy_policy.h"
#include "game/game_prefs.h"
#include "scenes/scene_parts.h"
#include "scenes/scenes.h"
#include "scenes/world_parts.h"

namespace coal::game {

namespace {

constexpr Colour kInkDark{0.17f, 0.10f, 0.02f, 1};
constexpr Colour kSoftWhite{0.90f, 0.92f, 0.95f, 1};
// The settings card is 140 taller than it was for three rows, for the picture's row under them.
// It grows downwards only: its panel reaches 140 below the screen, so the card centred in it
// sits 70 lower and its top, heading, close button and toggles stay where they were on screen
// (their places below are from the panel's centre, 70 lower than the screen's).
constexpr float kCardDrop = 70;
constexpr float kQualityRowY = -320 + kCardDrop;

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

// What the menu stands over, drawn only: a dumper and a truck at the mine in the morning sun,
// by the headframe, the sheds and the coal heaps, hills behind.
void menuYard(Engine& e) {
    SceneObject* world = e.create("MenuWorld");
    daylight(e, world);
    SceneObject* ground =
        piece(e, world, "MenuGround", Shape::Box, {0, -0.1f, 0}, {420, 0.2f, 420}, paint::kGrass);
    ground->visual->surface = Surface::Grass;
    terrain(e, world, 5, 110, 420);
    patch(e, world, {0, 0, 14}, {46, 40}, paint::kGravel);
    road(e, world, {-4, 0, -30}, {-4, 0, 60}, 9, paint::kTrack, false);
    heap(e, world, {13, 0, 26}, {14, 4.5f, 11}, paint::kCoal);
    heap(e, world, {24, 0, 36}, {10, 3.2f, 9}, paint::kCoal);
    building(e, world, "Shed", {-20, 0, 30}, {14, 6, 10}, {0.58f, 0.60f, 0.62f, 1},
             {0.34f, 0.36f, 0.40f, 1}, 8);
    building(e, world, "Office", {-24, 0, 12}, {8, 4, 6}, {0.82f, 0.80f, 0.74f, 1},
             {0.55f, 0.20f, 0.16f, 1}, -6);
    // The headframe: two legs leaning together under the winding wheel.
    SceneObject* frame = e.create("Headframe", world);
    frame->position = {6, 0, 48};
    for (float x : {-3.0f, 3.0f}) {
        piece(e, frame, "Leg", Shape::Box, {x * 0.8f, 9, 0}, {0.6f, 18.5f, 0.6f}, paint::kDarkSteel,
              Quat::axisAngle({0, 0, 1}, x * 0.035f));
        piece(e, frame, "Strut", Shape::Box, {x * 0.9f, 7, -4}, {0.45f, 16, 0.45f},
              paint::kDarkSteel, Quat::axisAngle({1, 0, 0}, -0.28f));
    }
    for (float y : {5.0f, 10.0f, 15.0f})
        piece(e, frame, "Brace", Shape::Box, {0, y, 0}, {5.4f, 0.35f, 0.35f}, paint::kDarkSteel);
    SceneObject* wheel =
        piece(e, frame, "WindingWheel", Shape::Cylinder, {0, 18.6f, 0}, {5.2f, 0.4f, 5.2f},
              paint::kRed, Quat::axisAngle({0, 0, 1}, 1.5707963f));
    wheel->visual->motion.kind = Motion::Kind::Sway;
    wheel->visual->motion.axis = {0, 1, 0};
    wheel->visual->motion.amount = 0.4f;
    wheel->visual->motion.rate = 0.25f;
    building(e, world, "WindingHouse", {6, 0, 60}, {9, 7, 7}, {0.62f, 0.42f, 0.30f, 1},
             {0.30f, 0.30f, 0.33f, 1}, 0);
    // The vehicles, parked as a player would find them.
    SceneObject* dumper = e.create("MenuDumper", world);
    dumper->position = {13, 0, 15};
    dumper->rotation = yaw(-35);
    dressVehicle(e, dumper, Build::Dumper, {2.6f, 1.8f, 6.4f}, Driver::None);
    SceneObject* truck = e.create("MenuTruck", world);
    truck->position = {-6, 0, 10};
    truck->rotation = yaw(12);
    dressVehicle(e, truck, Build::Truck, {2.4f, 1.6f, 6}, Driver::None);
    fuelDrums(
        e, piece(e, world, "Drums", Shape::Box, {-13, 0, 20}, {0.1f, 0.1f, 0.1f}, paint::kGravel),
        0);
    for (int k = 0; k < 6; ++k) {
        const float x = -60.0f + static_cast<float>(k) * 24, z = 80 + static_cast<float>(k % 3) * 9;
        tree(e, world, {x, 0, z}, 8 + static_cast<float>(k % 3) * 1.5f, false);
    }
    // The eye: low over the yard, the vehicles in the lower half beneath the title and the
    // buttons, the hills and the sky above.
    SceneObject* cam = e.create("MenuCamera", world);
    Camera& c = cam->addCamera();
    c.fieldOfView = 52;
    cam->position = {-2, 4.2f, -9};
    cam->rotation = Quat::lookRotation(Vec3{4, 2.6f, 22} - cam->position);
}

}  // namespace

void buildMainMenuScene(Engine& e) {
    SceneObject* canvas = e.create("Main Menu");
    canvas->addRect({0, 0});
    auto* menu = e.add<MainMenu>(*canvas);

    SceneObject* manager = e.create("MANAGER");
    e.add<MANAGER>(*manager);

    // The menu stands as one group around the centre, so it keeps together on a taller screen.
    SceneObject* backdrop = uiBackdrop(e, canvas);
    if (e.drawn()) {
        // Drawn, the menu stands over the mine itself; the backdrop keeps its place (it is
        // still what a tap on no button reaches) but shows nothing.
        menuYard(e);
        backdrop->image->alpha = 0;
    }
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
    {
        RectTransform& r = settings->addRect();
        r.stretch();
        r.size = {0, 2 * kCardDrop};
        r.anchoredPosition = {0, -kCardDrop};
    }
    uiLabel(e, settings, "Heading", "SETTINGS", {0, 267 + kCardDrop}, {900, 110}, 60, kInkDark);
    menu->btnMusicOff = toggle(e, "MusicBtn", "MusicOff", settings, "MusicRow", "\u266B  MUSIC",
                               100 + kCardDrop, *menu, "HandleMusic");
    menu->btnSoundOff = toggle(e, "SoundBtn", "SoundOff", settings, "SoundRow", "\u266A  SOUND",
                               -40 + kCardDrop, *menu, "HandleSound");
    menu->btnVibrationOff = toggle(e, "VibrationBtn", "VibrationOff", settings, "VibrationRow",
                                   "\u26A1  VIBRATION", -180 + kCardDrop, *menu, "HandleVibration");
    {
        // The picture's quality: a button that goes round its three words.
        SceneObject* row = e.create("QualityRow", settings);
        row->addRect({0, kQualityRowY});
        row->addImage("setting_row");
        uiLabel(e, row, "Label", "\u2726  PICTURE", {-80, 0}, {560, 100}, 50, kSoftWhite,
                TextAlign::Left);
        SceneObject* pick = button(e, "QualityBtn", settings, "btn_quality", {225, kQualityRowY},
                                   *menu, "HandleQuality");
        menu->qualityWord =
            uiLabel(e, pick, "QualityWord", "AUTO", {0, 0}, {230, 90}, 44, {1, 1, 1, 1});
    }
    button(e, "CloseBtn", settings, "btn_close", {430, 267 + kCardDrop}, *menu,
           "OnClick_settingClose")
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
