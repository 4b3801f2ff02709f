// The game's scene table, by build index.
#pragma once

#include <vector>

#include "platform/engine.h"

namespace coal::game {

// 0 splash, 1 main menu, 2 loading, 3 level selection, 4 "Outer scene", 5 "Cave Scene".
std::vector<SceneDef> sceneTable();
// The order in which classes' frame and physics hooks run; sceneTable() hands it over.
const std::vector<const char*>& hookOrder();

void buildSplashScene(Engine& e);
void buildMainMenuScene(Engine& e);
void buildLoadingScene(Engine& e);
void buildLevelSelectionScene(Engine& e);
void buildOuterScene(Engine& e);
void buildCaveScene(Engine& e);

}  // namespace coal::game
