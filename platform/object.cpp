#include "platform/object.h"

#include <algorithm>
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

Vec3 SceneObject::worldPosition() const {
    if (!parent_) return position;
    return parent_->worldPosition() + parent_->worldRotation().rotate(position);
}

Quat SceneObject::worldRotation() const {
    if (!parent_) return rotation;
    return parent_->worldRotation() * rotation;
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
    parent_ = p;
    if (p) p->children_.push_back(this);
    refreshHierarchy(p ? p->activeInHierarchy_ : true);
}

#define COAL_NEED(Type, member, word)                                                   \
    Type& SceneObject::need##word() {                                                   \
        if (member) return *member;                                                     \
        throw ConfigFault::format("\"%s\" has no %s component", name.c_str(), #member); \
    }
COAL_NEED(Text, text, Text)
COAL_NEED(Image, image, Image)
COAL_NEED(Button, button, Button)
COAL_NEED(AudioSource, sound, Sound)
COAL_NEED(RigidBody, body, Body)
COAL_NEED(VehicleController, vehicle, Vehicle)
COAL_NEED(Animator, animator, Animator)
COAL_NEED(ParticleEffect, particles, Particles)
COAL_NEED(Camera, camera, Camera)
COAL_NEED(RectTransform, rect, Rect)
#undef COAL_NEED

Collider& SceneObject::needCollider() {
    if (!colliders.empty()) return *colliders.front();
    throw ConfigFault::format("\"%s\" has no collider component", name.c_str());
}

namespace {
template <class C>
C& make(std::unique_ptr<C>& slot, SceneObject* owner) {
    slot = std::make_unique<C>();
    slot->owner = owner;
    return *slot;
}
}  // namespace

Text& SceneObject::addText(std::string_view t) {
    Text& c = make(text, this);
    c.text.assign(t);
    return c;
}
Image& SceneObject::addImage(std::string_view sprite) {
    Image& c = make(image, this);
    c.sprite.name.assign(sprite);
    return c;
}
Button& SceneObject::addButton() {
    return make(button, this);
}
RectTransform& SceneObject::addRect(Vec2 anchored) {
    RectTransform& c = make(rect, this);
    c.anchoredPosition = anchored;
    return c;
}
AudioSource& SceneObject::addSound(std::string_view clip, bool loop, float volume) {
    AudioSource& c = make(sound, this);
    c.clip.name.assign(clip);
    c.loop = loop;
    c.volume = volume;
    return c;
}
RigidBody& SceneObject::addBody(bool kinematic, float mass) {
    RigidBody& c = make(body, this);
    c.kinematic = kinematic;
    c.mass = mass;
    return c;
}
Collider& SceneObject::addBox(Vec3 size, Vec3 center, bool trigger) {
    auto c = std::make_unique<Collider>();
    c->owner = this;
    c->kind = phys::ShapeKind::Box;
    c->size = size;
    c->center = center;
    c->trigger = trigger;
    colliders.push_back(std::move(c));
    return *colliders.back();
}
Collider& SceneObject::addMesh(std::vector<Vec3> triangles) {
    auto c = std::make_unique<Collider>();
    c->owner = this;
    c->kind = phys::ShapeKind::Mesh;
    c->triangles = std::move(triangles);
    c->meshKey = nextMeshKey();
    colliders.push_back(std::move(c));
    return *colliders.back();
}
Collider& SceneObject::addBox2D(Vec2 size, Vec3 center) {
    auto c = std::make_unique<Collider>();
    c->owner = this;
    c->kind = phys::ShapeKind::Box2D;
    c->size = {size.x, size.y, 0.1f};
    c->center = center;
    colliders.push_back(std::move(c));
    return *colliders.back();
}
VehicleController& SceneObject::addVehicle(const phys::VehicleDesc& desc) {
    VehicleController& c = make(vehicle, this);
    c.desc = desc;
    return c;
}
Animator& SceneObject::addAnimator() {
    return make(animator, this);
}
ParticleEffect& SceneObject::addParticles() {
    return make(particles, this);
}
Camera& SceneObject::addCamera() {
    return make(camera, this);
}
FirstPersonController& SceneObject::addWalker(SceneObject* cameraObject) {
    FirstPersonController& c = make(walker, this);
    c.camera = cameraObject;
    return c;
}
Visual& SceneObject::addVisual(Shape shape, Vec3 size, Colour colour) {
    Visual& v = make(visual, this);
    v.shape = shape;
    v.size = size;
    v.colour = colour;
    return v;
}
Visual& SceneObject::addMeshVisual(std::vector<Vec3> triangles, Colour colour) {
    Visual& v = make(visual, this);
    v.shape = Shape::Mesh;
    v.triangles = std::move(triangles);
    v.meshKey = nextMeshKey();
    v.colour = colour;
    return v;
}

}  // namespace coal
