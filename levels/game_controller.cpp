/*
 * Takes a level from its last objective to the next scene. An entry operation clears the screen
 * and may play a cutscene, a delayed call ends that cutscene, and a sequence then shows the
 * pop-up, plays the sound and, except for the first level, freezes game time. The navigation
 * buttons set time running again and leave through the loading screen. The steps share static
 * state: the level being played in GameManager, the sound setting, the loading screen's ad flag
 * and the pause flag. Unlocking happens once on each path, either before the sequence or inside
 * it, so check both places before moving it.
 */
#include "levels/game_controller.h"

#include "ads/ads_network.h"
#include "frontend/level_selection.h"
#include "frontend/loading_screen.h"
#include "game/game_prefs.h"
#include "game/scene_table.h"
#include "levels/game_manager.h"
#include "levels/level5_manager.h"
#include "levels/level6_manager.h"
#include "levels/level7_manager.h"

namespace coal::game {

COAL_DESCRIBE(GameController,
              (std::vector<FieldInfo>{
                  COAL_STATIC(GameController, instance),
                  COAL_FIELD(GameController, CutSceneLevel1),
                  COAL_FIELD(GameController, CutSceneLevel2),
                  COAL_FIELD(GameController, CutSceneLevel4),
                  COAL_FIELD(GameController, CutSceneLevel8),
                  COAL_FIELD(GameController, CutSceneLevel9),
                  COAL_FIELD(GameController, pausePanel),
                  COAL_FIELD(GameController, level1Arrow),
                  COAL_FIELD(GameController, levelComplete),
                  COAL_FIELD(GameController, DoorOpenSound),
                  COAL_FIELD(GameController, normalBtnSound),
                  COAL_STATIC(GameController, pausePanelCheck, false),
              }),
              (std::vector<OpInfo>{
                  COAL_OP(GameController, OnClick_TapButton),
                  COAL_OP(GameController, CutScene2On),
                  COAL_OP(GameController, CutScene4On),
                  COAL_OP(GameController, cutSceneLevel8On),
                  COAL_OP(GameController, CutSceneLevel9On),
                  COAL_OP(GameController, Level5CompleteHandler),
                  COAL_OP(GameController, Level6CompleteHandler),
                  COAL_OP(GameController, Level7CompleteHandler),
                  COAL_OP(GameController, NewLevel10CompleteHandler),
                  COAL_OP(GameController, Level10CompleteHandler),
                  COAL_OP(GameController, Level13CompleteHandler),
                  COAL_OP(GameController, CutScene1Off),
                  COAL_OP(GameController, CutScene2Off),
                  COAL_OP(GameController, CutScene4Off),
                  COAL_OP(GameController, CutScene8Off),
                  COAL_OP(GameController, CutScene9Off),
                  COAL_OP(GameController, LEVELCOMPLETE),
                  COAL_OP(GameController, LevelComplete),
                  COAL_OP(GameController, LevelCompleteTwo),
                  COAL_OP(GameController, Level4Complete),
                  COAL_OP(GameController, Level8Complete),
                  COAL_OP(GameController, Level9Complete),
                  COAL_OP(GameController, AllRemainingLevelComplete),
                  COAL_OP(GameController, Level5Complete),
                  COAL_OP(GameController, Level6Complete),
                  COAL_OP(GameController, Level7Complete),
                  COAL_OP(GameController, NewLevel10Complete),
                  COAL_OP(GameController, Level10Complete),
                  COAL_OP(GameController, Level13Complete),
                  COAL_OP(GameController, OnClick_Pause),
                  COAL_OP(GameController, OnClick_Resume),
                  COAL_OP(GameController, OnClick_Restart),
                  COAL_OP(GameController, OnClick_MainMenu),
                  COAL_OP(GameController, OnClick_NextSceneBtn),
              }));

namespace {

GameManager& director() {
    return *GameManager::instance.operator->();
}
// The level being played, which stays put while OnClick_NextSceneBtn raises LevelSelection's
// number.
int32_t level() {
    return GameManager::levelNumber;
}

// Every way out of a level goes through the loading screen, which loads `target` when full.
void leaveFor(int target) {
    // The target travels in a static of LoadingScreen, so it outlives the scene being left.
    eng::loadScene(kLoadingScene);
    LoadingScreen::count = target;
}

}  // namespace

// Publishes this controller for callers that reach it through the static instance. The pause flag
// is static too and must be cleared here: leaving a paused level by restart or main menu does not
// reset it.
void GameController::onStart() {
    instance = this;
    pausePanelCheck = false;
}

// -- shared steps --------------------------------------------------------------------------------

void GameController::unlockRule() {
    // Raised one level at a time, and only when the highest unlocked level was the one played.
    raiseUnlockedAfter(level());
}

// The banner is shown again by OnClick_Resume, or by GameManager once the next level's instruction
// goes away.
void GameController::hideBanner() {
    AdsNetwork::instance->HideBanner();
}

// Plays the completion sound over an otherwise silent game. The source is told to ignore the pause
// before all audio is paused, or the pause would cut it off as well. With sound switched off
// nothing is paused, and clickSound likewise skips lifting the pause.
void GameController::completionSound() {
    if (!MANAGER::isSound) return;
    levelComplete->ignorePause = true;
    levelComplete->play();
    eng::setAudioPause(true);
}

// Hides the level's controls, hint and scenery together. The pause button is not included, so each
// caller hides it separately.
void GameController::hideLevelScreen() {
    GameManager& gm = director();
    gm.LevelUI[level()].setActive(false);
    gm.hintBtn->setActive(false);
    gm.hintText.needObject().setActive(false);
    gm.Levels[level()].setActive(false);
}

// Shows the pop-up shared by the levels; Level13Complete shows the last level's own one instead.
void GameController::showPopUp() {
    director().levelCompletePopUp->setActive(true);
}

void GameController::clickSound() {
    if (!MANAGER::isSound) return;
    // A completion or the pause panel may have left all audio paused, so the pause is lifted
    // before the click is played.
    eng::setAudioPause(false);
    normalBtnSound->play();
}

// -- entry operations ----------------------------------------------------------------------------

void GameController::OnClick_TapButton() {
    eng::log("LEVEL COMPLETE");
    director().pauseBtn->setActive(false);
    // Only level 0 ends with the door cutscene below. Any other level waits 0.2 s and takes the
    // general route through LEVELCOMPLETE.
    if (level() != 0) {
        invoke<&GameController::LEVELCOMPLETE>(0.2);
        return;
    }
    if (MANAGER::isSound) DoorOpenSound->play();
    CutSceneLevel1->setActive(true);
    level1Arrow->setActive(false);
    // The level's objects go while the cutscene is already active, so the view is not left empty
    // between them.
    hideLevelScreen();
    invoke<&GameController::CutScene1Off>(6);
}

// Ends the 6 s cutscene of level 0. The unlock is done here because LevelComplete does not do it.
void GameController::CutScene1Off() {
    CutSceneLevel1->setActive(false);
    unlockRule();
    hideBanner();
    director().pauseBtn->setActive(false);
    showPopUp();
    startSequence<&GameController::LevelComplete>();
}

// Starts a cutscene in place of the level screen. The pause button goes first, so the player
// cannot open the pause panel over it, and CutScene2Off follows 10 s later.
void GameController::CutScene2On() {
    director().pauseBtn->setActive(false);
    CutSceneLevel2->setActive(true);
    hideLevelScreen();
    invoke<&GameController::CutScene2Off>(10);
}

// Does the unlock and hides the banner before starting LevelCompleteTwo, which does neither. A
// caller starting that sequence directly would leave the next level locked.
void GameController::CutScene2Off() {
    CutSceneLevel2->setActive(false);
    unlockRule();
    hideBanner();
    startSequence<&GameController::LevelCompleteTwo>();
}

void GameController::CutScene4On() {
    director().pauseBtn->setActive(false);
    CutSceneLevel4->setActive(true);
    hideLevelScreen();
    // The delay is the cutscene's whole time on screen, as CutScene4Off is what hides it; a longer
    // cutscene needs a larger number here.
    invoke<&GameController::CutScene4Off>(5.9);
}

// Unlocks before the pop-up appears, so Level4Complete only has to deal with the screen and sound.
void GameController::CutScene4Off() {
    CutSceneLevel4->setActive(false);
    unlockRule();
    hideBanner();
    startSequence<&GameController::Level4Complete>();
}

// Hides the whole level screen, hint included, which is why Level8Complete has no hint to hide.
void GameController::cutSceneLevel8On() {
    director().pauseBtn->setActive(false);
    hideLevelScreen();
    CutSceneLevel8->setActive(true);
    invoke<&GameController::CutScene8Off>(5);
}

// Closes the cutscene after 5 s, then follows the same order as the other cutscene endings:
// unlock, banner, sequence.
void GameController::CutScene8Off() {
    CutSceneLevel8->setActive(false);
    unlockRule();
    hideBanner();
    startSequence<&GameController::Level8Complete>();
}

void GameController::CutSceneLevel9On() {
    // The level's controls and the hint stay up during this cutscene.
    director().Levels[level()].setActive(false);
    director().pauseBtn->setActive(false);
    CutSceneLevel9->setActive(true);
    invoke<&GameController::CutScene9Off>(5);
}

// Unlike the other cutscene endings, this one hands over with the hint button possibly still
// visible, and Level9Complete hides it.
void GameController::CutScene9Off() {
    CutSceneLevel9->setActive(false);
    unlockRule();
    hideBanner();
    startSequence<&GameController::Level9Complete>();
}

// The general ending for levels without a cutscene of their own here. The unlock is left to
// AllRemainingLevelComplete, so it must not be added here as well.
void GameController::LEVELCOMPLETE() {
    hideBanner();
    hideLevelScreen();
    director().pauseBtn->setActive(false);
    startSequence<&GameController::AllRemainingLevelComplete>();
}

// Unlocks and hides the banner itself, unlike the level 6 handler, whose sequence does both. The
// vehicle is hidden through the level's manager, separately from the level's objects.
void GameController::Level5CompleteHandler() {
    Level5Manager::instance->vehicleController->setActive(false);
    unlockRule();
    hideBanner();
    director().Levels[level()].setActive(false);
    director().pauseBtn->setActive(false);
    startSequence<&GameController::Level5Complete>();
}

// Only the pause button is handled here; the banner, the unlock and the vehicle belong to
// Level6Complete.
void GameController::Level6CompleteHandler() {
    eng::log("IN FUNCTION");
    director().pauseBtn->setActive(false);
    startSequence<&GameController::Level6Complete>();
}

// Leaves the unlock and the hiding of the vehicle to Level7Complete.
void GameController::Level7CompleteHandler() {
    director().pauseBtn->setActive(false);
    startSequence<&GameController::Level7Complete>();
}

// Level10Complete carries out the rest, including the banner and the unlock.
void GameController::Level10CompleteHandler() {
    director().pauseBtn->setActive(false);
    startSequence<&GameController::Level10Complete>();
}

// Nothing is hidden before the sequence starts, since Level13Complete hides the level and the
// pause button in its own first steps.
void GameController::Level13CompleteHandler() {
    startSequence<&GameController::Level13Complete>();
}

void GameController::NewLevel10CompleteHandler() {
    startSequence<&GameController::NewLevel10Complete>();
}

// -- completion sequences: first steps at once, the freeze 1 s of game time later ----------------

Sequence GameController::LevelComplete() {
    // Completions and the pause panel raise this flag, and only OnClick_Resume lowers it in this
    // class.
    LoadingScreen::adCheck = true;
    showPopUp();
    director().hintBtn->setActive(false);
    director().hintText.needObject().setActive(false);
    if (MANAGER::isSound) {
        eng::setAudioPause(true);
        // Set before play, so the sound is heard although all audio was paused just above.
        levelComplete->ignorePause = true;
        levelComplete->play();
    }
    // The first level keeps running behind its pop-up.
    co_await waitSeconds(1);
}

Sequence GameController::LevelCompleteTwo() {
    LoadingScreen::adCheck = true;
    director().hintBtn->setActive(false);
    director().pauseBtn->setActive(false);
    showPopUp();
    director().hintText.needObject().setActive(false);
    completionSound();
    // The wait has to come before the freeze: it counts game time, so with the time scale already
    // at 0 it would never end.
    co_await waitSeconds(1);
    // Time stays frozen until a navigation button sets the scale back to 1. The pause button is
    // hidden by then, as Resume would also restart time behind the pop-up.
    eng::setTimeScale(0);
}

// CutScene4Off has already done the unlock, so this sequence only shows the result and freezes the
// game.
Sequence GameController::Level4Complete() {
    LoadingScreen::adCheck = true;
    director().hintBtn->setActive(false);
    director().hintText.needObject().setActive(false);
    director().pauseBtn->setActive(false);
    showPopUp();
    completionSound();
    co_await waitSeconds(1);
    eng::setTimeScale(0);
}

Sequence GameController::Level8Complete() {
    LoadingScreen::adCheck = true;
    director().pauseBtn->setActive(false);
    showPopUp();
    completionSound();
    co_await waitSeconds(1);
    eng::setTimeScale(0);
}

Sequence GameController::Level9Complete() {
    LoadingScreen::adCheck = true;
    director().pauseBtn->setActive(false);
    showPopUp();
    // The level 9 cutscene leaves the hint up, so it is hidden here rather than at the cutscene's
    // start.
    director().hintBtn->setActive(false);
    director().hintText.needObject().setActive(false);
    completionSound();
    co_await waitSeconds(1);
    eng::setTimeScale(0);
}

Sequence GameController::AllRemainingLevelComplete() {
    LoadingScreen::adCheck = true;
    showPopUp();
    completionSound();
    // Runs before the wait, so the unlock is made even if the player leaves the level during the
    // following second.
    unlockRule();
    co_await waitSeconds(1);
    eng::setTimeScale(0);
}

// Relies on Level5CompleteHandler for the unlock, the banner and the hidden vehicle; started
// alone, it would skip all three.
Sequence GameController::Level5Complete() {
    LoadingScreen::adCheck = true;
    showPopUp();
    director().hintBtn->setActive(false);
    director().hintText.needObject().setActive(false);
    completionSound();
    co_await waitSeconds(1);
    eng::setTimeScale(0);
}

Sequence GameController::Level6Complete() {
    LoadingScreen::adCheck = true;
    showPopUp();
    hideBanner();
    director().hintBtn->setActive(false);
    director().hintText.needObject().setActive(false);
    completionSound();
    // The handler for this level does not unlock, so this is the single call on the path.
    unlockRule();
    // The vehicle is hidden apart from the level's objects, through the level's manager, and both
    // go before the wait so that the pop-up's first second no longer shows them.
    Level6Manager::instance->vehicleController->setActive(false);
    director().Levels[level()].setActive(false);
    co_await waitSeconds(1);
    eng::setTimeScale(0);
}

Sequence GameController::Level7Complete() {
    LoadingScreen::adCheck = true;
    // Reads the current level index, as the hiding of the level's objects below does, so neither
    // depends on the number in the method's name.
    unlockRule();
    director().pauseBtn->setActive(false);
    showPopUp();
    director().hintBtn->setActive(false);
    director().hintText.needObject().setActive(false);
    completionSound();
    Level7Manager::instance->vehicleController->setActive(false);
    director().Levels[level()].setActive(false);
    co_await waitSeconds(1);
    eng::setTimeScale(0);
}

// Does the complete ending by itself, because its handler only starts it: banner, pause button,
// pop-up, hint, sound, unlock and level objects.
Sequence GameController::NewLevel10Complete() {
    LoadingScreen::adCheck = true;
    hideBanner();
    director().pauseBtn->setActive(false);
    showPopUp();
    director().hintBtn->setActive(false);
    director().hintText.needObject().setActive(false);
    completionSound();
    unlockRule();
    director().Levels[level()].setActive(false);
    co_await waitSeconds(1);
    eng::setTimeScale(0);
}

Sequence GameController::Level10Complete() {
    LoadingScreen::adCheck = true;
    hideBanner();
    showPopUp();
    director().Levels[level()].setActive(false);
    director().pauseBtn->setActive(false);
    director().hintBtn->setActive(false);
    director().hintText.needObject().setActive(false);
    completionSound();
    // Must stay ahead of the wait, like the other unlocks, so that a quick press on a button
    // cannot miss it.
    unlockRule();
    co_await waitSeconds(1);
    eng::setTimeScale(0);
}

Sequence GameController::Level13Complete() {
    // The last level: its own pop-up, and nothing left to unlock.
    LoadingScreen::adCheck = true;
    director().Levels[level()].setActive(false);
    director().pauseBtn->setActive(false);
    // The separate pop-up is why showPopUp is not used here.
    director().lastLevelCompletePopUp->setActive(true);
    completionSound();
    co_await waitSeconds(1);
    eng::setTimeScale(0);
}

// -- navigation ----------------------------------------------------------------------------------

void GameController::OnClick_Pause() {
    // Static, so other classes can tell that the pause panel is open without holding this object.
    pausePanelCheck = true;
    eng::log("True PAUSE CHECK AT PAUSE");
    AdsNetwork::instance->HideBanner();
    LoadingScreen::adCheck = true;
    if (MANAGER::isSound) {
        eng::setAudioPause(true);
        // The click has to ignore the pause made just above, or the button would be silent.
        normalBtnSound->ignorePause = true;
        normalBtnSound->play();
    }
    pausePanel->setActive(true);
    // Stops game time, which also holds any sequence that is waiting on it until Resume.
    eng::setTimeScale(0);
}

// Undoes OnClick_Pause step by step: flag, ad flag, banner, audio, panel and time. A step added to
// one of the two usually needs its opposite in the other.
void GameController::OnClick_Resume() {
    pausePanelCheck = false;
    LoadingScreen::adCheck = false;
    AdsNetwork::instance->ShowBanner();
    if (MANAGER::isSound) {
        eng::setAudioPause(false);
        normalBtnSound->play();
    }
    pausePanel->setActive(false);
    eng::setTimeScale(1);
}

void GameController::OnClick_Restart() {
    // Pausing and most completions leave the time scale at 0, so it is restored before anything
    // else, even if no scene is then loaded.
    eng::setTimeScale(1);
    clickSound();
    // Restart reloads the level scene it is in; from any other scene it loads nothing.
    const int scene = eng::activeSceneIndex();
    if (!isLevelScene(scene)) return;
    leaveFor(scene);
}

void GameController::OnClick_MainMenu() {
    eng::setTimeScale(1);
    clickSound();
    // GameManager copies this number when a level scene starts, so the old choice is cleared on
    // the way to the menu.
    LevelSelection::levelNumber = 0;
    leaveFor(kMainMenuScene);
}

void GameController::OnClick_NextSceneBtn() {
    eng::setTimeScale(1);
    // The next level scene takes its level from this number. After level 4, for example, it goes
    // from 4 to 5 while the level just played still reads 4, and the target becomes levelScene(5).
    LevelSelection::levelNumber += 1;
    clickSound();
    // The scene of the next level follows from the level just played, not the raised value.
    const int32_t played = level();
    int target;
    if (played == kLevelCount - 1)
        target = kMainMenuScene;  // after the last level
    else if (played >= 0)
        target = levelScene(played + 1);
    else
        target = kNoScene;
    if (target == kNoScene) return;  // past the last level: nothing to load
    leaveFor(target);
}

}  // namespace coal::game
