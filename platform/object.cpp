#include "platform/object.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <unordered_map>

#include "platform/behaviour.h"
#include "platform/engine.h"

namespace coal {

// ---------------------------------------------------------------------------------------------
// Tags: interned once, compared as ids.

namespace {
struct TagTable {
    std::mutex mutex;
    std::vector<std::string> names{"Untagged"};
    std::unordered_map<std::string, uint16_t> ids{{"Untagged", 0}};
};
TagTable& tags() {
    static TagTable t;
    return t;
}
}  // namespace

Tag Tag::of(std::string_view text) {
    if (text.empty()) return {};
    TagTable& t = tags();
    std::lock_guard lock(t.mutex);
    auto it = t.ids.find(std::string(text));
    if (it != t.ids.end()) return {it->second};
    auto id = static_cast<uint16_t>(t.names.size());
    t.names.emplace_back(text);
    t.ids.emplace(std::string(text), id);
    return {id};
}

std::string_view Tag::text() const {
    TagTable& t = tags();
    std::lock_guard lock(t.mutex);
    return id < t.names.size() ? std::string_view(t.names[id]) : std::string_view("Untagged");
}

// ---------------------------------------------------------------------------------------------
// Components

void AudioSource::play() {
    Engine::current().playSound(*this);
}
void AudioSource::stop() {
    Engine::current().stopSound(*this);
}

void RigidBody::setKinematic(bool k) {
    if (owner) Engine::current().requireMainThread(*owner);
    if (kinematic == k) return;
    kinematic = k;
    if (owner) Engine::current().bodyChanged(*owner);
}

void Collider::setEnabled(bool e) {
    if (owner) Engine::current().requireMainThread(*owner);
    if (enabled == e) return;
    enabled = e;
    if (owner) owner->drawnChanged();  // an object drawn as its colliders shows only enabled ones
    Engine::current().colliderChanged(*this);
}

void Collider::setTrigger(bool t) {
    if (owner) Engine::current().requireMainThread(*owner);
    if (trigger == t) return;
    trigger = t;
    Engine::current().colliderChanged(*this);
}

float VehicleController::speed() const {
    return vehicle ? Engine::current().physics().vehicleSpeed(vehicle) : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Scene objects

void SceneObject::setActive(bool active) {
    Engine::current().setActive(*this, active);
}

void SceneObject::refreshHierarchy(bool parentActive) {
    activeInHierarchy_ = parentActive && activeSelf_;
    for (SceneObject* c : children_)
        c->refreshHierarchy(activeInHierarchy_);
}

void SceneObject::refreshWorld() const {
    if (!parent_) {
        worldPosition_ = position;
        worldRotation_ = rotation;
    } else {
        const Vec3 p = parent_->worldPosition();
        const Quat r = parent_->worldRotation();
        worldPosition_ = p + r.rotate(position);
        worldRotation_ = r * rotation;
    }
    worldStale_ = false;
}

void SceneObject::drawnChanged() {
    SceneObject* top = this;
    while (top->parent_)
        top = top->parent_;
    ++top->drawnEdits_;
}

void SceneObject::drawnMovedFirst() {
    drawnMoves_ = true;
    drawnChanged();
}

void SceneObject::worldMoved() {
    worldStale_ = true;
    if (movedBodies_ && !bodyQueued_) {
        bodyQueued_ = true;
        movedBodies_->push_back(this);
    }
    for (SceneObject* c : children_)
        if (!c->worldStale_) c->worldMoved();
}

void SceneObject::setWorldPose(const Vec3& p, const Quat& r) {
    if (!parent_) {
        position = p;
        rotation = r;
        return;
    }
    Quat inv = parent_->worldRotation().conjugate();
    position = inv.rotate(p - parent_->worldPosition());
    rotation = inv * r;
}

SceneObject* SceneObject::child(size_t i) const {
    if (i < children_.size()) return children_[i];
    throw ConfigFault::format("child %zu of \"%s\" is missing", i, name.c_str());
}

void SceneObject::setParent(SceneObject* p) {
    if (parent_) {
        auto& s = parent_->children_;
        s.erase(std::remove(s.begin(), s.end(), this), s.end());
    }
    detail::sceneEdited();
    parent_ = p;
    if (p) p->children_.push_back(this);
    refreshHierarchy(p ? p->activeInHierarchy_ : true);
    worldMoved();
}

void missingComponent(const SceneObject& o, const char* keyword) {
    throw ConfigFault::format("\"%s\" has no %s component", o.name.c_str(), keyword);
}

Text& SceneObject::addText(std::string_view t) {
    Text& c = add<Text>();
    c.text.assign(t);
    return c;
}
Image& SceneObject::addImage(std::string_view sprite) {
    Image& c = add<Image>();
    c.sprite.name.assign(sprite);
    return c;
}
RectTransform& SceneObject::addRect(Vec2 anchored) {
    RectTransform& c = add<RectTransform>();
    c.anchoredPosition = anchored;
    return c;
}
AudioSource& SceneObject::addSound(std::string_view clip, bool loop, float volume) {
    AudioSource& c = add<AudioSource>();
    c.clip.name.assign(clip);
    c.loop = loop;
    c.volume = volume;
    return c;
}
RigidBody& SceneObject::addBody(bool kinematic, float mass) {
    RigidBody& c = add<RigidBody>();
    c.kinematic = kinematic;
    c.mass = mass;
    return c;
}
Collider& SceneObject::addBox(Vec3 size, Vec3 center, bool trigger) {
    Collider& c = add<Collider>();
    c.kind = phys::ShapeKind::Box;
    c.size = size;
    c.center = center;
    c.trigger = trigger;
    return c;
}
Collider& SceneObject::addMesh(std::vector<Vec3> triangles) {
    Collider& c = add<Collider>();
    c.kind = phys::ShapeKind::Mesh;
    c.triangles = std::move(triangles);
    c.meshKey = nextMeshKey();
    return c;
}
Collider& SceneObject::addBox2D(Vec2 size, Vec3 center) {
    Collider& c = add<Collider>();
    c.kind = phys::ShapeKind::Box2D;
    c.size = {size.x, size.y, 0.1f};
    c.center = center;
    return c;
}
VehicleController& SceneObject::addVehicle(const phys::VehicleDesc& desc) {
    VehicleController& c = add<VehicleController>();
    c.desc = desc;
    return c;
}
FirstPersonController& SceneObject::addWalker(SceneObject* cameraObject) {
    FirstPersonController& c = add<FirstPersonController>();
    c.camera = cameraObject;
    return c;
}
Visual& SceneObject::addVisual(Shape shape, Vec3 size, Colour colour) {
    Visual& v = add<Visual>();
    v.shape = shape;
    v.size = size;
    v.colour = colour;
    return v;
}
Visual& SceneObject::addMeshVisual(std::vector<Vec3> triangles, Colour colour) {
    Visual& v = add<Visual>();
    v.shape = Shape::Mesh;
    v.triangles = std::move(triangles);
    v.meshKey = nextMeshKey();
    v.colour = colour;
    return v;
}

// ---------------------------------------------------------------------------------------------
// The component table at run time

const std::vector<ComponentInfo>& componentTable() {
    static const std::vector<ComponentInfo> table{
#define COAL_X(Type, member, Name, word, Holder)                                               \
    ComponentInfo{                                                                             \
        CompKind::Name, word,                                                                  \
        [](const SceneObject& o) -> const Component* { return ComponentTraits<Type>::in(o); }, \
        [](const Component& c, StateLine& l) { static_cast<const Type&>(c).show(l); }},
        COAL_COMPONENTS(COAL_X)
#undef COAL_X
    };
    return table;
}

const ComponentInfo& componentInfo(CompKind k) {
    return componentTable()[static_cast<size_t>(k)];
}

const ComponentInfo* componentByKeyword(std::string_view keyword) {
    for (const ComponentInfo& c : componentTable())
        if (keyword == c.keyword) return &c;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// State lines

void StateLine::number(const char* key, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " %s=%.6g", key, v);
    out_ += buf;
}

void StateLine::flag(const char* key, bool v) {
    word(key, v ? "true" : "false");
}

void StateLine::word(const char* key, std::string_view v) {
    out_ += ' ';
    out_ += key;
    out_ += '=';
    out_ += v;
}

void StateLine::vec2(const char* key, Vec2 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, " %s=(%.6g, %.6g)", key, static_cast<double>(v.x),
                  static_cast<double>(v.y));
    out_ += buf;
}

void StateLine::quoted(std::string_view text) {
    out_ += " \"";
    for (char c : text) {
        if (c == '"' || c == '\\') out_ += '\\';
        out_ += c;
    }
    out_ += '"';
}

}  // namespace coal
