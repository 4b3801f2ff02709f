// Level index 9: drive the excavator to its digging point, then run four dig cycles that fill
// the dumper truck with coal.
#pragma once

#include <cstdint>

#include "platform/eng.h"

namespace coal::game {

class NewLevel10Manager : public Behaviour {
    COAL_BEHAVIOUR(NewLevel10Manager)
  public:
    ObjRef newExcavator;
    ObjRef digInBtn;
    ObjRef digOutBtn;
    ObjRef reverseBtn;
    ImageRef screenFader;
    ObjRef vehicleController;
    CameraRef secondaryCamera;
    ObjRef excavatorCoal1;
    ObjRef excavatorCoal2;
    ObjRef excavatorCoal3;
    ObjRef excavatorCoal4;
    ObjRef truckCoal;
    int32_t Counter = 0;
    static inline Ref<NewLevel10Manager> instance;

    // The digging pose at this scene's digging point (local position, Euler degrees).
    static constexpr Vec3 kDigPosition{90.06564f, 4.73992f, 298.3814f};
    static constexpr Vec3 kDigRotation{-1.352f, 83.91f, 2.888f};
    // truckCoal's Y scale after each of the four drops.
    static constexpr float kCoalHeapScale[4] = {0.07935132f, 0.10179552f, 0.12423972f, 0.1466838f};

    void onStart() override;

    void TruckStart();
    void ExcavatorStop();
    void OnClick_DigInButton();
    void DigOutBtnActive();
    void OnClick_DigOutButton();
    void CoalDrop();
    void ReverseButtonOn();
    void OnClick_ReverseButton();
    void DigInButtonOn();
    void LevelComplete();

    // Completions of the two fades around the pose change.
    void ExcavatorFadedOut();
    void ExcavatorFadedIn();
};

}  // namespace coal::game
