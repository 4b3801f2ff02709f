/*
 * Builds the table of sound clips at compile time, each with its name, its length in sample frames
 * and a flag, and hands it out as a read-only view.
 */
#include <array>

#include "scenes/scenes.h"

namespace coal::game {
namespace {

using clips::ClipInfo;
using clips::kSampleRate;

constexpr int sec(double s) {
    // Adding 0.5 before the cast rounds to the nearest frame instead of cutting down.
    return static_cast<int>(s * kSampleRate + 0.5);
}

// The music loops are whole bars: 28 bars of 4 beats at 96 beats a minute, and 32 bars at 120.
constexpr int kMenuMusicFrames = 28 * 4 * (kSampleRate * 60 / 96);
// 128 beats of half a second make 64 seconds; the menu's 112 beats of 0.625 make 70.
constexpr int kGameplayMusicFrames = 32 * 4 * (kSampleRate * 60 / 120);

constexpr std::array kClips{
    ClipInfo{"button_click", sec(0.08), false},
    ClipInfo{"play_click", sec(0.22), false},
    ClipInfo{"level_click", sec(0.12), false},
    ClipInfo{"level_complete", sec(2.0), false},
    ClipInfo{"door_open", sec(1.2), false},
    ClipInfo{"wear", sec(0.5), false},
    ClipInfo{"coal_hit", sec(0.4), false},
    ClipInfo{"coal_crush", sec(2.0), true},
    ClipInfo{"rotor", sec(1.0), true},
    ClipInfo{"wind", sec(6.0), true},
    ClipInfo{kEngineClip, sec(1.0), true},
    ClipInfo{"menu_music", kMenuMusicFrames, true},
    ClipInfo{"gameplay_music", kGameplayMusicFrames, true},
};

}  // namespace

// The view stays valid for the whole run, since kClips has static storage.
std::span<const clips::ClipInfo> clipTable() {
    return kClips;
}

}  // namespace coal::game
