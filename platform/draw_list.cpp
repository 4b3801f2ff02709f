#include "platform/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine.h"

namespace coal {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kWheelWidth = 0.35f;
constexpr Colour kMoving{0.86f, 0.55f, 0.16f, 1};  // vehicles and other moving bodies
constexpr Colour kDark{0, 0, 0, 0};                // no light of its own

// ---------------------------------------------------------------------------------------------
// Column-major 4x4 matrices, as OpenGL reads them.

void identity(float m[16]) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1;
}

void multiply(const float a[16], const float b[16], float out[16]) {
    float r[16];
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += a[k * 4 + row] * b[c * 4 + k];
            r[c * 4 + row] = s;
        }
    std::memcpy(out, r, sizeof r);
}

void perspective(float fovYDeg, float aspect, float zNear, float zFar, float m[16]) {
    std::memset(m, 0, 16 * sizeof(float));
    float f = 1.0f / std::tan(fovYDeg * kPi / 360.0f);
    m[0] = f / aspect;
    m[5] = f;
    m[10] = (zFar + zNear) / (zNear - zFar);
    m[11] = -1;
    m[14] = 2 * zFar * zNear / (zNear - zFar);
}

// World to eye for a camera at `p` turned by `r`. The game's camera looks along its +Z with Y
// up and X right; OpenGL's eye looks along -Z, so the eye's Z is the camera's turned round
// (which also turns the game's left-handed axes into OpenGL's right-handed ones).
void viewOf(Vec3 p, Quat r, float m[16]) {
    Quat inv = r.conjugate();
    Vec3 x = inv.rotate({1, 0, 0}), y = inv.rotate({0, 1, 0}), z = inv.rotate({0, 0, 1});
    Vec3 t = inv.rotate(p * -1.0f);
    // Rows of the rotation are the inverse's images of the axes, with the third one negated.
    identity(m);
    m[0] = x.x, m[4] = y.x, m[8] = z.x, m[12] = t.x;
    m[1] = x.y, m[5] = y.y, m[9] = z.y, m[13] = t.y;
    m[2] = -x.z, m[6] = -y.z, m[10] = -z.z, m[14] = -t.z;
}

Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}

Vec3 mul(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

Vec3 worldScale(const SceneObject& o) {
    Vec3 s = o.scale;
    for (const SceneObject* p = o.parent(); p; p = p->parent())
        s = mul(s, p->scale);
    return s;
}

const StepPoses* movingPoses(const SceneObject& o) {
    if (o.body && !o.body->kinematic) return &o.body->poses;
    if (o.walker) return &o.walker->poses;
    return nullptr;
}

void put(float dst[], Vec3 v) {
    dst[0] = v.x, dst[1] = v.y, dst[2] = v.z;
}
void put(float dst[], Colour c) {
    dst[0] = c.r, dst[1] = c.g, dst[2] = c.b, dst[3] = c.a;
}

}  // namespace

const SceneObject* DrawList::currentCamera(const Engine& engine) {
    const SceneObject* best = nullptr;
    engine.forEachObject([&](SceneObject& o) {
        if (!o.camera || !o.activeInHierarchy()) return;
        // Creation order: a later camera wins a tie.
        if (!best || o.camera->activeSince >= best->camera->activeSince) best = &o;
    });
    return best;
}

// Where the object is drawn: a moving body, and anything it carries, is shown between its
// last two physics poses at the frame's blend; an object moved since the last step (a reset,
// a teleport) is shown where it is.
static phys::Pose drawnPose(const SceneObject& o, uint64_t step, float blend) {
    phys::Pose world{o.worldPosition(), o.worldRotation()};
    const SceneObject* m = &o;
    const StepPoses* sp = nullptr;
    for (; m; m = m->parent())
        if ((sp = movingPoses(*m))) break;
    if (!m || sp->step != step) return world;
    Vec3 mp = m == &o ? world.position : m->worldPosition();
    Quat mr = m == &o ? world.rotation : m->worldRotation();
    if (!(mp == sp->to.position) || !(mr == sp->to.rotation)) return world;
    phys::Pose b{lerp(sp->from.position, sp->to.position, blend),
                 Quat::slerp(sp->from.rotation, sp->to.rotation, blend)};
    if (m == &o) return b;
    Quat inv = mr.conjugate();
    Vec3 localP = inv.rotate(world.position - mp);
    Quat localR = inv * world.rotation;
    return {b.position + b.rotation.rotate(localP), b.rotation * localR};
}

void DrawList::build(const Engine& engine, Vec2 window) {
    blend_ = engine.physicsBlend();
    step_ = engine.physicsSteps();

    // The view.
    const SceneObject* cam = currentCamera(engine);
    float aspect = window.y > 0 ? window.x / window.y : 16.0f / 9.0f;
    view_.camera = cam;
    if (cam) {
        phys::Pose p = drawnPose(*cam, step_, blend_);
        viewOf(p.position, p.rotation, view_.view);
        perspective(cam->camera->fieldOfView, aspect, cam->camera->nearPlane, cam->camera->farPlane,
                    view_.projection);
        view_.eye = p.position;
    } else {
        // No camera: from behind and above the vehicle the player would drive (an enabled one
        // first), else a fixed view over the origin.
        const SceneObject* car = nullptr;
        engine.forEachObject([&](SceneObject& o) {
            if (!o.vehicle || !o.activeInHierarchy()) return;
            if (!car || (o.vehicle->enabled && !car->vehicle->enabled)) car = &o;
        });
        Vec3 eye{0, 30, -60}, target{0, 0, 0};
        if (car) {
            phys::Pose p = drawnPose(*car, step_, blend_);
            Vec3 back = p.rotation.rotate({0, 0, -1});
            back.y = 0;
            back = back.length() > 1e-4f ? back.normalized() : Vec3{0, 0, -1};
            target = p.position + Vec3{0, 1.5f, 0};
            eye = p.position + back * 14.0f + Vec3{0, 6, 0};
        }
        viewOf(eye, Quat::lookRotation(target - eye), view_.view);
        perspective(60, aspect, 0.3f, 1000, view_.projection);
        view_.eye = eye;
    }
    float vp[16];
    multiply(view_.projection, view_.view, vp);
    // The six frustum planes (left, right, bottom, top, near, far), normalised.
    for (int i = 0; i < 6; ++i) {
        int row = i / 2;
        float sign = (i % 2) ? -1.0f : 1.0f;
        float* pl = frustum_[i];
        for (int k = 0; k < 4; ++k)
            pl[k] = vp[k * 4 + 3] + sign * vp[k * 4 + row];
        float len = std::sqrt(pl[0] * pl[0] + pl[1] * pl[1] + pl[2] * pl[2]);
        if (len > 0)
            for (int k = 0; k < 4; ++k)
                pl[k] /= len;
    }

    // The world.
    for (Bucket& b : buckets_)
        b.items.clear();
    objects_.clear();
    culled_ = 0;
    engine.forEachObject([&](SceneObject& o) {
        if (!o.parent()) walk(engine, o);
    });
    instances_.clear();
    groups_.clear();
    for (int pass = 0; pass < 2; ++pass)
        for (Bucket& b : buckets_) {
            if (b.group.transparent != (pass == 1) || b.items.empty()) continue;
            b.group.first = static_cast<uint32_t>(instances_.size());
            b.group.count = static_cast<uint32_t>(b.items.size());
            instances_.insert(instances_.end(), b.items.begin(), b.items.end());
            groups_.push_back(b.group);
        }
    // Meshes of objects that are gone no longer need their buckets.
    std::erase_if(buckets_,
                  [](const Bucket& b) { return b.group.shape == Shape::Mesh && b.items.empty(); });

    // The interface.
    layout_.update(engine, window, true);
    buildUi();
}

void DrawList::walk(const Engine& engine, const SceneObject& o) {
    if (o.destroyed || !o.activeInHierarchy()) return;
    if (!o.rect) {
        if (o.visual && o.visual->visible) {
            const Visual& v = *o.visual;
            phys::Pose p = drawnPose(o, step_, blend_);
            Vec3 s = worldScale(o);
            phys::Pose at{p.position + p.rotation.rotate(mul(v.center, s)),
                          p.rotation * v.rotation};
            bool mesh = v.shape == Shape::Mesh;
            Vec3 size = mesh ? s : mul(v.size, s);
            add(o, v.shape, mesh ? v.meshKey : 0, mesh ? &v.triangles : nullptr, at, size, v.colour,
                v.emissive, mesh ? 1e30f : size.length() * 0.5f);
        } else if (o.colliders.empty() && !o.vehicle && !o.camera && !o.walker &&
                   !(o.scale == Vec3{1, 1, 1})) {
            // A bare object given a size through its scale stands for a block of that size.
            phys::Pose p = drawnPose(o, step_, blend_);
            Vec3 s = worldScale(o);
            add(o, Shape::Box, 0, nullptr, p, s, look::kCollider, kDark, s.length() / 2);
        } else if (!o.colliders.empty()) {
            // No look of its own yet: its solid colliders, as physics sees them.
            phys::Pose p{};
            bool posed = false;
            Colour c = o.body && !o.body->kinematic ? kMoving : look::kCollider;
            for (const auto& col : o.colliders) {
                if (!col->enabled || col->trigger) continue;
                if (!posed) p = drawnPose(o, step_, blend_), posed = true;
                phys::Pose at{p.position + p.rotation.rotate(col->center), p.rotation};
                switch (col->kind) {
                    case phys::ShapeKind::Box:
                        add(o, Shape::Box, 0, nullptr, at, col->size, c, kDark,
                            col->size.length() / 2);
                        break;
                    case phys::ShapeKind::Box2D: {
                        Vec3 size{col->size.x, col->size.y, 0.1f};
                        add(o, Shape::Box, 0, nullptr, at, size, c, kDark, size.length() / 2);
                        break;
                    }
                    case phys::ShapeKind::Mesh:
                        add(o, Shape::Mesh, col->meshKey, &col->triangles, p, {1, 1, 1}, c, kDark,
                            1e30f);
                        break;
                }
            }
        }
        if (o.vehicle && o.vehicle->vehicle) {
            // The wheels, where the suspension holds them, turning with the road; carried
            // between steps with their chassis.
            const phys::World& w = engine.physics();
            size_t n = w.wheelCount(o.vehicle->vehicle);
            phys::Pose chassis = drawnPose(o, step_, blend_);
            Quat inv = o.worldRotation().conjugate();
            Vec3 base = o.worldPosition();
            float r = o.vehicle->desc.wheelRadius;
            // The wheel's axle is its X; the cylinder stands along Y.
            Quat axle = Quat::axisAngle({0, 0, 1}, kPi / 2);
            for (size_t i = 0; i < n; ++i) {
                phys::Pose wp = w.wheelPose(o.vehicle->vehicle, i);
                Vec3 lp = inv.rotate(wp.position - base);
                Quat lr = inv * wp.rotation;
                phys::Pose at{chassis.position + chassis.rotation.rotate(lp),
                              chassis.rotation * lr * axle};
                add(o, Shape::Cylinder, 0, nullptr, at, {2 * r, kWheelWidth, 2 * r}, look::kWheel,
                    kDark, r * 1.5f);
            }
        }
        // Particle effects are drawn as camera-facing billboards once they have a look; a
        // playing effect has none yet.
    }
    for (const SceneObject* c : o.children())
        walk(engine, *c);
}

void DrawList::add(const SceneObject& obj, Shape shape, uint32_t meshKey,
                   const std::vector<Vec3>* triangles, const phys::Pose& pose, Vec3 size,
                   Colour colour, Colour emissive, float radius) {
    if (shape == Shape::Mesh && (!triangles || triangles->size() < 3)) return;
    for (const auto& pl : frustum_)
        if (pl[0] * pose.position.x + pl[1] * pose.position.y + pl[2] * pose.position.z + pl[3] <
            -radius) {
            ++culled_;
            return;
        }
    bool transparent = colour.a < 0.999f;
    Bucket* bucket = nullptr;
    for (Bucket& b : buckets_)
        if (b.group.shape == shape && b.group.meshKey == meshKey &&
            b.group.transparent == transparent) {
            bucket = &b;
            break;
        }
    if (!bucket) {
        buckets_.push_back({});
        bucket = &buckets_.back();
        bucket->group.shape = shape;
        bucket->group.meshKey = meshKey;
        bucket->group.transparent = transparent;
    }
    bucket->group.triangles = triangles;
    objects_.push_back(&obj);
    DrawInstance d{};
    put(d.position, pose.position);
    d.pick = static_cast<float>(objects_.size());
    d.rotation[0] = pose.rotation.x, d.rotation[1] = pose.rotation.y;
    d.rotation[2] = pose.rotation.z, d.rotation[3] = pose.rotation.w;
    put(d.size, size);
    put(d.colour, colour);
    put(d.emissive, emissive);
    bucket->items.push_back(d);
}

}  // namespace coal
