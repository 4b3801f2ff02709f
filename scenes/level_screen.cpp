#include "scenes/level_screen.h"

#include <algorithm>
#include <string>

#include "frontend/level_selection.h"
#include "levels/game_controller.h"
#include "levels/game_manager.h"
#include "scenes/scene_parts.h"
#include "scenes/scenes.h"

namespace coal::game {

namespace {

// The objective strip's size on the reference canvas: two lines of the longest objective.
constexpr Vec2 kObjectiveStrip{660, 116};

SceneObject* cutscene(Engine& e, const char* name, SceneObject* parent, const char* clip) {
    SceneObject* c = e.create(name, parent);
    c->addCamera();
    c->addAnimator().play(clip);
    c->setActive(false);
    return c;
}

// The pop-up's card, which the medium rectangle shown with the pop-up must leave in sight,
// frame and all: it stands beside it.
void popUpCard(Engine& e, SceneObject* popUp) {
    SceneObject* card = e.create("Card", popUp);
    place(card, {0.5f, 0.5f}, {0, 0}, kCompletionCard).keepClearOfAds = true;
}

}  // namespace

void buildLevelScene(Engine& e, size_t slots, std::initializer_list<LevelEntry> levels,
                     Cutscenes cuts) {
    // The world: flat drivable ground under every level's square (levels along x, 600 m apart,
    // each 400 m wide), its top at y = 0.
    SceneObject* world = e.create("World");
    SceneObject* ground = e.create("Ground", world);
    float maxX = 0;
    for (const LevelEntry& l : levels)
        maxX = std::max(maxX, levelOrigin(l.index).x);
    const float minX = levelOrigin(levels.begin()->index).x;
    ground->position = {(minX + maxX) / 2, 0, 0};
    ground->addBox({maxX - minX + 500, 1, 500}, {0, -0.5f, 0});

    SceneObject* flow = e.create("Level Flow", world);
    auto* gm = e.add<GameManager>(*e.create("GameManager", flow));
    auto* gc = e.add<GameController>(*e.create("GameController", flow));

    SceneObject* canvas = e.create("Canvas", world);
    canvas->addRect({0, 0});

    // Buttons of the playing level, in the top right corner: hidden until the director shows
    // them.
    gm->pauseBtn =
        uiButton(e, canvas, "PauseBtn", "pause", {}, Engine::bindingTo(*gc, "OnClick_Pause"));
    gm->pauseBtn->button->role = ButtonRole::Pause;
    place(gm->pauseBtn.get(), {1, 1}, {-100, -100});
    gm->pauseBtn->setActive(false);
    gm->hintBtn =
        uiButton(e, canvas, "HintBtn", "hint", {}, Engine::bindingTo(*gm, "OnClick_HintBtn"));
    place(gm->hintBtn.get(), {1, 1}, {-250, -100});
    gm->hintBtn->setActive(false);
    // The hint: the level's task on a strip across the top, clear of the corner buttons.
    SceneObject* hint = e.create("HintText", canvas);
    place(hint, {0.5f, 1}, {0, -230});
    hint->addImage("hint_panel");
    hint->addText().size = 46;
    hint->setActive(false);
    gm->hintText = hint;

    // The completion pop-ups, each with main menu, restart and next (after the last level next
    // leads back to the main menu), and the pause panel. Made here, before the levels, so the
    // scene starts the same way it always has; moved over the levels' controls at the end.
    SceneObject* popUp = uiPanel(e, canvas, "LevelCompletePopUp", "level_complete", false);
    popUpButtons(e, popUp, *gc);
    popUpCard(e, popUp);
    gm->levelCompletePopUp = popUp;
    SceneObject* lastPopUp =
        uiPanel(e, canvas, "LastLevelCompletePopUp", "all_levels_complete", false);
    popUpButtons(e, lastPopUp, *gc);
    popUpCard(e, lastPopUp);
    gm->lastLevelCompletePopUp = lastPopUp;

    SceneObject* pause = uiPanel(e, canvas, "PausePanel", "pause_panel", false);
    uiButton(e, pause, "ResumeBtn", "resume", {0, 130}, Engine::bindingTo(*gc, "OnClick_Resume"))
        ->button->role = ButtonRole::Close;
    uiButton(e, pause, "RestartBtn", "restart", {0, -40},
             Engine::bindingTo(*gc, "OnClick_Restart"));
    uiButton(e, pause, "MainMenuBtn", "home", {0, -210},
             Engine::bindingTo(*gc, "OnClick_MainMenu"));
    gc->pausePanel = pause;

    // Sounds of the level screen.
    SceneObject* sounds = e.create("Sounds", world);
    gc->levelComplete = e.create("LevelCompleteSound", sounds);
    gc->levelComplete.needObject().addSound("level_complete");
    gc->DoorOpenSound = e.create("DoorOpenSound", sounds);
    gc->DoorOpenSound.needObject().addSound("door_open");
    gc->normalBtnSound = e.create("ButtonClickSound", sounds);
    gc->normalBtnSound.needObject().addSound("button_click");

    // Cutscenes: a camera shot each, played while active.
    SceneObject* cutscenes = e.create("Cutscenes", world);
    if (cuts.level1) {
        gm->mainCutScene = cutscene(e, "MainCutScene", cutscenes, "Opening");
        SceneObject* help = e.create("ButtonInstructionPanel", canvas);
        help->addRect({0, 40});
        help->addImage("controls_help");
        help->setActive(false);
        gm->buttonInstuctionPanel = help;
        gc->CutSceneLevel1 = cutscene(e, "CutSceneLevel1", cutscenes, "BoardTruck");
    }
    if (cuts.level2) gc->CutSceneLevel2 = cutscene(e, "CutSceneLevel2", cutscenes, "LoadFuel");
    if (cuts.level4) gc->CutSceneLevel4 = cutscene(e, "CutSceneLevel4", cutscenes, "MiningArea");
    if (cuts.level8) gc->CutSceneLevel8 = cutscene(e, "CutSceneLevel8", cutscenes, "Unload");
    if (cuts.level9) gc->CutSceneLevel9 = cutscene(e, "CutSceneLevel9", cutscenes, "DumperArea");

    // The levels, each in its own square of ground; entries of the other scene's levels stay
    // empty. Only the level about to be played is made: a scene plays one level and every
    // level after it comes through the loading screen, so the others would stand inactive the
    // whole scene long and cost each load their making and unmaking.
    gm->Levels.resize(slots);
    gm->LevelInstruction.resize(slots);
    gm->LevelUI.resize(slots);
    for (const LevelEntry& l : levels) {
        if (l.index != LevelSelection::levelNumber) continue;
        const std::string n = std::to_string(l.index);
        SceneObject* root = e.create("Level " + n, world);
        // The level's task on a card in the middle, under the card's band.
        SceneObject* instruction = e.create("Level " + n + " Instruction", canvas);
        // Low enough that the hint, pressed while the card is up, sits above it.
        instruction->addRect({0, 28});
        instruction->addImage("instruction");
        instruction->setActive(false);
        SceneObject* text = e.create("Objective", instruction);
        RectTransform& tr = text->addRect({0, -64});
        tr.stretch();
        tr.size = {-140, -170};
        text->addText(levelObjective(l.index)).size = 60;
        SceneObject* controls = e.create("Level " + n + " UI", canvas);
        controls->addRect({0, 0});
        controls->setActive(false);
        // The objective again, on a compact strip in the top left corner (clear of the banner
        // in the middle and the pause and hint buttons on the right) for as long as the level's
        // controls show: a player who missed the card, under an ad or not, still reads it.
        SceneObject* strip = e.create("ObjectiveStrip", controls);
        place(strip, {0, 1}, {30, -30}, kObjectiveStrip, {0, 1});
        strip->addImage("prompt_panel");
        strip->addText(levelObjective(l.index)).size = 34;
        gm->Levels.set(static_cast<size_t>(l.index), root);
        gm->LevelInstruction.set(static_cast<size_t>(l.index), instruction);
        gm->LevelUI.set(static_cast<size_t>(l.index), controls);
        if (l.index == 0) {
            // Points the player to the truck in the first level.
            SceneObject* arrow = e.create("Level1Arrow", root);
            arrow->position = levelOrigin(0) + Vec3{0, 3, 10};
            gc->level1Arrow = arrow;
        }
        LevelBuild b{e, l.index, root, instruction, controls, world, gm, gc, levelOrigin(l.index)};
        l.build(b);
        root->setActive(false);
    }
    // The pop-ups and the pause panel lie over every level's own interface.
    for (SceneObject* top : {popUp, lastPopUp, pause})
        top->setParent(canvas);
}

}  // namespace coal::game
