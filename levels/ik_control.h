// Pins a humanoid character's hands to the target points of its state and puts the held
// object at that state's pose.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/eng.h"

namespace coal::game {

enum class PlayerState : int32_t { Locomotion = 0, Aiming = 1 };
inline const EnumInfo kPlayerState{{{0, "Locomotion"}, {1, "Aiming"}}};

class IKControl : public Behaviour {
    COAL_BEHAVIOUR(IKControl)
  public:
    // One state's points; element 0 of IKPoints is Locomotion, element 1 Aiming.
    struct IKPointsClass {
        ObjRef rightHand;     // may be empty
        ObjRef leftHand;      // may be empty
        ObjRef GunTransform;  // the held object's local pose in this state
    };

    PlayerState playerState = PlayerState::Locomotion;
    AnimatorRef animator;
    ObjRef Gun;  // may be empty
    bool ikActive = false;
    int32_t ClassNum = 0;
    std::vector<IKPointsClass> IKPoints;
    ObjRef player;

    void onCreate() override;
    void onPhysicsStep() override;
    void onIkPass() override;

  private:
    const IKPointsClass& points(int32_t i) const;
};

using IKPointsClass = IKControl::IKPointsClass;

}  // namespace coal::game
