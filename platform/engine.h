// The headless, deterministic engine core: scene objects, behaviours, scenes, the clock,
// delayed calls, sequences, tweens, physics, audio, UI state, the stored settings and the
// simulated ad network, all driven by one frame loop.
//
// One frame (runFrame), in this order:
//   1. clock: real delta = 1/fps; game delta = real delta x time scale; playing sounds move
//      on by the real delta (a one-shot whose clip has ended stops)
//   2. the ad network's notifications due by the start of this frame
//   3. the scene requested since the last frame loads: the old scene's sounds stop, the old
//      scene goes, the new one's objects are created and enabled
//   4. fixed physics steps on game time (at most 8), each: physics-step hooks, vehicles' inputs
//      and walkers' walking, the world step, bodies and walkers onto their objects, then trigger
//      and collision contacts
//   5. first-person look: each walker's yaw onto its object, its pitch onto its camera
//   6. start hooks of behaviours that have not started (a start may activate more; they start
//      here too)
//   7. frame hooks, class by class in the game's hook order, each class in creation order
//   8. due delayed calls (in due order, first scheduled first on ties)
//   9. due sequences (game-time or real-time waits)
//  10. tweens, then their completion calls
//  11. inverse-kinematics pass (behaviours whose animator has its IK pass on)
//  12. the ad network's notifications due by the end of this frame, then actions posted to the
//      main thread
//  13. purge: what was destroyed during the frame is freed
// Every hook, contact and call reaches started, active, enabled behaviours only. Calls
// scheduled during a phase never fire in the same pass; they wait at least one frame.
#pragma once

#include <atomic>
#include <cassert>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/adsdk.h"
#include "platform/behaviour.h"
#include "platform/call_queue.h"
#include "platform/chase_camera.h"
#include "platform/device.h"
#include "platform/eng.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/quad_heap.h"
#include "platform/store.h"
#include "platform/walk_stick.h"

namespace coal {

// Where the trace goes: one line per event. Called from the main thread, or from the ad
// network's thread while the main thread waits for it.
class TraceSink {
  public:
    virtual ~TraceSink() = default;
    virtual void line(uint64_t frame, std::string_view kind, std::string_view text) = 0;
};

// Drops every line: for runs whose trace nobody reads (benchmarks, timing checks).
class NullSink final : public TraceSink {
  public:
    void line(uint64_t, std::string_view, std::string_view) override {}
};

enum class Easing : uint8_t { OutQuad };

struct SceneDef {
    std::string name;
    void (*build)(Engine&);
};

struct EngineConfig {
    int fps = 60;
    std::filesystem::path storePath;  // empty: the default path
    uint64_t firstFrame = 0;          // frame numbers go on counting across restarts
    TraceSink* trace = nullptr;
    ads::Config ads;
    bool online = true;
    bool traceActive = false;
    std::string packageId = "com.coalhaul.game";
    Vec2 screen{1920, 1080};
    float fixedStep = 0.02f;
    // Whether anything draws this engine's scenes. The scene builders dress the world in its
    // look (shapes, lamps, the driver in the cab) only then: a headless run has no use for it
    // and pays nothing for it.
    bool drawn = false;
    // The desktop's browser and rumble, where a person plays in a window; null: web addresses
    // and haptics are only traced.
    Device* device = nullptr;
    // A touch screen (the web page): the walk stick is shown to the player on foot and walks
    // them (platform/walk_stick.h).
    bool walkStick = false;
};

class Engine {
  public:
    Engine(std::vector<SceneDef> scenes, EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The running engine; game code reaches it through coal::eng. Every reference a behaviour
    // follows asks for it, so it is a load rather than a call.
    static Engine& current() {
        assert(current_ && "no engine is running");
        return *current_;
    }
    static bool running() { return current_ != nullptr; }

    // Launch: a new run (statics at their initial values), scene 0 loads in this frame.
    void launch();
    void runFrame();
    // Input reaches a started scene: a press or a call that arrives between frames, right after
    // a scene has loaded, first runs the start hooks still pending (in the frame that ran last).
    void beforeInput() { runStarts(); }
    uint64_t frame() const { return frame_; }

    // -- scenes --------------------------------------------------------------------------
    void requestScene(int buildIndex);
    // A scene has been requested and replaces the loaded ones at the start of the next frame.
    bool sceneRequested() const { return pendingScene_ >= 0; }
    int activeSceneIndex() const { return sceneIndex_; }
    const std::string& activeSceneName() const;
    const std::vector<SceneDef>& scenes() const { return scenes_; }

    // -- objects -------------------------------------------------------------------------
    // Changes with every object switched on or off, destroyed, made or moved in the tree: what
    // was found active among the objects stays so while this stays the same.
    uint64_t activityStamp() const {
        return switches_ + detail::sceneEdits.load(std::memory_order_relaxed);
    }
    SceneObject* create(std::string_view name, SceneObject* parent = nullptr,
                        std::string_view tag = {});
    template <class T>
    T* add(SceneObject& obj) {
        static_assert(alignof(T) <= 16, "behaviour pools align to 16 bytes at most");
        static detail::BehaviourPool* const pool = detail::newBehaviourPool(sizeof(T));
        void* mem = detail::behaviourMemory(pool);
        std::unique_ptr<T> b(::new (mem) T());  // goes back to its pool through Behaviour's delete
        T* raw = b.get();
        attach(obj, std::move(b));
        return raw;
    }
    void destroy(SceneObject& obj);
    void keepAlive(SceneObject& obj);
    // Null when none, freed or destroyed. Every reference followed comes here, several times a
    // frame, so the callers have it inline.
    SceneObject* get(ObjectId id) const {
        if (id.index == 0 || id.index >= objects_.size()) return nullptr;
        SceneObject* o = objects_[id.index].get();
        return o && o->id.gen == id.gen && !o->destroyed ? o : nullptr;
    }
    Behaviour* get(BehaviourId id) const {
        if (id.index == 0 || id.index >= behaviours_.size()) return nullptr;
        Behaviour* b = behaviours_[id.index].get();
        return b && b->id_.gen == id.gen && !b->destroyed_ ? b : nullptr;
    }
    SceneObject* findByName(std::string_view name) const;  // active or not, in loaded scenes
    // Active objects with that tag, by the tag index (no string compares). Reuses `out`.
    void findWithTag(Tag tag, std::vector<SceneObject*>& out) const;
    // Scene objects in creation order (destroyed ones skipped), active or not.
    template <class F>
    void forEachObject(F&& f) const {
        for (SceneObject* o : objectOrder_)
            if (!o->destroyed) f(*o);
    }
    // Behaviours in creation order (destroyed ones skipped).
    template <class F>
    void forEachBehaviour(F&& f) const {
        for (Behaviour* b : behaviourOrder_)
            if (b && !b->destroyed_) f(*b);
    }
    void setActive(SceneObject& obj, bool active);
    void setEnabled(Behaviour& b, bool enabled);

    // -- time ----------------------------------------------------------------------------
    double gameTime() const { return gameTime_; }
    double realTime() const { return realTime_; }
    float deltaTime() const { return delta_; }
    float fixedStep() const { return config_.fixedStep; }  // game seconds per physics step
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s);
    int fps() const { return config_.fps; }
    void setFrameRateTarget(int fps) { frameRateTarget_ = fps; }
    // How far game time has gone past the last physics step, as a fraction of a step: where a
    // frame drawn now shows moving bodies between their last two step poses.
    float physicsBlend() const {
        double f = physicsClock_ / config_.fixedStep;
        return static_cast<float>(f < 0 ? 0 : (f > 1 ? 1 : f));
    }
    uint64_t physicsSteps() const { return physicsSteps_; }
    int frameRateTarget() const { return frameRateTarget_; }

    void invoke(Behaviour& b, std::string_view op, double seconds);
    void invoke(Behaviour& b, const OpInfo& op, double seconds) {
        calls_.invoke(b.id(), op, gameTime_ + seconds);
    }
    void startSequence(Behaviour& b, std::string_view name);
    void startSequence(Behaviour& b, const OpInfo& sequence) { calls_.startSequence(b, sequence); }
    void post(std::function<void()> action);  // any thread; runs on the main thread this frame
    // The delayed-call and frame-hook phases on their own (benchmarks measure them apart from
    // the frame).
    void runDueCalls() { calls_.runDue(gameTime_); }
    void runFrameHooksOnly() { runFrameHooks(); }

    // -- tweens (game time, OutQuad easing); `done` is an operation of `owner`, or null ----
    void tweenMoveLocal(SceneObject& obj, Vec3 to, double seconds, Behaviour* owner = nullptr,
                        const char* done = nullptr);
    void tweenRotateLocal(SceneObject& obj, Vec3 euler, double seconds, Behaviour* owner = nullptr,
                          const char* done = nullptr);
    void tweenScaleY(SceneObject& obj, float y, double seconds, Behaviour* owner = nullptr,
                     const char* done = nullptr);
    void tweenFade(Image& image, float alpha, double seconds, Behaviour* owner = nullptr,
                   const char* done = nullptr);

    // -- dispatch boundary: runs f as `b`'s operation `op`, reporting a fault instead of
    //    letting it escape --------------------------------------------------------------
    template <class F>
    void dispatch(Behaviour* b, const char* op, F&& f) {
        dispatchAs(b ? &b->classInfo() : nullptr, op, std::forward<F>(f));
    }
    template <class F>
    void dispatchAs(const ClassInfo* cls, const char* op, F&& f) {
        Context saved = context_;
        context_ = {cls, op};
        try {
            f();
        } catch (const ConfigFault& fault) {
            reportFault(fault);
        }
        context_ = saved;
    }
    void call(Behaviour& b, const OpInfo& op, const int* arg = nullptr);
    // A button binding to `b`'s operation by name (resolved now, once).
    static Binding bindingTo(Behaviour& b, std::string_view op);
    static Binding bindingTo(Behaviour& b, std::string_view op, int arg);
    void callBinding(const Binding& binding);
    void reportFault(const ConfigFault& fault);
    // A fault out of `cls`'s hook `op` in a frame or physics pass, which sets no context of its
    // own, reported as a dispatch boundary around that hook would have reported it.
    void reportHookFault(const ConfigFault& fault, const ClassInfo& cls, const char* op) {
        const Context saved = context_;
        context_ = {&cls, op};
        reportFault(fault);
        context_ = saved;
    }
    bool onMainThread() const { return std::this_thread::get_id() == mainThread_; }
    void requireMainThread(const SceneObject& obj) const;

    // -- trace and log --------------------------------------------------------------------
    void trace(std::string_view kind, std::string_view text);
    void log(std::string_view text);
    void warning(std::string_view text);
    void error(std::string_view text);
    // The trace's name of an object: the first field path referring to it, else "NAME".
    std::string nameOf(const SceneObject& obj) const;

    // -- audio, input, device ---------------------------------------------------------------
    void playSound(AudioSource& s);
    void stopSound(AudioSource& s);
    bool audioPaused() const { return audioPaused_; }
    void setAudioPause(bool paused);
    // Playing sources move on through their clips; a one-shot stops when its clip ends.
    void advanceSounds(double seconds);
    bool multiTouch() const { return multiTouch_; }
    // The touch screen's walk stick as the input left it, for the interface to draw.
    WalkStick& walkStick() { return walkStick_; }
    const WalkStick& walkStick() const { return walkStick_; }
    void setMultiTouch(bool on);
    bool internetReachable() const { return config_.online; }
    void setOnline(bool on) {
        config_.online = on;
        if (ads_) ads_->config().online = on;
    }
    void openUrl(std::string_view url);
    const std::string& packageId() const { return config_.packageId; }
    void hapticSuccess();
    Vec2 screenSize() const { return config_.screen; }
    bool drawn() const { return config_.drawn; }
    void setScreenSize(Vec2 size) { config_.screen = size; }  // the window, when it changes
    void setTraceActive(bool on) { config_.traceActive = on; }
    // What the player's hands give the drawn view (a drag while driving orbits the chase
    // camera, C or the cab button switches to the driver's seat). Only the draw list reads it.
    ViewInput& viewInput() { return viewInput_; }
    const ViewInput& viewInput() const { return viewInput_; }

    // -- subsystems ---------------------------------------------------------------------
    SettingsStore* store() { return store_.get(); }
    ads::Network& ads() { return *ads_; }
    const ads::Network& ads() const { return *ads_; }
    phys::World& physics() { return *physics_; }
    const phys::World& physics() const { return *physics_; }
    std::optional<phys::RayHit> rayCast(Vec3 from, Vec3 dir, float maxDistance,
                                        SceneObject** hitObject) const;
    SceneObject* objectOfShape(phys::ShapeId shape) const;
    Collider* colliderOfShape(phys::ShapeId shape) const;

    // Builds the bodies and shapes of an object created while the game runs (scenes' objects
    // get theirs when the scene is built). Call it once its components are added.
    void commitPhysics(SceneObject& obj) { buildPhysics(obj); }
    // The static colliders under `root` (of every object below it with no rigid body of its own
    // or between) become the shapes of one static group body, made the first time root is
    // active once its scene stands, with everything under it then; objects added to it later
    // join it. A level's scenery is one body so, not hundreds. Each shape still names its own
    // object, and one that is switched off, moved or destroyed is taken out or moved alone.
    void gatherSolids(SceneObject& root);

    // Called by components.
    void bodyChanged(SceneObject& obj);
    void colliderChanged(Collider& c);

  private:
    friend class CallQueue;  // runs its calls in the engine's dispatch context
    // Due times are sums of float deltas; a call due "at 3 s" must fire on the frame that
    // reaches 3 s even when the sum lands a hair below it.
    static constexpr double kTimeEpsilon = 1e-7;

    struct Context {
        const ClassInfo* cls = nullptr;
        const char* op = nullptr;
    };
    struct Tween {
        enum Kind : uint8_t { Move, Rotate, ScaleY, Fade } kind;
        ObjectId target;
        double start, duration;
        Vec3 from, to;
        Quat qfrom, qto;
        BehaviourId owner;
        const OpInfo* done;
    };
    struct ShapeOwner {
        SceneObject* object;
        Collider* collider;
    };
    // The behaviours one hook goes to: live ones only, grouped into runs of one class, each
    // a step with its class's own loop over it (none for the IK pass, which calls each one),
    // and after them the step that ends the pass.
    struct HookList {
        std::vector<Behaviour*> items;
        std::vector<HookStep> steps;
        void clear();
        void split(HookRun ClassInfo::*loop);  // the steps, from items
        size_t runs() const { return steps.empty() ? 0 : steps.size() - 1; }
    };

    static bool live(const Behaviour* b) { return detail::HookAccess::live(*b); }
    // A frame or physics pass: the first step's loop, which goes on to the next step itself,
    // and so on to the end of the pass. Each step reports its own faults and goes on, so the
    // pass is one call whatever the number of classes; the list holds live behaviours only, so
    // each one is checked only once a hook has changed the world during the pass. This is what
    // every frame pays whatever the number of behaviours, so it does nothing else.
    void dispatchRuns(const HookList& list) {
        // Built before the first pass and rebuilt only before one, the steps end with the
        // step that ends the pass, so there is always a first.
        const HookStep* first = list.steps.data();
        first->each(first, listsDirty_);
    }
    template <class F>
    void dispatchEach(const HookList& list, const char* hook, F&& f) {
        for (size_t r = 0; r < list.runs(); ++r) {  // rebuilt only before a pass
            const HookStep& run = list.steps[r];
            Context saved = context_;
            context_ = {run.cls, hook};
            Behaviour* const* const end = run.end;
            Behaviour* const* i = run.begin;
            while (i < end) {
                try {
                    for (; i < end; ++i) {
                        Behaviour* b = *i;
                        if (listsDirty_ && !live(b)) [[unlikely]]
                            continue;
                        f(b);
                    }
                } catch (const ConfigFault& fault) {
                    reportFault(fault);
                    ++i;
                }
            }
            context_ = saved;
        }
    }

    void attach(SceneObject& obj, std::unique_ptr<Behaviour> b);
    void loadScene(int index);
    void awaken(SceneObject& obj);
    void activateBehaviour(Behaviour& b);
    void hierarchyChanged(SceneObject& obj, bool wasActive);
    void stopSoundsUnder(SceneObject& obj);
    void markDestroyed(SceneObject& obj);
    void purge();
    void rebuildLists();
    [[gnu::noinline]] void rebuildThenRun(const HookList& list);
    float realDelta() const { return 1.0f / static_cast<float>(config_.fps); }
    void advanceClock();
    void loadRequestedScene();
    void runPhysicsSteps();
    void physicsStep();
    void syncMovedBodies();
    void addPhysicsObject(SceneObject& obj);
    void keepWheels(const SceneObject& o, VehicleController& v);
    void applyLook();
    // In a steady frame a test and a call: the pass's first step is called from the frame
    // itself, and a rebuild is out of its way.
    void runFrameHooks() {
        if (listsDirty_) [[unlikely]]
            return rebuildThenRun(frameHooks_);
        dispatchRuns(frameHooks_);
    }
    void runIkPass();
    void runPosted();
    void buildPhysics(SceneObject& obj);
    SceneObject* groupRootOf(SceneObject& obj) const;
    void buildGroup(SceneObject& root);
    void joinGroup(SceneObject& o, phys::BodyId body, SceneObject* anchor);
    void placeGroupShapes(SceneObject& o);
    static SceneObject* anchorOf(SceneObject& o);
    // Physics follows an object's activity (and that of everything under it), and lets go of
    // its bodies and shapes when it is destroyed.
    void physicsActivity(SceneObject& obj);
    void releasePhysics(SceneObject& obj);
    void deliverContacts();
    void runTweens();
    void runStarts();
    void addTween(Tween t, Behaviour* owner, const char* done);
    void faultNaming(const ConfigFault& f, char* out, size_t n) const;

    static inline Engine* current_ = nullptr;
    std::vector<SceneDef> scenes_;
    EngineConfig config_;
    std::thread::id mainThread_;

    // Objects and behaviours in slot maps; index 0 is never used so that 0 means none.
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<uint32_t> objectGen_;
    std::vector<uint32_t> freeObjects_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
    std::vector<uint32_t> behaviourGen_;
    std::vector<uint32_t> freeBehaviours_;
    std::vector<Behaviour*> behaviourOrder_;  // creation order
    std::vector<SceneObject*> objectOrder_;   // creation order (slots are reused, so not theirs)
    uint32_t nextOrder_ = 0;
    std::vector<std::vector<SceneObject*>> byTag_;
    // The last answer of each tag's search, kept until an object is made, freed, moved to
    // another parent, switched on or off or destroyed: way-points, gauges and the bot search
    // every frame, and between such changes the answer is the same.
    struct TagFound {
        uint64_t edits = ~uint64_t{0}, switches = ~uint64_t{0};
        std::vector<SceneObject*> objects;
    };
    mutable std::vector<TagFound> tagFound_;
    uint64_t switches_ = 0;  // objects switched on or off, or destroyed
    std::vector<SceneObject*> graveyard_;
    bool listsDirty_ = true;
    HookList frameHooks_, physicsHooks_, ikHooks_;
    std::vector<Behaviour*> startList_;

    int sceneIndex_ = -1;
    int sceneSlot_ = 0;
    int pendingScene_ = -1;
    bool building_ = false;
    std::vector<SceneObject*> built_;

    uint64_t frame_ = 0;
    double gameTime_ = 0, realTime_ = 0, physicsClock_ = 0;
    float delta_ = 0, timeScale_ = 1;
    int frameRateTarget_ = -1;
    uint64_t physicsSteps_ = 0;
    uint64_t activations_ = 0;  // cameras count their activations by it
    ViewInput viewInput_;
    CallQueue calls_{*this};
    std::vector<Tween> tweens_;
    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_, postedRun_;
    std::atomic<bool> anyPosted_{false};  // posted_ holds something (set under postMutex_)
    Context context_;

    bool audioPaused_ = false;
    std::vector<ObjectId> playingSounds_;
    std::vector<std::string> unknownClips_;  // warned about once each
    bool multiTouch_ = true;
    WalkStick walkStick_;

    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<ads::Network> ads_;
    std::unique_ptr<phys::World> physics_;
    std::vector<ShapeOwner> shapeOwners_;  // by ShapeId
    std::vector<SceneObject*> physicsObjects_;
    // Of the physics objects, those the step itself moves or drives (rigid bodies, vehicles,
    // walkers), and the walkers alone: static colliders are never walked per step.
    std::vector<SceneObject*> movers_, walkers_;
    // Static and kinematic bodies whose objects moved since the step last set them; kept in
    // the physics objects' order (bodyOrder_) when they are set.
    std::vector<SceneObject*> movedBodies_;
    uint32_t nextBodyOrder_ = 0;
    std::vector<phys::TriggerEvent> triggerBatch_;  // this step's contacts, as delivered
    std::vector<phys::CollisionEvent> collisionBatch_;
    std::mutex traceMutex_;
};

// The running engine, for scenes/ and app/; game code goes through platform/eng.h.
namespace eng {
inline Engine& e() {
    return Engine::current();
}
}  // namespace eng

}  // namespace coal
