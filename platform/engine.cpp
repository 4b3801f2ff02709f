#include "platform/engine.h"

#include <algorithm>
#include <cassert>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace coal {

namespace {
Engine* gEngine = nullptr;
// Due times are sums of float deltas; a call due "at 3 s" must fire on the frame that reaches
// 3 s even when the sum lands a hair below it.
constexpr double kTimeEpsilon = 1e-7;

const char* onOff(bool b) {
    return b ? "on" : "off";
}

}  // namespace

Engine& Engine::current() {
    assert(gEngine && "no engine is running");
    return *gEngine;
}

bool Engine::running() {
    return gEngine != nullptr;
}

Engine::Engine(std::vector<SceneDef> scenes, EngineConfig config)
    : scenes_(std::move(scenes)), config_(std::move(config)) {
    assert(!gEngine && "only one engine runs at a time");
    gEngine = this;
    mainThread_ = std::this_thread::get_id();
    objects_.emplace_back();  // slot 0 means none
    objectGen_.push_back(0);
    behaviours_.emplace_back();
    behaviourGen_.push_back(0);
    shapeOwners_.push_back({nullptr, nullptr});
    delayed_.reserve(256);
    triggerBatch_.reserve(64);
    collisionBatch_.reserve(64);
    sequences_.reserve(64);
    tweens_.reserve(64);
    posted_.reserve(16);
    postedRun_.reserve(16);
    frame_ = config_.firstFrame;
}

Engine::~Engine() {
    for (Running& r : sequences_)
        r.handle.destroy();
    sequences_.clear();
    // Behaviours go first: their destructors may still look at objects.
    for (auto& b : behaviours_)
        b.reset();
    objects_.clear();
    ads_.reset();
    physics_.reset();
    store_.reset();
    gEngine = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Launch and frames

void Engine::launch() {
    resetStatics();
    physics_ = std::make_unique<phys::World>();
    ads_ = std::make_unique<ads::Network>([this](std::string_view t) { trace("ad", t); },
                                          [this](std::function<void()> a) { post(std::move(a)); });
    ads_->config() = config_.ads;
    ads_->config().online = config_.online;
    std::filesystem::path path =
        config_.storePath.empty() ? SettingsStore::defaultPath() : config_.storePath;
    store_ = SettingsStore::open(path, [this](std::string_view w) { warning(w); });
    if (store_)
        store_->setObserver([this](std::string_view key, std::string_view value) {
            char buf[512];
            std::snprintf(buf, sizeof buf, "%.*s=%.*s", static_cast<int>(key.size()), key.data(),
                          static_cast<int>(value.size()), value.data());
            trace("store", buf);
        });
    loadScene(0);
}

void Engine::runFrame() {
    ++frame_;
    float realDelta = 1.0f / static_cast<float>(config_.fps);
    realTime_ += realDelta;
    delta_ = realDelta * timeScale_;
    gameTime_ += delta_;
    ads_->pump(realTime_ - realDelta);  // keep request times on the frame they were made in

    // A scene requested during the last frame (or between frames) replaces the old one now, so
    // that the new scene has started by the end of this, its first frame.
    if (pendingScene_ >= 0) {
        int index = pendingScene_;
        pendingScene_ = -1;
        loadScene(index);
    }

    if (listsDirty_) rebuildLists();
    physicsClock_ += delta_;
    int steps = 0;
    while (physicsClock_ + kTimeEpsilon >= config_.fixedStep && steps < 8) {
        physicsClock_ -= config_.fixedStep;
        physicsStep();
        ++steps;
    }

    runStarts();

    for (size_t i = 0; i < frameList_.size(); ++i) {
        Behaviour* b = frameList_[i];
        if (b->destroyed_ || !b->started_ || !b->activeAndEnabled()) continue;
        Context saved = context_;
        context_ = {&b->classInfo(), "frame"};
        try {
            b->onFrame();
        } catch (const ConfigFault& f) {
            reportFault(f);
        }
        context_ = saved;
    }

    runDelayed();
    runSequences();
    runTweens();

    for (size_t i = 0; i < ikList_.size(); ++i) {
        Behaviour* b = ikList_[i];
        if (b->destroyed_ || !b->started_ || !b->activeAndEnabled()) continue;
        Animator* a = b->object().animator.get();
        if (!a || !a->enabled || !a->ikPass) continue;
        dispatch(b, "ik-pass", [b] { b->onIkPass(); });
    }

    ads_->pump(realTime_);
    {
        std::lock_guard lock(postMutex_);
        postedRun_.swap(posted_);
    }
    for (auto& action : postedRun_)
        dispatch(nullptr, "posted", action);
    postedRun_.clear();

    purge();
}

// ---------------------------------------------------------------------------------------------
// Scenes

void Engine::runStarts() {
    if (listsDirty_) rebuildLists();
    // Start hooks may activate objects whose behaviours join the list; they start here too.
    for (size_t i = 0; i < startList_.size(); ++i) {
        Behaviour* b = startList_[i];
        if (b->destroyed_ || b->started_ || !b->activeAndEnabled()) continue;
        b->started_ = true;
        dispatch(b, "start", [b] { b->onStart(); });
    }
    startList_.clear();
}

void Engine::requestScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes_.size())) {
        char buf[160];
        std::snprintf(buf, sizeof buf,
                      "scene %d is not in the scene table (%zu scenes); the load was ignored",
                      buildIndex, scenes_.size());
        error(buf);
        return;
    }
    pendingScene_ = buildIndex;
}

const std::string& Engine::activeSceneName() const {
    static const std::string none;
    return sceneIndex_ >= 0 ? scenes_[static_cast<size_t>(sceneIndex_)].name : none;
}

void Engine::loadScene(int index) {
    // Everything of the old scene goes, with its behaviours' delayed calls, sequences and
    // sounds. Every sound stops before anything goes, so each is named while all the fields
    // that could name it are still there.
    auto oldRoot = [this](const SceneObject* o) {
        return o && !o->destroyed && o->scene == sceneSlot_ && !o->parent();
    };
    for (SceneObject* o : objectOrder_)
        if (oldRoot(o)) stopSoundsUnder(*o);
    for (size_t i = 1; i < objects_.size(); ++i) {
        SceneObject* o = objects_[i].get();
        if (oldRoot(o)) markDestroyed(*o);
    }
    purge();
    ++sceneSlot_;
    sceneIndex_ = index;
    building_ = true;
    built_.clear();
    scenes_[static_cast<size_t>(index)].build(*this);
    building_ = false;
    for (SceneObject* o : built_)
        buildPhysics(*o);
    // Hooks run once the whole scene stands, so every field is filled when they run.
    std::vector<SceneObject*> roots;
    for (SceneObject* o : built_)
        if (!o->parent()) roots.push_back(o);
    built_.clear();
    for (SceneObject* o : roots)
        if (!o->destroyed) awaken(*o);
    char buf[160];
    std::snprintf(buf, sizeof buf, "%d \"%s\"", index,
                  scenes_[static_cast<size_t>(index)].name.c_str());
    trace("scene", buf);
}

// ---------------------------------------------------------------------------------------------
// Objects and behaviours

SceneObject* Engine::create(std::string_view name, SceneObject* parent, std::string_view tag) {
    uint32_t index;
    if (!freeObjects_.empty()) {
        index = freeObjects_.back();
        freeObjects_.pop_back();
    } else {
        index = static_cast<uint32_t>(objects_.size());
        objects_.emplace_back();
        objectGen_.push_back(0);
    }
    auto obj = std::make_unique<SceneObject>();
    obj->id = {index, ++objectGen_[index]};
    obj->name.assign(name);
    obj->tag = Tag::of(tag);
    obj->scene = sceneSlot_;
    SceneObject* raw = obj.get();
    objects_[index] = std::move(obj);
    objectOrder_.push_back(raw);
    if (parent) {
        raw->setParent(parent);
        raw->scene = parent->scene;
    }
    if (byTag_.size() <= raw->tag.id) byTag_.resize(raw->tag.id + 1u);
    byTag_[raw->tag.id].push_back(raw);
    if (building_) built_.push_back(raw);
    return raw;
}

void Engine::attach(SceneObject& obj, std::unique_ptr<Behaviour> b) {
    uint32_t index;
    if (!freeBehaviours_.empty()) {
        index = freeBehaviours_.back();
        freeBehaviours_.pop_back();
    } else {
        index = static_cast<uint32_t>(behaviours_.size());
        behaviours_.emplace_back();
        behaviourGen_.push_back(0);
    }
    b->id_ = {index, ++behaviourGen_[index]};
    b->object_ = &obj;
    b->order_ = nextOrder_++;
    Behaviour* raw = b.get();
    behaviours_[index] = std::move(b);
    obj.behaviours_.push_back(raw);
    behaviourOrder_.push_back(raw);
    listsDirty_ = true;
    // Added to a live object outside scene building: its hooks run now.
    if (!building_ && obj.activeInHierarchy()) activateBehaviour(*raw);
}

SceneObject* Engine::get(ObjectId id) const {
    if (id.index == 0 || id.index >= objects_.size()) return nullptr;
    SceneObject* o = objects_[id.index].get();
    return o && o->id.gen == id.gen && !o->destroyed ? o : nullptr;
}

Behaviour* Engine::get(BehaviourId id) const {
    if (id.index == 0 || id.index >= behaviours_.size()) return nullptr;
    Behaviour* b = behaviours_[id.index].get();
    return b && b->id_.gen == id.gen && !b->destroyed_ ? b : nullptr;
}

SceneObject* Engine::findByName(std::string_view name) const {
    for (SceneObject* o : objectOrder_)
        if (!o->destroyed && o->name == name) return o;
    return nullptr;
}

void Engine::findWithTag(Tag tag, std::vector<SceneObject*>& out) const {
    out.clear();
    if (tag.id >= byTag_.size()) return;
    for (SceneObject* o : byTag_[tag.id])
        if (o->activeInHierarchy() && !o->destroyed) out.push_back(o);
}

void Engine::awaken(SceneObject& obj) {
    if (!obj.activeInHierarchy()) return;
    for (size_t i = 0; i < obj.behaviours_.size(); ++i)
        activateBehaviour(*obj.behaviours_[i]);
    if (!obj.awakened && !obj.destroyed) {
        obj.awakened = true;
        if (obj.sound && obj.sound->playOnStart) playSound(*obj.sound);
    }
    for (size_t i = 0; i < obj.children_.size(); ++i)
        awaken(*obj.children_[i]);
}

void Engine::activateBehaviour(Behaviour& b) {
    if (b.destroyed_) return;
    if (!b.created_) {
        b.created_ = true;
        dispatch(&b, "create", [&b] { b.onCreate(); });
    }
    if (b.destroyed_ || !b.activeAndEnabled()) return;
    dispatch(&b, "enable", [&b] { b.onEnable(); });
    if (!b.started_) startList_.push_back(&b);
    listsDirty_ = true;
}

void Engine::requireMainThread(const SceneObject& obj) const {
    if (!onMainThread())
        throw ConfigFault::format("scene object \"%s\" used off the main thread", obj.name.c_str());
}

void Engine::setActive(SceneObject& obj, bool active) {
    requireMainThread(obj);
    if (obj.activeSelf_ == active || obj.destroyed) return;
    bool was = obj.activeInHierarchy_;
    obj.activeSelf_ = active;
    obj.refreshHierarchy(obj.parent_ ? obj.parent_->activeInHierarchy_ : true);
    if (config_.traceActive) {
        std::string n = nameOf(obj);
        n += active ? " on" : " off";
        trace("active", n);
    }
    hierarchyChanged(obj, was);
}

void Engine::hierarchyChanged(SceneObject& obj, bool wasActive) {
    bool now = obj.activeInHierarchy_;
    if (now == wasActive) return;
    // Physics follows first, so that hooks see the world as it now stands.
    struct Walk {
        static void physics(Engine& e, SceneObject& o) {
            if (o.physBody && (o.body || o.parent_ == nullptr || !o.parent_->physBody ||
                               o.parent_->physBody != o.physBody))
                e.physics_->setBodyActive(o.physBody, o.activeInHierarchy_);
            for (auto& c : o.colliders)
                if (c->shape)
                    e.physics_->setShapeEnabled(c->shape, c->enabled && o.activeInHierarchy_);
            if (o.walker && o.walker->character)
                e.physics_->setCharacterActive(o.walker->character, o.activeInHierarchy_);
            for (SceneObject* ch : o.children_)
                physics(e, *ch);
        }
    };
    if (!building_) Walk::physics(*this, obj);
    if (building_) return;
    listsDirty_ = true;
    if (now) {
        awaken(obj);
    } else {
        struct Off {
            static void run(Engine& e, SceneObject& o) {
                for (Behaviour* b : o.behaviours_)
                    if (b->created_ && b->enabled_ && !b->destroyed_)
                        e.dispatch(b, "disable", [b] { b->onDisable(); });
                for (SceneObject* ch : o.children_)
                    if (ch->activeSelf_) run(e, *ch);
            }
        };
        Off::run(*this, obj);
    }
}

void Engine::setEnabled(Behaviour& b, bool enabled) {
    if (b.enabled_ == enabled) return;
    b.enabled_ = enabled;
    listsDirty_ = true;
    if (!b.object_->activeInHierarchy() || building_) return;
    if (enabled)
        activateBehaviour(b);
    else
        dispatch(&b, "disable", [&b] { b.onDisable(); });
}

void Engine::destroy(SceneObject& obj) {
    if (obj.destroyed) return;
    // Names first: the fields that name a sound belong to behaviours that are about to go.
    stopSoundsUnder(obj);
    markDestroyed(obj);
}

void Engine::stopSoundsUnder(SceneObject& obj) {
    if (obj.destroyed) return;
    if (obj.sound && obj.sound->playing) stopSound(*obj.sound);
    for (SceneObject* c : obj.children_)
        stopSoundsUnder(*c);
}

void Engine::markDestroyed(SceneObject& obj) {
    if (obj.destroyed) return;
    for (SceneObject* c : obj.children_)
        markDestroyed(*c);
    obj.destroyed = true;
    for (Behaviour* b : obj.behaviours_) {
        b->destroyed_ = true;
        listsDirty_ = true;
    }
    if (obj.physBody && physics_) {
        if (obj.body || !obj.parent_ || obj.parent_->physBody != obj.physBody)
            physics_->removeBody(obj.physBody);
        obj.physBody = 0;
    }
    if (obj.walker && obj.walker->character && physics_) {
        physics_->removeCharacter(obj.walker->character);
        obj.walker->character = 0;
    }
    for (auto& c : obj.colliders)
        if (c->shape < shapeOwners_.size()) shapeOwners_[c->shape] = {nullptr, nullptr};
    graveyard_.push_back(&obj);
}

void Engine::keepAlive(SceneObject& obj) {
    SceneObject* root = &obj;
    while (root->parent_)
        root = root->parent_;
    struct Mark {
        static void run(SceneObject& o) {
            o.scene = -1;
            for (SceneObject* c : o.children())
                run(*c);
        }
    };
    Mark::run(*root);
}

// Frees what was destroyed, at a point where nothing refers to it any more.
void Engine::purge() {
    if (graveyard_.empty()) return;
    // Sequences and delayed calls of the dead go with them.
    for (size_t i = 0; i < sequences_.size();) {
        if (!get(sequences_[i].owner)) {
            sequences_[i].handle.destroy();
            sequences_.erase(sequences_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    auto deadCall = [this](const Delayed& d) { return get(d.owner) == nullptr; };
    if (std::any_of(delayed_.begin(), delayed_.end(), deadCall)) {
        delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), deadCall), delayed_.end());
        detail::quadHeapify(delayed_);
    }
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                                 [this](const Tween& t) { return get(t.target) == nullptr; }),
                  tweens_.end());
    // Behaviours waiting to start may be among the dead (a scene replaced before its first
    // frame): forget them before they are freed.
    startList_.erase(std::remove_if(startList_.begin(), startList_.end(),
                                    [](const Behaviour* b) { return b->destroyed_; }),
                     startList_.end());
    std::vector<SceneObject*> dead;
    dead.swap(graveyard_);
    for (SceneObject* o : dead) {
        auto& tagList = byTag_[o->tag.id];
        tagList.erase(std::remove(tagList.begin(), tagList.end(), o), tagList.end());
        for (Behaviour* b : o->behaviours_) {
            auto it = std::find(behaviourOrder_.begin(), behaviourOrder_.end(), b);
            if (it != behaviourOrder_.end()) behaviourOrder_.erase(it);
            uint32_t bi = b->id_.index;
            ++behaviourGen_[bi];
            behaviours_[bi].reset();
            freeBehaviours_.push_back(bi);
        }
        o->behaviours_.clear();
    }
    for (SceneObject* o : dead) {
        if (o->parent_ && !o->parent_->destroyed) {
            auto& s = o->parent_->children_;
            s.erase(std::remove(s.begin(), s.end(), o), s.end());
        }
    }
    auto isDead = [](SceneObject* o) { return o->destroyed; };
    physicsObjects_.erase(std::remove_if(physicsObjects_.begin(), physicsObjects_.end(), isDead),
                          physicsObjects_.end());
    objectOrder_.erase(std::remove_if(objectOrder_.begin(), objectOrder_.end(), isDead),
                       objectOrder_.end());
    for (SceneObject* o : dead) {
        uint32_t idx = o->id.index;
        ++objectGen_[idx];
        objects_[idx].reset();
        freeObjects_.push_back(idx);
    }
    listsDirty_ = true;
}

void Engine::rebuildLists() {
    listsDirty_ = false;
    frameList_.clear();
    physicsList_.clear();
    ikList_.clear();
    for (Behaviour* b : behaviourOrder_) {
        if (b->destroyed_ || !b->activeAndEnabled()) continue;
        uint32_t h = b->classInfo().hooks;
        if (h & kHookFrame) frameList_.push_back(b);
        if (h & kHookPhysics) physicsList_.push_back(b);
        if (h & kHookIk) ikList_.push_back(b);
    }
    // Class by class keeps each class's code hot during its run; inside a class, creation
    // order.
    auto byClass = [](const Behaviour* a, const Behaviour* b) {
        int ca = a->classInfo().order, cb = b->classInfo().order;
        return ca != cb ? ca < cb : a->order_ < b->order_;
    };
    std::stable_sort(frameList_.begin(), frameList_.end(), byClass);
    std::stable_sort(physicsList_.begin(), physicsList_.end(), byClass);
}

// ---------------------------------------------------------------------------------------------
// Time, delayed calls and sequences

void Engine::setTimeScale(float s) {
    if (s == timeScale_) return;
    timeScale_ = s;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(s));
    trace("timescale", buf);
}

void Engine::invoke(Behaviour& b, std::string_view op, double seconds) {
    const OpInfo* info = b.classInfo().op(op);
    if (!info || !info->call)
        throw ConfigFault::format("%s has no operation named %.*s", b.classInfo().name,
                                  static_cast<int>(op.size()), op.data());
    invoke(b, *info, seconds);
}

void Engine::runDelayed() {
    const uint64_t limit = delayedOrder_;  // calls scheduled while firing wait for the next frame
    const double now = gameTime_ + kTimeEpsilon;
    while (!delayed_.empty() && delayed_.front().due <= now && delayed_.front().order < limit) {
        Delayed d = detail::quadHeapPop(delayed_);
        Behaviour* b = get(d.owner);
        if (!b) continue;
        Context saved = context_;
        context_ = {&b->classInfo(), d.op->name};
        try {
            d.op->call(b);
        } catch (const ConfigFault& f) {
            reportFault(f);
        }
        context_ = saved;
    }
}

void Engine::startSequence(Behaviour& b, std::string_view name) {
    const OpInfo* info = b.classInfo().op(name);
    if (!info || !info->sequence)
        throw ConfigFault::format("%s has no sequence named %.*s", b.classInfo().name,
                                  static_cast<int>(name.size()), name.data());
    Context saved = context_;
    context_ = {&b.classInfo(), info->name};
    Sequence::Handle h = info->sequence(&b).release();
    context_ = saved;
    if (h.done()) {
        h.destroy();
        return;
    }
    sequences_.push_back({h, b.id_, info});
}

void Engine::runSequences() {
    size_t n = sequences_.size();  // sequences started now get their first wait checked next frame
    for (size_t i = 0; i < n;) {
        Running& r = sequences_[i];
        auto& p = r.handle.promise();
        double now = p.realTime ? realTime_ : gameTime_;
        if (p.wake > now + kTimeEpsilon || !get(r.owner)) {
            ++i;
            continue;
        }
        Context saved = context_;
        context_ = {r.op->owner, r.op->name};
        Sequence::Handle h = r.handle;
        h.resume();
        context_ = saved;
        if (h.done()) {
            h.destroy();
            sequences_.erase(sequences_.begin() + static_cast<long>(i));
            --n;
        } else {
            ++i;
        }
    }
}

void Engine::post(std::function<void()> action) {
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(action));
}

// ---------------------------------------------------------------------------------------------
// Tweens

namespace {
float outQuad(float t) {
    return 1 - (1 - t) * (1 - t);
}
}  // namespace

void Engine::addTween(Tween t, Behaviour* owner, const char* done) {
    t.start = gameTime_;
    t.owner = owner ? owner->id_ : BehaviourId{};
    t.done = nullptr;
    if (owner && done) {
        t.done = owner->classInfo().op(done);
        if (!t.done || !t.done->call)
            throw ConfigFault::format("%s has no operation named %s", owner->classInfo().name,
                                      done);
    }
    tweens_.push_back(t);
}

void Engine::tweenMoveLocal(SceneObject& obj, Vec3 to, double seconds, Behaviour* owner,
                            const char* done) {
    Tween t{};
    t.kind = Tween::Move;
    t.target = obj.id;
    t.duration = seconds;
    t.from = obj.position;
    t.to = to;
    addTween(t, owner, done);
}

void Engine::tweenRotateLocal(SceneObject& obj, Vec3 euler, double seconds, Behaviour* owner,
                              const char* done) {
    Tween t{};
    t.kind = Tween::Rotate;
    t.target = obj.id;
    t.duration = seconds;
    t.qfrom = obj.rotation;
    t.qto = Quat::fromEuler(euler);
    addTween(t, owner, done);
}

void Engine::tweenScaleY(SceneObject& obj, float y, double seconds, Behaviour* owner,
                         const char* done) {
    Tween t{};
    t.kind = Tween::ScaleY;
    t.target = obj.id;
    t.duration = seconds;
    t.from = {0, obj.scale.y, 0};
    t.to = {0, y, 0};
    addTween(t, owner, done);
}

void Engine::tweenFade(Image& image, float alpha, double seconds, Behaviour* owner,
                       const char* done) {
    Tween t{};
    t.kind = Tween::Fade;
    t.target = image.owner->id;
    t.duration = seconds;
    t.from = {image.alpha, 0, 0};
    t.to = {alpha, 0, 0};
    addTween(t, owner, done);
}

void Engine::runTweens() {
    size_t n = tweens_.size();
    for (size_t i = 0; i < n;) {
        Tween t = tweens_[i];
        SceneObject* o = get(t.target);
        if (!o) {
            tweens_.erase(tweens_.begin() + static_cast<long>(i));
            --n;
            continue;
        }
        double raw = t.duration > 0 ? (gameTime_ - t.start) / t.duration : 1.0;
        bool finished = raw + kTimeEpsilon >= 1.0;
        float k = finished ? 1.0f : outQuad(static_cast<float>(raw < 0 ? 0 : raw));
        switch (t.kind) {
            case Tween::Move:
                o->position = t.from + (t.to - t.from) * k;
                break;
            case Tween::Rotate:
                o->rotation = finished ? t.qto : Quat::slerp(t.qfrom, t.qto, k);
                break;
            case Tween::ScaleY:
                o->scale.y = t.from.y + (t.to.y - t.from.y) * k;
                break;
            case Tween::Fade:
                if (o->image) o->image->alpha = t.from.x + (t.to.x - t.from.x) * k;
                break;
        }
        if (!finished) {
            ++i;
            continue;
        }
        tweens_.erase(tweens_.begin() + static_cast<long>(i));
        --n;
        if (t.done)
            if (Behaviour* b = get(t.owner)) call(*b, *t.done);
    }
}

// ---------------------------------------------------------------------------------------------
// Dispatch and faults

void Engine::call(Behaviour& b, const OpInfo& op, const int* arg) {
    dispatch(&b, op.name, [&] {
        if (op.call)
            op.call(&b);
        else if (op.callInt)
            op.callInt(&b, arg ? *arg : 0);
        else if (op.sequence)
            startSequence(b, op.name);
    });
}

Binding Engine::bindingTo(Behaviour& b, std::string_view op) {
    const OpInfo* info = b.classInfo().op(op);
    if (!info)
        throw ConfigFault::format("%s has no operation named %.*s", b.classInfo().name,
                                  static_cast<int>(op.size()), op.data());
    return Binding{b.id(), info, 0, false};
}

Binding Engine::bindingTo(Behaviour& b, std::string_view op, int arg) {
    Binding bind = bindingTo(b, op);
    bind.arg = arg;
    bind.hasArg = true;
    return bind;
}

void Engine::callBinding(const Binding& binding) {
    Behaviour* b = get(binding.target);
    if (!b || !binding.op) return;
    call(*b, *binding.op, binding.hasArg ? &binding.arg : nullptr);
}

void Engine::faultNaming(const ConfigFault& f, char* out, size_t n) const {
    out[0] = 0;
    if (!f.where()) return;
    auto inside = [&](const void* base, size_t size) {
        auto p = static_cast<const char*>(f.where());
        auto b = static_cast<const char*>(base);
        return p >= b && p < b + size;
    };
    auto name = [&](const char* cls, const FieldInfo& fi) {
        if (f.index() >= 0)
            std::snprintf(out, n, "%s.%s[%d] ", cls, fi.name, f.index());
        else
            std::snprintf(out, n, "%s.%s ", cls, fi.name);
    };
    for (const ClassInfo* c : allClasses())
        for (const FieldInfo& fi : c->fields)
            if (fi.isStatic && inside(fi.address(nullptr), fi.size)) return name(c->name, fi);
    for (Behaviour* b : behaviourOrder_) {
        if (!b) continue;
        const ClassInfo& c = b->classInfo();
        for (const FieldInfo& fi : c.fields)
            if (!fi.isStatic && inside(fi.address(b), fi.size)) return name(c.name, fi);
    }
}

void Engine::reportFault(const ConfigFault& fault) {
    char field[200];
    faultNaming(fault, field, sizeof field);
    char buf[512];
    std::snprintf(buf, sizeof buf, "%s.%s: %s%s", context_.cls ? context_.cls->name : "engine",
                  context_.op ? context_.op : "?", field, fault.what());
    trace("fault", buf);
}

// ---------------------------------------------------------------------------------------------
// Trace, log and the naming rule

void Engine::trace(std::string_view kind, std::string_view text) {
    if (!config_.trace) return;
    std::lock_guard lock(traceMutex_);
    config_.trace->line(frame_, kind, text);
}

void Engine::log(std::string_view text) {
    trace("log", text);
}
void Engine::warning(std::string_view text) {
    trace("warning", text);
}
void Engine::error(std::string_view text) {
    trace("error", text);
}

std::string Engine::nameOf(const SceneObject& obj) const {
    for (Behaviour* b : behaviourOrder_) {
        if (!b || b->destroyed_) continue;
        const ClassInfo& c = b->classInfo();
        for (const FieldInfo& fi : c.fields) {
            if (fi.isStatic) continue;
            void* addr = fi.address(b);
            if (fi.kind == FieldKind::Object) {
                if (static_cast<ObjRef*>(addr)->id() == obj.id)
                    return std::string(c.name) + "." + fi.name;
            } else if (fi.kind == FieldKind::ObjectArray) {
                auto& items = static_cast<ObjArray*>(addr)->items();
                for (size_t i = 0; i < items.size(); ++i)
                    if (items[i].id() == obj.id)
                        return std::string(c.name) + "." + fi.name + "[" + std::to_string(i) + "]";
            } else if (fi.kind == FieldKind::Component && fi.objectOf) {
                if (fi.objectOf(addr) == &obj) return std::string(c.name) + "." + fi.name;
            }
        }
    }
    return "\"" + obj.name + "\"";
}

// ---------------------------------------------------------------------------------------------
// Audio, input, device

void Engine::playSound(AudioSource& s) {
    if (s.owner) requireMainThread(*s.owner);
    s.playing = true;
    trace("sound", "play " + nameOf(*s.owner));
}

void Engine::stopSound(AudioSource& s) {
    if (s.owner) requireMainThread(*s.owner);
    if (!s.playing) return;
    s.playing = false;
    trace("sound", "stop " + nameOf(*s.owner));
}

void Engine::setAudioPause(bool paused) {
    if (audioPaused_ == paused) return;
    audioPaused_ = paused;
    trace("audio-pause", onOff(paused));
}

void Engine::setMultiTouch(bool on) {
    if (multiTouch_ == on) return;
    multiTouch_ = on;
    trace("multitouch", onOff(on));
}

void Engine::openUrl(std::string_view url) {
    trace("url", url);
}
void Engine::hapticSuccess() {
    trace("haptic", "success");
}

namespace eng {
int32_t storedInt(std::string_view key, int32_t fallback) {
    SettingsStore* s = e().store();
    return s ? s->getInt(key, fallback) : fallback;
}
float storedFloat(std::string_view key, float fallback) {
    SettingsStore* s = e().store();
    return s ? s->getFloat(key, fallback) : fallback;
}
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
}  // namespace eng

// ---------------------------------------------------------------------------------------------
// Physics: scene objects onto bodies and shapes

namespace {
phys::Pose poseOf(const SceneObject& o) {
    return {o.worldPosition(), o.worldRotation()};
}

phys::ShapeDesc shapeOf(const Collider& c, const SceneObject& bodyObj) {
    phys::ShapeDesc d;
    d.kind = c.kind;
    d.size = c.size;
    d.triangles = c.triangles;
    d.trigger = c.trigger;
    d.enabled = c.enabled && c.owner->activeInHierarchy();
    // Shapes of child objects sit where the child sits relative to the body.
    Quat inv = bodyObj.worldRotation().conjugate();
    Vec3 rel = inv.rotate(c.owner->worldPosition() - bodyObj.worldPosition());
    Quat relRot = inv * c.owner->worldRotation();
    d.center = rel + relRot.rotate(c.center);
    d.rotation = relRot;
    return d;
}
}  // namespace

void Engine::buildPhysics(SceneObject& obj) {
    if (obj.physBody || obj.destroyed) return;
    SceneObject* bodyOwner = nullptr;
    for (SceneObject* p = obj.parent_; p; p = p->parent_)
        if (p->body) {
            bodyOwner = p;
            break;
        }
    if (bodyOwner) {
        if (!bodyOwner->physBody) buildPhysics(*bodyOwner);
        if (obj.body == nullptr) return;  // built with its body owner
    }
    if (!obj.body && obj.colliders.empty() && !obj.walker) return;
    if (obj.walker) {
        phys::CharacterDesc d;
        d.pose = poseOf(obj);
        obj.walker->character = physics_->addCharacter(d);
        if (!obj.activeInHierarchy()) physics_->setCharacterActive(obj.walker->character, false);
        physicsObjects_.push_back(&obj);
        if (!obj.body && obj.colliders.empty()) return;
    }
    phys::Motion motion = !obj.body             ? phys::Motion::Static
                          : obj.body->kinematic ? phys::Motion::Kinematic
                                                : phys::Motion::Dynamic;
    // Wheels attach to a moving body only; a vehicle that starts held still is built dynamic
    // and held once its wheels are on.
    phys::Motion built = obj.vehicle ? phys::Motion::Dynamic : motion;
    phys::BodyId body = physics_->addBody(built, poseOf(obj), obj.body ? obj.body->mass : 0.0f);
    obj.physBody = body;
    if (obj.body) obj.body->body = body;
    auto addShapes = [&](SceneObject& o, auto& self) -> void {
        for (auto& c : o.colliders) {
            c->shape = physics_->addShape(body, shapeOf(*c, obj));
            if (shapeOwners_.size() <= c->shape)
                shapeOwners_.resize(c->shape + 1u, {nullptr, nullptr});
            shapeOwners_[c->shape] = {&o, c.get()};
        }
        if (!o.body || &o == &obj)
            for (SceneObject* ch : o.children_)
                if (!ch->body) {
                    ch->physBody = body;
                    self(*ch, self);
                }
    };
    addShapes(obj, addShapes);
    if (obj.vehicle) obj.vehicle->vehicle = physics_->addVehicle(body, obj.vehicle->desc);
    if (built != motion) physics_->setMotion(body, motion);
    if (!obj.activeInHierarchy()) physics_->setBodyActive(body, false);
    physicsObjects_.push_back(&obj);
}

void Engine::bodyChanged(SceneObject& obj) {
    if (!obj.body || !obj.body->body) return;
    physics_->setMotion(obj.body->body,
                        obj.body->kinematic ? phys::Motion::Kinematic : phys::Motion::Dynamic);
}

void Engine::colliderChanged(Collider& c) {
    if (!c.shape) return;
    physics_->setShapeEnabled(c.shape, c.enabled && c.owner->activeInHierarchy());
    physics_->setShapeTrigger(c.shape, c.trigger);
}

SceneObject* Engine::objectOfShape(phys::ShapeId shape) const {
    return shape < shapeOwners_.size() ? shapeOwners_[shape].object : nullptr;
}

Collider* Engine::colliderOfShape(phys::ShapeId shape) const {
    return shape < shapeOwners_.size() ? shapeOwners_[shape].collider : nullptr;
}

std::optional<phys::RayHit> Engine::rayCast(Vec3 from, Vec3 dir, float maxDistance,
                                            SceneObject** hitObject) const {
    auto hit = physics_->rayCast(from, dir, maxDistance);
    if (hitObject) *hitObject = hit ? objectOfShape(hit->shape) : nullptr;
    return hit;
}

void Engine::physicsStep() {
    for (size_t i = 0; i < physicsList_.size(); ++i) {
        Behaviour* b = physicsList_[i];
        if (b->destroyed_ || !b->started_ || !b->activeAndEnabled()) continue;
        dispatch(b, "physics-step", [b] { b->onPhysicsStep(); });
    }
    float dt = config_.fixedStep;
    for (SceneObject* o : physicsObjects_) {
        if (o->destroyed || !o->activeInHierarchy()) continue;
        if (o->physBody && (!o->body || o->body->kinematic)) {
            // Static and kinematic bodies follow their objects.
            phys::Pose want = poseOf(*o);
            phys::Pose have = physics_->pose(o->physBody);
            if (!(want.position == have.position) || !(want.rotation == have.rotation))
                physics_->setPose(o->physBody, want);
        }
        if (VehicleController* v = o->vehicle.get(); v && v->vehicle) {
            bool drive = v->enabled && v->engineRunning;
            physics_->setVehicleInput(v->vehicle, drive ? v->throttle : 0.0f,
                                      v->enabled ? v->brake : 0.0f, v->enabled ? v->steer : 0.0f);
        }
        if (FirstPersonController* w = o->walker.get(); w && w->character) {
            Quat yaw = Quat::axisAngle({0, 1, 0}, w->yaw * 3.14159265f / 180.0f);
            Vec3 move = yaw.rotate({w->walkInput.x, 0, w->walkInput.y}) * (w->walkSpeed * dt);
            physics_->moveCharacter(w->character, move);
        }
    }
    physics_->step(dt);
    for (SceneObject* o : physicsObjects_) {
        if (o->destroyed || !o->activeInHierarchy()) continue;
        if (o->physBody && o->body && !o->body->kinematic) {
            phys::Pose p = physics_->pose(o->physBody);
            o->setWorldPose(p.position, p.rotation);
        }
        if (FirstPersonController* w = o->walker.get(); w && w->character) {
            phys::Pose p = physics_->characterPose(w->character);
            o->setWorldPose(p.position, Quat::axisAngle({0, 1, 0}, w->yaw * 3.14159265f / 180.0f));
            if (w->camera)
                w->camera->rotation = Quat::axisAngle({1, 0, 0}, w->pitch * 3.14159265f / 180.0f);
        }
    }
    deliverContacts();
}

void Engine::deliverContacts() {
    // Handlers may destroy objects, which takes their pairs out of the world's lists: deliver
    // from a copy of our own (its capacity kept from frame to frame). An object destroyed
    // during delivery has lost its shapes' owners, so its remaining events are dropped.
    triggerBatch_.assign(physics_->triggerEvents().begin(), physics_->triggerEvents().end());
    collisionBatch_.assign(physics_->collisionEvents().begin(), physics_->collisionEvents().end());
    auto each = [this](SceneObject* o, auto&& fn) {
        if (!o || o->destroyed || !o->activeInHierarchy()) return;
        for (size_t i = 0; i < o->behaviours_.size(); ++i) {
            Behaviour* b = o->behaviours_[i];
            // Contacts wait for start like every other hook: the start sets up what they use.
            if (b->destroyed_ || !b->started_ || !b->activeAndEnabled()) continue;
            fn(b);
        }
    };
    for (const phys::TriggerEvent& ev : triggerBatch_) {
        Collider* trig = colliderOfShape(ev.trigger);
        Collider* other = colliderOfShape(ev.other);
        if (!trig || !other) continue;
        const char* name = ev.kind == phys::TriggerEvent::Enter  ? "trigger-enter"
                           : ev.kind == phys::TriggerEvent::Stay ? "trigger-stay"
                                                                 : "trigger-exit";
        auto fire = [&](Behaviour* b, Collider& with) {
            dispatch(b, name, [&] {
                if (ev.kind == phys::TriggerEvent::Enter)
                    b->onTriggerEnter(with);
                else if (ev.kind == phys::TriggerEvent::Stay)
                    b->onTriggerStay(with);
                else
                    b->onTriggerExit(with);
            });
        };
        each(trig->owner, [&](Behaviour* b) { fire(b, *other); });
        each(other->owner, [&](Behaviour* b) { fire(b, *trig); });
    }
    for (const phys::CollisionEvent& ev : collisionBatch_) {
        Collider* a = colliderOfShape(ev.a);
        Collider* b = colliderOfShape(ev.b);
        if (!a || !b) continue;
        each(a->owner,
             [&](Behaviour* x) { dispatch(x, "collision", [&] { x->onCollisionBegin(*b); }); });
        each(b->owner,
             [&](Behaviour* x) { dispatch(x, "collision", [&] { x->onCollisionBegin(*a); }); });
    }
}

}  // namespace coal
