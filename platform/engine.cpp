#include "platform/engine.h"

#include <algorithm>
#include <cassert>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace coal {

Engine::Engine(std::vector<SceneDef> scenes, EngineConfig config)
    : scenes_(std::move(scenes)), config_(std::move(config)) {
    assert(!current_ && "only one engine runs at a time");
    current_ = this;
    mainThread_ = std::this_thread::get_id();
    objects_.emplace_back();  // slot 0 means none
    objectGen_.push_back(0);
    behaviours_.emplace_back();
    behaviourGen_.push_back(0);
    shapeOwners_.push_back({nullptr, nullptr});
    triggerBatch_.reserve(64);
    collisionBatch_.reserve(64);
    tweens_.reserve(64);
    posted_.reserve(16);
    postedRun_.reserve(16);
    playingSounds_.reserve(64);
    frame_ = config_.firstFrame;
}

Engine::~Engine() {
    calls_.clear();  // sequences' frames before the behaviours they belong to
    // Behaviours go first: their destructors may still look at objects.
    for (auto& b : behaviours_)
        b.reset();
    objects_.clear();
    detail::sceneEdited();
    ads_.reset();
    physics_.reset();
    store_.reset();
    current_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Launch and frames

void Engine::launch() {
    resetStatics();
    walkStick_ = {};
    walkStick_.enabled = config_.walkStick;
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

// The frame, phase by phase; engine.h says why this order.
// Most phases have nothing to do in most frames: those are skipped on a test made here, so a
// frame touches only the code of the phases that work.
void Engine::runFrame() {
    advanceClock();
    ads_->pump(realTime_ - realDelta());  // request times stay on the frame they were made in
    if (pendingScene_ >= 0) loadRequestedScene();
    runPhysicsSteps();
    applyLook();
    if (!startList_.empty()) runStarts();
    runFrameHooks();
    calls_.runDue(gameTime_);
    calls_.runSequences(gameTime_, realTime_);
    if (!tweens_.empty()) runTweens();
    runIkPass();
    ads_->pump(realTime_);
    if (anyPosted_.load(std::memory_order_acquire)) runPosted();
    if (!graveyard_.empty()) purge();
}

void Engine::advanceClock() {
    ++frame_;
    realTime_ += realDelta();
    delta_ = realDelta() * timeScale_;
    gameTime_ += delta_;
    advanceSounds(realDelta());
}

void Engine::loadRequestedScene() {
    // A scene requested during the last frame (or between frames) replaces the old one now, so
    // that the new scene has started by the end of this, its first frame.
    if (pendingScene_ < 0) return;
    int index = pendingScene_;
    pendingScene_ = -1;
    loadScene(index);
}

// Out of the pass's way, so that a steady frame's pass is a test and a call.
void Engine::rebuildThenRun(const HookList& list) {
    rebuildLists();
    dispatchRuns(list);
}

void Engine::runIkPass() {
    if (listsDirty_) rebuildLists();
    if (ikHooks_.runs() == 0) return;  // most scenes have nothing to pose
    dispatchEach(ikHooks_, "ik-pass", [](Behaviour* b) {
        Animator* a = b->object().animator.get();
        if (a && a->enabled && a->ikPass) b->onIkPass();
    });
}

void Engine::runPosted() {
    // Most frames nothing was posted: the flag says so without taking the lock.
    if (!anyPosted_.load(std::memory_order_acquire)) return;
    {
        std::lock_guard lock(postMutex_);
        postedRun_.swap(posted_);
        anyPosted_.store(false, std::memory_order_relaxed);
    }
    for (auto& action : postedRun_)
        dispatch(nullptr, "posted", action);
    postedRun_.clear();
}

// ---------------------------------------------------------------------------------------------
// Scenes

void Engine::runStarts() {
    // Start hooks may activate objects whose behaviours join the list; they start here too.
    for (size_t i = 0; i < startList_.size(); ++i) {
        Behaviour* b = startList_[i];
        if (b->destroyed_ || b->started_ || !b->activeAndEnabled()) continue;
        b->started_ = true;
        listsDirty_ = true;  // it joins the hook lists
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
    detail::sceneEdited();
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

SceneObject* Engine::findByName(std::string_view name) const {
    for (SceneObject* o : objectOrder_)
        if (!o->destroyed && o->name == name) return o;
    return nullptr;
}

void Engine::findWithTag(Tag tag, std::vector<SceneObject*>& out) const {
    out.clear();
    if (tag.id >= byTag_.size()) return;
    if (tagFound_.size() < byTag_.size()) tagFound_.resize(byTag_.size());
    TagFound& found = tagFound_[tag.id];
    const uint64_t edits = detail::sceneEdits.load(std::memory_order_relaxed);
    if (found.edits != edits || found.switches != switches_) {
        found.objects.clear();
        for (SceneObject* o : byTag_[tag.id])
            if (o->activeInHierarchy() && !o->destroyed) found.objects.push_back(o);
        found.edits = edits;
        found.switches = switches_;
    }
    out.assign(found.objects.begin(), found.objects.end());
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
    ++switches_;
    obj.drawnChanged();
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
    if (building_) return;
    physicsActivity(obj);
    listsDirty_ = true;
    if (now) {
        struct Cameras {
            static void stamp(SceneObject& o, uint64_t n, double time) {
                if (!o.activeInHierarchy_) return;
                if (o.camera) {
                    o.camera->activeSince = n;
                    o.camera->activeTime = time;
                }
                for (SceneObject* ch : o.children_)
                    stamp(*ch, n, time);
            }
        };
        Cameras::stamp(obj, ++activations_, gameTime_);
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
    // A group goes whole before its pieces, so they need not leave it one by one.
    if (obj.solidGroup_) releasePhysics(obj);
    for (SceneObject* c : obj.children_)
        markDestroyed(*c);
    obj.destroyed = true;
    ++switches_;
    obj.drawnChanged();
    for (Behaviour* b : obj.behaviours_) {
        b->destroyed_ = true;
        listsDirty_ = true;
    }
    releasePhysics(obj);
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
    calls_.forgetDead();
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
    // Each list is swept once, whatever the number of dead: unloading a scene frees thousands
    // of objects, and one sweep per object would cost the square of that.
    auto isDead = [](SceneObject* o) { return o->destroyed; };
    std::vector<uint32_t> tags;
    std::vector<SceneObject*> parents;
    for (SceneObject* o : dead) {
        tags.push_back(o->tag.id);
        if (o->parent_ && !o->parent_->destroyed) parents.push_back(o->parent_);
    }
    std::sort(tags.begin(), tags.end());
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
    for (uint32_t t : tags)
        std::erase_if(byTag_[t], isDead);
    std::sort(parents.begin(), parents.end());
    parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
    for (SceneObject* p : parents)
        std::erase_if(p->children_, isDead);
    std::erase_if(behaviourOrder_, [](const Behaviour* b) { return b->object().destroyed; });
    for (SceneObject* o : dead) {
        for (Behaviour* b : o->behaviours_) {
            uint32_t bi = b->id_.index;
            ++behaviourGen_[bi];
            behaviours_[bi].reset();
            freeBehaviours_.push_back(bi);
        }
        o->behaviours_.clear();
    }
    physicsObjects_.erase(std::remove_if(physicsObjects_.begin(), physicsObjects_.end(), isDead),
                          physicsObjects_.end());
    std::erase_if(movers_, isDead);
    std::erase_if(walkers_, isDead);
    std::erase_if(movedBodies_, isDead);
    objectOrder_.erase(std::remove_if(objectOrder_.begin(), objectOrder_.end(), isDead),
                       objectOrder_.end());
    detail::sceneEdited();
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
    frameHooks_.clear();
    physicsHooks_.clear();
    ikHooks_.clear();
    for (Behaviour* b : behaviourOrder_) {
        if (!live(b)) continue;
        uint32_t h = b->classInfo().hooks;
        if (h & kHookFrame) frameHooks_.items.push_back(b);
        if (h & kHookPhysics) physicsHooks_.items.push_back(b);
        if (h & kHookIk) ikHooks_.items.push_back(b);
    }
    // Class by class keeps each class's code hot during its run; inside a class, creation
    // order. The IK pass keeps creation order across classes.
    auto byClass = [](const Behaviour* a, const Behaviour* b) {
        return a->classInfo().order < b->classInfo().order;
    };
    std::stable_sort(frameHooks_.items.begin(), frameHooks_.items.end(), byClass);
    std::stable_sort(physicsHooks_.items.begin(), physicsHooks_.items.end(), byClass);
    frameHooks_.split(&ClassInfo::frameRun);
    physicsHooks_.split(&ClassInfo::physicsRun);
    ikHooks_.split(nullptr);
}

void Engine::HookList::clear() {
    items.clear();
    steps.clear();
}

void Engine::HookList::split(HookRun ClassInfo::*loop) {
    Behaviour* const* const base = items.data();
    for (size_t i = 0; i < items.size(); ++i) {
        const ClassInfo* cls = &items[i]->classInfo();
        if (steps.empty() || steps.back().cls != cls)
            steps.push_back({loop ? cls->*loop : nullptr, base + i, base + i, cls});
        steps.back().end = base + i + 1;
    }
    steps.push_back({&detail::endOfPass, base + items.size(), base + items.size(), nullptr});
}

}  // namespace coal
