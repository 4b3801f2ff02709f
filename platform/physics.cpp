// Physics on Bullet. One btRigidBody per body, its solid shapes in one compound; each trigger
// shape is a ghost object that follows its body. A group (a level's scenery) is one static body
// whose compound keeps a tree of its children, and every query here walks that tree with a stack
// kept from call to call, so hundreds of props cost the broadphase one entry and a query only
// the props along its way. Bullet's ghost lists only say which bounding
// boxes overlap, so after every step each candidate is tested exactly with GJK, and enter /
// stay / exit come from comparing the sorted pair sets of consecutive steps. Everything that
// allocates happens when bodies and shapes change; a steady-state step reuses its vectors.
#include "platform/physics.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <LinearMath/btTransformUtil.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace coal::phys {

namespace {

// Collision filter groups. Static geometry never pairs with static geometry or static
// triggers, so a course of checkpoints over a static ground costs nothing.
constexpr int kStaticSolid = 1 << 0;
constexpr int kMovingSolid = 1 << 1;
constexpr int kStaticSensor = 1 << 2;
constexpr int kMovingSensor = 1 << 3;
constexpr int kQuery = 1 << 4;  // rays, wheel rays and character sweeps
constexpr int kSolids = kStaticSolid | kMovingSolid;

int solidGroup(Motion m) {
    return m == Motion::Static ? kStaticSolid : kMovingSolid;
}
int solidMask(Motion m) {
    return m == Motion::Static ? (kMovingSolid | kMovingSensor | kQuery)
                               : (kSolids | kStaticSensor | kMovingSensor | kQuery);
}
int sensorGroup(Motion m) {
    return m == Motion::Static ? kStaticSensor : kMovingSensor;
}
int sensorMask(Motion m) {
    return m == Motion::Static ? (kMovingSolid | kMovingSensor)
                               : (kSolids | kStaticSensor | kMovingSensor);
}

constexpr float kGravity = 9.81f;

// Character movement.
constexpr float kStepHeight = 0.3f;       // ledges up to this are climbed
constexpr float kSkin = 0.01f;            // gap kept to surfaces so sweeps never start inside
constexpr float kWalkableNormalY = 0.7f;  // about 45 degrees
constexpr float kMaxFallSpeed = 50.0f;

// Vehicle suspension, per unit of chassis mass (Bullet scales the spring by the mass).
constexpr float kSuspensionStiffness = 20.0f;
constexpr float kSuspensionCompression = 4.4f;
constexpr float kSuspensionRelaxation = 2.3f;
constexpr float kWheelFriction = 2.0f;
constexpr float kRollInfluence = 0.1f;

btVector3 toBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
Vec3 toVec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion toBt(const Quat& q) {
    Quat n = q.normalized();
    return {n.x, n.y, n.z, n.w};
}
btTransform toBt(const Pose& p) {
    return btTransform(toBt(p.rotation), toBt(p.position));
}
Pose toPose(const btTransform& t) {
    btQuaternion q = t.getRotation();
    return {toVec(t.getOrigin()), {q.x(), q.y(), q.z(), q.w()}};
}
float finiteOr0(float v) {
    return std::isfinite(v) ? v : 0.0f;
}
// A shape's place in its body: center and rotation, in `frame` where it has one.
btTransform localOf(const Vec3& center, const Quat& rotation, const std::optional<Pose>& frame) {
    const btTransform local(toBt(rotation), toBt(center));
    return frame ? toBt(*frame) * local : local;
}

// Overlap of two convex shapes including their margins: GJK on the cores, which either
// reports them intersecting or gives their distance. No penetration solver is involved, so
// a probe deep inside a big trigger is as reliable as one grazing its face.
bool convexOverlap(const btConvexShape* a, const btTransform& ta, const btConvexShape* b,
                   const btTransform& tb) {
    btGjkEpaSolver2::sResults result;
    btVector3 guess = tb.getOrigin() - ta.getOrigin();
    if (guess.length2() < 1e-12f) guess.setValue(1, 0, 0);
    if (!btGjkEpaSolver2::Distance(a, ta, b, tb, guess, result)) return true;
    return result.distance <= a->getMargin() + b->getMargin();
}

// A convex shape against the triangles of a concave one, in the concave shape's frame.
struct TriangleOverlap final : btTriangleCallback {
    const btConvexShape* shape = nullptr;
    btTransform xf;
    bool hit = false;
    void processTriangle(btVector3* tri, int, int) override {
        if (hit) return;
        btTriangleShape triangle(tri[0], tri[1], tri[2]);
        triangle.setMargin(0);
        hit = convexOverlap(shape, xf, &triangle, btTransform::getIdentity());
    }
};

bool shapeOverlap(const btConvexShape* a, const btTransform& ta, const btCollisionShape* b,
                  const btTransform& tb) {
    if (b->isConvex()) return convexOverlap(a, ta, static_cast<const btConvexShape*>(b), tb);
    if (!b->isConcave()) return false;
    TriangleOverlap cb;
    cb.shape = a;
    cb.xf = tb.inverseTimes(ta);
    btVector3 lo, hi;
    a->getAabb(cb.xf, lo, hi);
    static_cast<const btConcaveShape*>(b)->processAllTriangles(&cb, lo, hi);
    return cb.hit;
}

// The shape id of the leaf of a contact: compound children carry their ShapeId in the user
// index; a triangle of a mesh is one level further down.
int shapeIdOf(const btCollisionObjectWrapper* w) {
    for (; w; w = w->m_parent) {
        int id = w->getCollisionShape()->getUserIndex();
        if (id > 0) return id;
    }
    return 0;
}

// Bullet keeps a compound child's index in the contact point, but a mesh child overwrites it
// with a triangle index; so every new contact point is stamped with the two shape ids here.
bool stampContact(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                  const btCollisionObjectWrapper* w1, int, int) {
    cp.m_index0 = shapeIdOf(w0);
    cp.m_index1 = shapeIdOf(w1);
    return false;
}

// Bullet's pools for contact manifolds and pair algorithms. Its own default of 4,096 each is
// some 4 MB written at every world's making, where the whole game never holds more than a handful
// of touching pairs at once. A pair beyond the pool is allocated by itself when it first
// touches: only its first contact costs more, never a step.
btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}

// Ghost pairs exist only to keep the candidate lists; they never need a narrow phase.
class Dispatcher final : public btCollisionDispatcher {
  public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (a->getInternalType() == btCollisionObject::CO_GHOST_OBJECT ||
            b->getInternalType() == btCollisionObject::CO_GHOST_OBJECT)
            return false;
        return btCollisionDispatcher::needsCollision(a, b);
    }
};

// Ray against a box in its own frame (slab test). A ray that starts inside the box is leaving
// it and does not hit it.
bool rayBox(const btBoxShape& box, const btTransform& xf, const btVector3& from,
            const btVector3& to, btScalar& fraction, btVector3& normal) {
    const btVector3 half = box.getHalfExtentsWithMargin();
    const btVector3 a = xf.invXform(from), d = xf.invXform(to) - a;
    btScalar enter = -1e-6f, leave = 1;
    int axis = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (a[i] < -half[i] || a[i] > half[i]) return false;
            continue;
        }
        btScalar t0 = (-half[i] - a[i]) / d[i], t1 = (half[i] - a[i]) / d[i];
        btScalar s = -1;
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1;
        }
        if (t0 > enter) {
            enter = t0;
            axis = i;
            side = s;
        }
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    if (axis < 0) return false;
    btVector3 n(0, 0, 0);
    n[axis] = side;
    fraction = std::max(enter, btScalar(0));
    normal = xf.getBasis() * n;
    return true;
}

// Bullet's answer for one child shape that is not a box (meshes, hulls).
struct ChildRay final : btCollisionWorld::RayResultCallback {
    btVector3 normal{0, 1, 0};
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorld
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

struct RayFound {
    const btCollisionObject* object = nullptr;
    ShapeId shape = 0;
    int child = -1;
    btScalar fraction = 1;
    btVector3 normal{0, 1, 0};
};

using NodeStack = btAlignedObjectArray<const btDbvtNode*>;

// A segment's inverse direction, signs and length, as Bullet's tree tests take them.
struct Segment {
    btVector3 inverse;
    unsigned int signs[3];
    btScalar length;
    Segment(const btVector3& from, const btVector3& to) {
        const btVector3 d = to - from;
        const btVector3 dir = d.fuzzyZero() ? btVector3(0, 0, 0) : d.normalized();
        for (int i = 0; i < 3; ++i) {
            inverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
            signs[i] = inverse[i] < 0;
        }
        length = dir.dot(d);
    }
};

// A tree walk's visitor that hands each leaf's child index to f.
template <class F>
struct LeafCalls final : btDbvt::ICollide {
    F& f;
    explicit LeafCalls(F& fn) : f(fn) {}
    void Process(const btDbvtNode* leaf) override { f(leaf->dataAsInt); }
};

// Calls f(k) for the children of `c` that a segment (widened by a box from aabbMin to aabbMax
// about it) may meet: through the compound's tree where it has one (a group, which stands at
// the origin, so the segment is already in its frame), else every child.
template <class F>
void childrenAlong(const btCompoundShape& c, const btVector3& from, const btVector3& to,
                   const btVector3& aabbMin, const btVector3& aabbMax, NodeStack& stack, F&& f) {
    const btDbvt* tree = c.getDynamicAabbTree();
    if (!tree) {
        for (int k = 0; k < c.getNumChildShapes(); ++k)
            f(k);
        return;
    }
    LeafCalls<F> leaf(f);
    Segment seg(from, to);
    tree->rayTestInternal(tree->m_root, from, to, seg.inverse, seg.signs, seg.length, aabbMin,
                          aabbMax, stack, leaf);
}

// Calls f(k) for the children of `c` whose bounds may overlap the box lo..hi (in world
// coordinates; a group's frame is the world's).
template <class F>
void childrenIn(const btCompoundShape& c, const btVector3& lo, const btVector3& hi,
                NodeStack& stack, F&& f) {
    const btDbvt* tree = c.getDynamicAabbTree();
    if (!tree) {
        for (int k = 0; k < c.getNumChildShapes(); ++k)
            f(k);
        return;
    }
    LeafCalls<F> leaf(f);
    tree->collideTVNoStackAlloc(tree->m_root, btDbvtVolume::FromMM(lo, hi), stack, leaf);
}

// Tests one compound child against a segment, keeping the nearest hit in `found`. The first
// met keeps a tie, and within one body the first child, in whatever order a group's tree gives
// them.
void testRayChild(RayFound& found, const btVector3& from, const btVector3& to,
                  const btCollisionObject* object, const btCompoundShape& c, int k) {
    const btCollisionShape* child = c.getChildShape(k);
    const btTransform xf = object->getWorldTransform() * c.getChildTransform(k);
    btScalar fraction;
    btVector3 normal;
    if (child->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        if (!rayBox(*static_cast<const btBoxShape*>(child), xf, from, to, fraction, normal)) return;
    } else {
        ChildRay ray;
        ray.m_closestHitFraction = found.object ? found.fraction : 1;
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                        btTransform(btQuaternion::getIdentity(), to),
                                        const_cast<btCollisionObject*>(object), child, xf, ray);
        if (!ray.hasHit()) return;
        fraction = ray.m_closestHitFraction;
        normal = ray.normal;
    }
    if (found.object &&
        (fraction > found.fraction ||
         (fraction == found.fraction && (found.object != object || found.child < k))))
        return;
    found = {object, static_cast<ShapeId>(child->getUserIndex()), k, fraction, normal};
}

// The nearest solid shape along a segment, skipping one object. The broadphase gives the
// candidates; each compound child is tested here, which names the child directly and lets
// boxes (most of a course, and every wheel ray's ground) use an exact slab test.
class SolidRayQuery final : public btBroadphaseRayCallback {
  public:
    SolidRayQuery(const btVector3& from, const btVector3& to, const btCollisionObject* skip,
                  NodeStack& stack)
        : from_(from), to_(to), skip_(skip), stack_(stack) {
        Segment seg(from, to);
        m_rayDirectionInverse = seg.inverse;
        for (int i = 0; i < 3; ++i)
            m_signs[i] = seg.signs[i];
        m_lambda_max = seg.length;
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (!(proxy->m_collisionFilterGroup & kSolids)) return true;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object == skip_) return true;
        const auto* c = static_cast<const btCompoundShape*>(object->getCollisionShape());
        const btVector3 none(0, 0, 0);
        childrenAlong(*c, from_, to_, none, none, stack_,
                      [&](int k) { testRayChild(found, from_, to_, object, *c, k); });
        return true;
    }

    RayFound found;

  private:
    btVector3 from_, to_;
    const btCollisionObject* skip_;
    NodeStack& stack_;
};

RayFound castSolidRay(btBroadphaseInterface& broadphase, const btVector3& from, const btVector3& to,
                      const btCollisionObject* skip, NodeStack& stack) {
    SolidRayQuery query(from, to, skip, stack);
    broadphase.rayTest(from, to, query);
    return query.found;
}

// A convex shape swept through the solid shapes, as Bullet's own sweep does it, except that a
// group's children come from its tree and that `current` names the child being tested, so a
// callback can say which shape it met.
class SolidSweepQuery final : public btBroadphaseRayCallback {
  public:
    SolidSweepQuery(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                    btCollisionWorld::ConvexResultCallback& result, const btCollisionObject* skip,
                    NodeStack& stack, ShapeId& current)
        : shape_(shape),
          from_(from),
          to_(to),
          result_(result),
          skip_(skip),
          stack_(stack),
          current_(current) {
        Segment seg(from.getOrigin(), to.getOrigin());
        m_rayDirectionInverse = seg.inverse;
        for (int i = 0; i < 3; ++i)
            m_signs[i] = seg.signs[i];
        m_lambda_max = seg.length;
        // The box the shape sweeps round its centre, turning from one pose to the other.
        btVector3 linVel, angVel;
        btTransformUtil::calculateVelocity(from, to, 1.0f, linVel, angVel);
        btTransform r;
        r.setIdentity();
        r.setRotation(from.getRotation());
        shape.calculateTemporalAabb(r, btVector3(0, 0, 0), angVel, 1.0f, aabbMin_, aabbMax_);
    }

    void run(btBroadphaseInterface& broadphase) {
        broadphase.rayTest(from_.getOrigin(), to_.getOrigin(), *this, aabbMin_, aabbMax_);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (result_.m_closestHitFraction == 0) return false;
        if (!result_.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) return true;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (object == skip_) return true;
        const auto* c = static_cast<const btCompoundShape*>(object->getCollisionShape());
        childrenAlong(*c, from_.getOrigin(), to_.getOrigin(), aabbMin_, aabbMax_, stack_,
                      [&](int k) {
                          current_ = static_cast<ShapeId>(c->getChildShape(k)->getUserIndex());
                          btCollisionWorld::objectQuerySingle(
                              &shape_, from_, to_, object, c->getChildShape(k),
                              object->getWorldTransform() * c->getChildTransform(k), result_, 0);
                      });
        return true;
    }

  private:
    const btConvexShape& shape_;
    btTransform from_, to_;
    btCollisionWorld::ConvexResultCallback& result_;
    const btCollisionObject* skip_;
    NodeStack& stack_;
    ShapeId& current_;
    btVector3 aabbMin_, aabbMax_;
};

// The nearest shape a sweep meets, named.
struct ClosestSolid final : btCollisionWorld::ConvexResultCallback {
    const ShapeId* current = nullptr;
    ShapeId shape = 0;
    ClosestSolid() {
        m_collisionFilterGroup = kQuery;
        m_collisionFilterMask = kSolids;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        m_closestHitFraction = r.m_hitFraction;
        shape = *current;
        return r.m_hitFraction;
    }
};

// Wheel rays: solid shapes only (a checkpoint must not lift the truck off the road) and never
// the chassis itself. A vehicle's four rays of a step all start round its chassis: the first
// gathers the solid children near it (one broadphase query, one walk of a group's tree), and
// each ray then tests only those. The broadphase's own bounds choose them, as they choose what
// a ray meets, and in the same order, so a ray meets what it would have met alone; one that
// leaves the gathered box asks the broadphase itself.
class WheelRaycaster final : public btVehicleRaycaster {
  public:
    WheelRaycaster(btDbvtBroadphase* broadphase, const btCollisionObject* chassis,
                   const uint64_t* steps, NodeStack* rayStack, NodeStack* treeStack,
                   NodeStack* childStack, float reach)
        : broadphase_(broadphase),
          chassis_(chassis),
          steps_(steps),
          rayStack_(rayStack),
          treeStack_(treeStack),
          childStack_(childStack),
          reach_(reach) {}

    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override {
        if (gathered_ != *steps_) gather();
        btVector3 lo = from, hi = from;
        lo.setMin(to);
        hi.setMax(to);
        RayFound hit;
        if (lo.x() >= zoneMin_.x() && lo.y() >= zoneMin_.y() && lo.z() >= zoneMin_.z() &&
            hi.x() <= zoneMax_.x() && hi.y() <= zoneMax_.y() && hi.z() <= zoneMax_.z()) {
            for (const Near& n : near_)
                testRayChild(hit, from, to, n.object, *n.compound, n.child);
        } else {
            hit = castSolidRay(*broadphase_, from, to, chassis_, *rayStack_);
        }
        const btRigidBody* body = hit.object ? btRigidBody::upcast(hit.object) : nullptr;
        if (!body) return nullptr;
        result.m_hitPointInWorld = from.lerp(to, hit.fraction);
        result.m_hitNormalInWorld = hit.normal.normalized();
        result.m_distFraction = hit.fraction;
        return const_cast<btRigidBody*>(body);
    }

  private:
    struct Near {
        const btCollisionObject* object;
        const btCompoundShape* compound;
        int child;
    };

    void gather() {
        gathered_ = *steps_;
        near_.clear();
        chassis_->getCollisionShape()->getAabb(chassis_->getWorldTransform(), zoneMin_, zoneMax_);
        const btVector3 reach(reach_, reach_, reach_);
        zoneMin_ -= reach;
        zoneMax_ += reach;
        struct Leaf final : btDbvt::ICollide {
            WheelRaycaster& r;
            explicit Leaf(WheelRaycaster& w) : r(w) {}
            void Process(const btDbvtNode* leaf) override {
                const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
                if (!(proxy->m_collisionFilterGroup & kSolids)) return;
                const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                if (object == r.chassis_) return;
                const auto* c = static_cast<const btCompoundShape*>(object->getCollisionShape());
                childrenIn(*c, r.zoneMin_, r.zoneMax_, *r.childStack_, [&](int k) {
                    btVector3 lo, hi;
                    c->getChildShape(k)->getAabb(
                        object->getWorldTransform() * c->getChildTransform(k), lo, hi);
                    if (TestAabbAgainstAabb2(lo, hi, r.zoneMin_, r.zoneMax_))
                        r.near_.push_back({object, c, k});
                });
            }
        } leaf(*this);
        const btDbvtVolume zone = btDbvtVolume::FromMM(zoneMin_, zoneMax_);
        // In the order the broadphase's ray test walks them, so ties fall as they would.
        for (const btDbvt& set : broadphase_->m_sets)
            set.collideTVNoStackAlloc(set.m_root, zone, *treeStack_, leaf);
    }

    btDbvtBroadphase* broadphase_;
    const btCollisionObject* chassis_;
    const uint64_t* steps_;
    NodeStack *rayStack_, *treeStack_, *childStack_;
    float reach_;
    uint64_t gathered_ = ~uint64_t{0};
    btVector3 zoneMin_, zoneMax_;
    std::vector<Near> near_;  // its capacity kept from step to step
};

// A capsule sweep that ignores surfaces it is leaving or sliding along, so a character that
// rests on the ground or against a wall can still move away from it.
struct SweepCallback final : btCollisionWorld::ClosestConvexResultCallback {
    btVector3 dir;
    SweepCallback(const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), dir((to - from).normalized()) {
        m_collisionFilterGroup = kQuery;
        m_collisionFilterMask = kSolids;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                          r.m_hitNormalLocal;
        if (n.dot(dir) > -1e-3f) return 1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
};

using IdPair = std::pair<uint32_t, uint32_t>;

}  // namespace

struct World::Impl {
    enum class Form : uint8_t { None, Box, Bvh, Hull };

    struct Shape {
        ShapeId id = 0;
        BodyId body = 0;
        ShapeDesc desc;
        btTransform local;
        Form form = Form::None;
        int child = -1;  // its index among its body's compound children, while it is one
        int cell = -1;   // a group's shape: the cell it was placed in (it stays there)
        std::unique_ptr<btTriangleMesh> mesh;
        std::unique_ptr<btCollisionShape> bt;
        std::unique_ptr<btGhostObject> ghost;
        bool ghostInWorld = false;
    };

    // A group is split into square cells of the ground, each a static body of its own with a
    // tree of its children: a body near a few props pairs with the cells round it only, and
    // Bullet's pass over a compound pair's children is over one cell's, not a level's.
    static constexpr float kCellSize = 128;
    struct Cell {
        int x = 0, z = 0;
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btRigidBody> rb;
        bool inWorld = false;
    };

    struct Body {
        BodyId id = 0;
        Motion motion = Motion::Static;
        float mass = 1;
        bool active = true;
        bool inWorld = false;
        bool group = false;  // addGroup's: its shapes live in cells, changed in place
        std::vector<std::unique_ptr<Cell>> cells;
        VehicleId vehicle = 0;
        Pose given;  // what a static or kinematic body reports: exactly the pose it was given
        std::vector<ShapeId> shapes;  // ascending
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btRigidBody> rb;
    };

    struct Vehicle {
        VehicleId id = 0;
        BodyId body = 0;
        VehicleDesc desc;
        std::unique_ptr<WheelRaycaster> raycaster;
        std::unique_ptr<btRaycastVehicle> bt;
        bool inWorld = false;
        float throttle = 0, brake = 0, steer = 0;  // the driver's, held until changed
        btVector3 lastVelocity{0, 0, 0};  // the body's at the last step, for its acceleration
    };

    struct Character {
        btVector3 feet;
        btQuaternion rotation;
        float halfHeight = 0.9f;  // feet to capsule center
        std::unique_ptr<btCapsuleShape> capsule;
        btVector3 pending{0, 0, 0};
        float fallSpeed = 0;
        bool grounded = false;
        bool active = true;
    };

    // Order matters for teardown: the ghost callback and the dispatcher outlive the world.
    btDefaultCollisionConfiguration config{poolSizes()};
    Dispatcher dispatcher{&config};
    btGhostPairCallback ghostPairs;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<std::unique_ptr<Body>> bodies;  // index = id - 1; null once removed
    std::vector<std::unique_ptr<Shape>> shapes;
    std::vector<std::unique_ptr<Vehicle>> vehicles;
    std::vector<std::unique_ptr<Character>> characters;
    std::vector<ShapeId> liveTriggers;  // ascending; the ghosts now in the world
    // The stacks the trees' walks keep from call to call, so that queries do not allocate.
    NodeStack rayStack, nodeStack, wheelStack, wheelChildStack;
    uint64_t steps = 0;  // stepped so far

    std::vector<IdPair> overlapNow, overlapBefore;  // (trigger, other), sorted
    std::vector<IdPair> touchNow, touchBefore;      // (a, b) with a < b, sorted
    std::vector<TriggerEvent> triggerEvents;
    std::vector<CollisionEvent> collisionEvents;

    Impl() {
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
        world.setGravity(btVector3(0, -kGravity, 0));
        // Only moving objects refresh their bounds each step; setPose refreshes a static one.
        world.setForceUpdateAllAabbs(false);
        gContactAddedCallback = &stampContact;
    }

    ~Impl() {
        for (auto& b : bodies)
            if (b) detach(*b);
    }

    Body* body(BodyId id) const {
        return id > 0 && id <= bodies.size() ? bodies[id - 1].get() : nullptr;
    }
    Shape* shape(ShapeId id) const {
        return id > 0 && id <= shapes.size() ? shapes[id - 1].get() : nullptr;
    }
    Vehicle* vehicle(VehicleId id) const {
        return id > 0 && id <= vehicles.size() ? vehicles[id - 1].get() : nullptr;
    }
    Character* character(CharacterId id) const {
        return id > 0 && id <= characters.size() ? characters[id - 1].get() : nullptr;
    }

    // --- building ---

    Form wantedForm(const Shape& s, Motion motion) const {
        if (s.desc.kind != ShapeKind::Mesh) return Form::Box;
        if (s.desc.triangles.size() < 3) return Form::None;
        return !s.desc.trigger && motion == Motion::Static ? Form::Bvh : Form::Hull;
    }

    // (Re)creates the Bullet shape when the form it needs changed. The shape must be in no
    // compound and no ghost at this point.
    void ensureForm(Shape& s, Motion motion) {
        Form form = wantedForm(s, motion);
        if (form == s.form) return;
        s.bt.reset();
        s.mesh.reset();
        const auto& tris = s.desc.triangles;
        const size_t used = tris.size() / 3 * 3;
        switch (form) {
            case Form::None:
                break;
            case Form::Box: {
                Vec3 size = s.desc.size;
                if (s.desc.kind == ShapeKind::Box2D) size.z = 0.1f;
                auto half = [](float v) { return std::max(std::fabs(v) * 0.5f, 0.005f); };
                s.bt = std::make_unique<btBoxShape>(
                    btVector3(half(size.x), half(size.y), half(size.z)));
                break;
            }
            case Form::Bvh: {
                s.mesh = std::make_unique<btTriangleMesh>();
                for (size_t i = 0; i < used; i += 3)
                    s.mesh->addTriangle(toBt(tris[i]), toBt(tris[i + 1]), toBt(tris[i + 2]));
                s.bt = std::make_unique<btBvhTriangleMeshShape>(s.mesh.get(), true);
                break;
            }
            case Form::Hull: {
                auto hull = std::make_unique<btConvexHullShape>();
                for (size_t i = 0; i < used; ++i)
                    hull->addPoint(toBt(tris[i]), false);
                hull->recalcLocalAabb();
                hull->optimizeConvexHull();
                // A hull's margin lies outside its points; keep it thin so a crate of mesh
                // rests where its triangles say.
                hull->setMargin(0.01f);
                s.bt = std::move(hull);
                break;
            }
        }
        if (s.bt) s.bt->setUserIndex(static_cast<int>(s.id));
        s.form = form;
    }

    void applyMotion(Body& b) {
        btRigidBody& rb = *b.rb;
        int flags = rb.getCollisionFlags() &
                    ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        if (b.motion == Motion::Dynamic) {
            btVector3 inertia(0, 0, 0);
            if (b.compound->getNumChildShapes() > 0)
                b.compound->calculateLocalInertia(b.mass, inertia);
            rb.setMassProps(b.mass, inertia);
            rb.setCollisionFlags(flags);
            rb.forceActivationState(b.vehicle ? DISABLE_DEACTIVATION : ACTIVE_TAG);
            rb.setDeactivationTime(0);
        } else {
            // setMassProps(0) marks the body static; a kinematic body must not keep that flag.
            rb.setMassProps(0, btVector3(0, 0, 0));
            if (b.motion == Motion::Kinematic) {
                rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
                rb.forceActivationState(DISABLE_DEACTIVATION);
            } else {
                rb.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
                rb.forceActivationState(ACTIVE_TAG);
            }
        }
        rb.updateInertiaTensor();
    }

    void detach(Body& b) {
        if (Vehicle* v = vehicle(b.vehicle); v && v->inWorld) {
            world.removeAction(v->bt.get());
            v->inWorld = false;
        }
        if (b.inWorld) {
            world.removeRigidBody(b.rb.get());
            b.inWorld = false;
        }
        for (auto& cell : b.cells)
            if (cell->inWorld) {
                world.removeRigidBody(cell->rb.get());
                cell->inWorld = false;
            }
        for (ShapeId sid : b.shapes) {
            Shape& s = *shapes[sid - 1];
            if (!s.ghostInWorld) continue;
            world.removeCollisionObject(s.ghost.get());
            s.ghostInWorld = false;
            liveTriggers.erase(std::lower_bound(liveTriggers.begin(), liveTriggers.end(), sid));
        }
    }

    void syncGhost(Shape& s, const btTransform& bodyXf) {
        s.ghost->setWorldTransform(bodyXf * s.local);
    }

    void attach(Body& b) {
        if (!b.active) return;
        if (!b.inWorld && b.compound->getNumChildShapes() > 0) {
            // Removing and re-adding is what resets the broadphase filter of a body whose
            // motion changed; without it a body made dynamic keeps its static group.
            world.addRigidBody(b.rb.get(), solidGroup(b.motion), solidMask(b.motion));
            b.inWorld = true;
        }
        for (auto& cell : b.cells)
            attachCell(b, *cell);
        if (Vehicle* v = vehicle(b.vehicle); v && b.inWorld && b.motion == Motion::Dynamic) {
            world.addAction(v->bt.get());
            v->inWorld = true;
        }
        for (ShapeId sid : b.shapes) {
            Shape& s = *shapes[sid - 1];
            if (!s.desc.trigger || !s.desc.enabled || !s.bt || s.ghostInWorld) continue;
            if (!s.ghost) {
                s.ghost = std::make_unique<btGhostObject>();
                s.ghost->setCollisionFlags(s.ghost->getCollisionFlags() |
                                           btCollisionObject::CF_NO_CONTACT_RESPONSE);
                s.ghost->setUserIndex(static_cast<int>(s.id));
                s.ghost->setUserIndex2(static_cast<int>(b.id));
            }
            s.ghost->setCollisionShape(s.bt.get());
            syncGhost(s, b.rb->getWorldTransform());
            world.addCollisionObject(s.ghost.get(), sensorGroup(b.motion), sensorMask(b.motion));
            s.ghostInWorld = true;
            liveTriggers.insert(std::lower_bound(liveTriggers.begin(), liveTriggers.end(), sid),
                                sid);
        }
    }

    // Brings a body's Bullet side up to date after any change of shapes, motion or activity.
    void rebuild(Body& b) {
        if (b.group) {
            rebuildGroup(b);
            return;
        }
        detach(b);
        btCompoundShape& c = *b.compound;
        while (c.getNumChildShapes() > 0)
            c.removeChildShapeByIndex(c.getNumChildShapes() - 1);
        for (ShapeId sid : b.shapes) {
            Shape& s = *shapes[sid - 1];
            ensureForm(s, b.motion);
            if (s.bt && s.desc.enabled && !s.desc.trigger) {
                s.child = c.getNumChildShapes();
                c.addChildShape(s.local, s.bt.get());
            }
        }
        c.recalculateLocalAabb();
        b.rb->setCollisionShape(&c);
        applyMotion(b);
        attach(b);
    }

    // --- groups ---

    // The cell a shape of a group belongs in, by the middle of its bounds where it was first
    // placed; made when the first shape comes to it.
    Cell& cellFor(Body& b, Shape& s) {
        if (s.cell >= 0) return *b.cells[static_cast<size_t>(s.cell)];
        btVector3 lo, hi;
        s.bt->getAabb(s.local, lo, hi);
        const btVector3 mid = (lo + hi) * 0.5f;
        const int x = static_cast<int>(std::floor(mid.x() / kCellSize));
        const int z = static_cast<int>(std::floor(mid.z() / kCellSize));
        for (size_t i = 0; i < b.cells.size(); ++i)
            if (b.cells[i]->x == x && b.cells[i]->z == z) {
                s.cell = static_cast<int>(i);
                return *b.cells[i];
            }
        auto cell = std::make_unique<Cell>();
        cell->x = x;
        cell->z = z;
        cell->compound = std::make_unique<btCompoundShape>(true);
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, cell->compound.get());
        cell->rb = std::make_unique<btRigidBody>(info);
        cell->rb->setUserIndex(static_cast<int>(b.id));
        cell->rb->setCollisionFlags(cell->rb->getCollisionFlags() |
                                    btCollisionObject::CF_STATIC_OBJECT |
                                    btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        s.cell = static_cast<int>(b.cells.size());
        b.cells.push_back(std::move(cell));
        return *b.cells.back();
    }

    void attachCell(const Body& b, Cell& cell) {
        if (!b.active || cell.inWorld || cell.compound->getNumChildShapes() == 0) return;
        world.addRigidBody(cell.rb.get(), kStaticSolid, solidMask(Motion::Static));
        cell.inWorld = true;
    }

    // A cell's broadphase bounds follow its children's; a cell with no child left leaves the
    // world until one comes back.
    void refit(const Body& b, Cell& cell) {
        if (cell.compound->getNumChildShapes() == 0) {
            if (cell.inWorld) {
                world.removeRigidBody(cell.rb.get());
                cell.inWorld = false;
            }
            return;
        }
        if (cell.inWorld)
            world.updateSingleAabb(cell.rb.get());
        else
            attachCell(b, cell);
    }

    void rebuildGroup(Body& b) {
        detach(b);
        for (auto& cell : b.cells)
            while (cell->compound->getNumChildShapes() > 0)
                cell->compound->removeChildShapeByIndex(cell->compound->getNumChildShapes() - 1);
        for (ShapeId sid : b.shapes)
            shapes[sid - 1]->child = -1;
        if (!b.active) return;  // out of the world, its children wait until it is back
        for (ShapeId sid : b.shapes) {
            Shape& s = *shapes[sid - 1];
            ensureForm(s, b.motion);
            if (!s.bt || !s.desc.enabled || s.desc.trigger) continue;
            btCompoundShape& c = *cellFor(b, s).compound;
            s.child = c.getNumChildShapes();
            c.addChildShape(s.local, s.bt.get());
        }
        attach(b);
    }

    void addChild(Body& b, Shape& s) {
        ensureForm(s, b.motion);
        if (!s.bt || s.child >= 0) return;
        Cell& cell = cellFor(b, s);
        s.child = cell.compound->getNumChildShapes();
        cell.compound->addChildShape(s.local, s.bt.get());
        refit(b, cell);
    }

    void removeChild(Body& b, Shape& s) {
        if (s.child < 0) return;
        Cell& cell = *b.cells[static_cast<size_t>(s.cell)];
        btCompoundShape& c = *cell.compound;
        const int last = c.getNumChildShapes() - 1;
        // The last child takes the place of the one removed.
        const auto moved = static_cast<ShapeId>(c.getChildShape(last)->getUserIndex());
        c.removeChildShapeByIndex(s.child);
        if (moved != s.id) shapes[moved - 1]->child = s.child;
        s.child = -1;
        refit(b, cell);
    }

    void moveChild(Body& b, Shape& s) {
        if (s.child < 0) return;
        Cell& cell = *b.cells[static_cast<size_t>(s.cell)];
        cell.compound->updateChildTransform(s.child, s.local, true);
        refit(b, cell);
    }

    // Brings one shape of a group up to date after a change of its own; a trigger's change
    // rebuilds the group.
    void reshape(Body& b, Shape& s) {
        if (!b.active) return;
        if (s.desc.trigger || s.ghostInWorld) {
            rebuild(b);
            return;
        }
        if (s.desc.enabled)
            addChild(b, s);
        else
            removeChild(b, s);
    }

    // --- stepping ---

    // The moment of the vehicle's weight and of its own acceleration about its origin, as if
    // its mass sat `centreOfMassHeight` above it. The acceleration is the last step's, capped
    // at 2 g, so that a vehicle put back on its wheels (its velocity zeroed at once) gets no
    // more than a small nudge from the jump.
    void weightAbove(Vehicle& v, float dt) {
        btRigidBody& rb = *bodies[v.body - 1]->rb;
        const btVector3 velocity = rb.getLinearVelocity();
        btVector3 acceleration = (velocity - v.lastVelocity) / dt;
        v.lastVelocity = velocity;
        const float kMax = 2 * 9.81f;
        if (acceleration.length2() > kMax * kMax) acceleration *= kMax / acceleration.length();
        const btVector3 up =
            rb.getWorldTransform().getBasis() * btVector3(0, v.desc.centreOfMassHeight, 0);
        rb.applyTorque(up.cross((world.getGravity() - acceleration) * bodies[v.body - 1]->mass));
    }

    // The driver's inputs become the wheels' engine force, brake and steering for this step.
    void drive(Vehicle& v, float dt) {
        btRaycastVehicle& bt = *v.bt;
        const int n = bt.getNumWheels();
        if (n == 0) return;
        const Body& b = *bodies[v.body - 1];
        const VehicleDesc& d = v.desc;
        const btRigidBody& rb = *b.rb;
        const float speed =
            rb.getLinearVelocity().dot(rb.getWorldTransform().getBasis().getColumn(2));
        const float along = std::fabs(speed);
        const float resist = d.rollingDecel + d.dragDecel * along * along;
        float engine = 0, brake = 0;
        if (v.brake > 0) {
            brake = v.brake * d.maxBrakeForce;
        } else if (v.throttle != 0) {
            const float dir = v.throttle > 0 ? 1.0f : -1.0f;
            const float top = dir > 0 ? d.topSpeed : d.reverseSpeed;
            const float r = top > 0 ? std::clamp(speed * dir / top, 0.0f, 1.0f) : 1.0f;
            // Nearly the full pull until close to the top speed, none at it.
            const float pull = v.throttle * d.maxEngineForce * (1 - r * r * r);
            const float against = speed > 0.05f ? 1.0f : (speed < -0.05f ? -1.0f : 0.0f);
            engine = pull - against * b.mass * resist;
        } else {
            // Off the throttle: the wheels' rolling friction, capped at what the resistances
            // and the engine's braking take off this step, slows the vehicle to a stand and
            // holds it there.
            const float slow = resist + d.engineBrakeDecel + d.engineBrakePerSpeed * along;
            brake = b.mass * slow * dt / float(n);
        }
        const float ease = d.steerEaseSpeed > 0 ? along / d.steerEaseSpeed : 0.0f;
        const float lock = v.steer * d.maxSteerRadians / (1 + ease * ease);
        for (int i = 0; i < n; ++i) {
            // Bullet applies a wheel's brake only while its engine force is zero.
            bt.applyEngineForce(engine / float(n), i);
            bt.setBrake(brake, i);
            if (i < 2) bt.setSteeringValue(lock, i);
        }
    }

    void step(float dt) {
        if (dt > 0) {
            for (auto& v : vehicles) {
                if (!v || !v->inWorld) continue;
                drive(*v, dt);
                if (v->desc.centreOfMassHeight > 0 &&
                    bodies[v->body - 1]->motion == Motion::Dynamic)
                    weightAbove(*v, dt);
            }
            ++steps;
            world.stepSimulation(dt, 0, dt);
        }

        // Triggers follow their bodies; then the broadphase is brought to the new poses so the
        // ghosts' candidate lists cover every real overlap.
        for (ShapeId sid : liveTriggers) {
            Shape& s = *shapes[sid - 1];
            syncGhost(s, bodies[s.body - 1]->rb->getWorldTransform());
        }
        world.updateAabbs();
        world.computeOverlappingPairs();

        updateTriggers();
        updateCollisions();
        for (auto& c : characters)
            if (c && c->active) moveCharacter(*c, dt);
    }

    void updateTriggers() {
        overlapNow.clear();
        for (ShapeId tid : liveTriggers) {
            const Shape& t = *shapes[tid - 1];
            const Body& tb = *bodies[t.body - 1];
            const btGhostObject& g = *t.ghost;
            const auto* ts = static_cast<const btConvexShape*>(t.bt.get());
            const btTransform& txf = g.getWorldTransform();
            btVector3 tlo, thi;
            ts->getAabb(txf, tlo, thi);
            for (int i = 0; i < g.getNumOverlappingObjects(); ++i) {
                const btCollisionObject* o = g.getOverlappingObject(i);
                if (o->getInternalType() == btCollisionObject::CO_GHOST_OBJECT) {
                    const Shape& os = *shapes[o->getUserIndex() - 1];
                    // Each ghost lists the other: the lower id reports the pair.
                    if (os.body == t.body || os.id < tid) continue;
                    if (tb.motion == Motion::Static &&
                        bodies[os.body - 1]->motion == Motion::Static)
                        continue;
                    if (convexOverlap(ts, txf, static_cast<const btConvexShape*>(os.bt.get()),
                                      o->getWorldTransform()))
                        overlapNow.emplace_back(tid, os.id);
                    continue;
                }
                const Body& ob = *bodies[o->getUserIndex() - 1];
                if (ob.id == t.body) continue;
                if (tb.motion == Motion::Static && ob.motion == Motion::Static) continue;
                const auto& c = *static_cast<const btCompoundShape*>(o->getCollisionShape());
                const btTransform& oxf = o->getWorldTransform();
                childrenIn(c, tlo, thi, nodeStack, [&](int k) {
                    const btCollisionShape* child = c.getChildShape(k);
                    btTransform cxf = oxf * c.getChildTransform(k);
                    btVector3 lo, hi;
                    child->getAabb(cxf, lo, hi);
                    if (!TestAabbAgainstAabb2(tlo, thi, lo, hi)) return;
                    if (shapeOverlap(ts, txf, child, cxf))
                        overlapNow.emplace_back(tid, static_cast<ShapeId>(child->getUserIndex()));
                });
            }
        }
        std::sort(overlapNow.begin(), overlapNow.end());
        overlapNow.erase(std::unique(overlapNow.begin(), overlapNow.end()), overlapNow.end());

        triggerEvents.clear();
        auto now = overlapNow.begin(), before = overlapBefore.begin();
        while (now != overlapNow.end() || before != overlapBefore.end()) {
            if (before == overlapBefore.end() || (now != overlapNow.end() && *now < *before)) {
                triggerEvents.push_back({TriggerEvent::Enter, now->first, now->second});
                ++now;
            } else if (now == overlapNow.end() || *before < *now) {
                triggerEvents.push_back({TriggerEvent::Exit, before->first, before->second});
                ++before;
            } else {
                triggerEvents.push_back({TriggerEvent::Stay, now->first, now->second});
                ++now;
                ++before;
            }
        }
        overlapBefore.swap(overlapNow);
    }

    void updateCollisions() {
        touchNow.clear();
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            for (int j = 0; j < m->getNumContacts(); ++j) {
                const btManifoldPoint& p = m->getContactPoint(j);
                if (p.m_index0 <= 0 || p.m_index1 <= 0) continue;
                auto a = static_cast<uint32_t>(p.m_index0), b = static_cast<uint32_t>(p.m_index1);
                IdPair key = a < b ? IdPair{a, b} : IdPair{b, a};
                // A pair starts touching at distance <= 0 and stays touching while Bullet keeps
                // a point for it, so a resting body that hovers at +1 mm does not report again.
                if (p.getDistance() <= 0 ||
                    std::binary_search(touchBefore.begin(), touchBefore.end(), key))
                    touchNow.push_back(key);
            }
        }
        std::sort(touchNow.begin(), touchNow.end());
        touchNow.erase(std::unique(touchNow.begin(), touchNow.end()), touchNow.end());

        collisionEvents.clear();
        auto before = touchBefore.begin();
        for (const IdPair& key : touchNow) {
            while (before != touchBefore.end() && *before < key)
                ++before;
            if (before == touchBefore.end() || *before != key)
                collisionEvents.push_back({key.first, key.second});
        }
        touchBefore.swap(touchNow);
    }

    // Forgets every pair with a shape of this body, so it reports nothing once removed.
    void forgetBody(BodyId id) {
        auto mine = [&](uint32_t sid) {
            const Shape* s = shape(sid);
            return s && s->body == id;
        };
        auto pairMine = [&](const IdPair& p) { return mine(p.first) || mine(p.second); };
        std::erase_if(overlapBefore, pairMine);
        std::erase_if(touchBefore, pairMine);
        std::erase_if(triggerEvents,
                      [&](const TriggerEvent& e) { return mine(e.trigger) || mine(e.other); });
        std::erase_if(collisionEvents,
                      [&](const CollisionEvent& e) { return mine(e.a) || mine(e.b); });
    }

    // Forgets every pair with this shape.
    void forgetShape(ShapeId id) {
        auto pairMine = [&](const IdPair& p) { return p.first == id || p.second == id; };
        std::erase_if(overlapBefore, pairMine);
        std::erase_if(touchBefore, pairMine);
        std::erase_if(triggerEvents,
                      [&](const TriggerEvent& e) { return e.trigger == id || e.other == id; });
        std::erase_if(collisionEvents,
                      [&](const CollisionEvent& e) { return e.a == id || e.b == id; });
    }

    // --- characters ---

    struct Sweep {
        bool hit = false;
        float fraction = 1;
        btVector3 normal{0, 0, 0};
    };

    Sweep sweep(const Character& c, const btVector3& from, const btVector3& to) {
        Sweep out;
        if ((to - from).length2() < 1e-12f) return out;
        SweepCallback cb(from, to);
        ShapeId current = 0;
        SolidSweepQuery query(*c.capsule, btTransform(btQuaternion::getIdentity(), from),
                              btTransform(btQuaternion::getIdentity(), to), cb, nullptr, nodeStack,
                              current);
        query.run(broadphase);
        if (cb.hasHit()) {
            out.hit = true;
            out.fraction = cb.m_closestHitFraction;
            out.normal = cb.m_hitNormalWorld.normalized();
        }
        return out;
    }

    // Step up, slide horizontally, then come down by the step height (to follow the ground)
    // plus the distance fallen this step.
    void moveCharacter(Character& c, float dt) {
        const btVector3 up(0, 1, 0);
        btVector3 center = c.feet + up * c.halfHeight;

        Sweep s = sweep(c, center, center + up * kStepHeight);
        float lift = s.hit ? std::max(0.0f, s.fraction * kStepHeight - kSkin) : kStepHeight;
        center += up * lift;

        btVector3 move(c.pending.x(), 0, c.pending.z());
        for (int i = 0; i < 4 && move.length2() > 1e-12f; ++i) {
            s = sweep(c, center, center + move);
            if (!s.hit) {
                center += move;
                break;
            }
            float len = move.length();
            btVector3 dir = move / len;
            float travel = std::max(0.0f, s.fraction * len - kSkin);
            center += dir * travel;
            btVector3 rest = dir * (len - travel);
            btVector3 n(s.normal.x(), 0, s.normal.z());
            if (n.length2() < 1e-8f) break;
            n.normalize();
            move = rest - n * rest.dot(n);
        }
        c.pending.setZero();

        float speed = c.grounded ? 0.0f : c.fallSpeed;
        speed = std::min(speed + kGravity * dt, kMaxFallSpeed);
        float fall = speed * dt;
        float snap = c.grounded ? kStepHeight : 0.0f;
        float down = lift + snap + fall;
        s = sweep(c, center, center - up * down);
        if (s.hit) {
            center -= up * std::max(0.0f, s.fraction * down - kSkin);
            c.grounded = s.normal.y() >= kWalkableNormalY;
            speed = 0;
        } else if (RayFound g =
                       castSolidRay(broadphase, center, center - up * (c.halfHeight + down + kSkin),
                                    nullptr, rayStack);
                   g.object) {
            // A sweep that starts touching the floor can miss it; a ray down the capsule's axis
            // does not, so a character never sinks through the ground it stands on.
            float floorY = center.y() - g.fraction * (c.halfHeight + down + kSkin);
            center.setY(floorY + c.halfHeight + kSkin);
            c.grounded = true;
            speed = 0;
        } else {
            center -= up * (lift + fall);
            c.grounded = false;
        }
        c.fallSpeed = speed;
        c.feet = center - up * c.halfHeight;
    }
};

World::World() : impl_(std::make_unique<Impl>()) {}
World::~World() = default;

void World::step(float dt) {
    const auto t0 = std::chrono::steady_clock::now();
    impl_->step(dt);
    stepSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

BodyId World::addBody(Motion motion, const Pose& pose, float mass) {
    auto b = std::make_unique<Impl::Body>();
    b->id = static_cast<BodyId>(impl_->bodies.size() + 1);
    b->motion = motion;
    b->mass = mass > 0 && std::isfinite(mass) ? mass : 1.0f;
    b->compound = std::make_unique<btCompoundShape>(false);  // no child tree: queries stay
                                                             // allocation-free
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, b->compound.get());
    b->rb = std::make_unique<btRigidBody>(info);
    b->rb->setUserIndex(static_cast<int>(b->id));
    b->given = pose;
    b->rb->setWorldTransform(toBt(pose));
    b->rb->setInterpolationWorldTransform(b->rb->getWorldTransform());
    impl_->applyMotion(*b);
    impl_->bodies.push_back(std::move(b));
    return impl_->bodies.back()->id;
}

BodyId World::addGroup() {
    BodyId id = addBody(Motion::Static, {});
    Impl::Body& b = *impl_->bodies[id - 1];
    b.group = true;  // its own compound stays empty: its shapes go to its cells
    return id;
}

void World::removeBody(BodyId id) {
    Impl::Body* b = impl_->body(id);
    if (!b) return;
    impl_->detach(*b);
    impl_->forgetBody(id);
    if (Impl::Vehicle* v = impl_->vehicle(b->vehicle)) impl_->vehicles[v->id - 1].reset();
    for (ShapeId sid : b->shapes)
        impl_->shapes[sid - 1].reset();
    impl_->bodies[id - 1].reset();
}

void World::setBodyActive(BodyId id, bool active) {
    Impl::Body* b = impl_->body(id);
    if (!b || b->active == active) return;
    // A group holds its children while it is out of the world.
    b->active = active;
    impl_->rebuild(*b);
}

void World::setMotion(BodyId id, Motion motion) {
    Impl::Body* b = impl_->body(id);
    if (!b || b->motion == motion || b->group) return;  // a group stays static
    if (b->motion == Motion::Dynamic) b->given = toPose(b->rb->getWorldTransform());
    b->motion = motion;
    btRigidBody& rb = *b->rb;
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    rb.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    rb.setInterpolationWorldTransform(rb.getWorldTransform());
    rb.clearForces();
    impl_->rebuild(*b);
}

Motion World::motion(BodyId id) const {
    const Impl::Body* b = impl_->body(id);
    return b ? b->motion : Motion::Static;
}

void World::setPose(BodyId id, const Pose& pose) {
    Impl::Body* b = impl_->body(id);
    if (!b || b->group) return;  // a group stays at the origin: its shapes move instead
    b->given = pose;
    btRigidBody& rb = *b->rb;
    rb.setWorldTransform(toBt(pose));
    // A kinematic body keeps its previous pose as the interpolation pose, so the step derives
    // its velocity from the move and it pushes what it meets.
    if (b->motion != Motion::Kinematic) rb.setInterpolationWorldTransform(rb.getWorldTransform());
    if (b->inWorld) {
        rb.activate(true);
        impl_->world.updateSingleAabb(&rb);
    }
}

Pose World::pose(BodyId id) const {
    const Impl::Body* b = impl_->body(id);
    if (!b) return {};
    return b->motion == Motion::Dynamic ? toPose(b->rb->getWorldTransform()) : b->given;
}

Vec3 World::linearVelocity(BodyId id) const {
    const Impl::Body* b = impl_->body(id);
    return b ? toVec(b->rb->getLinearVelocity()) : Vec3{};
}

void World::setLinearVelocity(BodyId id, const Vec3& v) {
    Impl::Body* b = impl_->body(id);
    if (!b || b->motion != Motion::Dynamic) return;
    b->rb->setLinearVelocity(toBt(v));
    b->rb->activate(true);
}

ShapeId World::addShape(BodyId bodyId, const ShapeDesc& desc) {
    Impl::Body* b = impl_->body(bodyId);
    if (!b) return 0;
    auto s = std::make_unique<Impl::Shape>();
    s->id = static_cast<ShapeId>(impl_->shapes.size() + 1);
    s->body = bodyId;
    s->desc = desc;
    if (desc.kind != ShapeKind::Mesh) s->desc.triangles.clear();
    s->local = localOf(desc.center, desc.rotation, desc.frame);
    ShapeId id = s->id;
    impl_->shapes.push_back(std::move(s));
    b->shapes.push_back(id);
    if (b->group)
        impl_->reshape(*b, *impl_->shapes.back());
    else
        impl_->rebuild(*b);
    return id;
}

void World::removeShape(ShapeId id) {
    Impl::Shape* s = impl_->shape(id);
    if (!s) return;
    Impl::Body& b = *impl_->body(s->body);
    impl_->forgetShape(id);
    if (b.group && !s->ghostInWorld) {
        impl_->removeChild(b, *s);
        std::erase(b.shapes, id);
    } else {
        impl_->detach(b);
        std::erase(b.shapes, id);
        s->child = -1;
        impl_->rebuild(b);
    }
    impl_->shapes[id - 1].reset();
}

void World::setShapeEnabled(ShapeId id, bool enabled) {
    Impl::Shape* s = impl_->shape(id);
    if (!s || s->desc.enabled == enabled) return;
    s->desc.enabled = enabled;
    Impl::Body& b = *impl_->body(s->body);
    if (b.group)
        impl_->reshape(b, *s);
    else
        impl_->rebuild(b);
}

void World::setShapeTrigger(ShapeId id, bool trigger) {
    Impl::Shape* s = impl_->shape(id);
    if (!s || s->desc.trigger == trigger) return;
    s->desc.trigger = trigger;
    impl_->rebuild(*impl_->body(s->body));
}

void World::setShapePose(ShapeId id, const Vec3& center, const Quat& rotation,
                         const std::optional<Pose>& frame) {
    Impl::Shape* s = impl_->shape(id);
    if (!s) return;
    s->desc.center = center;
    s->desc.rotation = rotation;
    s->desc.frame = frame;
    s->local = localOf(center, rotation, frame);
    Impl::Body& b = *impl_->body(s->body);
    if (!b.group || s->desc.trigger) {
        impl_->rebuild(b);
        return;
    }
    impl_->moveChild(b, *s);
}

BodyId World::bodyOf(ShapeId id) const {
    const Impl::Shape* s = impl_->shape(id);
    return s ? s->body : 0;
}

const std::vector<TriggerEvent>& World::triggerEvents() const {
    return impl_->triggerEvents;
}
const std::vector<CollisionEvent>& World::collisionEvents() const {
    return impl_->collisionEvents;
}

std::optional<RayHit> World::rayCast(const Vec3& from, const Vec3& direction, float maxDistance,
                                     BodyId ignore) const {
    Vec3 dir = direction.normalized();
    if (dir.length() == 0 || !(maxDistance > 0) || !std::isfinite(maxDistance) ||
        !std::isfinite(from.x + from.y + from.z))
        return {};
    const btVector3 a = toBt(from), b = toBt(from + dir * maxDistance);
    const Impl::Body* skip = impl_->body(ignore);
    RayFound hit =
        castSolidRay(impl_->broadphase, a, b, skip ? skip->rb.get() : nullptr, impl_->rayStack);
    if (!hit.object || hit.shape == 0) return {};
    return RayHit{hit.shape, toVec(a.lerp(b, hit.fraction)), hit.fraction * maxDistance};
}

std::optional<RayHit> World::sphereCast(const Vec3& from, const Vec3& direction, float radius,
                                        float maxDistance, BodyId ignore) const {
    Vec3 dir = direction.normalized();
    if (dir.length() == 0 || !(maxDistance > 0) || !std::isfinite(maxDistance) || !(radius > 0) ||
        !std::isfinite(from.x + from.y + from.z + radius))
        return {};
    btSphereShape sphere(radius);
    const btTransform a(btQuaternion::getIdentity(), toBt(from));
    const btTransform b(btQuaternion::getIdentity(), toBt(from + dir * maxDistance));
    const Impl::Body* skip = impl_->body(ignore);
    ClosestSolid result;
    ShapeId current = 0;
    result.current = &current;
    SolidSweepQuery query(sphere, a, b, result, skip ? skip->rb.get() : nullptr, impl_->nodeStack,
                          current);
    query.run(impl_->broadphase);
    if (!result.hasHit() || result.shape == 0) return {};
    const float distance = result.m_closestHitFraction * maxDistance;
    return RayHit{result.shape, from + dir * distance, distance};
}

VehicleId World::addVehicle(BodyId bodyId, const VehicleDesc& desc) {
    Impl::Body* b = impl_->body(bodyId);
    if (!b || b->motion != Motion::Dynamic || b->vehicle) return 0;
    auto v = std::make_unique<Impl::Vehicle>();
    v->id = static_cast<VehicleId>(impl_->vehicles.size() + 1);
    v->body = bodyId;
    v->desc = desc;
    // The farthest a wheel's ray reaches outside the chassis's bounds, with room to spare.
    const float reach = desc.suspensionRest + desc.wheelRadius + 1.0f;
    v->raycaster = std::make_unique<WheelRaycaster>(&impl_->broadphase, b->rb.get(), &impl_->steps,
                                                    &impl_->rayStack, &impl_->wheelStack,
                                                    &impl_->wheelChildStack, reach);

    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = kSuspensionStiffness;
    tuning.m_suspensionCompression = kSuspensionCompression;
    tuning.m_suspensionDamping = kSuspensionRelaxation;
    tuning.m_frictionSlip = kWheelFriction;
    tuning.m_maxSuspensionTravelCm = desc.suspensionRest * 100.0f;
    // Bullet's default cap (6000 N a wheel) would bottom out a loaded truck.
    tuning.m_maxSuspensionForce = b->mass * kGravity * 10.0f;
    v->bt = std::make_unique<btRaycastVehicle>(tuning, b->rb.get(), v->raycaster.get());
    v->bt->setCoordinateSystem(0, 1, 2);
    for (size_t i = 0; i < desc.wheels.size(); ++i) {
        btWheelInfo& w =
            v->bt->addWheel(toBt(desc.wheels[i]), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                            desc.suspensionRest, desc.wheelRadius, tuning, i < 2);
        w.m_rollInfluence = kRollInfluence;
    }
    // Bullet leaves a new wheel's suspension length unset until its vehicle's first step, and a
    // vehicle whose body is not yet in the world (a machine waiting for its driver) is drawn
    // from those poses: start each wheel at rest under its hard point.
    v->bt->resetSuspension();
    for (int i = 0; i < v->bt->getNumWheels(); ++i)
        v->bt->updateWheelTransform(i, false);
    b->vehicle = v->id;
    impl_->vehicles.push_back(std::move(v));
    impl_->rebuild(*b);  // vehicles never sleep, and the action joins the world
    return b->vehicle;
}

void World::setVehicleInput(VehicleId id, float throttle, float brake, float steer) {
    Impl::Vehicle* v = impl_->vehicle(id);
    if (!v) return;
    v->throttle = std::clamp(finiteOr0(throttle), -1.0f, 1.0f);
    v->brake = std::clamp(finiteOr0(brake), 0.0f, 1.0f);
    v->steer = std::clamp(finiteOr0(steer), -1.0f, 1.0f);
}

float World::vehicleSpeed(VehicleId id) const {
    const Impl::Vehicle* v = impl_->vehicle(id);
    if (!v) return 0;
    const btRigidBody& rb = *impl_->bodies[v->body - 1]->rb;
    btVector3 forward = rb.getWorldTransform().getBasis().getColumn(2);
    return rb.getLinearVelocity().dot(forward);
}

void World::putBack(VehicleId id, const Pose& pose) {
    Impl::Vehicle* v = impl_->vehicle(id);
    if (!v) return;
    Impl::Body& b = *impl_->bodies[v->body - 1];
    btRigidBody& rb = *b.rb;
    rb.setWorldTransform(toBt(pose));
    rb.setInterpolationWorldTransform(rb.getWorldTransform());
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    rb.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    rb.clearForces();
    v->bt->resetSuspension();
    for (int i = 0; i < v->bt->getNumWheels(); ++i) {
        btWheelInfo& w = v->bt->getWheelInfo(i);
        w.m_deltaRotation = 0;
        w.m_rotation = 0;
        v->bt->updateWheelTransform(i, true);
    }
    if (b.inWorld) {
        rb.activate(true);
        impl_->world.updateSingleAabb(&rb);
    }
}

size_t World::wheelCount(VehicleId id) const {
    const Impl::Vehicle* v = impl_->vehicle(id);
    return v ? static_cast<size_t>(v->bt->getNumWheels()) : 0;
}

Pose World::wheelPose(VehicleId id, size_t wheel) const {
    const Impl::Vehicle* v = impl_->vehicle(id);
    if (!v || wheel >= static_cast<size_t>(v->bt->getNumWheels())) return {};
    // Bullet refreshes each wheel's transform (suspension, steering and spin) as it steps.
    return toPose(v->bt->getWheelInfo(static_cast<int>(wheel)).m_worldTransform);
}

CharacterId World::addCharacter(const CharacterDesc& desc) {
    auto c = std::make_unique<Impl::Character>();
    float radius = std::max(desc.radius, 0.05f);
    float height = std::max(desc.height, 2 * radius);
    c->capsule = std::make_unique<btCapsuleShape>(radius, height - 2 * radius);
    c->halfHeight = height * 0.5f;
    c->feet = toBt(desc.pose.position);
    c->rotation = toBt(desc.pose.rotation);
    impl_->characters.push_back(std::move(c));
    return static_cast<CharacterId>(impl_->characters.size());
}

void World::removeCharacter(CharacterId id) {
    if (impl_->character(id)) impl_->characters[id - 1].reset();
}

void World::setCharacterActive(CharacterId id, bool active) {
    if (Impl::Character* c = impl_->character(id)) {
        c->active = active;
        c->pending = btVector3(0, 0, 0);
    }
}

void World::moveCharacter(CharacterId id, const Vec3& displacement) {
    if (Impl::Character* c = impl_->character(id))
        c->pending = btVector3(finiteOr0(displacement.x), 0, finiteOr0(displacement.z));
}

void World::setCharacterPose(CharacterId id, const Pose& pose) {
    Impl::Character* c = impl_->character(id);
    if (!c) return;
    c->feet = toBt(pose.position);
    c->rotation = toBt(pose.rotation);
    c->fallSpeed = 0;
    c->grounded = false;
}

Pose World::characterPose(CharacterId id) const {
    const Impl::Character* c = impl_->character(id);
    if (!c) return {};
    return {toVec(c->feet), {c->rotation.x(), c->rotation.y(), c->rotation.z(), c->rotation.w()}};
}

}  // namespace coal::phys
