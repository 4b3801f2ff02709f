// How the two level scenes are put together: the scene file builds the level screen (director,
// controller, pop-ups, pause panel, hint) and the ground, then asks each level's builder for
// that level's own objects.
#pragma once

#include "platform/engine.h"

namespace coal::game {

class GameManager;
class GameController;

struct LevelBuild {
    Engine& engine;
    int index;                 // the level index 0..12
    SceneObject* levelRoot;    // becomes GameManager.Levels[index]; inactive until played
    SceneObject* instruction;  // becomes GameManager.LevelInstruction[index]; inactive
    SceneObject* controls;     // becomes GameManager.LevelUI[index]; inactive
    SceneObject* world;        // the scene's always-active root (ground lives here)
    GameManager* director;
    GameController* controller;
    // Each level plays in its own square of flat drivable ground (y = 0), 400 m wide, centred
    // here, so that levels never collide with each other's objects.
    Vec3 origin;
    // The level's scenery, under the world beside its objects (a cut-scene that hides those
    // still shows the place), active only while this level is the one played. Made by the
    // first levelScenery() call.
    SceneObject* scenery = nullptr;
};

// The level builders, one per level index. The level scenes call the ones they hold:
// "Outer scene" 0-3 and 8-12, "Cave Scene" 4-7.
void buildLevel0(LevelBuild& b);
void buildLevel1(LevelBuild& b);
void buildLevel2(LevelBuild& b);
void buildLevel3(LevelBuild& b);
void buildLevel4(LevelBuild& b);
void buildLevel5(LevelBuild& b);
void buildLevel6(LevelBuild& b);
void buildLevel7(LevelBuild& b);
void buildLevel8(LevelBuild& b);
void buildLevel9(LevelBuild& b);
void buildLevel10(LevelBuild& b);
void buildLevel11(LevelBuild& b);
void buildLevel12(LevelBuild& b);

}  // namespace coal::game
