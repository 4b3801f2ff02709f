// The level director: starts the chosen level inside a level scene and owns the shared pieces
// of the level screen (pause and hint buttons, hint text, the two completion pop-ups).
#pragma once

#include <cstdint>

#include "platform/eng.h"

namespace coal::game {

class GameManager : public Behaviour {
    COAL_BEHAVIOUR(GameManager)
  public:
    // Indexed by the level index itself; entries of the other scene's levels stay empty.
    ObjArray Levels;
    ObjArray LevelInstruction;
    ObjArray LevelUI;
    static inline int32_t levelNumber = 0;
    ObjRef levelCompletePopUp;
    ObjRef lastLevelCompletePopUp;
    ObjRef mainCutScene;
    ObjRef pauseBtn;
    ObjRef buttonInstuctionPanel;
    ObjRef hintBtn;
    TextRef hintText;
    static inline Ref<GameManager> instance;

    void onStart() override;

    void MainCutSceneOff();
    void buttonInsturctionOff();
    void INSTRUCTIONOFF();
    void OnClick_HintBtn();
    void HintOff();
};

// The objective of a level index 0..12 (the hint text), or null for any other value.
const char* levelObjective(int32_t index);

}  // namespace coal::game
