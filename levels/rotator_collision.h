// The mining machine's rotor: at the coal face it offers the rotate button; holding it fills
// the progress bar, and a full bar ends the mining.
#pragma once

#include "platform/eng.h"

namespace coal::game {

class RotatorCollision : public Behaviour {
    COAL_BEHAVIOUR(RotatorCollision)
  public:
    ObjRef rotateButton;
    ObjRef rotatorBlade;
    bool mining = false;
    ImageRef sliderFiller;
    ObjRef slider;
    ParticlesRef coalParticles;
    SoundRef sound1;
    SoundRef sound2;

    void onFrame() override;
    void onTriggerStay(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    void OnPressRotatorBtn();
    void OnReleaseRotatorBtn();
    void MiningComplete();

  private:
    void stopSounds();
    bool completionScheduled_ = false;  // the full bar schedules MiningComplete once
};

}  // namespace coal::game
