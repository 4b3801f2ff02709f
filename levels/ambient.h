// Small behaviours that scenes attach for sound, light, panel and guidance effects.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/eng.h"

namespace coal::game {

// Plays the impact sound when something hits the coal and lets it settle there.
class CoalHitSoundManager : public Behaviour {
    COAL_BEHAVIOUR(CoalHitSoundManager)
  public:
    SoundRef coalHitSound;

    void onCollisionBegin(Collider& other) override;
};

// The ambient wind, heard through every pause.
class WindSoundManager : public Behaviour {
    COAL_BEHAVIOUR(WindSoundManager)
  public:
    SoundRef windSound;

    void onStart() override;
};

// Keeps a light's object active exactly while ToggleLight is set.
class LightToggle : public Behaviour {
    COAL_BEHAVIOUR(LightToggle)
  public:
    bool ToggleLight = false;
    ObjRef LightSource;

    void onStart() override;
    void onFrame() override;
};

enum class SlideType : int32_t { FromBottom = 0, FromTop = 1, FromLeft = 2, FromRight = 3 };
inline const EnumInfo kSlideType{
    {{0, "FromBottom"}, {1, "FromTop"}, {2, "FromLeft"}, {3, "FromRight"}}};

// A panel that enters from one side of the screen each time it is enabled.
class UISlideIn : public Behaviour {
    COAL_BEHAVIOUR(UISlideIn)
  public:
    SlideType slideType = SlideType::FromBottom;
    RectRef rectObject;
    Vec2 anchoredPosition;
    Vec2 startingPosition;
    float smooth = 0;

    // One frame's step from c towards r: c + (r - c) * smoothstep(clamp(smooth, 0, 1)).
    static float step(float c, float r, float smooth);

    void onCreate() override;
    void onEnable() override;
    void onFrame() override;

    void OpenWindow();
};

// Points its object at the active checkpoint marker (tag "CheckPoints").
class wayPointArrow : public Behaviour {
    COAL_BEHAVIOUR(wayPointArrow)
  public:
    ObjArray Destinations;

    void onStart() override;
    void onFrame() override;

  private:
    void findDestinations();
    std::vector<SceneObject*> found_;
};

}  // namespace coal::game
