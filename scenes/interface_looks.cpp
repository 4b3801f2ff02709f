// The interface's looks: every sprite the game's scenes name, with the palette, the captions and
// the words of the panels the level scenes show without texts of their own. Handed to the
// engine layer once, at start-up (sceneTable).
#include <algorithm>
#include <array>

#include "platform/ui_look.h"
#include "scenes/scenes.h"

namespace coal::game {

using namespace look;

namespace {

// ---------------------------------------------------------------------------------------------
// The palette: slate panels, hazard amber for what matters, green to go on, red to stop,
// steel blue for the quiet buttons.

constexpr Colour kSlateTop{0.20f, 0.23f, 0.28f, 1};
constexpr Colour kSlateBottom{0.12f, 0.14f, 0.17f, 1};
constexpr Colour kAmberTop{1.00f, 0.76f, 0.24f, 1};
constexpr Colour kAmberBottom{0.96f, 0.55f, 0.08f, 1};
constexpr Colour kAmberLip{0.62f, 0.32f, 0.03f, 1};
constexpr Colour kGreenTop{0.45f, 0.85f, 0.36f, 1};
constexpr Colour kGreenBottom{0.18f, 0.62f, 0.22f, 1};
constexpr Colour kGreenLip{0.09f, 0.38f, 0.13f, 1};
constexpr Colour kRedTop{1.00f, 0.42f, 0.36f, 1};
constexpr Colour kRedBottom{0.82f, 0.18f, 0.16f, 1};
constexpr Colour kRedLip{0.50f, 0.09f, 0.08f, 1};
constexpr Colour kSteelTop{0.42f, 0.60f, 0.86f, 1};
constexpr Colour kSteelBottom{0.22f, 0.38f, 0.66f, 1};
constexpr Colour kSteelLip{0.11f, 0.20f, 0.40f, 1};
constexpr Colour kGreyTop{0.58f, 0.61f, 0.66f, 1};
constexpr Colour kGreyBottom{0.38f, 0.41f, 0.46f, 1};
constexpr Colour kInkDark{0.17f, 0.10f, 0.02f, 1};
constexpr Colour kWhite{1, 1, 1, 1};
constexpr Colour kGlassFace{0.05f, 0.06f, 0.08f, 0.50f};
constexpr Colour kGlassRim{1, 1, 1, 0.55f};

// The words of the panels the level scenes show without texts of their own.
constexpr std::string_view kControlsHelp =
    "Walk with W A S D or the arrow keys and drag to look around. Follow the footsteps, look at "
    "the truck and tap GET IN.";
constexpr std::string_view kReportOffer =
    "The laboratory is testing your coal. Watch a short video to get the report now, or wait "
    "for it.";

// The pit on the skyline behind the front end: low spoil heaps, and a winding tower with its
// wheel and engine house off to the right, in silhouette.
constexpr Colour kFarHeap{0.075f, 0.085f, 0.105f, 1};
constexpr Colour kNear{0.045f, 0.05f, 0.065f, 1};
constexpr SkylinePiece heap(float at, float across, float high, Colour c) {
    return {SkylinePiece::Heap, at, {}, {across, high}, 0, 0, 0, c};
}
// A piece of the winding tower and its engine house, from the tower's foot.
constexpr SkylinePiece tower(Vec2 offset, Vec2 size, float radius, float angle = 0,
                             float ring = 0) {
    return {SkylinePiece::Block, 0.80f, offset, size, radius, angle, ring, kNear};
}
constexpr SkylinePiece kMineSkyline[] = {
    heap(0.16f, 0.50f, 150, kFarHeap),
    heap(0.84f, 0.50f, 110, kFarHeap),
    heap(0.42f, 0.42f, 80, kNear),
    tower({-50, 330}, {16, 340}, 3, -0.13f),  // the legs
    tower({34, 330}, {16, 340}, 3, 0.13f),
    tower({-70, 110}, {140, 12}, 2),  // the stays
    tower({-52, 220}, {104, 12}, 2),
    tower({-60, 395}, {120, 120}, 60, 0, 12),  // the wheel and its hub
    tower({-14, 349}, {28, 28}, 14),
    tower({70, 150}, {230, 150}, 6),  // the engine house and its chimney
    tower({90, 210}, {34, 70}, 4),
};

SpriteLook switchedOn(SpriteLook l) {
    l.on = true;
    return l;
}

SpriteLook withSkyline(SpriteLook l, std::span<const SkylinePiece> pieces) {
    l.skyline = pieces;
    return l;
}

// A raised button; its caption may begin or end with a symbol, drawn as part of the line.
SpriteLook candy(std::string_view name, Vec2 size, Colour top, Colour bottom, Colour lip,
                 std::string_view caption, std::string_view glyphs = {}, Colour ink = kWhite) {
    SpriteLook l;
    l.name = name;
    l.style = Style::Candy;
    l.size = size;
    l.top = top, l.bottom = bottom, l.rim = lip;
    l.radius = kPill;
    l.caption = caption;
    l.captionSize = std::min(size.y * 0.40f, 60.0f);
    if (!glyphs.empty()) l.icon = Icon::Glyphs, l.glyphs = glyphs;
    l.ink = ink;
    return l;
}

// A round button with its caption under it.
SpriteLook roundButton(std::string_view name, float diameter, Colour top, Colour bottom, Colour lip,
                       std::string_view glyphs, std::string_view caption, Colour ink = kWhite) {
    SpriteLook l = candy(name, {diameter, diameter}, top, bottom, lip, caption, glyphs, ink);
    l.captionBelow = true;
    l.captionSize = 34;
    return l;
}

SpriteLook glass(std::string_view name, float diameter, Icon icon, std::string_view glyphs = {}) {
    SpriteLook l;
    l.name = name;
    l.style = Style::Glass;
    l.size = {diameter, diameter};
    l.top = kGlassFace, l.bottom = kGlassFace, l.rim = kGlassRim;
    l.radius = kPill;
    l.icon = icon;
    l.glyphs = glyphs;
    return l;
}

SpriteLook card(std::string_view name, Style style, Vec2 card, std::string_view caption,
                std::string_view body = {}, Colour header = kAmberBottom) {
    SpriteLook l;
    l.name = name;
    l.style = style;
    l.top = kSlateTop, l.bottom = kSlateBottom;
    l.rim = header;
    l.radius = 40;
    l.caption = caption;
    l.captionSize = 56;
    l.ink = header == kAmberBottom ? kInkDark : kWhite;
    l.body = body;
    if (style == Style::Modal) {
        l.card = card;
        l.dim = 0.62f;
    } else {
        l.size = card;
    }
    return l;
}

// A modal card that dims the world behind it only a little: the completion's, over the moment
// the level ends on (the load tipped out, the dumper loaded), which goes on behind it.
SpriteLook overTheMoment(SpriteLook l) {
    l.dim = 0.28f;
    return l;
}

SpriteLook withGlyphs(SpriteLook l, std::string_view glyphs) {
    l.icon = Icon::Glyphs;
    l.glyphs = glyphs;
    return l;
}

SpriteLook banded(SpriteLook l) {
    l.band = true;
    return l;
}

// A glass pill wider than it is tall, for a word rather than a symbol.
SpriteLook widened(SpriteLook l, float width) {
    l.size.x = width;
    return l;
}

SpriteLook undimmed(SpriteLook l, float dim = 0) {
    l.dim = dim;
    return l;
}

SpriteLook make(std::string_view name, Style style, Vec2 size, Colour top, Colour bottom,
                float radius, Colour rim = {0, 0, 0, 0}) {
    SpriteLook l;
    l.name = name;
    l.style = style;
    l.size = size;
    l.top = top, l.bottom = bottom, l.rim = rim;
    l.radius = radius;
    return l;
}

SpriteLook captioned(SpriteLook l, std::string_view caption, float size, Colour ink) {
    l.caption = caption;
    l.captionSize = size;
    l.ink = ink;
    return l;
}

const std::array kLooks = {
    // Backgrounds and emblems.
    withSkyline(make("menu_bg", Style::Background, {}, {0.25f, 0.23f, 0.22f, 1},
                     {0.05f, 0.06f, 0.08f, 1}, 0),
                kMineSkyline),
    withGlyphs(make("splash_logo", Style::Badge, {340, 340}, kAmberTop, kAmberBottom, kPill,
                    {0.10f, 0.08f, 0.05f, 1}),
               "\u2692"),
    make("black", Style::Flat, {}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0),

    // The main menu.
    candy("btn_play", {560, 180}, kGreenTop, kGreenBottom, kGreenLip, "\u25B6 PLAY"),
    roundButton("btn_settings", 150, kSteelTop, kSteelBottom, kSteelLip, "\u2699", "SETTINGS"),
    roundButton("btn_privacy", 150, kSteelTop, kSteelBottom, kSteelLip, "\u2139", "PRIVACY"),
    roundButton("btn_rate", 150, kAmberTop, kAmberBottom, kAmberLip, "\u2605", "RATE US", kInkDark),
    banded(card("panel", Style::Modal, {1000, 800}, {})),
    banded(card("privacy_panel", Style::Modal, {1240, 800}, {})),
    roundButton("btn_close", 110, kRedTop, kRedBottom, kRedLip, "\u2715", {}),
    candy("btn_accept", {480, 140}, kGreenTop, kGreenBottom, kGreenLip, "\u2713 ACCEPT"),
    candy("btn_web", {480, 120}, kSteelTop, kSteelBottom, kSteelLip, "READ POLICY"),
    switchedOn(captioned(
        make("toggle_on", Style::Switch, {250, 104}, kGreenTop, kGreenBottom, kPill, kWhite), "ON",
        44, kWhite)),
    captioned(make("toggle_off", Style::Switch, {250, 104}, kGreyTop, kGreyBottom, kPill,
                   {0.92f, 0.93f, 0.95f, 1}),
              "OFF", 44, kWhite),
    make("setting_row", Style::Flat, {760, 128}, {1, 1, 1, 0.07f}, {1, 1, 1, 0.04f}, 30),
    candy("btn_quality", {250, 104}, kSteelTop, kSteelBottom, kSteelLip, {}),

    // The level selection.
    make("page_board", Style::Board, {1460, 780}, {0, 0, 0, 0.45f}, {0, 0, 0, 0.55f}, 56),
    captioned(
        make("level_button", Style::Candy, {560, 640}, kAmberTop, kAmberBottom, 44, kAmberLip),
        "LEVEL", 46, kInkDark),
    make("lock", Style::Lock, {}, {0.10f, 0.11f, 0.14f, 0.86f}, {0.06f, 0.07f, 0.09f, 0.90f}, 44),
    roundButton("btn_back", 110, kSteelTop, kSteelBottom, kSteelLip, "\u25C0", {}),
    roundButton("page_prev", 160, kAmberTop, kAmberBottom, kAmberLip, "\u25C0", {}, kInkDark),
    roundButton("page_next", 160, kAmberTop, kAmberBottom, kAmberLip, "\u25B6", {}, kInkDark),
    make("page_dot", Style::Flat, {22, 22}, {1, 1, 1, 0.30f}, {1, 1, 1, 0.30f}, kPill),
    make("page_dot_on", Style::Flat, {22, 22}, kAmberTop, kAmberBottom, kPill),

    // The loading screen.
    make("bar_frame", Style::Track, {1300, 64}, {0.04f, 0.05f, 0.06f, 1}, {0.10f, 0.11f, 0.13f, 1},
         kPill, {1, 1, 1, 0.16f}),
    make("bar_fill", Style::Stripes, {}, kAmberTop, kAmberBottom, kPill),

    // A level's own buttons and panels.
    glass("pause", 128, Icon::Pause),
    glass("hint", 128, Icon::Glyphs, "?"),
    make("hint_panel", Style::Caption, {1400, 116}, {0.04f, 0.05f, 0.07f, 0.72f},
         {0.04f, 0.05f, 0.07f, 0.72f}, kPill),
    card("instruction", Style::Card, {1240, 440}, "OBJECTIVE"),
    card("controls_help", Style::Card, {1240, 480}, "HOW TO PLAY", kControlsHelp),
    card("pause_panel", Style::Modal, {760, 720}, "PAUSED"),
    candy("resume", {500, 136}, kGreenTop, kGreenBottom, kGreenLip, "\u25B6 RESUME"),
    candy("restart", {500, 136}, kAmberTop, kAmberBottom, kAmberLip, "\u21BB RESTART", {},
          kInkDark),
    candy("home", {500, 136}, kSteelTop, kSteelBottom, kSteelLip, "\u2302 MENU"),
    candy("next", {500, 136}, kGreenTop, kGreenBottom, kGreenLip, "NEXT \u25B6"),
    // A tick, not a rating: the levels keep no time to beat and count no knocks, so stars would
    // say three whatever happened.
    // The completion cards leave room at their right for the 300x250 ad shown with them: at
    // 1280x720 it stands beside the card, clear of its frame (kCompletionCard).
    overTheMoment(withGlyphs(card("level_complete", Style::Modal, kCompletionCard, "LEVEL COMPLETE",
                                  "Well done, the job is done!"),
                             "\u2713")),
    overTheMoment(
        withGlyphs(card("all_levels_complete", Style::Modal, kCompletionCard, "ALL LEVELS COMPLETE",
                        "Every load delivered. The city has its coal!"),
                   "\u2713")),

    // Driving: pedals under the right thumb, steering under the left.
    captioned(make("pedal_gas", Style::Pedal, {190, 310}, {0.34f, 0.37f, 0.41f, 0.92f},
                   {0.16f, 0.18f, 0.21f, 0.92f}, 34, kGreenTop),
              "GAS", 34, kWhite),
    captioned(make("pedal_brake", Style::Pedal, {240, 220}, {0.34f, 0.37f, 0.41f, 0.92f},
                   {0.16f, 0.18f, 0.21f, 0.92f}, 34, kRedTop),
              "BRAKE", 34, kWhite),
    glass("arrow_left", 200, Icon::Glyphs, "\u25C0"),
    glass("arrow_right", 200, Icon::Glyphs, "\u25B6"),
    widened(glass("cab_view", 100, Icon::Glyphs, "CAB"), 190),

    // On foot, and the work buttons of the levels.
    make("reticle", Style::Reticle, {34, 34}, {1, 1, 1, 0.85f}, {1, 1, 1, 0.85f}, kPill),
    make("prompt_panel", Style::Caption, {1100, 100}, {0.04f, 0.05f, 0.07f, 0.62f},
         {0.04f, 0.05f, 0.07f, 0.62f}, kPill),
    candy("enter", {440, 140}, kAmberTop, kAmberBottom, kAmberLip, "GET IN", {}, kInkDark),
    candy("helmet", {440, 140}, kAmberTop, kAmberBottom, kAmberLip, "WEAR HELMET", {}, kInkDark),
    candy("vest", {440, 140}, kAmberTop, kAmberBottom, kAmberLip, "WEAR VEST", {}, kInkDark),
    roundButton("rotate", 230, kAmberTop, kAmberBottom, kAmberLip, "\u21BB", "HOLD TO MINE",
                kInkDark),
    make("progress", Style::Meter, {900, 46}, kAmberTop, kAmberBottom, kPill,
         {0.04f, 0.05f, 0.07f, 0.70f}),
    candy("dig_in", {360, 140}, kAmberTop, kAmberBottom, kAmberLip, "\u25BC DIG IN", {}, kInkDark),
    candy("dig_out", {360, 140}, kAmberTop, kAmberBottom, kAmberLip, "\u25B2 DIG OUT", {},
          kInkDark),
    candy("reverse", {360, 140}, kSteelTop, kSteelBottom, kSteelLip, "\u21BA REVERSE"),
    candy("load", {360, 140}, kAmberTop, kAmberBottom, kAmberLip, "LOAD COAL", {}, kInkDark),
    candy("unload", {360, 140}, kAmberTop, kAmberBottom, kAmberLip, "UNLOAD", {}, kInkDark),

    // The laboratory's report.
    card("report_offer", Style::Modal, {1160, 720}, "LAB REPORT", kReportOffer),
    candy("watch_ad", {360, 136}, kGreenTop, kGreenBottom, kGreenLip, "\u25B6 WATCH"),
    candy("skip", {360, 136}, kSteelTop, kSteelBottom, kSteelLip, "WAIT"),
    // Over the report's offer: dimmed a little, so the offer's words under it do not compete.
    undimmed(card("network_error", Style::Modal, {860, 400}, "NO CONNECTION",
                  "The video could not be loaded. Try again in a moment.", kRedBottom),
             0.45f),
    undimmed(card("timer", Style::Modal, {1160, 720}, "REPORT READY IN")),
    withGlyphs(undimmed(card("lab_report", Style::Modal, {1160, 720}, "LAB REPORT",
                             "Coal quality: GRADE A. Heat value high, sulphur low. Ready for the "
                             "merchant in the city.",
                             kGreenBottom)),
               "\u2713"),
};

}  // namespace

std::span<const SpriteLook> interfaceLooks() {
    return kLooks;
}

}  // namespace coal::game
