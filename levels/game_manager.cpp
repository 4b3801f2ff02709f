/*
 * Runs the opening of a level as a chain of delayed calls. Level 0 first goes through a cutscene
 * and a button panel, while the other levels begin at their instruction; both routes meet in
 * INSTRUCTIONOFF, which brings up the controls and the banner. Along the chain levelNumber indexes
 * the three level arrays, so each needs an entry for the level being played. GameController reads
 * the same number and the shared screen objects when it ends the level.
 */
#include "levels/game_manager.h"

#include "ads/ads_network.h"
#include "frontend/level_selection.h"

namespace coal::game {

COAL_DESCRIBE(GameManager,
              (std::vector<FieldInfo>{
                  COAL_FIELD(GameManager, Levels),
                  COAL_FIELD(GameManager, LevelInstruction),
                  COAL_FIELD(GameManager, LevelUI),
                  COAL_STATIC(GameManager, levelNumber, 0),
                  COAL_FIELD(GameManager, levelCompletePopUp),
                  COAL_FIELD(GameManager, lastLevelCompletePopUp),
                  COAL_FIELD(GameManager, mainCutScene),
                  COAL_FIELD(GameManager, pauseBtn),
                  COAL_FIELD(GameManager, buttonInstuctionPanel),
                  COAL_FIELD(GameManager, hintBtn),
                  COAL_FIELD(GameManager, hintText),
                  COAL_STATIC(GameManager, instance),
              }),
              (std::vector<OpInfo>{
                  COAL_OP(GameManager, MainCutSceneOff),
                  COAL_OP(GameManager, buttonInsturctionOff),
                  COAL_OP(GameManager, INSTRUCTIONOFF),
                  COAL_OP(GameManager, OnClick_HintBtn),
                  COAL_OP(GameManager, HintOff),
              }));

namespace {

// The objective of each level index, shown by the hint button.
constexpr const char* kObjectives[13] = {
    "FOLLOW THE FOOTSTEPS TO LOCATE TRUCK",
    "COLLECT THE CHECKPOINTS AND LOAD FUEL",
    "GO TO THE SHOP AND GET YOUR SAFETY GEAR",
    "TRAVEL TO MINING AREA AND GET TO WORK",
    "USE THE TRUCK TO GET TO THE MAIN MINING AREA",
    "GET IN THE COAL MINING MACHINE AND START MINING",
    "GET TO THE DUMPER TRUCK AND DRIVE BACK TO LOAD COAL",
    "DRIVE THE TRUCK TO CONVEYOR BELT AND UNLOAD THE COAL",
    "DRIVE THE TRUCK TO DUMPER AREA",
    "USE THE EXCAVATOR TO LOAD COAL IN DUMPER TRUCK",
    "GET THE COAL DELIVERED TO REFINERY",
    "GET THE COAL TESTED FROM LABATORY",
    "DELIVER THE COAL TO MERCHANT IN CITY",
};

}  // namespace

const char* levelObjective(int32_t index) {
    // Both bounds are tested before the table is read: 12 gives the last line, while 13 or -1
    // gives null.
    return index >= 0 && index <= 12 ? kObjectives[index] : nullptr;
}

void GameManager::onStart() {
    eng::setMultiTouch(true);
    instance = this;
    // A copy is taken so that raising the selection for the next level leaves the level being
    // played unchanged.
    levelNumber = LevelSelection::levelNumber;
    if (levelNumber != 0) {
        pauseBtn->setActive(true);
        hintBtn->setActive(true);
        Levels[levelNumber].setActive(true);
        LevelInstruction[levelNumber].setActive(true);
        eng::log("INSTRUCTION IS BEING TURNED ON");
        invoke<&GameManager::INSTRUCTIONOFF>(3);
    } else {
        mainCutScene->setActive(true);
        // Level 0 takes longer to begin: 15.55 s of cutscene and 5 s of panel put its start at
        // 20.55 s, and its controls follow 3 s later.
        invoke<&GameManager::MainCutSceneOff>(15.55);
    }
}

// The cutscene object stays active behind the panel until the panel closes.
void GameManager::MainCutSceneOff() {
    buttonInstuctionPanel->setActive(true);
    invoke<&GameManager::buttonInsturctionOff>(5);
}

void GameManager::buttonInsturctionOff() {
    eng::setTimeScale(1);
    buttonInstuctionPanel->setActive(false);
    pauseBtn->setActive(true);
    hintBtn->setActive(true);
    mainCutScene->setActive(false);
    // The level is activated only here on this route, so nothing in it runs during the cutscene.
    Levels[levelNumber].setActive(true);
    LevelInstruction[levelNumber].setActive(true);
    eng::log("INSTRUCTION IS BEING TURNED ON");
    invoke<&GameManager::INSTRUCTIONOFF>(3);
}

// Controls come up only after the instruction is gone, so the two do not overlap.
void GameManager::INSTRUCTIONOFF() {
    eng::log("INSTRUCTION IS BEING TURNED OFF");
    LevelInstruction[levelNumber].setActive(false);
    LevelUI[levelNumber].setActive(true);
    AdsNetwork::instance->ShowBanner();
}

void GameManager::OnClick_HintBtn() {
    hintText.needObject().setActive(true);
    // A level without an objective leaves the text as it was.
    if (const char* objective = levelObjective(levelNumber)) hintText->set(objective);
    invoke<&GameManager::HintOff>(2);
}

void GameManager::HintOff() {
    hintText.needObject().setActive(false);
}

}  // namespace coal::game
