// Scene objects and the engine components they carry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/physics.h"

namespace coal {

class Behaviour;
class Engine;
class SceneObject;
struct OpInfo;

// A stable handle: slot index (from 1, so that 0 means none) and the slot's generation, which
// changes when the object is destroyed, so stale handles are recognised.
struct ObjectId {
    uint32_t index = 0;
    uint32_t gen = 0;
    explicit operator bool() const { return index != 0; }
    friend bool operator==(const ObjectId&, const ObjectId&) = default;
};

struct BehaviourId {
    uint32_t index = 0;
    uint32_t gen = 0;
    explicit operator bool() const { return index != 0; }
    friend bool operator==(const BehaviourId&, const BehaviourId&) = default;
};

// Interned tag; 0 is untagged. Resolve a tag's text once (Tag::of) and compare ids.
struct Tag {
    uint16_t id = 0;
    static Tag of(std::string_view text);
    std::string_view text() const;
    friend bool operator==(const Tag&, const Tag&) = default;
};

struct Sprite {
    std::string name;
};
struct Clip {
    std::string name;
};

// An operation bound to a button: the behaviour, the operation, and an int argument when bound.
struct Binding {
    BehaviourId target;
    const OpInfo* op = nullptr;
    int arg = 0;
    bool hasArg = false;
    explicit operator bool() const { return op != nullptr; }
};

// ---------------------------------------------------------------------------------------------
// Components. Each belongs to one scene object; setters that the trace shows go through it.

struct Component {
    SceneObject* owner = nullptr;
};

struct Text : Component {
    std::string text;
    void set(std::string_view t) { text.assign(t); }
};

struct Image : Component {
    Sprite sprite;
    float fill = 1.0f;  // always within 0..1
    float alpha = 1.0f;
    bool enabled = true;
    void setFill(float f) { fill = f < 0 ? 0 : (f > 1 ? 1 : f); }
};

struct Button : Component {
    bool interactable = true;
    Binding click, press, release;
};

struct RectTransform : Component {
    Vec2 anchoredPosition;
};

struct AudioSource : Component {
    Clip clip;
    bool playing = false;
    bool loop = false;
    bool ignorePause = false;
    bool playOnStart = false;  // starts playing when its object first becomes active
    float volume = 1.0f;
    void play();
    void stop();
    // Kept by the engine from the last play: the clip's id in the clip table (resolved by name
    // then), how many times the source has been started (a restart of the same clip is seen by
    // it) and how far into the clip it has played, in seconds.
    int clipId = -1;
    uint32_t starts = 0;
    double played = 0;
};

struct RigidBody : Component {
    bool kinematic = true;
    float mass = 1000.0f;
    phys::BodyId body = 0;
    void setKinematic(bool k);
};

struct Collider : Component {
    phys::ShapeKind kind = phys::ShapeKind::Box;
    Vec3 center;
    Vec3 size{1, 1, 1};
    std::vector<Vec3> triangles;
    bool enabled = true;
    bool trigger = false;
    phys::ShapeId shape = 0;
    void setEnabled(bool e);
    void setTrigger(bool t);
};

struct VehicleController : Component {
    bool enabled = false;
    bool engineRunning = true;
    float throttle = 0, brake = 0, steer = 0;  // the driver's inputs
    phys::VehicleDesc desc;
    phys::VehicleId vehicle = 0;
    void setEnabled(bool e) { enabled = e; }
    void killEngine() { engineRunning = false; }
    float speed() const;
};

struct IkGoal {
    Vec3 position;
    Quat rotation;
    float positionWeight = 0, rotationWeight = 0;
};
enum class IkGoalId : int { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

struct Animator : Component {
    bool enabled = true;
    bool ikPass = true;  // whether the inverse-kinematics pass runs for this animator
    std::string state = "Default";
    IkGoal goals[4];
    void play(std::string_view s) { state.assign(s); }
    IkGoal& goal(IkGoalId g) { return goals[static_cast<int>(g)]; }
};

struct ParticleEffect : Component {
    bool playing = false;
    void play() { playing = true; }
    void stop() { playing = false; }
};

struct Camera : Component {
    float fieldOfView = 60;
};

// The player on foot: walks with the character capsule, looks with yaw (this object) and pitch
// (the camera object, a child).
struct FirstPersonController : Component {
    float walkSpeed = 4.0f;
    Vec2 walkInput;            // x strafe, y forward, each -1..1; applied every physics step
    float yaw = 0, pitch = 0;  // degrees
    SceneObject* camera = nullptr;
    phys::CharacterId character = 0;
};

// ---------------------------------------------------------------------------------------------

class SceneObject {
  public:
    ObjectId id;
    std::string name;
    Tag tag;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    // Local transform.
    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};
    Vec3 worldPosition() const;
    Quat worldRotation() const;
    Vec3 forward() const { return worldRotation().rotate({0, 0, 1}); }
    void setWorldPose(const Vec3& p, const Quat& r);

    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    SceneObject* child(size_t i) const;  // faults when missing
    void setParent(SceneObject* p);

    const std::vector<Behaviour*>& behaviours() const { return behaviours_; }
    template <class T>
    T* find() const;

    // Components: null when absent. The `need*` forms fault instead.
    std::unique_ptr<Text> text;
    std::unique_ptr<Image> image;
    std::unique_ptr<Button> button;
    std::unique_ptr<RectTransform> rect;
    std::unique_ptr<AudioSource> sound;
    std::unique_ptr<RigidBody> body;
    std::vector<std::unique_ptr<Collider>> colliders;
    std::unique_ptr<VehicleController> vehicle;
    std::unique_ptr<Animator> animator;
    std::unique_ptr<ParticleEffect> particles;
    std::unique_ptr<Camera> camera;
    std::unique_ptr<FirstPersonController> walker;
    Collider* collider() const { return colliders.empty() ? nullptr : colliders.front().get(); }

    Text& needText();
    Image& needImage();
    Button& needButton();
    AudioSource& needSound();
    RigidBody& needBody();
    Collider& needCollider();
    VehicleController& needVehicle();
    Animator& needAnimator();
    ParticleEffect& needParticles();
    Camera& needCamera();
    RectTransform& needRect();

    // Adding components (used by scene builders).
    Text& addText(std::string_view t = {});
    Image& addImage(std::string_view sprite = {});
    Button& addButton();
    RectTransform& addRect(Vec2 anchored = {});
    AudioSource& addSound(std::string_view clip, bool loop = false, float volume = 1.0f);
    RigidBody& addBody(bool kinematic, float mass = 1000.0f);
    Collider& addBox(Vec3 size, Vec3 center = {}, bool trigger = false);
    Collider& addMesh(std::vector<Vec3> triangles);
    Collider& addBox2D(Vec2 size, Vec3 center = {});
    VehicleController& addVehicle(const phys::VehicleDesc& desc);
    Animator& addAnimator();
    ParticleEffect& addParticles();
    Camera& addCamera();
    FirstPersonController& addWalker(SceneObject* cameraObject);

    // Engine bookkeeping.
    int scene = 0;  // the scene slot it belongs to; -1 once kept alive across loads
    bool destroyed = false;
    bool awakened = false;      // has been active once (its sound's play-on-start is done)
    phys::BodyId physBody = 0;  // the body that carries this object's colliders (own or static)

  private:
    friend class Engine;
    void refreshHierarchy(bool parentActive);
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<Behaviour*> behaviours_;
};

}  // namespace coal
