// Scene objects and the engine components they carry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/physics.h"
#include "platform/visual.h"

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
    float size = look::kTextHeight;  // letter height on the reference canvas
    Colour colour{1, 1, 1, 1};
    TextAlign align = TextAlign::Center;
    void set(std::string_view t) { text.assign(t); }
};

struct Image : Component {
    Sprite sprite;
    float fill = 1.0f;  // always within 0..1
    float alpha = 1.0f;
    bool enabled = true;
    Colour colour{1, 1, 1, 1};  // tint over the sprite's colour
    void setFill(float f) { fill = f < 0 ? 0 : (f > 1 ? 1 : f); }
};

struct Button : Component {
    bool interactable = true;
    Binding click, press, release;
};

// An interface element's place on the 1920x1080 reference canvas, relative to its parent
// element (the whole canvas for a top element). The anchors are fractions of the parent's
// rectangle (0,0 bottom left, 1,1 top right); where min and max differ the element stretches
// with its parent and `size` adds to that span. The pivot is the point of the element itself
// that sits at the anchor plus anchoredPosition (+y is up). A size of 0 on a point-anchored
// element means "the default for what it carries" (see Layout).
struct RectTransform : Component {
    Vec2 anchoredPosition;
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 size;
    void anchor(Vec2 a) { anchorMin = anchorMax = a; }
    void stretch() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
    }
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
};

// Where physics put a moving object at its last two steps, so that frames drawn between steps
// can show it part way (physics steps at 50 Hz, frames come at 60).
struct StepPoses {
    phys::Pose from, to;
    uint64_t step = 0;  // the engine's physics step that wrote `to`
};

struct RigidBody : Component {
    bool kinematic = true;
    float mass = 1000.0f;
    phys::BodyId body = 0;
    StepPoses poses;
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
    uint32_t meshKey = 0;  // a mesh collider's, for drawing it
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

// The current camera is the active camera that became active most recently; cameras that
// became active together (the scene's own, at its load) count in creation order, the later
// first. With no active camera the world is drawn from a fixed view over the origin.
struct Camera : Component {
    float fieldOfView = 60;  // vertical, degrees
    float nearPlane = 0.3f, farPlane = 1000.0f;
    uint64_t activeSince = 0;  // the engine's count of activations when it last became active
};

// How an object is drawn in the world: a unit shape scaled by size, placed by center and
// rotation in the object's frame (and the object's scale), in one colour, lit; emissive adds
// light of its own. An object with colliders and no visual is drawn as its solid colliders.
struct Visual : Component {
    Shape shape = Shape::Box;
    Vec3 size{1, 1, 1};
    Vec3 center;
    Quat rotation;
    Colour colour{0.7f, 0.7f, 0.7f, 1};
    Colour emissive{0, 0, 0, 0};
    bool visible = true;
    std::vector<Vec3> triangles;  // Shape::Mesh: three vertices a triangle, in the object's frame
    uint32_t meshKey = 0;         // given with the triangles
};

// The player on foot: walks with the character capsule, looks with yaw (this object) and pitch
// (the camera object, a child).
struct FirstPersonController : Component {
    float walkSpeed = 4.0f;
    Vec2 walkInput;            // x strafe, y forward, each -1..1; applied every physics step
    float yaw = 0, pitch = 0;  // degrees
    SceneObject* camera = nullptr;
    phys::CharacterId character = 0;
    StepPoses poses;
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
    std::unique_ptr<Visual> visual;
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
    Visual& addVisual(Shape shape, Vec3 size, Colour colour);
    Visual& addMeshVisual(std::vector<Vec3> triangles, Colour colour);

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
