// The game's one door into the engine. levels/, frontend/, ads/ and game/ include this and no
// other engine header: the running engine's services in plain words, declared here and defined
// out of line (platform/eng.cpp), so a game source compiles without the engine's insides.
// scenes/ and app/ build and drive the engine, and include platform/engine.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adsdk.h"
#include "platform/behaviour.h"
#include "platform/object.h"
#include "platform/stored_value.h"

namespace coal::eng {

// -- log --------------------------------------------------------------------------------------
void log(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);

// -- time -------------------------------------------------------------------------------------
float timeScale();
void setTimeScale(float s);
float deltaTime();  // game seconds of this frame
void setFrameRateTarget(int fps);

// -- scenes and objects -----------------------------------------------------------------------
void loadScene(int index);  // replaces the loaded scene at the start of the next frame
const std::string& activeSceneName();
int activeSceneIndex();
SceneObject* findObject(std::string_view name);  // active or not, in loaded scenes
// Active objects with that tag, by the tag index (no string compares). Reuses `out`.
void findWithTag(Tag tag, std::vector<SceneObject*>& out);
void keepAlive(SceneObject& obj);  // survives the next scene load
void destroy(SceneObject& obj);

// -- tweens (game time, OutQuad easing); `done` is an operation of `owner`, or null -----------
void tweenMoveLocal(SceneObject& obj, Vec3 to, double seconds, Behaviour* owner = nullptr,
                    const char* done = nullptr);
void tweenRotateLocal(SceneObject& obj, Vec3 euler, double seconds, Behaviour* owner = nullptr,
                      const char* done = nullptr);
void tweenScaleY(SceneObject& obj, float y, double seconds, Behaviour* owner = nullptr,
                 const char* done = nullptr);
void tweenFade(Image& image, float alpha, double seconds, Behaviour* owner = nullptr,
               const char* done = nullptr);

// -- calls ------------------------------------------------------------------------------------
// Any thread: `action` runs on the main thread in this frame's posted-actions phase.
void post(std::function<void()> action);
bool onMainThread();
// Runs `b`'s operation `op` now, through the dispatch boundary.
void call(Behaviour& b, const OpInfo& op);
namespace detail {
void dispatchThrough(Behaviour* b, const char* op, void (*run)(void*), void* f);
}
// Runs f as `b`'s operation `op`: a configuration fault inside is reported, not thrown on.
template <class F>
void dispatch(Behaviour* b, const char* op, F&& f) {
    using Fn = std::remove_reference_t<F>;
    detail::dispatchThrough(
        b, op, [](void* p) { (*static_cast<Fn*>(p))(); },
        const_cast<void*>(static_cast<const void*>(std::addressof(f))));
}

// -- physics ----------------------------------------------------------------------------------
// The first solid shape along the ray; `hitObject` (may be null) gets the object it belongs to.
std::optional<phys::RayHit> rayCast(Vec3 from, Vec3 dir, float maxDistance,
                                    SceneObject** hitObject);

// -- sound, screen, device --------------------------------------------------------------------
void setAudioPause(bool paused);
bool audioPaused();
void setMultiTouch(bool on);
bool internetReachable();
void openUrl(std::string_view url);
const std::string& packageId();
void hapticSuccess();
Vec2 screenSize();

// -- the ad network ---------------------------------------------------------------------------
ads::Network& ads();

// -- stored settings --------------------------------------------------------------------------
// When no store could be opened, reads give defaults and writes are lost (the warning at
// start-up said so).
int32_t storedInt(std::string_view key, int32_t fallback = 0);
float storedFloat(std::string_view key, float fallback = 0.0f);
bool storedHas(std::string_view key);
void storeInt(std::string_view key, int32_t v);
void storeFloat(std::string_view key, float v);
const StoredValue* storedValue(std::string_view key);  // null when not stored
std::string storedText(const StoredValue& v);          // as the trace writes it
// A stored value the game cannot use is reported once per open store, by `topic`.
void warnOnce(std::string_view topic, std::string_view line);

}  // namespace coal::eng
