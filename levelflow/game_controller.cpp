/*
 * Carries a level from its finish to the next scene. An entry operation may clear the screen and
 * play a timed cutscene, then a completion sequence shows the pop-up, plays the sound and, except
 * for the first level, stops game time a second later. The button handlers pause and resume play,
 * or restore game time and leave through the loading screen. The steps share GameManager's objects
 * and level number, the global sound flag and LoadingScreen::adCheck. The unlock rule reads the
 * level just played, so it has to run while that number still stands.
 */
#include "levelflow/game_controller.h"

#include "ads/ads_network.h"
#include "frontend/game_prefs.h"
#include "frontend/level_selection.h"
#include "frontend/loading_screen.h"
#include "levelflow/game_manager.h"
#include "levels/level5_manager.h"
#include "levels/level6_manager.h"
#include "levels/level7_manager.h"

namespace coal::game {

// The strings handed to invoke and startSequence below are names from this table, so a renamed
// method needs the same change here and at its callers. Case matters: LEVELCOMPLETE is the delayed
// step that starts a sequence, LevelComplete is the first level's sequence, and levelComplete is a
// sound.
COAL_DESCRIBE(GameController,
              (std::vector<FieldInfo>{
                  staticField<&GameController::instance>("instance"),
                  field<&GameController::CutSceneLevel1>("CutSceneLevel1"),
                  field<&GameController::CutSceneLevel2>("CutSceneLevel2"),
                  field<&GameController::CutSceneLevel4>("CutSceneLevel4"),
                  field<&GameController::CutSceneLevel8>("CutSceneLevel8"),
                  field<&GameController::CutSceneLevel9>("CutSceneLevel9"),
                  field<&GameController::pausePanel>("pausePanel"),
                  field<&GameController::level1Arrow>("level1Arrow"),
                  field<&GameController::levelComplete>("levelComplete"),
                  field<&GameController::DoorOpenSound>("DoorOpenSound"),
                  field<&GameController::normalBtnSound>("normalBtnSound"),
                  staticField<&GameController::pausePanelCheck>("pausePanelCheck", false),
              }),
              (std::vector<OpInfo>{
                  op<&GameController::OnClick_TapButton>("OnClick_TapButton"),
                  op<&GameController::CutScene2On>("CutScene2On"),
                  op<&GameController::CutScene4On>("CutScene4On"),
                  op<&GameController::cutSceneLevel8On>("cutSceneLevel8On"),
                  op<&GameController::CutSceneLevel9On>("CutSceneLevel9On"),
                  op<&GameController::Level5CompleteHandler>("Level5CompleteHandler"),
                  op<&GameController::Level6CompleteHandler>("Level6CompleteHandler"),
                  op<&GameController::Level7CompleteHandler>("Level7CompleteHandler"),
                  op<&GameController::NewLevel10CompleteHandler>("NewLevel10CompleteHandler"),
                  op<&GameController::Level10CompleteHandler>("Level10CompleteHandler"),
                  op<&GameController::Level13CompleteHandler>("Level13CompleteHandler"),
                  op<&GameController::CutScene1Off>("CutScene1Off"),
                  op<&GameController::CutScene2Off>("CutScene2Off"),
                  op<&GameController::CutScene4Off>("CutScene4Off"),
                  op<&GameController::CutScene8Off>("CutScene8Off"),
                  op<&GameController::CutScene9Off>("CutScene9Off"),
                  op<&GameController::LEVELCOMPLETE>("LEVELCOMPLETE"),
                  op<&GameController::LevelComplete>("LevelComplete"),
                  op<&GameController::LevelCompleteTwo>("LevelCompleteTwo"),
                  op<&GameController::Level4Complete>("Level4Complete"),
                  op<&GameController::Level8Complete>("Level8Complete"),
                  op<&GameController::Level9Complete>("Level9Complete"),
                  op<&GameController::AllRemainingLevelComplete>("AllRemainingLevelComplete"),
                  op<&GameController::Level5Complete>("Level5Complete"),
                  op<&GameController::Level6Complete>("Level6Complete"),
                  op<&GameController::Level7Complete>("Level7Complete"),
                  op<&GameController::NewLevel10Complete>("NewLevel10Complete"),
                  op<&GameController::Level10Complete>("Level10Complete"),
                  op<&GameController::Level13Complete>("Level13Complete"),
                  op<&GameController::OnClick_Pause>("OnClick_Pause"),
                  op<&GameController::OnClick_Resume>("OnClick_Resume"),
                  op<&GameController::OnClick_Restart>("OnClick_Restart"),
                  op<&GameController::OnClick_MainMenu>("OnClick_MainMenu"),
                  op<&GameController::OnClick_NextSceneBtn>("OnClick_NextSceneBtn"),
              }));

namespace {

// The same build indices as in game/scene_table.h, so a reordering of the scenes has to reach both
// places.
constexpr int kMainMenuScene = 1;
constexpr int kLoadingScene = 2;
constexpr int kOuterScene = 4;
constexpr int kCaveScene = 5;

GameManager& director() {
    return *GameManager::instance.operator->();
}
int32_t level() {
    return GameManager::levelNumber;
}

// Every way out of a level goes through the loading screen, which loads `target` when full.
void leaveFor(int target) {
    eng::loadScene(kLoadingScene);
    LoadingScreen::count = target;
}

}  // namespace

// pausePanelCheck is static and outlives the scene. Restart and main menu leave it true when
// chosen during a pause, so it is cleared here for the new level.
void GameController::onStart() {
    instance = this;
    pausePanelCheck = false;
}

// -- shared steps --------------------------------------------------------------------------------

void GameController::unlockRule() {
    // Raised one level at a time, and only when the highest unlocked level was the one played.
    raiseUnlockedAfter(level());
}

void GameController::hideBanner() {
    AdsNetwork::instance->HideBanner();
}

// ignorePause is set before the global pause, so this sound is heard while sources without that
// mark fall silent. With sound off the audio is not paused here, which matches clickSound: it
// lifts the pause under the same flag.
void GameController::completionSound() {
    if (!MANAGER::isSound) return;
    levelComplete->ignorePause = true;
    levelComplete->play();
    eng::setAudioPause(true);
}

// Both arrays are indexed by the current level, so LevelUI and Levels each need an entry for any
// level that comes here.
void GameController::hideLevelScreen() {
    GameManager& gm = director();
    gm.LevelUI[level()].setActive(false);
    gm.hintBtn->setActive(false);
    gm.hintText.needObject().setActive(false);
    gm.Levels[level()].setActive(false);
}

void GameController::showPopUp() {
    director().levelCompletePopUp->setActive(true);
}

// Lifts the audio pause first, because normalBtnSound is not marked here to ignore it and could
// otherwise stay silent after a completion sound had paused the audio.
void GameController::clickSound() {
    if (!MANAGER::isSound) return;
    eng::setAudioPause(false);
    normalBtnSound->play();
}

// -- entry operations ----------------------------------------------------------------------------

void GameController::OnClick_TapButton() {
    // Level 0 ends in a cutscene, while the other levels go to LEVELCOMPLETE after 0.2 s. For
    // level 0 the pop-up therefore waits for CutScene1Off, 6 s later.
    eng::log("LEVEL COMPLETE");
    director().pauseBtn->setActive(false);
    if (level() != 0) {
        invoke("LEVELCOMPLETE", 0.2);
        return;
    }
    if (MANAGER::isSound) DoorOpenSound->play();
    CutSceneLevel1->setActive(true);
    level1Arrow->setActive(false);
    hideLevelScreen();
    invoke("CutScene1Off", 6);
}

void GameController::CutScene1Off() {
    CutSceneLevel1->setActive(false);
    unlockRule();
    hideBanner();
    director().pauseBtn->setActive(false);
    showPopUp();
    startSequence("LevelComplete");
}

// The first half of a pair: it clears the screen and schedules CutScene2Off, which applies the
// unlock rule and starts the pop-up sequence. The pause button goes first, so it cannot be used to
// stop game time during the 10 s cutscene.
void GameController::CutScene2On() {
    director().pauseBtn->setActive(false);
    CutSceneLevel2->setActive(true);
    hideLevelScreen();
    invoke("CutScene2Off", 10);
}

void GameController::CutScene2Off() {
    CutSceneLevel2->setActive(false);
    unlockRule();
    hideBanner();
    startSequence("LevelCompleteTwo");
}

// The same pairing as CutScene2On with a 5.9 s wait. The delay has to cover the cutscene's length,
// because CutScene4Off switches its object off whether or not it has finished.
void GameController::CutScene4On() {
    director().pauseBtn->setActive(false);
    CutSceneLevel4->setActive(true);
    hideLevelScreen();
    invoke("CutScene4Off", 5.9);
}

void GameController::CutScene4Off() {
    CutSceneLevel4->setActive(false);
    unlockRule();
    hideBanner();
    startSequence("Level4Complete");
}

void GameController::cutSceneLevel8On() {
    director().pauseBtn->setActive(false);
    hideLevelScreen();
    CutSceneLevel8->setActive(true);
    invoke("CutScene8Off", 5);
}

void GameController::CutScene8Off() {
    CutSceneLevel8->setActive(false);
    unlockRule();
    hideBanner();
    startSequence("Level8Complete");
}

void GameController::CutSceneLevel9On() {
    // The level's controls and the hint stay up during this cutscene.
    director().Levels[level()].setActive(false);
    director().pauseBtn->setActive(false);
    CutSceneLevel9->setActive(true);
    invoke("CutScene9Off", 5);
}

void GameController::CutScene9Off() {
    CutSceneLevel9->setActive(false);
    unlockRule();
    hideBanner();
    startSequence("Level9Complete");
}

void GameController::LEVELCOMPLETE() {
    hideBanner();
    hideLevelScreen();
    director().pauseBtn->setActive(false);
    startSequence("AllRemainingLevelComplete");
}

// The vehicle controller is switched off and the unlock rule applied here, so Level5Complete
// contains neither step. Level 6 and level 7 do it the other way round: both steps sit in their
// sequences.
void GameController::Level5CompleteHandler() {
    Level5Manager::instance->vehicleController->setActive(false);
    unlockRule();
    hideBanner();
    director().Levels[level()].setActive(false);
    director().pauseBtn->setActive(false);
    startSequence("Level5Complete");
}

void GameController::Level6CompleteHandler() {
    eng::log("IN FUNCTION");
    director().pauseBtn->setActive(false);
    startSequence("Level6Complete");
}

void GameController::Level7CompleteHandler() {
    director().pauseBtn->setActive(false);
    startSequence("Level7Complete");
}

void GameController::Level10CompleteHandler() {
    director().pauseBtn->setActive(false);
    startSequence("Level10Complete");
}

void GameController::Level13CompleteHandler() {
    startSequence("Level13Complete");
}

void GameController::NewLevel10CompleteHandler() {
    startSequence("NewLevel10Complete");
}

// -- completion sequences: first steps at once, the freeze 1 s of game time later ----------------

Sequence GameController::LevelComplete() {
    LoadingScreen::adCheck = true;
    showPopUp();
    director().hintBtn->setActive(false);
    director().hintText.needObject().setActive(false);
    if (MANAGER::isSound) {
        eng::setAudioPause(true);
        levelComplete->ignorePause = true;
        levelComplete->play();
    }
    // The first level keeps running behind its pop-up.
    co_await waitSeconds(1);
}

// The pattern of the freezing sequences: what the player sees and hears is set up before the wait,
// then game time stops. The wait counts game time, so it must come before setTimeScale(0); placed
// after it, the second would never pass. The navigation handlers set the scale back to 1.
Sequence GameController::LevelCompleteTwo() {
    LoadingScreen::adCheck = true;
    director().hintBtn->setActive(false);
    director().pauseBtn->setActive(false);
    showPopUp();
    director().hintText.needObject().setActive(false);
    completionSound();
    co_await waitSeconds(1);
    eng::setTimeScale(0);
}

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

// No hint is hidden here, because cutSceneLevel8On already did that through hideLevelScreen.
// CutSceneLevel9On leaves the hint up, so Level9Complete hides it.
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
    director().hintBtn->setActive(false);
    director().hintText.needObject().setActive(false);
    completionSound();
    co_await waitSeconds(1);
    eng::setTimeScale(0);
}

// Applies the unlock rule because LEVELCOMPLETE does not. Doing so before the wait means the next
// level is open even if the player presses a button within that second.
Sequence GameController::AllRemainingLevelComplete() {
    LoadingScreen::adCheck = true;
    showPopUp();
    completionSound();
    unlockRule();
    co_await waitSeconds(1);
    eng::setTimeScale(0);
}

Sequence GameController::Level5Complete() {
    LoadingScreen::adCheck = true;
    showPopUp();
    director().hintBtn->setActive(false);
    director().hintText.needObject().setActive(false);
    completionSound();
    co_await waitSeconds(1);
    eng::setTimeScale(0);
}

// The unlock rule, the vehicle controller and the level object are handled here, since
// Level6CompleteHandler only removes the pause button before starting this. level() is read more
// than once, so the level number must not change until these steps are done.
Sequence GameController::Level6Complete() {
    LoadingScreen::adCheck = true;
    showPopUp();
    hideBanner();
    director().hintBtn->setActive(false);
    director().hintText.needObject().setActive(false);
    completionSound();
    unlockRule();
    Level6Manager::instance->vehicleController->setActive(false);
    director().Levels[level()].setActive(false);
    co_await waitSeconds(1);
    eng::setTimeScale(0);
}

Sequence GameController::Level7Complete() {
    LoadingScreen::adCheck = true;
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

// Does the same steps as Level10Complete in another order. Both take the level from level(), so
// neither is tied to a fixed index by its name.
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
    unlockRule();
    co_await waitSeconds(1);
    eng::setTimeScale(0);
}

Sequence GameController::Level13Complete() {
    // The last level: its own pop-up, and nothing left to unlock.
    LoadingScreen::adCheck = true;
    director().Levels[level()].setActive(false);
    director().pauseBtn->setActive(false);
    director().lastLevelCompletePopUp->setActive(true);
    completionSound();
    co_await waitSeconds(1);
    eng::setTimeScale(0);
}

// -- navigation ----------------------------------------------------------------------------------

void GameController::OnClick_Pause() {
    // The game is stopped by time scale 0, so delays counted in game time, such as a completion
    // sequence's second, stand still until the scale is restored.
    pausePanelCheck = true;
    eng::log("True PAUSE CHECK AT PAUSE");
    AdsNetwork::instance->HideBanner();
    LoadingScreen::adCheck = true;
    if (MANAGER::isSound) {
        eng::setAudioPause(true);
        // The click has to ignore the audio pause set just above, or it would not be heard.
        normalBtnSound->ignorePause = true;
        normalBtnSound->play();
    }
    pausePanel->setActive(true);
    eng::setTimeScale(0);
}

// Reverses OnClick_Pause: flag, ad mark, banner, audio, panel and time scale. A step added to one
// needs its counterpart in the other.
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

// Time scale goes back to 1 first, since the button can be pressed while the game is frozen and
// nothing in this class resets the scale when a level starts. The target is settled before
// leaveFor, from the scene still active. In any other scene the handler returns after the click
// with nothing loaded.
void GameController::OnClick_Restart() {
    eng::setTimeScale(1);
    clickSound();
    const std::string& scene = eng::activeSceneName();
    int target;
    if (scene == "Outer scene")
        target = kOuterScene;
    else if (scene == "Cave Scene")
        target = kCaveScene;
    else
        return;
    leaveFor(target);
}

void GameController::OnClick_MainMenu() {
    eng::setTimeScale(1);
    clickSound();
    LevelSelection::levelNumber = 0;
    leaveFor(kMainMenuScene);
}

void GameController::OnClick_NextSceneBtn() {
    eng::setTimeScale(1);
    LevelSelection::levelNumber += 1;
    clickSound();
    // The scene of the next level follows from the level just played, not the raised value.
    const int32_t played = level();
    // The ranges must agree with levelScene in game/scene_table.h for played + 1. Played 3 leads
    // to level 4 in the cave, played 6 to level 7 still in the cave, and played 7 to level 8 on
    // the surface. Level 12 is the last, so it goes to the main menu.
    int target;
    if (played >= 0 && played <= 2)
        target = kOuterScene;
    else if (played >= 3 && played <= 6)
        target = kCaveScene;
    else if (played >= 7 && played <= 11)
        target = kOuterScene;
    else if (played == 12)
        target = kMainMenuScene;
    else
        return;  // past the last level: nothing to load
    leaveFor(target);
}

}  // namespace coal::game
