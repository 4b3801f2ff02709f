// Physics on Bullet, in world coordinates and independent of the scene graph: the engine maps
// its colliders, rigid bodies, vehicles and the walking character onto these bodies and shapes,
// and reads contacts back as arrays after each step.
//
// Ids that are 0, unknown or already removed are ignored: setters do nothing, queries return
// defaults and add* return 0.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/math.h"

namespace coal::phys {

struct Pose {
    Vec3 position;
    Quat rotation;
};

enum class Motion : uint8_t {
    Static,     // never moves by itself; setPose teleports it (checkpoints, ground, walls)
    Kinematic,  // moved only by setPose; pushes dynamic bodies
    Dynamic,    // moved by the simulation
};

enum class ShapeKind : uint8_t {
    Box,    // center and size, in the body's frame
    Mesh,   // triangles (3 vertices each), in the body's frame; size is unused.
            // Solid on a Static body it is the exact triangle surface; on a moving body, and
            // as a trigger, it is the convex hull of its vertices.
    Box2D,  // a box of size.x by size.y, 0.1 deep along Z, in the body's frame
};

// Every shape is placed in its body's frame by center and rotation (for a mesh they move its
// triangles), so a collider on a turned child object keeps its orientation.

struct ShapeDesc {
    ShapeKind kind = ShapeKind::Box;
    Vec3 center;
    Quat rotation;
    Vec3 size{1, 1, 1};
    std::vector<Vec3> triangles;  // Mesh only
    bool trigger = false;
    bool enabled = true;
    // The frame that center and rotation are given in, within the body: for a group's shape the
    // pose of the object it belongs with (so it sits exactly where a body of that object's
    // would have put it); none is the body's own frame.
    std::optional<Pose> frame;
};

// Ids count from 1; 0 is "none".
using BodyId = uint32_t;
using ShapeId = uint32_t;
using VehicleId = uint32_t;
using CharacterId = uint32_t;

struct TriggerEvent {
    enum Kind : uint8_t { Enter, Stay, Exit } kind;
    ShapeId trigger;  // the trigger shape
    ShapeId other;    // the shape inside it (trigger or solid)
};

struct CollisionEvent {
    ShapeId a, b;  // two solid shapes that started touching this step
};

struct RayHit {
    ShapeId shape;
    Vec3 point;
    float distance;
};

struct VehicleDesc {
    // Wheel attachment points in the body's frame; the first two steer.
    std::vector<Vec3> wheels;
    float wheelRadius = 0.45f;
    float suspensionRest = 0.35f;
    float maxEngineForce = 4000;    // at throttle 1, shared by all wheels
    float maxBrakeForce = 120;      // at brake 1, on each wheel (an impulse cap per step)
    float maxSteerRadians = 0.55f;  // at steer ±1, standing still
    // The engine pulls less as the vehicle nears these speeds (m/s), forwards and backwards, and
    // not at all past them.
    float topSpeed = 20;
    float reverseSpeed = 4;
    // What slows a vehicle whose wheels are on the ground, in m/s² of its own speed: the tyres'
    // rolling resistance and the air (per m/s, squared) always; off the throttle the engine's
    // braking too, a part that is the same at any speed and one per m/s. A vehicle let go rolls
    // to a stop and stands.
    float rollingDecel = 0.15f;
    float dragDecel = 0.0015f;
    float engineBrakeDecel = 0.6f;
    float engineBrakePerSpeed = 0.03f;
    // The steering lock eases with speed: at this speed (m/s) full steer turns the wheels half
    // as far as it does standing, at twice this a fifth, so a vehicle turns tightly at walking
    // pace and gently at speed.
    float steerEaseSpeed = 6;
    // How far above the body's origin (the wheels' bottoms) the vehicle's weight acts, in
    // metres. Its weight and its own acceleration turn it about the origin as they would a body
    // whose mass sat that high: one tipped far enough onto its side falls over instead of
    // righting itself, and it leans out of a fast turn. 0: at the origin.
    float centreOfMassHeight = 0;
};

struct CharacterDesc {
    Pose pose;  // position of the feet
    float radius = 0.35f;
    float height = 1.8f;
};

class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Fixed step; stepping the same inputs in the same insertion order gives the same results.
    void step(float dt);
    // Wall time spent in step() so far, for measuring the rest of a frame against it.
    double stepSeconds() const { return stepSeconds_; }

    // Bodies. mass is used only for Dynamic.
    BodyId addBody(Motion motion, const Pose& pose, float mass = 1.0f);
    // A static body for many shapes at once (a level's scenery), at the world's origin: its solid
    // shapes are kept in a tree of their own, so a query or a moving body meets only those near
    // it, and the world holds one body where it would hold hundreds. Its shapes' changes (added,
    // removed, switched on or off) wait for the next step or query, so building or switching a
    // whole group costs one rebuild; a shape moved on its own is moved in place.
    BodyId addGroup();
    void removeBody(BodyId body);  // removes its shapes, vehicle and pending contacts too
    // An inactive body and its shapes leave the world (no contacts, no ray hits) until reactivated.
    void setBodyActive(BodyId body, bool active);
    void setMotion(BodyId body, Motion motion);  // resets velocities when it changes
    Motion motion(BodyId body) const;
    void setPose(BodyId body, const Pose& pose);  // teleport
    Pose pose(BodyId body) const;  // a Static or Kinematic body returns the pose it was given
    Vec3 linearVelocity(BodyId body) const;
    void setLinearVelocity(BodyId body, const Vec3& v);  // Dynamic bodies only

    // Shapes belong to one body; solid shapes of a body form one compound shape.
    ShapeId addShape(BodyId body, const ShapeDesc& shape);
    void removeShape(ShapeId shape);  // with its pending contacts
    void setShapeEnabled(ShapeId shape, bool enabled);
    // Places the shape anew in its body: center and rotation in `frame` (as in ShapeDesc).
    void setShapePose(ShapeId shape, const Vec3& center, const Quat& rotation,
                      const std::optional<Pose>& frame);
    void setShapeTrigger(ShapeId shape, bool trigger);
    BodyId bodyOf(ShapeId shape) const;

    // Contacts of the last step. A pair counts only when at least one of its bodies is not
    // Static. Trigger enter/stay/exit are exact: derived from true overlap tests at each step.
    // Shapes of the same body never pair. Two triggers make one pair, reported with the lower
    // id as `trigger` (whoever delivers events tells both sides). Trigger events are sorted by
    // (trigger, other), collision events by (a, b) with a < b; a pair has at most one event per
    // step. A collision pair that keeps a contact point (within a few centimetres) counts as still
    // touching, so resting bodies do not report again.
    const std::vector<TriggerEvent>& triggerEvents() const;
    const std::vector<CollisionEvent>& collisionEvents() const;

    // Nearest enabled solid shape along the ray (triggers and inactive bodies are ignored),
    // within maxDistance. `ignore` skips one body (the caster's own). A ray that starts inside
    // a box shape leaves it without hitting it.
    std::optional<RayHit> rayCast(const Vec3& from, const Vec3& direction, float maxDistance,
                                  BodyId ignore = 0) const;
    // The same for a sphere of `radius` swept from `from`: the first enabled solid shape it
    // touches, `distance` how far its centre went before it touched and `point` where its centre
    // then is.
    std::optional<RayHit> sphereCast(const Vec3& from, const Vec3& direction, float radius,
                                     float maxDistance, BodyId ignore = 0) const;

    // A raycast vehicle on a Dynamic body (its solid shapes are the chassis; give the body a
    // vehicle's mass). Returns 0 for a body that is not Dynamic or already has a vehicle.
    // The wheel rays see solid shapes only, never triggers or the chassis itself.
    VehicleId addVehicle(BodyId body, const VehicleDesc& desc);
    // throttle in [-1, 1] (negative reverses), brake and steer in [0, 1] and [-1, 1], held until
    // changed and applied at each step. The engine force is shared by all wheels and fades
    // towards the top speed; braking acts on every wheel and takes precedence over the
    // throttle; positive steer turns towards +X (right), less lock the faster the vehicle goes.
    void setVehicleInput(VehicleId vehicle, float throttle, float brake, float steer);
    float vehicleSpeed(VehicleId vehicle) const;  // m/s along the chassis forward axis
    // Puts the vehicle down at `pose` standing still: the body teleported with no speed or
    // spin left, the suspension at rest, the wheels not turning.
    void putBack(VehicleId vehicle, const Pose& pose);

    // Each wheel's pose in the world as of the last step: on the ground under suspension,
    // turned by steering and spinning with the road. The wheel's axle is its local X axis.
    size_t wheelCount(VehicleId vehicle) const;
    Pose wheelPose(VehicleId vehicle, size_t wheel) const;

    // The walking character: a capsule that slides along solid shapes and stays on the ground.
    // It climbs ledges up to 0.3 m, is not pushed by bodies and is no trigger participant.
    CharacterId addCharacter(const CharacterDesc& desc);
    void removeCharacter(CharacterId character);
    // An inactive character stands where it is and costs nothing until reactivated.
    void setCharacterActive(CharacterId character, bool active);
    // Moves by a horizontal displacement this step (gravity and ground following are applied).
    void moveCharacter(CharacterId character, const Vec3& displacement);
    void setCharacterPose(CharacterId character, const Pose& pose);
    Pose characterPose(CharacterId character) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    double stepSeconds_ = 0;
};

}  // namespace coal::phys
