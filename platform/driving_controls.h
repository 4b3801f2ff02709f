// The on-screen driving controls of one vehicle: an accelerator, a brake that reverses once the
// vehicle stands, and steer-left and steer-right. Each button's press binding holds its input
// and its release binding lets it go; every physics step the held inputs become the vehicle
// controller's throttle, brake and steering. A finger, the autoplay bot and a held key all drive
// through these buttons.
#pragma once

#include "platform/behaviour.h"

namespace coal {

class DrivingControls : public Behaviour {
    COAL_BEHAVIOUR(DrivingControls)
  public:
    ObjRef vehicle;  // the scene object with the vehicle controller these controls drive
    // What is held down now.
    bool accelerator = false;
    bool brake = false;
    bool steerLeft = false;
    bool steerRight = false;

    // Below this forward speed (m/s) the held brake drives backwards instead of braking.
    static constexpr float kReverseBelow = 0.5f;
    // The wheels follow the steering buttons with this time constant (s) rather than jumping
    // to full lock and back: a quick tap turns them a little, a held button all the way.
    static constexpr float kSteerLag = 0.2f;

    void onPhysicsStep() override;
    // Controls that leave the screen hold nothing: no finger can lift a button it cannot see.
    void onDisable() override;

    void AcceleratorDown() { accelerator = true; }
    void AcceleratorUp() { accelerator = false; }
    void BrakeDown() { brake = true; }
    void BrakeUp() { brake = false; }
    void SteerLeftDown() { steerLeft = true; }
    void SteerLeftUp() { steerLeft = false; }
    void SteerRightDown() { steerRight = true; }
    void SteerRightUp() { steerRight = false; }
    // The cab button (and the C key): the drawn view from the driver's seat, and back.
    void ToggleView();
};

}  // namespace coal
