/*
 * Forwards the game's free functions to the running engine, which is fetched again on each call,
 * so no state is kept here and an engine must exist first. The settings functions also cope with
 * an engine that has no open store.
 */
#include "platform/eng.h"

#include "platform/engine.h"

namespace coal::eng {

void log(std::string_view t) {
    e().log(t);
}
void warning(std::string_view t) {
    e().warning(t);
}
void error(std::string_view t) {
    e().error(t);
}

float timeScale() {
    return e().timeScale();
}
// The clock multiplies each frame's real time by this scale: at 0.5, a 0.02 s frame advances game
// time by 0.01 s.
void setTimeScale(float s) {
    e().setTimeScale(s);
}
float deltaTime() {
    return e().deltaTime();
}
void setFrameRateTarget(int f) {
    e().setFrameRateTarget(f);
}

// Only records the index, so a later request replaces one still pending. An index outside the
// scene table is logged as an error and leaves the pending request alone.
void loadScene(int index) {
    e().requestScene(index);
}
const std::string& activeSceneName() {
    return e().activeSceneName();
}
int activeSceneIndex() {
    return e().activeSceneIndex();
}
// Scans in creation order, so the oldest of several objects sharing a name wins; destroyed ones
// are skipped, and no match gives null.
SceneObject* findObject(std::string_view name) {
    return e().findByName(name);
}
void findWithTag(Tag t, std::vector<SceneObject*>& out) {
    e().findWithTag(t, out);
}
// Marks the whole tree from the topmost parent down, so keeping a child also keeps its parents and
// siblings.
void keepAlive(SceneObject& o) {
    e().keepAlive(o);
}
// Sounds stop and the object and its children are marked destroyed at once, but their memory is
// freed only at a later purge.
void destroy(SceneObject& o) {
    e().destroy(o);
}

// A tween whose target has been destroyed is dropped at the next purge.
void tweenMoveLocal(SceneObject& obj, Vec3 to, double seconds, Behaviour* owner, const char* done) {
    e().tweenMoveLocal(obj, to, seconds, owner, done);
}
void tweenRotateLocal(SceneObject& obj, Vec3 euler, double seconds, Behaviour* owner,
                      const char* done) {
    e().tweenRotateLocal(obj, euler, seconds, owner, done);
}
void tweenScaleY(SceneObject& obj, float y, double seconds, Behaviour* owner, const char* done) {
    e().tweenScaleY(obj, y, seconds, owner, done);
}
void tweenFade(Image& image, float alpha, double seconds, Behaviour* owner, const char* done) {
    e().tweenFade(image, alpha, seconds, owner, done);
}

void post(std::function<void()> action) {
    e().post(std::move(action));
}
bool onMainThread() {
    return e().onMainThread();
}
void call(Behaviour& b, const OpInfo& op) {
    e().call(b, op);
}
// The plain function and pointer pair lets the header's template stay free of engine types. `f`
// points at the caller's own callable, so it must run before this returns.
void detail::dispatchThrough(Behaviour* b, const char* op, void (*run)(void*), void* f) {
    e().dispatch(b, op, [&] { run(f); });
}

std::optional<phys::RayHit> rayCast(Vec3 from, Vec3 dir, float maxDistance,
                                    SceneObject** hitObject) {
    return e().rayCast(from, dir, maxDistance, hitObject);
}

void setAudioPause(bool p) {
    e().setAudioPause(p);
}
bool audioPaused() {
    return e().audioPaused();
}
void setMultiTouch(bool on) {
    e().setMultiTouch(on);
}
bool internetReachable() {
    return e().internetReachable();
}
void openUrl(std::string_view url) {
    e().openUrl(url);
}
const std::string& packageId() {
    return e().packageId();
}
void hapticSuccess() {
    e().hapticSuccess();
}
Vec2 screenSize() {
    return e().screenSize();
}

ads::Network& ads() {
    return e().ads();
}

int32_t storedInt(std::string_view key, int32_t fallback) {
    SettingsStore* s = e().store();
    return s ? s->getInt(key, fallback) : fallback;
}
float storedFloat(std::string_view key, float fallback) {
    SettingsStore* s = e().store();
    return s ? s->getFloat(key, fallback) : fallback;
}
// A missing store and a missing key both give false.
bool storedHas(std::string_view key) {
    SettingsStore* s = e().store();
    return s && s->has(key);
}
void storeInt(std::string_view key, int32_t v) {
    if (SettingsStore* s = e().store()) s->setInt(key, v);
}
void storeFloat(std::string_view key, float v) {
    if (SettingsStore* s = e().store()) s->setFloat(key, v);
}
const StoredValue* storedValue(std::string_view key) {
    SettingsStore* s = e().store();
    return s ? s->find(key) : nullptr;
}
// Formatting needs no open store, so the engine is not asked.
std::string storedText(const StoredValue& v) {
    return SettingsStore::format(v);
}
void warnOnce(std::string_view topic, std::string_view line) {
    if (SettingsStore* s = e().store()) s->warnOnce(topic, line);
}

}  // namespace coal::eng
