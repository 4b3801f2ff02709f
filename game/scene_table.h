// The game's scenes by build index, and which level scene holds each level. The game asks for a
// scene by its index and recognises the loaded one by its index, so these numbers are the only
// place the order of the scenes is written down; the scene builders register in this order.
#pragma once

namespace coal::game {

inline constexpr int kSplashScene = 0;
inline constexpr int kMainMenuScene = 1;
inline constexpr int kLoadingScene = 2;
inline constexpr int kLevelSelectionScene = 3;
inline constexpr int kOuterScene = 4;  // "Outer scene"
inline constexpr int kCaveScene = 5;   // "Cave Scene"
inline constexpr int kSceneCount = 6;

// No scene: what the lookups below answer for a level that does not exist.
inline constexpr int kNoScene = -1;

inline constexpr int kLevelCount = 13;  // level indices 0..12

// The level scene that holds `level`: the mine levels 4-7 play in "Cave Scene", the others on
// the surface in "Outer scene".
constexpr int levelScene(int level) {
    if (level < 0 || level >= kLevelCount) return kNoScene;
    return level >= 4 && level <= 7 ? kCaveScene : kOuterScene;
}

constexpr bool isLevelScene(int scene) {
    return scene == kOuterScene || scene == kCaveScene;
}

}  // namespace coal::game
