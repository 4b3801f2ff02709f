/*
 * Links the rotor's contact with coal, the rotate button and the progress bar. Trigger events show
 * and hide the button, press and release set the mining flag, and onFrame turns that flag into
 * progress, blade motion and particles. A full bar schedules MiningComplete once, which shuts
 * everything down and then tells the level manager.
 */
#include "levels/rotator_collision.h"

#include "game/game_prefs.h"
#include "levels/level6_manager.h"

namespace coal::game {

COAL_DESCRIBE(RotatorCollision,
              (std::vector<FieldInfo>{
                  COAL_FIELD(RotatorCollision, rotateButton),
                  COAL_FIELD(RotatorCollision, rotatorBlade),
                  COAL_FIELD(RotatorCollision, mining),
                  COAL_FIELD(RotatorCollision, sliderFiller),
                  COAL_FIELD(RotatorCollision, slider),
                  COAL_FIELD(RotatorCollision, coalParticles),
                  COAL_FIELD(RotatorCollision, sound1),
                  COAL_FIELD(RotatorCollision, sound2),
              }),
              (std::vector<OpInfo>{
                  COAL_OP(RotatorCollision, OnPressRotatorBtn),
                  COAL_OP(RotatorCollision, OnReleaseRotatorBtn),
                  COAL_OP(RotatorCollision, MiningComplete),
              }));

namespace {
// Progress per frame of held mining: about 5.6 s of mining at 60 frames per second.
constexpr float kFillStep = 0.003f;
// The tag is resolved at the first call, not while the program's globals are being set up.
const Tag& coalRocks() {
    static const Tag kCoalRocks = Tag::of("CoalRocks");
    return kCoalRocks;
}
}  // namespace

void RotatorCollision::stopSounds() {
    if (!MANAGER::isSound) return;
    sound1->stop();
    sound2->stop();
}

void RotatorCollision::onTriggerStay(Collider& other) {
    if (other.owner->tag == coalRocks()) rotateButton->setActive(true);
}

void RotatorCollision::onTriggerExit(Collider& other) {
    if (other.owner->tag != coalRocks()) return;
    stopSounds();
    // Hiding the button also ends a press still held while leaving the coal: the next onFrame
    // finds it inactive and clears mining.
    rotateButton->setActive(false);
    rotatorBlade->needAnimator().enabled = false;
    coalParticles->stop();
}

void RotatorCollision::OnPressRotatorBtn() {
    mining = true;
    if (MANAGER::isSound) {
        sound1->play();
        sound2->play();
    }
    Level6Manager::instance->arrow->setActive(false);
    slider->setActive(true);
    eng::log("True PRESS BUTTON FUNCTION BOOL VALUE");
}

void RotatorCollision::OnReleaseRotatorBtn() {
    stopSounds();
    rotatorBlade->needAnimator().enabled = false;
    coalParticles->stop();
    // The fill is left alone, so a bar released at 0.6 goes on from 0.6 at the next press.
    mining = false;
}

void RotatorCollision::onFrame() {
    if (mining) {
        Image& fill = *sliderFiller;
        if (fill.fill < 1.0f) {
            fill.setFill(fill.fill + kFillStep);
            // Set again on each mining frame, because a release or leaving the coal switches the
            // blade off.
            rotatorBlade->needAnimator().enabled = true;
            coalParticles->play();
        } else if (!completionScheduled_) {
            // Only the first frame that finds the bar full ends the mining.
            completionScheduled_ = true;
            invoke<&RotatorCollision::MiningComplete>(0.5);
        }
    }
    // This looks at the whole hierarchy, so hiding a parent of the button stops the mining too. It
    // comes after the progress step and so has the last word on blade and particles.
    if (!rotateButton->activeInHierarchy()) {
        mining = false;
        rotatorBlade->needAnimator().enabled = false;
        coalParticles->stop();
    }
}

void RotatorCollision::MiningComplete() {
    stopSounds();
    slider->setActive(false);
    Animator& blade = rotatorBlade->needAnimator();
    blade.enabled = false;
    rotatorBlade->needCollider().setEnabled(false);
    rotateButton->setActive(false);
    coalParticles->stop();
    // The manager is told last, when sounds, blade, button and particles are already off.
    Level6Manager::instance->miningComplete();
}

}  // namespace coal::game
