/*
 * Drives small scene effects: an impact sound, wind, a switched light, a sliding panel and an
 * arrow that turns towards checkpoints. The behaviours work independently; the two sound ones
 * share only the global sound flag. The light, panel and arrow apply their state again each frame,
 * so changes made to it elsewhere do not last.
 */
#include "levels/ambient.h"

#include <algorithm>

#include "game/game_prefs.h"

namespace coal::game {

COAL_DESCRIBE(CoalHitSoundManager,
              (std::vector<FieldInfo>{COAL_FIELD(CoalHitSoundManager, coalHitSound)}),
              (std::vector<OpInfo>{}));
COAL_DESCRIBE(WindSoundManager, (std::vector<FieldInfo>{COAL_FIELD(WindSoundManager, windSound)}),
              (std::vector<OpInfo>{}));
COAL_DESCRIBE(LightToggle,
              (std::vector<FieldInfo>{COAL_FIELD(LightToggle, ToggleLight),
                                      COAL_FIELD(LightToggle, LightSource)}),
              (std::vector<OpInfo>{}));
COAL_DESCRIBE(UISlideIn,
              (std::vector<FieldInfo>{
                  COAL_FIELD(UISlideIn, slideType, &kSlideType), COAL_FIELD(UISlideIn, rectObject),
                  COAL_FIELD(UISlideIn, anchoredPosition), COAL_FIELD(UISlideIn, startingPosition),
                  COAL_FIELD(UISlideIn, smooth)}),
              (std::vector<OpInfo>{COAL_OP(UISlideIn, OpenWindow)}));
COAL_DESCRIBE(wayPointArrow, (std::vector<FieldInfo>{COAL_FIELD(wayPointArrow, Destinations)}),
              (std::vector<OpInfo>{}));

// -- coal impact ------------------------------------------------------------------------------

void CoalHitSoundManager::onCollisionBegin(Collider& other) {
    if (!MANAGER::isSound) return;
    // The body that carries the other collider: its own object's, or the nearest parent's.
    RigidBody* body = nullptr;
    // Walking up the parents lets a collider on a child part find the body of the whole object.
    // The nearest body wins, and without one nothing is played.
    for (SceneObject* o = other.owner; o && !body; o = o->parent())
        body = o->body.get();
    if (!body) return;
    body->setKinematic(true);
    coalHitSound->play();
}

// -- wind -------------------------------------------------------------------------------------

void WindSoundManager::onStart() {
    // The flag is read once, at start, so a later change of the setting neither starts nor stops
    // the wind here.
    if (!MANAGER::isSound) return;
    windSound->ignorePause = true;
    windSound->play();
}

// -- light ------------------------------------------------------------------------------------

void LightToggle::onStart() {
    LightSource->setActive(ToggleLight);
}
void LightToggle::onFrame() {
    // Applied every frame, so ToggleLight is the place to switch the light; activity set directly
    // on LightSource is overwritten here.
    LightSource->setActive(ToggleLight);
}

// -- sliding panel ----------------------------------------------------------------------------

float UISlideIn::step(float c, float r, float smoothing) {
    // Smoothing 0.5 gives a weight of 0.25 * 2 = 0.5, so a panel at -100 heading for 0 goes to
    // -50, then -25. At 0 it never moves, and at 1 it arrives in one step. The weight applies per
    // call and takes no account of frame time.
    const float u = std::clamp(smoothing, 0.0f, 1.0f);
    return c + (r - c) * (u * u * (3 - 2 * u));
}

// Must run before OpenWindow, which needs rectObject and the resting position saved here.
void UISlideIn::onCreate() {
    rectObject = RectRef(&object());
    anchoredPosition = rectObject->anchoredPosition;
    startingPosition = anchoredPosition;
}

void UISlideIn::onEnable() {
    OpenWindow();
}

// Shifts from where the panel is now, so a panel re-enabled mid-slide starts one screen further
// out than it was.
void UISlideIn::OpenWindow() {
    const Vec2 screen = eng::screenSize();
    switch (slideType) {
        case SlideType::FromBottom:
            startingPosition.y -= screen.y;
            break;
        case SlideType::FromTop:
            startingPosition.y += screen.y;
            break;
        case SlideType::FromLeft:
            startingPosition.x -= screen.x;
            break;
        case SlideType::FromRight:
            startingPosition.x += screen.x;
            break;
    }
    // Written at once, so the panel does not wait at its resting position for the first onFrame.
    rectObject->anchoredPosition = startingPosition;
}

void UISlideIn::onFrame() {
    switch (slideType) {
        case SlideType::FromBottom:
        case SlideType::FromTop:
            startingPosition.y = step(startingPosition.y, anchoredPosition.y, smooth);
            break;
        case SlideType::FromLeft:
        case SlideType::FromRight:
            startingPosition.x = step(startingPosition.x, anchoredPosition.x, smooth);
            break;
    }
    rectObject->anchoredPosition = startingPosition;
}

// -- way-point arrow --------------------------------------------------------------------------

void wayPointArrow::findDestinations() {
    static const Tag kCheckPoints = Tag::of("CheckPoints");
    eng::findWithTag(kCheckPoints, found_);
    // The same checkpoint frame after frame: the list is written only when it changes.
    if (Destinations.size() != found_.size()) Destinations.resize(found_.size());
    for (size_t i = 0; i < found_.size(); ++i)
        if (!(Destinations.items()[i].id() == found_[i]->id)) Destinations.set(i, found_[i]);
}

void wayPointArrow::onStart() {
    findDestinations();
}

void wayPointArrow::onFrame() {
    findDestinations();
    SceneObject& self = object();
    // Each marker turns the arrow in turn, so with several the last one away from the arrow's own
    // position wins. A zero direction gives no heading, so the arrow then keeps its rotation.
    for (const ObjRef& d : Destinations.items()) {
        SceneObject* target = d.get();
        if (!target) continue;
        const Vec3 from = self.worldPosition();
        const Vec3 dir = target->worldPosition() - from;
        if (dir.length() > 0) self.setWorldPose(from, Quat::lookRotation(dir));
    }
}

}  // namespace coal::game
