// Two small scenes for the scenario runner's tests, with tiny behaviours of their own: a yard
// with buttons, a trigger gate, a crate, ground, a walking player and one of each component,
// and a depot that says it is ready.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace coal::fixture {

enum class Mood : int32_t { Calm = 0, Busy = 3 };
inline const EnumInfo kMood{{{0, "Calm"}, {3, "Busy"}}};

// The yard's director. The lead one claims `instance` when it starts; an understudy, created
// before it, is the live one until then.
class FxDirector : public Behaviour {
    COAL_BEHAVIOUR(FxDirector)
  public:
    static inline Ref<FxDirector> instance;
    static inline int32_t level = 0;
    bool lead = false;
    int32_t count = 0;
    float speed = 1.5f;
    bool ready = false;
    std::string title;
    Mood mood = Mood::Calm;
    Vec3 target{1, 2.5f, -3};
    ObjRef panel;
    ObjArray gates;
    SoundRef chime;
    TextRef label;

    void onStart() override;
    void Play();
    void Choose(int n);
    void Later();  // rings 1 s of game time later
    void Ring();
    void Next();  // loads the depot
    void Save();  // stores its count
    void Slow();  // half speed
    void HidePanel();
    void HideCrate();
    void HideSign();  // an object that no field refers to
    void Honk();      // a sound that no field refers to
};

// A trigger gate and a crate: they log what reaches them.
class FxGate : public Behaviour {
    COAL_BEHAVIOUR(FxGate)
  public:
    int32_t stays = 0;
    void onTriggerEnter(Collider& other) override;
    void onTriggerStay(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    void onCollisionBegin(Collider& other) override;
};

// What the player's camera sees, by ray, after each frame.
class FxEye : public Behaviour {
    COAL_BEHAVIOUR(FxEye)
  public:
    std::string seen;
    void onFrame() override;
};

// 0 "Yard", 1 "Depot".
std::vector<SceneDef> scenes();

}  // namespace coal::fixture
