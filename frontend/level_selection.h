// The level selection: thirteen level buttons on seven sliding pages, opened up to the stored
// progress.
#pragma once

#include <cstdint>

#include "platform/eng.h"

namespace coal::game {

class LevelSelection : public Behaviour {
    COAL_BEHAVIOUR(LevelSelection)
  public:
    ObjArray levels;  // entry i: the button of level index i; its child 1 is the lock icon
    ObjRef menu1;
    ObjRef menu2;
    ObjRef menu3;
    ObjRef menu4;
    ObjRef menu5;
    ObjRef menu6;
    ObjRef menu7;
    int32_t menuNumber = 0;
    ButtonRef nextMenubtn;
    ButtonRef previousMenuBtn;
    SoundRef btnTap;
    SoundRef levelTap;

    static inline int32_t levelNumber = 0;
    static inline Ref<LevelSelection> instance;

    // Distance between neighbouring pages, and the time a page takes to slide.
    static constexpr float kPageSpacing = 1687.0f;
    static constexpr double kPageSlideSeconds = 0.5;
    // A level tap lets its click play out before the scene changes.
    static constexpr double kSoundDelaySeconds = 0.7;

    void onStart() override;

    void levelSelected(int number);
    void OnClick_NextMenu();
    void OnClick_PreviousMenuBtn();
    // Back to the main menu (the back gesture and Escape press it too).
    void OnClick_Back();
    void SoundDelay();

    // Completions of the page moves, named by the page that has arrived.
    void NextMenuArrived1();
    void NextMenuArrived2();
    void NextMenuArrived3();
    void NextMenuArrived4();
    void NextMenuArrived5();
    void NextMenuArrived6();
    void PreviousMenuArrived0();
    void PreviousMenuArrived1();
    void PreviousMenuArrived2();
    void PreviousMenuArrived3();
    void PreviousMenuArrived4();
    void PreviousMenuArrived5();

  private:
    ObjRef& page(int n);
    void slide(int from, int to, float outX, const char* done);
};

}  // namespace coal::game
