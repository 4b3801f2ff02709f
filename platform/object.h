// Scene objects and the engine components they carry.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/components.h"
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
// The set is listed in platform/components.h.

// Where a component writes its state for the scenario runner's `show`, after its object's own
// state: each call adds a blank and one ` key=value` word.
class StateLine {
  public:
    explicit StateLine(std::string& out) : out_(out) {}
    void number(const char* key, double v);  // as %.6g writes it
    void flag(const char* key, bool v);
    void word(const char* key, std::string_view v);
    void vec2(const char* key, Vec2 v);  // (x, y)
    void quoted(std::string_view text);  // in double quotes, `"` and `\` escaped as scripts do

  private:
    std::string& out_;
};

struct Component {
    SceneObject* owner = nullptr;
};

struct Text : Component {
    std::string text;
    float size = look::kTextHeight;  // letter height on the reference canvas
    Colour colour{1, 1, 1, 1};
    TextAlign align = TextAlign::Center;
    void set(std::string_view t) { text.assign(t); }
    void show(StateLine& l) const { l.quoted(text); }
};

struct Image : Component {
    Sprite sprite;
    float fill = 1.0f;  // always within 0..1
    float alpha = 1.0f;
    bool enabled = true;
    Colour colour{1, 1, 1, 1};  // tint over the sprite's colour
    void setFill(float f) { fill = f < 0 ? 0 : (f > 1 ? 1 : f); }
    void show(StateLine& l) const {
        l.number("fill", fill);
        l.number("alpha", alpha);
        l.flag("enabled", enabled);
        l.word("sprite", sprite.name);
    }
};

// What a button is to the player's own controls, set by the scene that makes it: the pedals and
// steering buttons that keys and sticks hold down, the close and pause buttons Escape presses.
// Most buttons have none; input never goes by what a button's binding is called.
enum class ButtonRole : uint8_t { None, Accelerator, Brake, SteerLeft, SteerRight, Close, Pause };

struct Button : Component {
    bool interactable = true;
    ButtonRole role = ButtonRole::None;
    Binding click, press, release;
    // A finger or a key holds it down now (its press ran, its release not yet): drawn pressed.
    bool held = false;
    void show(StateLine& l) const { l.flag("interactable", interactable); }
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
    // While shown, no ad view covers it: one that would stands beside it (platform/ad_layout.h).
    bool keepClearOfAds = false;
    void anchor(Vec2 a) { anchorMin = anchorMax = a; }
    void stretch() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
    }
    void show(StateLine& l) const { l.vec2("anchored", anchoredPosition); }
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
    void show(StateLine& l) const {
        l.flag("playing", playing);
        l.number("volume", volume);
        l.flag("loop", loop);
        l.flag("ignore-pause", ignorePause);
    }
    // Kept by the engine from the last play: the clip's id in the clip table (resolved by name
    // then), how many times the source has been started (a restart of the same clip is seen by
    // it) and how far into the clip it has played, in seconds.
    int clipId = -1;
    uint32_t starts = 0;
    double played = 0;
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
    void show(StateLine& l) const { l.flag("kinematic", kinematic); }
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
    void show(StateLine& l) const {
        l.flag("enabled", enabled);
        l.flag("trigger", trigger);
    }
};

struct VehicleController : Component {
    bool enabled = false;
    bool engineRunning = true;
    float throttle = 0, brake = 0, steer = 0;  // the driver's inputs
    phys::VehicleDesc desc;
    phys::VehicleId vehicle = 0;
    // Where each wheel was at the last two physics steps, in the vehicle's own frame (suspension,
    // steering and roll), so frames drawn between steps show the wheels part way too. Kept only
    // by an engine that is drawn.
    std::vector<StepPoses> wheelPoses;
    // The cab's steering wheel, turned about its own Y by the physics step as the driver steers
    // (`steeringWheelTurn` radians at full lock, reached over a few steps), so hands held to it
    // follow. Look only: it carries no collider.
    SceneObject* steeringWheel = nullptr;
    float steeringWheelTurn = 1.6f;
    float steeringWheelAngle = 0;
    void setEnabled(bool e) { enabled = e; }
    void killEngine() { engineRunning = false; }
    float speed() const;
    void show(StateLine& l) const {
        l.flag("enabled", enabled);
        l.word("engine", engineRunning ? "running" : "killed");
    }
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
    void show(StateLine& l) const {
        l.flag("enabled", enabled);
        l.word("state", state);
    }
};

struct ParticleEffect : Component {
    bool playing = false;
    void play() { playing = true; }
    void stop() { playing = false; }
    void show(StateLine& l) const { l.flag("playing", playing); }
    // The look: `count` camera-facing flakes of `size` metres (growing by `grow` times over a
    // life of `lifetime` seconds, fading out if see-through), thrown along the object's +Z at
    // `speed` m/s within `spread` radians and pulled down by `gravity`. With `whileMoving` the
    // effect also shows while what carries it moves, the more the faster (dust behind wheels);
    // what it throws then stays behind in the world.
    // Flakes live in the drawn world's one pool (ParticlePool): the effect throws `count` of
    // them a lifetime, so about `count` are up at once, each flying on by itself once thrown.
    Colour colour{0.12f, 0.12f, 0.13f, 1};
    int count = 24;
    float size = 0.18f, grow = 1, lifetime = 0.8f, speed = 4, spread = 0.7f, gravity = 9.8f;
    float drag = 0;  // share of a flake's speed the air takes each second
    bool whileMoving = false;
    // A pour: it throws only from `delay` seconds after it is first drawn, for `pourFor`
    // seconds (0: on and on), so a load tipped or dropped pours once as it is shown.
    float delay = 0, pourFor = 0;
    // Seen first with its air already full (a chimney's plume at the level's start).
    bool prewarm = false;
    // Its pour and its flakes keep the clock's time, so it plays on behind a pop-up that holds
    // the game still.
    bool realTime = false;
    // Thrown only where the ground under it is of this surface (dust off dirt, none off
    // asphalt); Plain: over any ground.
    Surface onlyOver = Surface::Plain;
};

// The current camera is the active camera that became active most recently; cameras that
// became active together (the scene's own, at its load) count in creation order, the later
// first. With no active camera the world is drawn from a fixed view over the origin.
//
// A camera can move by itself, worked out where the frame is drawn (the game never reads it):
// a chase camera keeps behind its target's heading, a shot glides along its path after it
// becomes active.
struct Camera : Component {
    enum class Rig : uint8_t {
        Fixed,  // where its object is
        Chase,  // `offset` from `target` in the target's heading (x right, y up, z ahead),
                // looking at `aim` in the same frame
        Shot,   // from path[0] to path[1] (its parent's frame) over `shotSeconds`, easing in and
                // out, looking from look[0] to look[1], or at `target` + `aim` when it has one
    };
    float fieldOfView = 60;  // vertical, degrees
    float nearPlane = 0.3f, farPlane = 1000.0f;
    uint64_t activeSince = 0;  // the engine's count of activations when it last became active
    double activeTime = 0;     // the game time when it last became active
    Rig rig = Rig::Fixed;
    ObjectId target;
    Vec3 offset{0, 5.6f, -11.5f};
    Vec3 aim{0, 1.4f, 6};
    Vec3 path[2];
    Vec3 look[2];
    float shotSeconds = 5;
    void show(StateLine& l) const { l.number("field-of-view", fieldOfView); }
};

// Light of a lamp or of the sky. A point light brightens what lies within `range` of it; a sun
// lights the whole scene from `direction` and sets its sky: the colour behind everything and the
// fog, the light that every surface gets (`ambient`), and how far one sees (fog from `fogStart`,
// nothing past `fogEnd`).
struct Light : Component {
    enum class Kind : uint8_t { Point, Sun };
    Kind kind = Kind::Point;
    Colour colour{1.0f, 0.86f, 0.62f, 1};
    float intensity = 1;
    float range = 14;
    Vec3 direction{-0.35f, -1.0f, 0.45f};
    Colour sky = look::kSky;
    Colour ambient{0.36f, 0.38f, 0.44f, 1};
    float fogStart = 200, fogEnd = 700;
    void show(StateLine& l) const {
        l.word("kind", kind == Kind::Sun ? "sun" : "point");
        l.number("intensity", intensity);
    }
};

// How a part of a look moves by itself, worked out where the frame is drawn from what the game
// and physics left (the game never reads it). Its animator is the nearest Animator on the object
// or above it; its vehicle the nearest VehicleController above it. The motion turns or moves the
// object together with everything under it.
struct Motion {
    enum class Kind : uint8_t {
        None,
        Wheel,    // at wheel `index` of its vehicle, on its suspension, steering and rolling; where
                  // it is built when there is no vehicle
        Joint,    // turned about `axis` to the angle its animator's state asks for (`poses`, else
                  // `rest`, also while the animator is off), swinging there at `rate` per second
        Spin,     // turning about `axis` at `rate` rad/s while its animator is enabled, spinning up
                  // and down over a moment
        Sway,     // rocking about `axis` by up to `amount` radians at `rate` rad/s, in the wind
        Bob,      // rising and falling along `axis` by `amount` metres at `rate` rad/s
        Scroll,   // sliding along `axis` at `rate` m/s, back to its start each `amount` metres
        Limb,     // an arm of two segments, `amount` and `rest` metres long, from its place to IK
                  // goal `index` of its animator while that goal has weight (else hanging down),
                  // its elbow bent towards `axis` (in its own frame)
        Upright,  // standing level whatever its parent's pitch and roll, keeping its heading
        Timed,    // growing, shrinking or sliding once, over a time after it is first drawn
    };
    struct Pose {
        const char* state = nullptr;  // an animator state, or null for an unused entry
        float angle = 0;              // radians
    };
    Kind kind = Kind::None;
    int index = 0;
    Vec3 axis{1, 0, 0};
    float rate = 1, amount = 0, rest = 0;
    Pose poses[4];
    // A joint first seen at `rest` swings from there to its pose, rather than standing in it.
    bool fromRest = false;
    // A joint with `realTime` swings by the clock. Timed: from `delay` seconds after it is
    // first drawn, over `seconds`, easing in and out,
    // its scale on the axes where `axis` is 1 goes from `from` to `to` times its own, and it
    // moves by `shift` in its parent's frame (a heap that grows where a load lands, a load
    // sliding out of a tipped bed); with `realTime` by the clock, so it plays on behind a
    // pop-up that holds the game still.
    float delay = 0, seconds = 1, from = 1, to = 1;
    Vec3 shift;
    bool realTime = false;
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
    Surface surface = Surface::Plain;
    bool visible = true;
    std::vector<Vec3> triangles;  // Shape::Mesh: three vertices a triangle, in the object's frame
    uint32_t meshKey = 0;         // given with the triangles
    Motion motion;
    // A part of its parent's look: what it shows at a pixel is named by the nearest object above
    // it that is not a part.
    bool part = false;
    // Drawn, with everything under it, only while its vehicle is driven (its controller on).
    bool whileDriven = false;
    // A flat piece of ground a wheel rolls on (the ground, a road, a yard): its top face's
    // surface is what a wheel over it throws up, or not.
    bool ground = false;
    // When above 0: everything under the object lies within this many metres of it, so the whole
    // group is left out when that sphere is out of view.
    float bounds = 0;
    void show(StateLine& l) const {
        l.word("shape", shapeName(shape));
        l.flag("visible", visible);
    }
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
    void show(StateLine& l) const {
        l.number("yaw", yaw);
        l.number("pitch", pitch);
    }
};

// Which component, for code that goes over the whole set.
enum class CompKind : uint8_t {
#define COAL_X(Type, member, Name, keyword, Holder) Name,
    COAL_COMPONENTS(COAL_X)
#undef COAL_X
};

// How a scene object holds a component: `One<C>` or `Many<C>` (a list; the first one counts).
namespace holds {
template <class C>
using One = std::unique_ptr<C>;
template <class C>
using Many = std::vector<std::unique_ptr<C>>;
}  // namespace holds

// What the engine knows of each component type, from the table (defined after SceneObject,
// declared here so that SceneObject's own inline members may use them).
template <class C>
struct ComponentTraits;
#define COAL_X(Type, member, Name, keyword, Holder) \
    template <>                                     \
    struct ComponentTraits<Type>;
COAL_COMPONENTS(COAL_X)
#undef COAL_X

namespace detail {
// Counts the changes to the scenes' shape (an object made, freed or given a new parent, a
// component added), so what is gathered from the object tree knows when to gather again.
inline std::atomic<uint64_t> sceneEdits{0};
inline void sceneEdited() {
    sceneEdits.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

// ---------------------------------------------------------------------------------------------

// A local position or rotation. It reads as the plain value; assigning it (the whole value, or
// with += -= *=) tells its object, whose cached world pose, and those of everything under it,
// are worked out again when next read. Assign the whole value: a coordinate written on its own
// through the value is not seen.
template <class T>
class Local : public T {
  public:
    explicit Local(SceneObject* owner) : owner_(owner) {}
    Local(const Local&) = default;
    Local& operator=(const T& v);
    Local& operator=(const Local& v) { return *this = static_cast<const T&>(v); }
    template <class U>
    Local& operator+=(const U& d) {
        return *this = static_cast<const T&>(*this) + d;
    }
    template <class U>
    Local& operator-=(const U& d) {
        return *this = static_cast<const T&>(*this) - d;
    }
    template <class U>
    Local& operator*=(const U& d) {
        return *this = static_cast<const T&>(*this) * d;
    }

  private:
    SceneObject* owner_;
};

class SceneObject {
  public:
    SceneObject() = default;
    // Its local transform refers back to it: an object stays where it was made.
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    ObjectId id;
    // Set when the object is destroyed; it is freed at the end of the frame.
    bool destroyed = false;

  private:
    // What a lookup by id, an activity check and a world pose read touch sit here, beside the
    // id, in the object's first cache line: an object spans several lines, and every frame reads
    // these of many objects right after the physics step has pushed them out of the cache.
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    // The world pose kept from the last read. Stale ones form whole subtrees: when an object's
    // pose is stale so is everything under it, so marking stops at the first stale object.
    mutable bool worldStale_ = true;
    mutable Vec3 worldPosition_;
    mutable Quat worldRotation_;
    SceneObject* parent_ = nullptr;

  public:
    std::string name;
    Tag tag;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    // Local transform. The world pose is kept from the last read and worked out again only
    // after this object or one above it has moved (or changed parent), so a read is a lookup.
    Local<Vec3> position{this};
    Local<Quat> rotation{this};
    Vec3 scale{1, 1, 1};
    Vec3 worldPosition() const {
        if (worldStale_) refreshWorld();
        return worldPosition_;
    }
    Quat worldRotation() const {
        if (worldStale_) refreshWorld();
        return worldRotation_;
    }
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
#define COAL_X(Type, member, Name, keyword, Holder) holds::Holder<Type> member;
    COAL_COMPONENTS(COAL_X)
#undef COAL_X
    Collider* collider() const {
        return colliders.empty() ? nullptr : colliders.front().get();
    }

    template <class C>
    C* get() const;  // the component (the first, for lists), or null
    template <class C>
    C& need() const;  // the component, or a fault that names the object and the component
#define COAL_X(Type, member, Name, keyword, Holder) \
    Type& need##Name() const {                      \
        return need<Type>();                        \
    }
    COAL_COMPONENTS(COAL_X)
#undef COAL_X

    // Adding components (used by scene builders): a new one with its defaults, replacing any
    // before it (lists get one more).
    template <class C>
    C& add();
    Text& addText(std::string_view t = {});
    Image& addImage(std::string_view sprite = {});
    RectTransform& addRect(Vec2 anchored = {});
    AudioSource& addSound(std::string_view clip, bool loop = false, float volume = 1.0f);
    RigidBody& addBody(bool kinematic, float mass = 1000.0f);
    Collider& addBox(Vec3 size, Vec3 center = {}, bool trigger = false);
    Collider& addMesh(std::vector<Vec3> triangles);
    Collider& addBox2D(Vec2 size, Vec3 center = {});
    VehicleController& addVehicle(const phys::VehicleDesc& desc);
    FirstPersonController& addWalker(SceneObject* cameraObject);
    Visual& addVisual(Shape shape, Vec3 size, Colour colour);
    Visual& addMeshVisual(std::vector<Vec3> triangles, Colour colour);
    Button& addButton() {
        return add<Button>();
    }
    Animator& addAnimator() {
        return add<Animator>();
    }
    ParticleEffect& addParticles() {
        return add<ParticleEffect>();
    }
    Camera& addCamera() {
        return add<Camera>();
    }
    Light& addLight(Light::Kind kind = Light::Kind::Point) {
        Light& l = add<Light>();
        l.kind = kind;
        return l;
    }

    // What a drawn frame keeps between frames: the instances of an object that stands still are
    // kept and only culled again each frame, so whatever changes how one is drawn (switched on or
    // off, moved, scaled, freed) tells the object's top one, whose count the drawn frame
    // compares. Headless, nothing is kept and a change costs a walk up to the top.
    void drawnChanged();
    uint32_t drawnEdits() const {
        return drawnEdits_;
    }
    // Kept still by a drawn frame from now on: its first move against its parent is told to its
    // top object, and from then on it is taken as one that moves (drawnMoves) and worked out
    // afresh each frame.
    void keepDrawnStill() const {
        drawnStill_ = true;
    }
    bool drawnMoves() const {
        return drawnMoves_;
    }

    // Engine bookkeeping.
    int scene = 0;              // the scene slot it belongs to; -1 once kept alive across loads
    bool awakened = false;      // has been active once (its sound's play-on-start is done)
    phys::BodyId physBody = 0;  // the body that carries this object's colliders (own or static)

  private:
    friend class Engine;
    template <class T>
    friend class Local;
    void refreshHierarchy(bool parentActive);
    void refreshWorld() const;
    // This object's local transform changed: its world pose, and those below it, are stale.
    void localMoved() {
        // Told whether or not its world pose was read since: a part carried by a moving body is
        // kept by a drawn frame without ever reading it.
        if (drawnStill_ && !drawnMoves_) drawnMovedFirst();
        if (!worldStale_) worldMoved();
    }
    void drawnMovedFirst();
    void worldMoved();
    // A body that follows its object (static or kinematic) is listed here when the object moves,
    // so the physics step sets only the bodies that moved. Set by the engine on body owners.
    bool bodyQueued_ = false;
    uint32_t bodyOrder_ = 0;   // its place among the engine's physics objects
    bool solidGroup_ = false;  // its static colliders make one group body (Engine::gatherSolids)
    std::vector<SceneObject*>* movedBodies_ = nullptr;
    mutable bool drawnStill_ = false;
    bool drawnMoves_ = false;
    uint32_t drawnEdits_ = 0;  // on a top object: changes to how its tree is drawn
    std::vector<SceneObject*> children_;
    std::vector<Behaviour*> behaviours_;
};

// ---------------------------------------------------------------------------------------------
// The table, applied.

[[noreturn]] void missingComponent(const SceneObject& o, const char* keyword);

namespace holds {
template <class C>
C* first(const One<C>& h) {
    return h.get();
}
template <class C>
C* first(const Many<C>& h) {
    return h.empty() ? nullptr : h.front().get();
}
template <class C>
C& attach(One<C>& h, std::unique_ptr<C> c) {
    h = std::move(c);
    return *h;
}
template <class C>
C& attach(Many<C>& h, std::unique_ptr<C> c) {
    h.push_back(std::move(c));
    return *h.back();
}
}  // namespace holds

#define COAL_X(Type, member, Name, word, Holder)                                 \
    template <>                                                                  \
    struct ComponentTraits<Type> {                                               \
        static constexpr CompKind kind = CompKind::Name;                         \
        static constexpr const char* keyword = word;                             \
        static auto& holder(SceneObject& o) { return o.member; }                 \
        static Type* in(const SceneObject& o) { return holds::first(o.member); } \
    };
COAL_COMPONENTS(COAL_X)
#undef COAL_X

template <class T>
Local<T>& Local<T>::operator=(const T& v) {
    // The same value again (a body at rest given its pose each step) moves nothing.
    if (std::memcmp(static_cast<const T*>(this), &v, sizeof(T)) == 0) return *this;
    T::operator=(v);
    owner_->localMoved();
    return *this;
}

template <class C>
C* SceneObject::get() const {
    return ComponentTraits<C>::in(*this);
}
template <class C>
C& SceneObject::need() const {
    if (C* c = ComponentTraits<C>::in(*this)) return *c;
    missingComponent(*this, ComponentTraits<C>::keyword);
}
template <class C>
C& SceneObject::add() {
    detail::sceneEdited();
    auto c = std::make_unique<C>();
    c->owner = this;
    return holds::attach(ComponentTraits<C>::holder(*this), std::move(c));
}

// The whole set at run time, in table order, for the scenario runner's paths and `show`.
struct ComponentInfo {
    CompKind kind;
    const char* keyword;
    const Component* (*in)(const SceneObject&);  // null when absent
    void (*show)(const Component&, StateLine&);
};
const std::vector<ComponentInfo>& componentTable();
const ComponentInfo& componentInfo(CompKind k);
const ComponentInfo* componentByKeyword(std::string_view keyword);  // null when no such word

}  // namespace coal
