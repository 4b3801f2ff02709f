#include "frontend/level_selection.h"

#include "frontend/loading_screen.h"
#include "game/game_prefs.h"
#include "game/scene_table.h"

namespace coal::game {

COAL_DESCRIBE(
    LevelSelection,
    (std::vector<FieldInfo>{
        COAL_FIELD(LevelSelection, levels), COAL_FIELD(LevelSelection, menu1),
        COAL_FIELD(LevelSelection, menu2), COAL_FIELD(LevelSelection, menu3),
        COAL_FIELD(LevelSelection, menu4), COAL_FIELD(LevelSelection, menu5),
        COAL_FIELD(LevelSelection, menu6), COAL_FIELD(LevelSelection, menu7),
        COAL_FIELD(LevelSelection, menuNumber), COAL_FIELD(LevelSelection, nextMenubtn),
        COAL_FIELD(LevelSelection, previousMenuBtn), COAL_FIELD(LevelSelection, btnTap),
        COAL_FIELD(LevelSelection, levelTap), COAL_STATIC(LevelSelection, levelNumber, 0),
        COAL_STATIC(LevelSelection, instance)}),
    (std::vector<OpInfo>{
        COAL_OP(LevelSelection, levelSelected), COAL_OP(LevelSelection, OnClick_NextMenu),
        COAL_OP(LevelSelection, OnClick_PreviousMenuBtn), COAL_OP(LevelSelection, OnClick_Back),
        COAL_OP(LevelSelection, SoundDelay), COAL_OP(LevelSelection, NextMenuArrived1),
        COAL_OP(LevelSelection, NextMenuArrived2), COAL_OP(LevelSelection, NextMenuArrived3),
        COAL_OP(LevelSelection, NextMenuArrived4), COAL_OP(LevelSelection, NextMenuArrived5),
        COAL_OP(LevelSelection, NextMenuArrived6), COAL_OP(LevelSelection, PreviousMenuArrived0),
        COAL_OP(LevelSelection, PreviousMenuArrived1),
        COAL_OP(LevelSelection, PreviousMenuArrived2),
        COAL_OP(LevelSelection, PreviousMenuArrived3),
        COAL_OP(LevelSelection, PreviousMenuArrived4),
        COAL_OP(LevelSelection, PreviousMenuArrived5)}));

void LevelSelection::onStart() {
    eng::setTimeScale(1);
    eng::setMultiTouch(false);
    LoadingScreen::adCheck = false;
    menuNumber = 0;
    instance = this;
    levelNumber = 0;
    // Every level up to the stored progress opens; level 0 always does.
    const int32_t unlocked = unlockedLevel();
    for (long i = 0; i <= unlocked && i < static_cast<long>(levels.size()); ++i) {
        levels[i].needButton().interactable = true;
        levels[i].child(1)->setActive(false);
    }
}

void LevelSelection::levelSelected(int number) {
    if (MANAGER::isSound) levelTap->play();
    levelNumber = number;
    LoadingScreen::adCheck = false;
    invoke<&LevelSelection::SoundDelay>(kSoundDelaySeconds);
}

// Reads the level when it runs, so of two quick taps the later one wins. A level below the
// first counts as the first: only a level past the last one leaves the player here.
void LevelSelection::SoundDelay() {
    const int target = levelScene(levelNumber < 0 ? 0 : levelNumber);
    if (target == kNoScene) return;
    eng::loadScene(kLoadingScene);
    LoadingScreen::count = target;
}

ObjRef& LevelSelection::page(int n) {
    switch (n) {
        case 0:
            return menu1;
        case 1:
            return menu2;
        case 2:
            return menu3;
        case 3:
            return menu4;
        case 4:
            return menu5;
        case 5:
            return menu6;
        default:
            return menu7;
    }
}

// The page on screen slides out to `outX`; page `to` slides in to the middle and, once there,
// runs `done`.
void LevelSelection::slide(int from, int to, float outX, const char* done) {
    eng::tweenMoveLocal(*page(from), Vec3{outX, 0, 0}, kPageSlideSeconds);
    eng::tweenMoveLocal(*page(to), Vec3{0, 0, 0}, kPageSlideSeconds, this, done);
}

void LevelSelection::OnClick_NextMenu() {
    if (MANAGER::isSound) btnTap->play();
    static constexpr const char* kDone[] = {"NextMenuArrived1", "NextMenuArrived2",
                                            "NextMenuArrived3", "NextMenuArrived4",
                                            "NextMenuArrived5", "NextMenuArrived6"};
    const int n = menuNumber;
    if (n < 0 || n > 5) return;  // the last page: nothing further
    // Which page buttons are held while the move runs; the others keep their state.
    const bool holdNext = n != 3 && n != 4;
    const bool holdPrevious = n != 0;
    if (holdNext) nextMenubtn->interactable = false;
    if (holdPrevious) previousMenuBtn->interactable = false;
    slide(n, n + 1, -kPageSpacing, kDone[n]);
}

void LevelSelection::OnClick_Back() {
    if (MANAGER::isSound) btnTap->play();
    eng::loadScene(kMainMenuScene);
}

void LevelSelection::OnClick_PreviousMenuBtn() {
    if (MANAGER::isSound) btnTap->play();
    static constexpr const char* kDone[] = {"PreviousMenuArrived0", "PreviousMenuArrived1",
                                            "PreviousMenuArrived2", "PreviousMenuArrived3",
                                            "PreviousMenuArrived4", "PreviousMenuArrived5"};
    const int n = menuNumber;
    if (n < 1 || n > 6) return;  // the first page: nothing before it
    const bool holdPrevious = n != 4;
    nextMenubtn->interactable = false;
    if (holdPrevious) previousMenuBtn->interactable = false;
    slide(n, n - 1, kPageSpacing, kDone[n - 1]);
}

// Forward arrivals: on pages 2 to 4 both buttons work again; from page 5 on only previous is
// released (next was not held on the way to 5 and 6, and stays held on the last page).
void LevelSelection::NextMenuArrived1() {
    menuNumber = 1;
    nextMenubtn->interactable = true;
    previousMenuBtn->interactable = true;
}
void LevelSelection::NextMenuArrived2() {
    menuNumber = 2;
    nextMenubtn->interactable = true;
    previousMenuBtn->interactable = true;
}
void LevelSelection::NextMenuArrived3() {
    menuNumber = 3;
    nextMenubtn->interactable = true;
    previousMenuBtn->interactable = true;
}
void LevelSelection::NextMenuArrived4() {
    menuNumber = 4;
    previousMenuBtn->interactable = true;
}
void LevelSelection::NextMenuArrived5() {
    menuNumber = 5;
    previousMenuBtn->interactable = true;
}
void LevelSelection::NextMenuArrived6() {
    menuNumber = 6;
    previousMenuBtn->interactable = true;
}

// Back arrivals: on the first page only next is released.
void LevelSelection::PreviousMenuArrived0() {
    menuNumber = 0;
    nextMenubtn->interactable = true;
}
void LevelSelection::PreviousMenuArrived1() {
    menuNumber = 1;
    previousMenuBtn->interactable = true;
    nextMenubtn->interactable = true;
}
void LevelSelection::PreviousMenuArrived2() {
    menuNumber = 2;
    previousMenuBtn->interactable = true;
    nextMenubtn->interactable = true;
}
void LevelSelection::PreviousMenuArrived3() {
    menuNumber = 3;
    previousMenuBtn->interactable = true;
    nextMenubtn->interactable = true;
}
void LevelSelection::PreviousMenuArrived4() {
    menuNumber = 4;
    previousMenuBtn->interactable = true;
    nextMenubtn->interactable = true;
}
void LevelSelection::PreviousMenuArrived5() {
    menuNumber = 5;
    previousMenuBtn->interactable = true;
    nextMenubtn->interactable = true;
}

}  // namespace coal::game
