// Level index 2: drive the truck to the shop, then wear a helmet and a vest in the dressing area.
#pragma once

#include <cstdint>

#include "platform/eng.h"

namespace coal::game {

class Level3Manager : public Behaviour {
    COAL_BEHAVIOUR(Level3Manager)
  public:
    ObjArray checkpoints;
    ObjRef truck;
    ObjArray truckController;
    ObjRef dressUp;
    ObjRef dressUpUI;
    ImageRef screenFader;
    ObjRef redVest;
    ObjRef yellowVest;
    ObjRef orangeVest;
    ObjRef yellowHelmet;
    ButtonRef wearBtn;
    bool hatOn = false;
    bool vestOn = false;
    SoundRef wearBtnSound;
    static inline int32_t checkPointNumber = 0;
    static inline Ref<Level3Manager> instance;

    void onStart() override;

    void TruckStart();
    void truckStopped();  // the course's finishing operation
    void FADE1();
    void FADE1OFF();
    void WearBtnClick();
    void NextCheck();
    void OnClick_NextLevel();

  private:
    // Every wear schedules a check, so two wears within 0.2 s can both find the gear complete;
    // the level is handed over by the first of them only.
    bool handedOver_ = false;
};

}  // namespace coal::game
