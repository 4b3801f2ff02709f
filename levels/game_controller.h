// The level controller: ends a level (cutscenes, pop-ups, unlocking, the ad flag) and answers
// the level screen's navigation buttons (pause, resume, restart, main menu, next level).
#pragma once

#include <cstdint>

#include "platform/eng.h"

namespace coal::game {

class GameController : public Behaviour {
    COAL_BEHAVIOUR(GameController)
  public:
    static inline Ref<GameController> instance;
    ObjRef CutSceneLevel1;
    ObjRef CutSceneLevel2;
    ObjRef CutSceneLevel4;
    ObjRef CutSceneLevel8;
    ObjRef CutSceneLevel9;
    ObjRef pausePanel;
    ObjRef level1Arrow;
    SoundRef levelComplete;
    SoundRef DoorOpenSound;
    SoundRef normalBtnSound;
    static inline bool pausePanelCheck = false;

    void onStart() override;

    // Entry operations, called by the level managers and the level-0 tap button.
    void OnClick_TapButton();
    void CutScene2On();
    void CutScene4On();
    void cutSceneLevel8On();
    void CutSceneLevel9On();
    void Level5CompleteHandler();
    void Level6CompleteHandler();
    void Level7CompleteHandler();
    void NewLevel10CompleteHandler();
    void Level10CompleteHandler();
    void Level13CompleteHandler();

    // Delayed calls.
    void CutScene1Off();
    void CutScene2Off();
    void CutScene4Off();
    void CutScene8Off();
    void CutScene9Off();
    void LEVELCOMPLETE();

    // Timed sequences.
    Sequence LevelComplete();
    Sequence LevelCompleteTwo();
    Sequence Level4Complete();
    Sequence Level8Complete();
    Sequence Level9Complete();
    Sequence AllRemainingLevelComplete();
    Sequence Level5Complete();
    Sequence Level6Complete();
    Sequence Level7Complete();
    Sequence NewLevel10Complete();
    Sequence Level10Complete();
    Sequence Level13Complete();

    // Navigation buttons.
    void OnClick_Pause();
    void OnClick_Resume();
    void OnClick_Restart();
    void OnClick_MainMenu();
    void OnClick_NextSceneBtn();

  private:
    // Shared steps of the completions.
    void unlockRule();
    void hideBanner();
    void completionSound();
    void hideLevelScreen();
    void showPopUp();
    void clickSound();
};

}  // namespace coal::game
