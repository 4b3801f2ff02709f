// The game's scene table, by build index.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "game/scene_table.h"
#include "platform/clips.h"
#include "platform/engine.h"
#include "platform/ui_look.h"

namespace coal::game {

// One entry per build index of game/scene_table.h, in that order.
std::vector<SceneDef> sceneTable();
// The order in which classes' frame and physics hooks run; sceneTable() hands it over.
const std::vector<const char*>& hookOrder();
// The game's sound clips, their lengths and loops (scenes/clip_table.cpp); sceneTable() hands
// them over, with the engine voice's clip.
std::span<const clips::ClipInfo> clipTable();
inline constexpr std::string_view kEngineClip = "engine";
// The interface's looks, by sprite name (scenes/interface_looks.cpp); sceneTable() hands them
// over.
std::span<const look::SpriteLook> interfaceLooks();
// The completion pop-ups' card on the reference canvas: narrow enough that the 300x250 ad
// shown with it fits at its right at 1280x720, clear of its frame.
inline constexpr Vec2 kCompletionCard{960, 780};

void buildSplashScene(Engine& e);
void buildMainMenuScene(Engine& e);
void buildLoadingScene(Engine& e);
void buildLevelSelectionScene(Engine& e);
void buildOuterScene(Engine& e);
void buildCaveScene(Engine& e);

}  // namespace coal::game
