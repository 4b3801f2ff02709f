// What a script does with its hands in the world: probe colliders that walk into triggers or
// bump into things, and aiming the first-person camera. Each returns an empty string when it
// happened as asked, else why not (the runner prints that as `refused`).
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "app/script.h"
#include "platform/engine.h"

namespace coal::app {

// The probes belong to the script, not to a scene: they are kept alive across scene loads and
// die with their engine (a restart starts without any). One trigger probe and one body probe
// per tag and name.
class Probes {
  public:
    // Moves the trigger probe into the middle of the target's first active trigger collider;
    // physics then reports enter, stay and exit as for any collider.
    std::string enter(Engine& engine, SceneObject& target, const ProbeKey& key);
    // Moves the trigger probe far from everything and removes the body probe.
    std::string leave(Engine& engine, const ProbeKey& key);
    // A fresh dynamic body probe, just above the target's first active solid collider and
    // falling onto it, so that a collision begins on the next physics step.
    std::string collide(Engine& engine, SceneObject& target, const ProbeKey& key);
    void forget();  // the engine they lived in is gone

  private:
    SceneObject* find(Engine& engine, std::map<ProbeKey, ObjectId>& probes, const ProbeKey& key);
    std::map<ProbeKey, ObjectId> triggers_, bodies_;
};

// Aims the first-person camera (the camera of the walking player, else the first active
// camera) so that its ray hits the target's collider 2 units ahead; verified with a ray cast of
// 5 units. A walking player keeps its eye height; a free camera is placed level with the target.
// On refusal the camera is left as it was.
std::string lookAt(Engine& engine, SceneObject& target, std::string_view path);
std::string lookAtTag(Engine& engine, std::string_view tag);
std::string lookAtGround(Engine& engine);   // an untagged collider, 2 units ahead
std::string lookAtNothing(Engine& engine);  // no collider within 5 units

}  // namespace coal::app
