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

namespace {

phys::Pose compose(const phys::Pose& a, const phys::Pose& b) {
    return {a.position + a.rotation.rotate(b.position), a.rotation * b.rotation};
}

// The view from `eye` towards `target`, upright.
phys::Pose looking(Vec3 eye, Vec3 target) {
    return {eye, Quat::lookRotation(target - eye)};
}

// Behind a vehicle's heading (not its pitch or roll, so bumps do not shake the view).
phys::Pose chase(const phys::Pose& target, Vec3 offset, Vec3 aim) {
    Vec3 ahead = target.rotation.rotate({0, 0, 1});
    ahead.y = 0;
    ahead = ahead.length() > 1e-4f ? ahead.normalized() : Vec3{0, 0, 1};
    const Vec3 right{ahead.z, 0, -ahead.x}, up{0, 1, 0};
    auto at = [&](Vec3 v) { return target.position + right * v.x + up * v.y + ahead * v.z; };
    return looking(at(offset), at(aim));
}

float smoothstep(float u) {
    u = u < 0 ? 0 : (u > 1 ? 1 : u);
    return u * u * (3 - 2 * u);
}

// The rotation that turns +Y onto `dir` (a unit vector) the shortest way.
Quat fromUp(Vec3 dir) {
    const Vec3 up{0, 1, 0};
    float d = up.dot(dir);
    if (d < -0.9999f) return Quat::axisAngle({1, 0, 0}, kPi);
    Vec3 c = up.cross(dir);
    return Quat{c.x, c.y, c.z, 1 + d}.normalized();
}

uint32_t mix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}
float unit(uint32_t h) {
    return static_cast<float>(h & 0xffffff) / 16777216.0f;
}

const Animator* animatorOf(const SceneObject& o, const Animator* above) {
    return o.animator ? o.animator.get() : above;
}

}  // namespace

phys::Pose DrawList::cameraPose(const Engine& engine, const SceneObject& cam) {
    const Camera& c = *cam.camera;
    const uint64_t step = engine.physicsSteps();
    const float blend = engine.physicsBlend();
    const SceneObject* target = engine.get(c.target);
    if (target && !target->activeInHierarchy()) target = nullptr;
    switch (c.rig) {
        case Camera::Rig::Fixed:
            break;
        case Camera::Rig::Chase:
            if (target) return chase(drawnPose(*target, step, blend), c.offset, c.aim);
            break;
        case Camera::Rig::Shot: {
            const float u = c.shotSeconds > 0
                                ? static_cast<float>((engine.gameTime() - c.activeTime) /
                                                     static_cast<double>(c.shotSeconds))
                                : 1.0f;
            const float s = smoothstep(u);
            const SceneObject* p = cam.parent();
            const phys::Pose frame =
                p ? phys::Pose{p->worldPosition(), p->worldRotation()} : phys::Pose{};
            const Vec3 eye = frame.position + frame.rotation.rotate(lerp(c.path[0], c.path[1], s));
            const Vec3 at =
                target ? drawnPose(*target, step, blend).position + c.aim
                       : frame.position + frame.rotation.rotate(lerp(c.look[0], c.look[1], s));
            return looking(eye, at);
        }
    }
    return drawnPose(cam, step, blend);
}

bool DrawList::inView(Vec3 at, float radius) const {
    for (const auto& pl : frustum_)
        if (pl[0] * at.x + pl[1] * at.y + pl[2] * at.z + pl[3] < -radius) return false;
    return true;
}

void DrawList::build(const Engine& engine, Vec2 window) {
    // What this frame will read of the objects it walks afresh and of the interface asked
    // for first, all together: with the caches cold after a drawn frame, they then come in
    // while the kept lists are gone through, not one after another as the walks meet them.
    warm();
    layout_.warm();
    blend_ = engine.physicsBlend();
    step_ = engine.physicsSteps();
    time_ = engine.gameTime();
    delta_ = engine.deltaTime();
    fixedStep_ = engine.fixedStep();
    ++frame_;
    // What this drawn frame covers, in game time and by the clock: one game frame, or several
    // when drawing falls behind; never more than a quarter of a second (a scene just loaded, a
    // window back from being minimised).
    realTime_ = engine.realTime();
    gameStep_ = lastTime_ < 0 ? 0.0f : static_cast<float>(std::clamp(time_ - lastTime_, 0.0, 0.25));
    realStep_ = lastRealTime_ < 0
                    ? 0.0f
                    : static_cast<float>(std::clamp(realTime_ - lastRealTime_, 0.0, 0.25));
    lastTime_ = time_;
    lastRealTime_ = realTime_;

    // The view.
    const bool regathered = roots_.refresh(engine);
    // The current camera, as currentCamera() finds it, from the cameras kept with the roots.
    const SceneObject* cam = nullptr;
    for (const SceneObject* o : roots_.cameras()) {
        if (o->destroyed || !o->activeInHierarchy()) continue;
        if (!cam || o->camera->activeSince >= cam->camera->activeSince) cam = o;
    }
    float aspect = window.y > 0 ? window.x / window.y : 16.0f / 9.0f;
    view_.camera = cam;
    phys::Pose eye;
    float fov = 60, zNear = 0.3f, zFar = 1000;
    // A chase, the scene's own or the default one behind the vehicle, goes through the rig,
    // which smooths it, orbits it and keeps it out of what is in the way.
    const SceneObject* chased = nullptr;
    Vec3 offset = Camera{}.offset, aim = Camera{}.aim;
    const float dt = static_cast<float>(time_ - rigTime_);
    rigTime_ = time_;
    if (cam) {
        eye = cameraPose(engine, *cam);
        fov = cam->camera->fieldOfView;
        zNear = cam->camera->nearPlane;
        zFar = cam->camera->farPlane;
        if (cam->camera->rig == Camera::Rig::Chase) {
            const SceneObject* t = engine.get(cam->camera->target);
            if (t && t->activeInHierarchy()) chased = t;
            offset = cam->camera->offset;
            aim = cam->camera->aim;
        }
    } else {
        // No camera: from behind the vehicle the player would drive (an enabled one first), as
        // a chase camera would; else where the last view was (a level that has put its camera
        // away behind a pop-up stays in sight); else a fixed view over the origin.
        const SceneObject* car = nullptr;
        for (const SceneObject* o : roots_.vehicles()) {
            if (o->destroyed || !o->activeInHierarchy()) continue;
            if (!car || (o->vehicle->enabled && !car->vehicle->enabled)) car = o;
        }
        if (car) {
            chased = car;
        } else if (lastView_.had) {
            eye = lastView_.eye;
            fov = lastView_.fov;
            zNear = lastView_.zNear;
            zFar = lastView_.zFar;
        } else {
            eye = looking({0, 30, -60}, {0, 0, 0});
        }
    }
    if (chased) {
        ChaseRig::Target t;
        t.id = chased->id;
        t.pose = drawnPose(*chased, step_, blend_);
        t.body = chased->body ? chased->body->body : 0;
        if (const SceneObject* wheel = chased->vehicle ? chased->vehicle->steeringWheel : nullptr) {
            t.hasSeat = true;
            t.seat = chased->worldRotation().conjugate().rotate(wheel->worldPosition() -
                                                                chased->worldPosition());
        }
        eye = rig_.follow(&engine.physics(), t, offset, aim, engine.viewInput(), dt);
        // Pulled in close to a wall, or in the cab, the near plane comes in too, so the wall
        // or the cab's own front is not cut open.
        if (rig_.pulledIn() || engine.viewInput().cab) zNear = std::min(zNear, 0.1f);
    } else {
        rig_.reset();
    }
    if (cam) lastView_ = {true, eye, fov, zNear, zFar};
    viewOf(eye.position, eye.rotation, view_.view);
    perspective(fov, aspect, zNear, zFar, view_.projection);
    view_.eye = eye.position;
    view_.rotation = eye.rotation;
    // Flakes face the eye: their disc's +Y turned to point back along the view.
    billboard_ = fromUp(eye.rotation.rotate({0, 0, -1}));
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

    // The light: the default sky until the walk meets a sun.
    lights_ = DrawLights{};
    lights_.sunDirection = lights_.sunDirection.normalized();
    lights_.seconds = static_cast<float>(std::fmod(time_, 86400.0));
    sunFound_ = false;

    // The world.
    if (!spriteBucket_) {
        // The particles' bucket, from the first frame and as large as the pool: smoke that
        // rises later in play grows nothing.
        buckets_.push_back({});
        Bucket& b = buckets_.back();
        b.group.shape = Shape::Plane;
        b.group.transparent = true;
        b.group.sprites = true;
        b.items.reserve(pool_.slots().size());
        spriteBucket_ = static_cast<int>(buckets_.size());
    }
    for (Bucket& b : buckets_) {
        b.items.clear();
        b.kept.clear();
        b.carried.clear();
    }
    carriers_.clear();
    objects_.clear();
    ground_.clear();
    waiting_.clear();
    culled_ = 0;
    // Flakes already up fly on first; those the walk throws now start where they belong.
    pool_.step(gameStep_, realStep_);
    // Only the trees with something to draw in the world: the interface's are laid out below.
    // Each is kept from frame to frame, and made again only when something in it changed.
    if (regathered) stillRoots_ = 0;
    size_t at = 0;
    for (const SceneRoots::Root& r : roots_.roots()) {
        if (!r.world) continue;
        if (!keepStill_) {
            walk(engine, *r.obj, Above{});
            continue;
        }
        if (at == still_.size()) still_.emplace_back();
        Still& still = still_[at++];
        if (at > stillRoots_ || still.root != r.obj || still.edits != r.obj->drawnEdits()) {
            still.root = r.obj;
            still.items.clear();
            still.lamps.clear();
            still.groups.clear();
            still.ground.clear();
            still.live.clear();
            still.carried.clear();
            still.carriedItems.clear();
            still.carriedLive.clear();
            still.reads.clear();
            keep(still, *r.obj, Above{}, -1);
            noteReads(still);
            // Read after the walk: keeping an object may mark it (never a change of its own).
            still.edits = r.obj->drawnEdits();
        }
        drawKept(engine, still);
    }
    stillRoots_ = at;
    // Effects that throw only over some ground, now that the ground in view is known.
    for (const Waiting& w : waiting_)
        if (groundUnder(w.drawn.position) == w.fx->onlyOver)
            emit(*w.fx, memory_[w.memory], w.drawn, w.share);
        else
            memory_[w.memory].at = w.drawn.position;
    pool_.forEachAlive([&](size_t i, const Particle& p) {
        const float life = p.age / p.life;
        Colour c = p.colour;
        if (p.fades) c.a *= 1 - life;
        // Its slot gives each flake a puff of its own shape.
        addSprite(p.at, p.size * (1 + (p.grow - 1) * life), c, static_cast<float>(i % 251 + 1));
    });
    instances_.clear();
    groups_.clear();
    // Room for every flake the pool can hold besides the rest, so the frame the smoke
    // thickens does not grow the list.
    size_t total = pool_.slots().size();
    for (const Bucket& b : buckets_)
        total += b.group.sprites ? 0 : b.items.size() + b.kept.size() + b.carried.size();
    if (instances_.capacity() < total) instances_.reserve(total + total / 4);
    // Opaque groups, then see-through ones, then the particles' sprites; in each, what was
    // kept and seen before what was worked out this frame.
    for (int pass = 0; pass < 3; ++pass)
        for (Bucket& b : buckets_) {
            const int wanted = b.group.sprites ? 2 : (b.group.transparent ? 1 : 0);
            if (wanted != pass || (b.items.empty() && b.kept.empty() && b.carried.empty()))
                continue;
            b.group.first = static_cast<uint32_t>(instances_.size());
            b.group.count =
                static_cast<uint32_t>(b.items.size() + b.kept.size() + b.carried.size());
            for (const Kept* k : b.kept) {
                objects_.push_back(k->named);
                instances_.push_back(k->instance);
                instances_.back().pick = static_cast<float>(objects_.size());
            }
            for (const CarriedSeen& c : b.carried) {
                const Kept& k = *c.kept;
                const float* p = k.instance.position;
                const float* r = k.instance.rotation;
                const phys::Pose pose =
                    compose(carriers_[c.carrier], {{p[0], p[1], p[2]}, {r[0], r[1], r[2], r[3]}});
                objects_.push_back(k.named);
                instances_.push_back(k.instance);
                DrawInstance& d = instances_.back();
                put(d.position, pose.position);
                d.rotation[0] = pose.rotation.x, d.rotation[1] = pose.rotation.y;
                d.rotation[2] = pose.rotation.z, d.rotation[3] = pose.rotation.w;
                d.pick = static_cast<float>(objects_.size());
            }
            instances_.insert(instances_.end(), b.items.begin(), b.items.end());
            groups_.push_back(b.group);
        }
    // Meshes of objects that are gone no longer need their buckets.
    const size_t before = buckets_.size();
    std::erase_if(buckets_, [](const Bucket& b) {
        return b.group.shape == Shape::Mesh && b.items.empty() && b.kept.empty() &&
               b.carried.empty();
    });
    if (buckets_.size() != before) {
        std::memset(shapeBucket_, 0, sizeof shapeBucket_);
        spriteBucket_ = 0;
        for (size_t i = 0; i < buckets_.size(); ++i)
            if (buckets_[i].group.sprites)
                spriteBucket_ = static_cast<int>(i) + 1;
            else if (buckets_[i].group.shape != Shape::Mesh)
                shapeBucket_[static_cast<int>(buckets_[i].group.shape)]
                            [buckets_[i].group.transparent ? 1 : 0] = static_cast<int>(i) + 1;
    }
    // Motions' memories of objects not drawn for a while are let go.
    std::erase_if(memory_, [&](const Memory& m) { return frame_ - m.frame > 600; });

    // The interface.
    layout_.update(engine, window, true);
    buildUi(engine);
}

DrawList::Memory& DrawList::memory(const SceneObject& obj) {
    bool fresh = false;
    return memory(obj, fresh);
}

DrawList::Memory& DrawList::memory(const SceneObject& obj, bool& fresh) {
    return memory(&obj, obj.id, fresh);
}

DrawList::Memory& DrawList::memory(const SceneObject* obj, ObjectId id, bool& fresh) {
    for (Memory& m : memory_)
        if (m.obj == obj && m.id == id) {
            // Not drawn the frame before: hidden and shown again, so it starts over.
            fresh = m.frame + 1 < frame_;
            if (fresh) {
                m.value = m.speed = 0;
                m.since = time_;
                m.sinceReal = realTime_;
            }
            m.frame = frame_;
            return m;
        }
    fresh = true;
    Memory m;
    m.obj = obj;
    m.id = id;
    m.frame = frame_;
    m.since = time_;
    m.sinceReal = realTime_;
    memory_.push_back(m);
    return memory_.back();
}

// A timed motion's share of its own scale this frame, and how far it has moved.
float DrawList::timedScale(const SceneObject& obj, const Motion& m, Vec3& shift) {
    const Memory& mem = memory(obj);
    const double t = m.realTime ? realTime_ - mem.sinceReal : time_ - mem.since;
    const float u = m.seconds > 0 ? static_cast<float>((t - m.delay) / m.seconds)
                                  : (t >= m.delay ? 1.0f : 0.0f);
    const float s = smoothstep(u);
    shift = m.shift * s;
    return m.from + (m.to - m.from) * s;
}

// The motions that go by the game's clock alone, whatever else happens: where they put the
// object at time `t`, from where it stands.
static bool onClock(const Motion& m) {
    return m.kind == Motion::Kind::Sway || m.kind == Motion::Kind::Bob ||
           m.kind == Motion::Kind::Scroll;
}

static void byClock(const Motion& m, float phase, float t, phys::Pose& drawn) {
    switch (m.kind) {
        case Motion::Kind::Sway:
            drawn.rotation =
                drawn.rotation * Quat::axisAngle(m.axis, m.amount * std::sin(m.rate * t + phase));
            break;
        case Motion::Kind::Bob:
            drawn.position += drawn.rotation.rotate(m.axis * (m.amount * std::sin(m.rate * t)));
            break;
        case Motion::Kind::Scroll:
            if (m.amount > 0)
                drawn.position +=
                    drawn.rotation.rotate(m.axis * std::fmod(m.rate * t + m.rest, m.amount));
            break;
        default:
            break;
    }
}

// A steady phase of its own, so that many swaying things do not swing as one.
static float phaseOf(const SceneObject& o) {
    return static_cast<float>(mix(o.id.index) & 1023) * (2 * kPi / 1024);
}

// A motion's turn or shift of the object, on top of where it stands; false when the motion
// draws the object itself (a limb).
bool DrawList::move(const SceneObject& o, const Visual& v, const Above& above,
                    const phys::Pose& world, phys::Pose& drawn) {
    const Motion& m = v.motion;
    const float t = static_cast<float>(time_);
    const float phase = phaseOf(o);
    switch (m.kind) {
        case Motion::Kind::None:
            return true;
        case Motion::Kind::Wheel: {
            if (!above.vehicle) return true;
            const auto& poses = above.vehicle->vehicle->wheelPoses;
            if (m.index < 0 || static_cast<size_t>(m.index) >= poses.size()) return true;
            const StepPoses& w = poses[static_cast<size_t>(m.index)];
            if (w.step == 0) return true;
            const float b = w.step == step_ ? blend_ : 1.0f;
            const phys::Pose local{lerp(w.from.position, w.to.position, b),
                                   Quat::slerp(w.from.rotation, w.to.rotation, b)};
            drawn = compose(above.vehicleDrawn, local);
            return true;
        }
        case Motion::Kind::Joint:
        case Motion::Kind::Spin:
            turn(&o, o.id, m, animatorOf(o, above.animator), drawn);
            return true;
        case Motion::Kind::Sway:
        case Motion::Kind::Bob:
        case Motion::Kind::Scroll:
            byClock(m, phase, t, drawn);
            return true;
        case Motion::Kind::Limb:
            (void)world;
            return false;
        case Motion::Kind::Timed:  // scale and shift, in the walk
            return true;
        case Motion::Kind::Upright: {
            Vec3 ahead = drawn.rotation.rotate({0, 0, 1});
            ahead.y = 0;
            if (ahead.length() > 1e-4f) drawn.rotation = Quat::lookRotation(ahead);
            return true;
        }
    }
    return true;
}

void DrawList::turn(const SceneObject* o, ObjectId id, const Motion& m, const Animator* a,
                    phys::Pose& drawn) {
    bool fresh = false;
    Memory& mem = memory(o, id, fresh);
    if (m.kind == Motion::Kind::Spin) {
        const float want = a && a->enabled ? 1.0f : 0.0f;
        mem.speed += (want - mem.speed) * (1 - std::exp(-3 * delta_));
        mem.value = std::fmod(mem.value + m.rate * mem.speed * delta_, 2 * kPi);
    } else {
        float want = m.rest;
        if (a && a->enabled)
            for (const Motion::Pose& p : m.poses)
                if (p.state && a->state == p.state) want = p.angle;
        if (mem.frame == frame_ && mem.speed == 0) {
            // First seen: it stands where it is asked to be, or sets out from its rest.
            mem.value = m.fromRest ? m.rest : want;
            mem.speed = 1;
        }
        // A joint on the clock goes on swinging while the game stands still (a bed tipping
        // behind the completion's pop-up).
        const float dt = m.realTime ? realStep_ : delta_;
        mem.value += (want - mem.value) * (1 - std::exp(-m.rate * dt));
    }
    drawn.rotation = drawn.rotation * Quat::axisAngle(m.axis, mem.value);
}

// An arm from the shoulder (the object's place) to its IK goal, bending at the elbow.
void DrawList::limb(const SceneObject& named, const Visual& v, const Above& above,
                    const phys::Pose& world, const phys::Pose& drawn) {
    const Motion& m = v.motion;
    const float upper = m.amount, lower = m.rest, reach = upper + lower;
    if (upper <= 0 || lower <= 0) return;
    const Vec3 s = drawn.position;
    Vec3 hand = s + drawn.rotation.rotate({0, -reach * 0.98f, 0});
    const Animator* a = above.animator;
    if (a && a->enabled && m.index >= 0 && m.index < 4) {
        const IkGoal& g = a->goals[m.index];
        if (g.positionWeight > 0) {
            // The goal was set where the game has things; carry it to where this frame draws
            // them, as everything else under the same moving body.
            const Vec3 local = world.rotation.conjugate().rotate(g.position - world.position);
            const Vec3 to = drawn.position + drawn.rotation.rotate(local);
            hand = lerp(hand, to, g.positionWeight > 1 ? 1.0f : g.positionWeight);
        }
    }
    Vec3 d = hand - s;
    float len = d.length();
    const Vec3 dir = len > 1e-5f ? d * (1 / len) : Vec3{0, -1, 0};
    len = std::clamp(len, std::fabs(upper - lower) + 1e-3f, reach - 1e-3f);
    hand = s + dir * len;
    // The elbow, in the plane of the arm and its bending direction.
    Vec3 bend = above.drawn.rotation.rotate(m.axis);
    bend = (bend - dir * bend.dot(dir)).normalized();
    if (bend.length() < 0.5f) bend = dir.cross({1, 0, 0}).normalized();
    const float cosA =
        std::clamp((upper * upper + len * len - lower * lower) / (2 * upper * len), -1.0f, 1.0f);
    const Vec3 elbow = s + dir * (upper * cosA) + bend * (upper * std::sqrt(1 - cosA * cosA));
    const float thick = v.size.x;
    auto segment = [&](Vec3 from, Vec3 to) {
        Vec3 span = to - from;
        float l = span.length();
        if (l < 1e-4f) return;
        // The capsule is 2 high at size 1, its ends rounded by its width.
        add(named, Shape::Capsule, 0, nullptr, {(from + to) * 0.5f, fromUp(span * (1 / l))},
            {thick, (l + thick) * 0.5f, thick}, v.colour, v.emissive, l, v.surface);
    };
    segment(s, elbow);
    segment(elbow, hand);
    add(named, Shape::Sphere, 0, nullptr, {hand, drawn.rotation}, Vec3{1, 1, 1} * (thick * 1.35f),
        v.colour, v.emissive, thick, v.surface);
}

// An effect's share of its flakes this frame: all of them while it plays, while it pours, and
// for dust the more the faster what carries it goes.
void DrawList::particles(const SceneObject& obj, const ParticleEffect& fx, const Above& above,
                         const phys::Pose& drawn) {
    if (fx.count <= 0 || fx.lifetime <= 0) return;
    bool fresh = false;
    Memory& mem = memory(obj, fresh);
    if (fresh) mem.at = drawn.position;
    const float speedNow = above.velocity.length();
    float share = fx.playing ? 1.0f : 0.0f;
    if (fx.whileMoving && speedNow > 0.8f) share = std::max(share, std::min(1.0f, speedNow / 9));
    if (fx.delay > 0 || fx.pourFor > 0) {
        const double t = fx.realTime ? realTime_ - mem.sinceReal : time_ - mem.since;
        if (t < fx.delay || (fx.pourFor > 0 && t >= fx.delay + fx.pourFor)) share = 0;
    }
    if (share <= 0) {
        mem.value = 0;
        mem.at = drawn.position;
        return;
    }
    if (fresh && fx.prewarm) {
        // The air already full: a lifetime's flakes, each as far on as its age takes it.
        const int n = static_cast<int>(static_cast<float>(fx.count) * share + 0.5f);
        for (int k = 0; k < n; ++k)
            throwOne(fx, drawn.position, drawn.rotation,
                     fx.lifetime * (static_cast<float>(k) + 0.5f) / static_cast<float>(n));
        return;
    }
    if (fx.onlyOver != Surface::Plain) {
        waiting_.push_back({&fx, static_cast<size_t>(&mem - memory_.data()), drawn, share});
        return;
    }
    emit(fx, mem, drawn, share);
}

// Throws what the effect owes for this frame, spread along the way it came since the last.
void DrawList::emit(const ParticleEffect& fx, Memory& mem, const phys::Pose& drawn, float share) {
    const float dt = fx.realTime ? realStep_ : gameStep_;
    mem.value += static_cast<float>(fx.count) / fx.lifetime * share * dt;
    // A frame that covers a long time throws no more than a lifetime's worth.
    const int n = std::min(static_cast<int>(mem.value), fx.count);
    mem.value -= static_cast<float>(static_cast<int>(mem.value));
    for (int k = 0; k < n; ++k) {
        // Thrown at an even pace over the frame: the earlier, the further from here and on.
        const float f = (static_cast<float>(k) + 0.5f) / static_cast<float>(n);
        throwOne(fx, lerp(mem.at, drawn.position, f), drawn.rotation, (1 - f) * dt);
    }
    mem.at = drawn.position;
}

// One flake from `from`, along the effect's +Z (turned by `turn`) within its spread, already
// `age` seconds on its way.
void DrawList::throwOne(const ParticleEffect& fx, Vec3 from, Quat turn, float age) {
    const uint32_t h = mix(++throws_ * 2654435761u);
    const float th = fx.spread * std::sqrt(unit(h)), ph = 2 * kPi * unit(mix(h + 1));
    const Vec3 local{std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)};
    const float speed = fx.speed * (0.6f + 0.8f * unit(mix(h + 2)));
    Particle& p = pool_.spawn();
    p.life = fx.lifetime * (0.85f + 0.3f * unit(mix(h + 3)));
    p.age = std::min(age, p.life * 0.999f);
    p.size = fx.size;
    p.grow = fx.grow;
    p.gravity = fx.gravity;
    p.drag = fx.drag;
    p.colour = fx.colour;
    p.fades = fx.colour.a < 0.999f;
    p.realTime = fx.realTime;
    Vec3 v = turn.rotate(local) * speed;
    // Where `age` seconds of flight have taken it (the drag left out: it is a short time).
    p.at = from + v * p.age;
    p.at.y -= 0.5f * fx.gravity * p.age * p.age;
    v.y -= fx.gravity * p.age;
    p.velocity = v;
}

// What the highest piece of ground under `at` (and not above it) is made of; Plain where the
// walk saw none.
Surface DrawList::groundUnder(Vec3 at) const {
    Surface best = Surface::Plain;
    float top = -1e30f;
    for (const Ground& g : ground_) {
        if (g.top.y > at.y + 0.5f || g.top.y <= top) continue;
        const Vec3 local = g.turn.conjugate().rotate(at - g.top);
        if (std::fabs(local.x) > g.halfX || std::fabs(local.z) > g.halfZ) continue;
        top = g.top.y;
        best = g.surface;
    }
    return best;
}

void DrawList::gatherLight(const Light& l, Vec3 at) {
    if (l.kind == Light::Kind::Sun) {
        if (sunFound_) return;  // the first sun lights the scene
        sunFound_ = true;
        lights_.sunDirection = l.direction.normalized();
        lights_.sun = {l.colour.r * l.intensity, l.colour.g * l.intensity, l.colour.b * l.intensity,
                       1};
        lights_.ambient = l.ambient;
        lights_.sky = l.sky;
        lights_.fogStart = l.fogStart;
        lights_.fogEnd = l.fogEnd;
        return;
    }
    if (l.intensity <= 0 || l.range <= 0) return;
    // Keep the nearest to the eye, in order of distance.
    const float d = (at - view_.eye).length() - l.range;
    int slot = lights_.count;
    while (slot > 0 && lightDistance_[slot - 1] > d)
        --slot;
    if (slot >= DrawLights::kMaxLights) return;
    const int last = std::min(lights_.count, DrawLights::kMaxLights - 1);
    for (int i = last; i > slot; --i) {
        lightDistance_[i] = lightDistance_[i - 1];
        std::memcpy(lights_.position[i], lights_.position[i - 1], sizeof lights_.position[i]);
        std::memcpy(lights_.colour[i], lights_.colour[i - 1], sizeof lights_.colour[i]);
    }
    lightDistance_[slot] = d;
    const float p[4] = {at.x, at.y, at.z, l.range};
    const float c[4] = {l.colour.r * l.intensity, l.colour.g * l.intensity,
                        l.colour.b * l.intensity, 0};
    std::memcpy(lights_.position[slot], p, sizeof p);
    std::memcpy(lights_.colour[slot], c, sizeof c);
    lights_.count = std::min(lights_.count + 1, DrawLights::kMaxLights);
}

// Whether an object is drawn differently from frame to frame by itself, with everything under
// it: a body or walker between its physics poses, a vehicle's wheels, a motion, an effect, a
// lamp (the nearest to the eye are kept), a look shown only while driven, or anything seen to
// move since it was kept.
// A wheel with no vehicle above (`vehicle`) stands where it is built.
static bool changesByItself(const SceneObject& o, const SceneObject* vehicle) {
    if (o.vehicle || o.particles || o.light || o.walker || o.drawnMoves()) return true;
    if (o.body && !o.body->kinematic) return true;
    if (const Visual* v = o.visual.get())
        return (v->motion.kind != Motion::Kind::None &&
                (v->motion.kind != Motion::Kind::Wheel || vehicle)) ||
               v->whileDriven;
    return false;
}

// A lamp that changes nothing by itself but its light, which is gathered from where it stands:
// what it draws is kept like anything else that stands still.
static bool stillLamp(const SceneObject& o) {
    if (!o.light || o.rect || o.vehicle || o.particles || o.walker || o.drawnMoves()) return false;
    if (o.body && !o.body->kinematic) return false;
    const Visual* v = o.visual.get();
    return !v || (v->motion.kind == Motion::Kind::None && !v->whileDriven);
}

// Whether what hangs under an object that changes by itself can be kept in its frame: not
// under one that grows or shrinks, nor an arm (drawn between its shoulder and its goal).
static bool carries(const SceneObject& o) {
    const Visual* v = o.visual.get();
    return !v || (v->motion.kind != Motion::Kind::Timed && v->motion.kind != Motion::Kind::Limb);
}

// Whether an object changes only by its motion, which needs nothing of the object itself each
// frame: a sway, a bob or a scroll by the clock, a joint or a spin by its animator.
static bool movesByMotionAlone(const SceneObject& o) {
    const Visual* v = o.visual.get();
    if (!v || !carries(o)) return false;
    const Motion::Kind k = v->motion.kind;
    if (!onClock(v->motion) && k != Motion::Kind::Joint && k != Motion::Kind::Spin) return false;
    return !o.vehicle && !o.particles && !o.light && !o.walker && !o.body && !o.drawnMoves() &&
           !o.rect && !v->whileDriven;
}

void DrawList::walk(const Engine& engine, const SceneObject& o, const Above& above) {
    Above here;
    if (!visit(o, above, here)) return;
    for (const SceneObject* c : o.children())
        walk(engine, *c, here);
}

bool DrawList::visit(const SceneObject& o, const Above& above, Above& here) {
    if (o.destroyed || !o.activeInHierarchy()) return false;
    const Visual* v = o.visual.get();
    // Where the game has it, and where this frame draws it: carried along with its parent, or,
    // for a moving body, between its last two physics poses.
    // The game's pose is the object's own, kept from the last move; where nothing above is
    // drawn apart from it, this frame draws it there too.
    phys::Pose world{o.worldPosition(), o.worldRotation()};
    phys::Pose drawn = above.apart ? compose(above.drawn, {o.position, o.rotation}) : world;
    here = above;
    if (const StepPoses* sp = movingPoses(o)) {
        drawn = world;
        if (sp->step == step_ && world.position == sp->to.position &&
            world.rotation == sp->to.rotation) {
            drawn = {lerp(sp->from.position, sp->to.position, blend_),
                     Quat::slerp(sp->from.rotation, sp->to.rotation, blend_)};
            here.velocity = (sp->to.position - sp->from.position) * (1 / fixedStep_);
        } else {
            here.velocity = {};
        }
    }
    if (v) {
        if (v->whileDriven && !(above.vehicle && above.vehicle->vehicle->enabled)) return false;
        if (v->bounds > 0 && !inView(drawn.position, v->bounds)) {
            ++culled_;
            return false;
        }
    }
    const bool drawsItself = !v || move(o, *v, above, world, drawn);
    Vec3 ownScale = o.scale;
    if (v && v->motion.kind == Motion::Kind::Timed) {
        Vec3 shift;
        const float k = timedScale(o, v->motion, shift);
        const Vec3 a = v->motion.axis;
        ownScale = mul(ownScale, {a.x > 0.5f ? k : 1, a.y > 0.5f ? k : 1, a.z > 0.5f ? k : 1});
        drawn.position += above.drawn.rotation.rotate(mul(shift, above.scale));
    }
    if (v && v->ground) {
        // The ground under the wheels: what a wheel over it throws up.
        const Vec3 s = mul(above.scale, o.scale);
        const Vec3 half = mul(v->size, s) * 0.5f;
        const Vec3 mid = drawn.position + drawn.rotation.rotate(mul(v->center, s));
        ground_.push_back({mid + Vec3{0, half.y, 0}, drawn.rotation, half.x, half.z, v->surface});
    }
    here.drawn = drawn;
    here.apart = !(drawn.position == world.position) || !(drawn.rotation == world.rotation);
    here.scale = mul(above.scale, ownScale);
    here.named = v && v->part && above.named ? above.named : &o;
    here.animator = animatorOf(o, above.animator);
    if (o.vehicle) {
        here.vehicle = &o;
        here.vehicleDrawn = drawn;
    }
    if (!o.rect) {
        shapes(o, v, here, world, drawn, drawsItself);
        if (o.particles) particles(o, *o.particles, here, drawn);
        if (o.light) gatherLight(*o.light, drawn.position);
    }
    return true;
}

void DrawList::noteReads(Still& still) {
    auto note = [&](const void* at, size_t bytes) {
        if (at) still.reads.push_back({at, static_cast<uint32_t>(bytes)});
    };
    auto object = [&](const Live& l) {
        if (l.byMotion) {
            note(l.animator, sizeof(Animator));
            return;
        }
        if (l.wheel) return;
        const SceneObject& o = *l.obj;
        note(&o, sizeof(SceneObject));
        note(o.visual.get(), sizeof(Visual));
        note(o.body.get(), sizeof(RigidBody));
        note(o.walker.get(), sizeof(FirstPersonController));
        note(o.vehicle.get(), sizeof(VehicleController));
        note(o.particles.get(), sizeof(ParticleEffect));
        note(o.light.get(), sizeof(Light));
        note(o.animator.get(), sizeof(Animator));
    };
    for (const Live& l : still.live)
        object(l);
    for (const Live& l : still.carriedLive)
        object(l);
}

void DrawList::warm() const {
    // Only addresses kept here are asked for, and a prefetch never faults (a tree made again
    // this frame may hold objects freed since): nothing is read through them.
    for (size_t i = 0; i < stillRoots_ && i < still_.size(); ++i)
        for (const Still::Read& r : still_[i].reads)
            for (uint32_t at = 0; at < r.bytes; at += 64)
                __builtin_prefetch(static_cast<const char*>(r.at) + at, 0, 2);
}

// What a mover moved by its motion alone is drawn from: its pose (`world`: on its carrier when
// `onCarrier`), its motion and what the motion reads.
void DrawList::keepMotion(Live& l, const SceneObject& o, const Above& above,
                          const phys::Pose& world, bool onCarrier) {
    const Visual& v = *o.visual;
    l.byMotion = true;
    l.onCarrier = onCarrier;
    l.motion = v.motion;
    l.phase = phaseOf(o);
    l.world = world;
    l.bounds = v.bounds;
    l.id = o.id;
    l.animator = animatorOf(o, above.animator);
    if (v.ground) {
        const Vec3 s = mul(above.scale, o.scale);
        const Vec3 half = mul(v.size, s) * 0.5f;
        l.ground = {mul(v.center, s), {}, half.x, half.z, v.surface};
        l.groundLift = half.y;
        l.hasGround = true;
    }
}

// Keeps what a still object draws, and goes on down its tree; what changes by itself is left
// to each frame's walk, with what it takes from above.
void DrawList::keep(Still& still, const SceneObject& o, const Above& above, int group) {
    if (o.destroyed || !o.activeInHierarchy()) return;
    if (changesByItself(o, nullptr) && !stillLamp(o)) {
        Live l;
        l.obj = &o;
        l.above = above;
        l.group = group;
        if (movesByMotionAlone(o)) {
            // Moved by its motion alone where it stands: drawn each frame from what is kept,
            // its own look carried with its parts.
            o.keepDrawnStill();
            keepMotion(l, o, above, {o.worldPosition(), o.worldRotation()}, false);
        }
        l.carried = keepMover(still, o, above, l.byMotion);
        still.live.push_back(l);
        return;
    }
    o.keepDrawnStill();
    const Visual* v = o.visual.get();
    const phys::Pose world{o.worldPosition(), o.worldRotation()};
    if (v && v->bounds > 0) {
        // Out of view, this sphere leaves out everything under it, kept or walked.
        still.groups.push_back({world.position, v->bounds, group});
        group = static_cast<int>(still.groups.size()) - 1;
    }
    if (v && v->ground) {
        const Vec3 s = mul(above.scale, o.scale);
        const Vec3 half = mul(v->size, s) * 0.5f;
        const Vec3 mid = world.position + world.rotation.rotate(mul(v->center, s));
        still.ground.push_back(
            {mid + Vec3{0, half.y, 0}, world.rotation, half.x, half.z, v->surface});
    }
    if (o.light && !o.rect) still.lamps.push_back({o.light.get(), world.position, group});
    Above here = above;
    here.drawn = world;
    here.apart = false;
    here.velocity = {};
    here.scale = mul(above.scale, o.scale);
    here.named = v && v->part && above.named ? above.named : &o;
    here.animator = animatorOf(o, above.animator);
    if (!o.rect) {
        keeping_ = &still;
        keptGroup_ = group;
        shapes(o, v, here, world, world, true);
        keeping_ = nullptr;
    }
    for (const SceneObject* c : o.children())
        keep(still, *c, here, group);
}

// Keeps the parts that stay put on an object that changes by itself, in its frame (and with
// `itself`, its own look too); -1 when they are walked with it each frame. Each carrier's parts
// lie together in the tree's lists, those it carries that change by themselves after them.
int DrawList::keepMover(Still& still, const SceneObject& o, const Above& above, bool itself) {
    if (!carries(o)) return -1;
    const int at = static_cast<int>(still.carried.size());
    still.carried.push_back({});
    still.carried.back().items = static_cast<uint32_t>(still.carriedItems.size());
    Above here = above;
    here.drawn = {};  // its own frame
    here.scale = mul(above.scale, o.scale);
    if (o.vehicle) here.vehicle = &o;
    const Visual* v = o.visual.get();
    here.named = v && v->part && above.named ? above.named : &o;
    here.animator = animatorOf(o, above.animator);
    if (itself) {
        keepingCarried_ = &still;
        shapes(o, v, here, {}, {}, true);
        keepingCarried_ = nullptr;
    }
    const size_t pending = pending_.size();
    for (const SceneObject* c : o.children())
        keepCarried(still, *c, here);
    Carried& c = still.carried[static_cast<size_t>(at)];
    c.itemsEnd = static_cast<uint32_t>(still.carriedItems.size());
    c.live = static_cast<uint32_t>(still.carriedLive.size());
    for (size_t i = pending; i < pending_.size(); ++i)
        still.carriedLive.push_back(pending_[i]);
    c.liveEnd = static_cast<uint32_t>(still.carriedLive.size());
    pending_.resize(pending);
    const uint32_t first = c.live, end = c.liveEnd;
    for (uint32_t i = first; i < end; ++i) {
        const Live sub = still.carriedLive[i];  // the list grows as it is kept
        const SceneObject& w = *sub.obj;
        const Visual* wv = w.visual.get();
        // A wheel that only turns where its vehicle's suspension holds it: drawn from the
        // vehicle's wheel poses and what was kept, without reading the object.
        const bool wheel = wv && wv->motion.kind == Motion::Kind::Wheel && sub.above.vehicle &&
                           !w.vehicle && !w.particles && !w.light && !w.walker && !w.body &&
                           !w.drawnMoves() && !w.rect && !wv->whileDriven && wv->bounds <= 0;
        // A joint, a spin or a sway on its carrier: likewise from what was kept.
        const bool motion = !wheel && movesByMotionAlone(w);
        if (wheel || motion) w.keepDrawnStill();
        const int own = keepMover(still, w, sub.above, wheel || motion);
        Live& l = still.carriedLive[i];
        l.carried = own;
        if (wheel) {
            l.wheel = true;
            l.motion.index = wv->motion.index;
            l.world = {w.position, w.rotation};  // on its parent, where it is built
        } else if (motion) {
            keepMotion(l, w, sub.above, {w.position, w.rotation}, true);
        }
    }
    return at;
}

// Keeps a part that stays put on what carries it, in the carrier's frame (`above.drawn` is its
// parent's pose there), and the parts under it; those that change by themselves wait in
// pending_ until the carrier's own parts are all kept.
void DrawList::keepCarried(Still& still, const SceneObject& o, const Above& above) {
    if (o.destroyed || !o.activeInHierarchy()) return;
    const Visual* v = o.visual.get();
    if (changesByItself(o, above.vehicle) || (v && v->bounds > 0)) {
        Live l;
        l.obj = &o;
        l.above = above;
        pending_.push_back(l);
        return;
    }
    o.keepDrawnStill();
    const phys::Pose local = compose(above.drawn, {o.position, o.rotation});
    Above here = above;
    here.drawn = local;
    here.scale = mul(above.scale, o.scale);
    here.named = v && v->part && above.named ? above.named : &o;
    here.animator = animatorOf(o, above.animator);
    if (!o.rect) {
        keepingCarried_ = &still;
        shapes(o, v, here, local, local, true);
        keepingCarried_ = nullptr;
    }
    for (const SceneObject* c : o.children())
        keepCarried(still, *c, here);
}

// An object that changes by itself and what it carries, where this frame draws them.
void DrawList::drawMover(const Engine& engine, const Still& still, const Live& mover,
                         const Above& above) {
    if (mover.carried < 0) {
        walk(engine, *mover.obj, above);
        return;
    }
    Above here;
    if (mover.byMotion) {
        // What visit() would make of it, from what was kept.
        phys::Pose drawn = mover.onCarrier ? compose(above.drawn, mover.world) : mover.world;
        if (mover.bounds > 0 && !inView(drawn.position, mover.bounds)) {
            ++culled_;
            return;
        }
        if (onClock(mover.motion))
            byClock(mover.motion, mover.phase, static_cast<float>(time_), drawn);
        else
            turn(mover.obj, mover.id, mover.motion, mover.animator, drawn);
        if (mover.hasGround)
            ground_.push_back({drawn.position + drawn.rotation.rotate(mover.ground.top) +
                                   Vec3{0, mover.groundLift, 0},
                               drawn.rotation, mover.ground.halfX, mover.ground.halfZ,
                               mover.ground.surface});
        here = above;
        here.drawn = drawn;
        // On a carrier, what hangs on it goes from where it is drawn.
        here.apart = mover.onCarrier || !(drawn.position == mover.world.position) ||
                     !(drawn.rotation == mover.world.rotation);
    } else if (mover.wheel) {
        // What visit() would make of it, from what was kept.
        phys::Pose drawn = compose(above.drawn, mover.world);
        const auto& poses = above.vehicle->vehicle->wheelPoses;
        const int index = mover.motion.index;
        if (index >= 0 && static_cast<size_t>(index) < poses.size()) {
            const StepPoses& w = poses[static_cast<size_t>(index)];
            if (w.step != 0) {
                const float b = w.step == step_ ? blend_ : 1.0f;
                drawn =
                    compose(above.vehicleDrawn, {lerp(w.from.position, w.to.position, b),
                                                 Quat::slerp(w.from.rotation, w.to.rotation, b)});
            }
        }
        here = above;
        here.drawn = drawn;
        here.apart = true;  // what hangs on it goes from where it is drawn
    } else if (!visit(*mover.obj, above, here)) {
        return;
    }
    const Carried& carried = still.carried[static_cast<size_t>(mover.carried)];
    const phys::Pose& at = here.drawn;
    const uint32_t carrier = static_cast<uint32_t>(carriers_.size());
    if (carried.items < carried.itemsEnd) carriers_.push_back(at);
    for (uint32_t i = carried.items; i < carried.itemsEnd; ++i) {
        // Culled where it is carried to; turned there when it is written to the list.
        const Kept& k = still.carriedItems[i];
        const float* p = k.instance.position;
        if (!inView(at.position + at.rotation.rotate({p[0], p[1], p[2]}), k.radius)) {
            ++culled_;
            continue;
        }
        Bucket& b = bucketFor(k.shape, k.meshKey, k.transparent);
        b.group.triangles = k.triangles;
        b.carried.push_back({&k, carrier});
    }
    for (uint32_t i = carried.live; i < carried.liveEnd; ++i) {
        // From where it hangs on its carrier, as the carrier is drawn this frame.
        const Live& l = still.carriedLive[i];
        Above now = l.above;
        now.drawn = compose(at, l.above.drawn);
        now.apart = here.apart;
        now.velocity = here.velocity;
        now.vehicle = here.vehicle;
        now.vehicleDrawn = here.vehicleDrawn;
        drawMover(engine, still, l, now);
    }
}

// A kept tree this frame: its instances in view, then the walk of what in it changes by itself.
void DrawList::drawKept(const Engine& engine, Still& still) {
    still.groupSeen.resize(still.groups.size());
    for (size_t i = 0; i < still.groups.size(); ++i) {
        const KeptGroup& g = still.groups[i];
        bool seen = g.parent < 0 || still.groupSeen[static_cast<size_t>(g.parent)];
        if (seen && !inView(g.at, g.radius)) {
            ++culled_;
            seen = false;
        }
        still.groupSeen[i] = seen;
    }
    for (const Kept& k : still.items) {
        if (k.group >= 0 && !still.groupSeen[static_cast<size_t>(k.group)]) continue;
        const float* p = k.instance.position;
        if (!inView({p[0], p[1], p[2]}, k.radius)) {
            ++culled_;
            continue;
        }
        Bucket& b = bucketFor(k.shape, k.meshKey, k.transparent);
        b.group.triangles = k.triangles;
        b.kept.push_back(&k);
    }
    for (const Ground& g : still.ground)
        ground_.push_back(g);
    for (const Lamp& l : still.lamps)
        if (l.group < 0 || still.groupSeen[static_cast<size_t>(l.group)])
            gatherLight(*l.light, l.at);
    for (const Live& l : still.live)
        if (l.group < 0 || still.groupSeen[static_cast<size_t>(l.group)])
            drawMover(engine, still, l, l.above);
}

// What one object draws of itself (not its children), where this frame draws it.
void DrawList::shapes(const SceneObject& o, const Visual* v, const Above& here,
                      const phys::Pose& world, const phys::Pose& drawn, bool drawsItself) {
    const SceneObject& named = *here.named;
    const Vec3 s = here.scale;
    if (v && v->visible && !drawsItself) {
        limb(named, *v, here, world, drawn);
    } else if (v && v->visible) {
        phys::Pose at{drawn.position + drawn.rotation.rotate(mul(v->center, s)),
                      drawn.rotation * v->rotation};
        bool mesh = v->shape == Shape::Mesh;
        Vec3 size = mesh ? s : mul(v->size, s);
        add(named, v->shape, mesh ? v->meshKey : 0, mesh ? &v->triangles : nullptr, at, size,
            v->colour, v->emissive, mesh ? 1e30f : size.length() * 0.5f, v->surface);
    } else if (!v && o.colliders.empty() && !o.vehicle && !o.camera && !o.walker && !o.light &&
               !o.particles && !(o.scale == Vec3{1, 1, 1})) {
        // A bare object given a size through its scale stands for a block of that size.
        add(named, Shape::Box, 0, nullptr, drawn, s, look::kCollider, kDark, s.length() / 2,
            Surface::Concrete);
    } else if (!v && !o.colliders.empty()) {
        // No look of its own yet: its solid colliders, as physics sees them.
        const bool moving = o.body && !o.body->kinematic;
        const Colour c = moving ? kMoving : look::kCollider;
        const Surface f = moving ? Surface::Paint : Surface::Concrete;
        for (const auto& col : o.colliders) {
            if (!col->enabled || col->trigger) continue;
            phys::Pose at{drawn.position + drawn.rotation.rotate(col->center), drawn.rotation};
            switch (col->kind) {
                case phys::ShapeKind::Box:
                    add(named, Shape::Box, 0, nullptr, at, col->size, c, kDark,
                        col->size.length() / 2, f);
                    break;
                case phys::ShapeKind::Box2D: {
                    Vec3 size{col->size.x, col->size.y, 0.1f};
                    add(named, Shape::Box, 0, nullptr, at, size, c, kDark, size.length() / 2, f);
                    break;
                }
                case phys::ShapeKind::Mesh:
                    add(named, Shape::Mesh, col->meshKey, &col->triangles, drawn, {1, 1, 1}, c,
                        kDark, 1e30f, f);
                    break;
            }
        }
    }
    if (o.vehicle && !v) {
        // A vehicle with no look of its own gets plain tyres, where the suspension holds
        // them, turning with the road (a dressed one brings its wheels as parts).
        const float r = o.vehicle->desc.wheelRadius;
        // The wheel's axle is its X; the cylinder stands along Y.
        const Quat axle = Quat::axisAngle({0, 0, 1}, kPi / 2);
        for (const StepPoses& w : o.vehicle->wheelPoses) {
            if (w.step == 0) continue;
            const float b = w.step == step_ ? blend_ : 1.0f;
            const phys::Pose wheel =
                compose(drawn, {lerp(w.from.position, w.to.position, b),
                                Quat::slerp(w.from.rotation, w.to.rotation, b)});
            add(named, Shape::Cylinder, 0, nullptr, {wheel.position, wheel.rotation * axle},
                {2 * r, kWheelWidth, 2 * r}, look::kWheel, kDark, r * 1.5f, Surface::Rubber);
        }
    }
}

DrawList::Bucket& DrawList::bucketFor(Shape shape, uint32_t meshKey, bool transparent) {
    if (shape != Shape::Mesh) {
        int& slot = shapeBucket_[static_cast<int>(shape)][transparent ? 1 : 0];
        if (slot) return buckets_[static_cast<size_t>(slot - 1)];
    } else {
        for (Bucket& b : buckets_)
            if (b.group.shape == shape && b.group.meshKey == meshKey &&
                b.group.transparent == transparent)
                return b;
    }
    buckets_.push_back({});
    Bucket& bucket = buckets_.back();
    bucket.group.shape = shape;
    bucket.group.meshKey = meshKey;
    bucket.group.transparent = transparent;
    if (shape != Shape::Mesh)
        shapeBucket_[static_cast<int>(shape)][transparent ? 1 : 0] =
            static_cast<int>(buckets_.size());
    return bucket;
}

void DrawList::place(Bucket& bucket, const SceneObject& obj, const DrawInstance& d) {
    objects_.push_back(&obj);
    bucket.items.push_back(d);
    bucket.items.back().pick = static_cast<float>(objects_.size());
}

void DrawList::add(const SceneObject& obj, Shape shape, uint32_t meshKey,
                   const std::vector<Vec3>* triangles, const phys::Pose& pose, Vec3 size,
                   Colour colour, Colour emissive, float radius, Surface surface) {
    if (shape == Shape::Mesh && (!triangles || triangles->size() < 3)) return;
    DrawInstance d{};
    put(d.position, pose.position);
    d.rotation[0] = pose.rotation.x, d.rotation[1] = pose.rotation.y;
    d.rotation[2] = pose.rotation.z, d.rotation[3] = pose.rotation.w;
    put(d.size, size);
    d.surface = static_cast<float>(surface);
    put(d.colour, colour);
    put(d.emissive, emissive);
    const bool transparent = colour.a < 0.999f;
    if (keeping_ || keepingCarried_) {
        // Kept as it is, culled each frame (and carried along by its body).
        (keeping_ ? keeping_->items : keepingCarried_->carriedItems)
            .push_back({d, &obj, triangles, meshKey, radius, keeping_ ? keptGroup_ : -1, shape,
                        transparent});
        return;
    }
    if (!inView(pose.position, radius)) {
        ++culled_;
        return;
    }
    Bucket& bucket = bucketFor(shape, meshKey, transparent);
    bucket.group.triangles = triangles;
    place(bucket, obj, d);
}

// A flake: sprites are never picked (what is drawn at a pixel is what lies behind them).
void DrawList::addSprite(Vec3 at, float size, Colour colour, float seed) {
    if (!inView(at, size)) {
        ++culled_;
        return;
    }
    DrawInstance d{};
    put(d.position, at);
    d.pick = seed;  // never picked: the sprites' shader takes it as the flake's own seed
    d.rotation[3] = 1;
    d.size[0] = d.size[1] = d.size[2] = size;
    put(d.colour, colour);
    buckets_[static_cast<size_t>(spriteBucket_ - 1)].items.push_back(d);
}

}  // namespace coal
