/*
 * Acts on the scene in the player's place: it moves probe objects into triggers or onto solid
 * colliders, and turns the camera so that its ray meets a chosen target, the ground or nothing.
 * Probes remembers its objects by key, so that a later call can move or remove them. The look
 * functions share one sequence: findEye(), save(), a move through aim() or turn(), and a check
 * with sight(), with restore() when that check fails. They return an empty string on success,
 * leaving the eye in its new pose, and otherwise the reason.
 */
#include "app/interact.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/inspect.h"

namespace coal::app {

namespace {

constexpr float kPi = 3.14159265358979f;
// Degrees per radian: multiply to get degrees, divide to get radians.
constexpr float kDeg = 180.0f / kPi;
constexpr float kLookDistance = 2.0f;  // where the ray should hit
// describeSight() and lookAtNothing() spell this distance out as "5 units" in their messages, so
// change them together.
constexpr float kLookCheck = 5.0f;     // how far the verifying ray looks
// Where leave() parks trigger probes.
const Vec3 kFarAway{0, -10000, 0};

bool live(const Collider& c) {
    return c.enabled && c.shape && c.owner->activeInHierarchy();
}

// Returns the first live collider of the wanted sort, trigger or solid, or null. The object keeps
// ownership.
Collider* activeCollider(SceneObject& o, bool trigger) {
    for (auto& c : o.colliders)
        if (live(*c) && c->trigger == trigger) return c.get();
    return nullptr;
}

// A collider's world box (axis-aligned) and the radius of a sphere around it.
struct Bounds {
    Vec3 centre, half;
    // Length of `half`, so the sphere passes through the box's corners and encloses the whole
    // collider.
    float radius = 0;
};

// A mesh is measured vertex by vertex; any other shape, or a mesh without triangles, is taken as a
// box of the collider's size and centre.
Bounds boundsOf(const Collider& c) {
    const SceneObject& o = *c.owner;
    Vec3 pos = o.worldPosition();
    Quat rot = o.worldRotation();
    Bounds b;
    if (c.kind == phys::ShapeKind::Mesh && !c.triangles.empty()) {
        // The limits start inside out, so the first vertex replaces both.
        Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
        for (const Vec3& v : c.triangles) {
            Vec3 w = pos + rot.rotate(v);
            lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
            hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
        }
        b.centre = (lo + hi) * 0.5f;
        b.half = (hi - lo) * 0.5f;
    } else {
        Vec3 h = c.size * 0.5f;
        b.centre = pos + rot.rotate(c.center);
        Vec3 ax = rot.rotate({1, 0, 0}), ay = rot.rotate({0, 1, 0}), az = rot.rotate({0, 0, 1});
        // Half the width of a turned box along one world axis is the sum of what its three own
        // axes contribute. A 2x2x2 box turned 45 degrees about y gets 0.707 + 0.707 = 1.414 on x
        // and z, and stays at 1 on y.
        auto extent = [&](float a, float b2, float c2) {
            return std::fabs(a) * h.x + std::fabs(b2) * h.y + std::fabs(c2) * h.z;
        };
        b.half = {extent(ax.x, ay.x, az.x), extent(ax.y, ay.y, az.y), extent(ax.z, ay.z, az.z)};
    }
    b.radius = b.half.length();
    return b;
}

// ---------------------------------------------------------------------------------------------
// The eye: the walking player's camera, or a free camera.

struct Eye {
    SceneObject* cam = nullptr;
    SceneObject* walker = nullptr;  // carries the FirstPersonController, when there is one
};

// A walking player with a usable camera wins over any free camera, wherever it comes in the order.
// `cam` is null when neither exists, and callers must check that before using the other eye
// functions.
Eye findEye(const Engine& engine) {
    std::vector<SceneObject*> all = sceneObjects(engine);
    for (SceneObject* o : all)
        if (o->walker && o->walker->camera && o->activeInHierarchy() &&
            !o->walker->camera->destroyed)
            return {o->walker->camera, o};
    for (SceneObject* o : all)
        if (o->camera && o->activeInHierarchy()) return {o, nullptr};
    return {};
}

struct EyePose {
    Vec3 camPos, walkerPos;
    Quat camRot, walkerRot;
    float yaw = 0, pitch = 0;
};

// Keeps the stored transforms and, for a walker, the controller's angles too, since aim() changes
// both.
EyePose save(const Eye& eye) {
    EyePose p{eye.cam->position, {}, eye.cam->rotation, {}, 0, 0};
    if (eye.walker) {
        p.walkerPos = eye.walker->position;
        p.walkerRot = eye.walker->rotation;
        p.yaw = eye.walker->walker->yaw;
        p.pitch = eye.walker->walker->pitch;
    }
    return p;
}

// The physics character has a pose of its own, which does not follow when the object is moved
// directly. Call this after the walker's transform is set, because it copies the world pose from
// there.
void syncCharacter(Engine& engine, const Eye& eye) {
    if (!eye.walker || !eye.walker->walker->character) return;
    engine.physics().setCharacterPose(eye.walker->walker->character,
                                      {eye.walker->worldPosition(), eye.walker->worldRotation()});
}

void restore(Engine& engine, const Eye& eye, const EyePose& p) {
    eye.cam->position = p.camPos;
    eye.cam->rotation = p.camRot;
    if (eye.walker) {
        eye.walker->position = p.walkerPos;
        eye.walker->rotation = p.walkerRot;
        eye.walker->walker->yaw = p.yaw;
        eye.walker->walker->pitch = p.pitch;
        syncCharacter(engine, eye);
    }
}

// Yaw 0 looks along +z and yaw 90 along +x; positive pitch looks down. Yaw 0 with pitch 30 gives
// (0, -0.5, 0.866). aim() does the reverse.
Vec3 direction(float yawDeg, float pitchDeg) {
    float y = yawDeg / kDeg, p = pitchDeg / kDeg;
    return {std::sin(y) * std::cos(p), -std::sin(p), std::cos(y) * std::cos(p)};
}

// Puts the eye at camPos looking along dir. The walking player turns with yaw (its own object)
// and pitch (the camera), as its controller does, and its feet follow the eye.
void aim(Engine& engine, const Eye& eye, Vec3 camPos, Vec3 dir) {
    float yaw = std::atan2(dir.x, dir.z) * kDeg;
    // `dir` should have unit length. Rounding can still push y slightly past 1, where asin would
    // give NaN, hence the clamp.
    float pitch = -std::asin(std::clamp(dir.y, -1.0f, 1.0f)) * kDeg;
    if (!eye.walker) {
        eye.cam->setWorldPose(camPos, Quat::lookRotation(dir));
        return;
    }
    SceneObject& w = *eye.walker;
    // The eye's place in the walker's own frame, taken before the walker moves. Turned by the new
    // yaw and subtracted from camPos, it gives the feet position that puts the eye exactly at
    // camPos.
    Vec3 offset =
        w.worldRotation().conjugate().rotate(eye.cam->worldPosition() - w.worldPosition());
    Quat qy = Quat::axisAngle({0, 1, 0}, yaw / kDeg);
    w.setWorldPose(camPos - qy.rotate(offset), qy);
    w.walker->yaw = yaw;
    w.walker->pitch = pitch;
    eye.cam->rotation = Quat::axisAngle({1, 0, 0}, pitch / kDeg);
    syncCharacter(engine, eye);
}

// Turns the eye without moving the player's feet (or a free camera).
void turn(Engine& engine, const Eye& eye, float yaw, float pitch) {
    Vec3 dir = direction(yaw, pitch);
    if (!eye.walker) {
        aim(engine, eye, eye.cam->worldPosition(), dir);
        return;
    }
    SceneObject& w = *eye.walker;
    // Works out where the eye will be once the body has turned about its feet. aim() subtracts the
    // same turned offset again, which leaves the feet where they were.
    Vec3 offset =
        w.worldRotation().conjugate().rotate(eye.cam->worldPosition() - w.worldPosition());
    Quat qy = Quat::axisAngle({0, 1, 0}, yaw / kDeg);
    aim(engine, eye, w.worldPosition() + qy.rotate(offset), dir);
}

float heading(const Eye& eye) {
    Vec3 f = eye.cam->forward();
    // Looking straight up or down leaves no horizontal direction to measure, so the walker's own
    // yaw is used, or 0 for a free camera.
    if (std::fabs(f.x) < 1e-5f && std::fabs(f.z) < 1e-5f)
        return eye.walker ? eye.walker->walker->yaw : 0;
    return std::atan2(f.x, f.z) * kDeg;
}

// What the eye's ray meets within the checking distance.
SceneObject* sight(Engine& engine, const Eye& eye, float* distance = nullptr, bool* any = nullptr) {
    SceneObject* hit = nullptr;
    auto h = engine.rayCast(eye.cam->worldPosition(), eye.cam->forward(), kLookCheck, &hit);
    if (distance) *distance = h ? h->distance : 0;
    if (any) *any = h.has_value();
    return h ? hit : nullptr;
}

std::string describeSight(Engine& engine, const Eye& eye) {
    bool any = false;
    SceneObject* hit = sight(engine, eye, nullptr, &any);
    if (!any) return "nothing within 5 units";
    return hit ? engine.nameOf(*hit) : "a collider of no scene object";
}

// Looks for the horizontal distance at which the ray through the target's centre meets its surface
// 2 units from the eye, then moves there. The final check can fail after the eye has moved, so the
// caller must have saved the pose.
std::string aimAt(Engine& engine, const Eye& eye, SceneObject& target, Collider& c,
                  std::string_view name) {
    Bounds b = boundsOf(c);
    Vec3 P = b.centre;
    // Slightly more than the bounding sphere, so a ray started this far from the centre begins
    // outside the target.
    float lead = b.radius + 0.05f;
    Vec3 c0 = eye.cam->worldPosition();
    // A walker keeps its eye height; a free camera is moved level with the target.
    float eyeY = eye.walker ? c0.y : P.y;
    Vec3 h{P.x - c0.x, 0, P.z - c0.z};
    // With the camera right above or below the target there is no horizontal direction, so its
    // view direction is used, and +z if that is vertical too.
    if (h.length() < 1e-4f) h = {eye.cam->forward().x, 0, eye.cam->forward().z};
    if (h.length() < 1e-4f) h = {0, 0, 1};
    h = h.normalized();

    // Distance from a camera r units from the target (horizontally) to the target's surface
    // along the ray through its centre.
    Vec3 cam, dir;
    auto surface = [&](float r) {
        cam = {P.x - h.x * r, eyeY, P.z - h.z * r};
        Vec3 d = P - cam;
        float len = d.length();
        dir = len > 1e-6f ? d * (1.0f / len) : h;
        if (len <= lead) return 0.0f;  // inside its bounds: too close
        // The ray covers only the last stretch, so obstacles further out do not disturb the
        // measurement. For a 1-unit cube straight ahead at r = 2.5, lead is 0.916 and the face is
        // hit after 0.416: 2.5 - 0.916 + 0.416 = 2.0.
        auto hit = engine.rayCast(P - dir * lead, dir, lead, nullptr);
        return hit ? len - lead + hit->distance : len;
    };
    // At r = 0 the eye is right above or below the centre. If even that is too far, walking closer
    // cannot help. A free camera is level with the centre and gets 0 here.
    if (surface(0) > kLookDistance + 0.01f)
        return std::string(name) + " is out of reach: it is " +
               formatNumber(std::fabs(P.y - eyeY)) + " units " + (P.y > eyeY ? "above" : "below") +
               " the player's eye";
    // Bisection: `lo` moves to distances that are too short and `hi` to those of 2 units or more.
    // The starting `hi` is far enough out to be one of these, whatever the target's shape.
    float lo = 0, hi = kLookDistance + 2 * b.radius + 1;
    for (int i = 0; i < 40; ++i) {
        float mid = (lo + hi) / 2;
        (surface(mid) < kLookDistance ? lo : hi) = mid;
    }
    // surface() also sets `cam` and `dir`, and the last trial may have been another distance, so
    // it runs once more for the one chosen.
    surface(hi);
    aim(engine, eye, cam, dir);
    // Something between the eye and the target, ignored by the short ray above, shows up here.
    if (sight(engine, eye) != &target)
        return "the camera's ray towards " + std::string(name) + " hits " +
               describeSight(engine, eye);
    return {};
}

std::string noCamera() {
    return "there is no active camera in the loaded scenes";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Probes

SceneObject* Probes::find(Engine& engine, std::map<ProbeKey, ObjectId>& probes,
                          const ProbeKey& key) {
    auto it = probes.find(key);
    if (it == probes.end()) return nullptr;
    SceneObject* o = engine.get(it->second);
    if (!o) probes.erase(it);
    return o;
}

std::string Probes::enter(Engine& engine, SceneObject& target, const ProbeKey& key) {
    Collider* c = activeCollider(target, true);
    if (!c) return engine.nameOf(target) + " has no active trigger collider";
    Vec3 centre = boundsOf(*c).centre;
    // A key has one trigger probe, so entering a second target takes it out of the first.
    if (SceneObject* p = find(engine, triggers_, key)) {
        p->position = centre;  // the kinematic body follows on the next physics step
        return {};
    }
    SceneObject* p = engine.create(key.name, nullptr, key.tag);
    engine.keepAlive(*p);
    p->position = centre;
    p->addBody(true, 1.0f);
    p->addBox({0.2f, 0.2f, 0.2f}, {}, true);
    engine.commitPhysics(*p);
    triggers_[key] = p->id;
    return {};
}

std::string Probes::leave(Engine& engine, const ProbeKey& key) {
    bool any = false;
    if (SceneObject* p = find(engine, triggers_, key)) {
        // Moved away, not destroyed: the entry stays and enter() can use the probe again. Leaving
        // twice therefore succeeds too.
        p->position = kFarAway;
        any = true;
    }
    if (SceneObject* p = find(engine, bodies_, key)) {
        engine.destroy(*p);
        bodies_.erase(key);
        any = true;
    }
    if (any) return {};
    return "there is no probe " +
           (key.tag.empty() ? std::string("untagged") : "tagged " + key.tag) + " and named " +
           quote(key.name);
}

std::string Probes::collide(Engine& engine, SceneObject& target, const ProbeKey& key) {
    Collider* c = activeCollider(target, false);
    if (!c) return engine.nameOf(target) + " has no active solid collider";
    Bounds b = boundsOf(*c);
    // A fresh body each time: a pair that is still touching would not begin again.
    if (SceneObject* old = find(engine, bodies_, key)) engine.destroy(*old);
    constexpr float half = 0.25f;
    SceneObject* p = engine.create(key.name, nullptr, key.tag);
    engine.keepAlive(*p);
    p->position = {b.centre.x, b.centre.y + b.half.y + half + 0.01f, b.centre.z};
    p->addBody(false, 1.0f);
    p->addBox({2 * half, 2 * half, 2 * half});
    engine.commitPhysics(*p);
    // At 3 units a second the 0.01 gap closes in about 0.0033 seconds, so contact does not wait
    // for gravity to build up speed.
    engine.physics().setLinearVelocity(p->body->body, {0, -3, 0});
    bodies_[key] = p->id;
    return {};
}

// Clears the records only; the probe objects are not destroyed here.
void Probes::forget() {
    triggers_.clear();
    bodies_.clear();
}

// ---------------------------------------------------------------------------------------------
// Looking

std::string lookAt(Engine& engine, SceneObject& target, std::string_view path) {
    Eye eye = findEye(engine);
    if (!eye.cam) return noCamera();
    Collider* c = activeCollider(target, false);
    if (!c) return std::string(path) + " has no active solid collider for the ray to hit";
    EyePose before = save(eye);
    std::string why = aimAt(engine, eye, target, *c, path);
    if (!why.empty()) restore(engine, eye, before);
    return why;
}

// Picks the object whose collider centre is nearest to the eye, the first found winning a tie.
// Only that one is tried: if its view is blocked, the call fails and does not go on to the next.
std::string lookAtTag(Engine& engine, std::string_view tag) {
    Eye eye = findEye(engine);
    if (!eye.cam) return noCamera();
    std::vector<SceneObject*> found;
    engine.findWithTag(Tag::of(tag), found);
    Vec3 from = eye.cam->worldPosition();
    SceneObject* best = nullptr;
    Collider* bestCollider = nullptr;
    float bestDistance = 0;
    for (SceneObject* o : found) {
        Collider* c = activeCollider(*o, false);
        if (!c) continue;
        float d = (boundsOf(*c).centre - from).length();
        if (!best || d < bestDistance) {
            best = o;
            bestCollider = c;
            bestDistance = d;
        }
    }
    if (!best)
        return "no active object tagged " + std::string(tag) + " has a solid collider to look at";
    EyePose before = save(eye);
    std::string why = aimAt(engine, eye, *best, *bestCollider, engine.nameOf(*best));
    if (!why.empty()) restore(engine, eye, before);
    return why;
}

std::string lookAtGround(Engine& engine) {
    Eye eye = findEye(engine);
    if (!eye.cam) return noCamera();
    Vec3 pos = eye.cam->worldPosition();
    SceneObject* below = nullptr;
    auto down = engine.rayCast(pos, {0, -1, 0}, 10000, &below);
    if (!down) return "there is no ground below the camera";
    if (below && below->tag.id != 0)
        return "below the camera is " + engine.nameOf(*below) + ", tagged " +
               std::string(below->tag.text()) + ", not untagged ground";
    float g = down->distance;
    EyePose before = save(eye);
    // Near 2 units the ray would have to point almost straight down, and beyond that asin has no
    // answer. A walker cannot lower its eye, but a free camera is brought down to 1 unit above the
    // ground.
    if (g > kLookDistance - 0.05f) {
        if (eye.walker)
            return "the ground is " + formatNumber(g) +
                   " units below the player's eye: too far to hit 2 units ahead";
        pos.y -= g - 1.0f;
        g = 1.0f;
    }
    // The ray is the 2-unit hypotenuse and g the height: an eye at 1.6 gets asin(0.8) = 53.1
    // degrees and meets flat ground 1.2 units ahead.
    float pitch = std::asin(g / kLookDistance) * kDeg;
    if (eye.walker)
        turn(engine, eye, heading(eye), pitch);
    else
        aim(engine, eye, pos, direction(heading(eye), pitch));
    SceneObject* hit = sight(engine, eye);
    if (!hit || hit->tag.id != 0) {
        // The message must be built before restore(), because it describes what the eye sees now.
        std::string why = "the camera's ray towards the ground hits " + describeSight(engine, eye);
        restore(engine, eye, before);
        return why;
    }
    return {};
}

std::string lookAtNothing(Engine& engine) {
    Eye eye = findEye(engine);
    if (!eye.cam) return noCamera();
    EyePose before = save(eye);
    float yaw = heading(eye);
    // Almost straight up comes first, as the likeliest empty view; 89 degrees instead of 90 leaves
    // a horizontal part from which aim() can recover the yaw. Then come eight headings 45 degrees
    // apart, level at first and then tilted 45 degrees up.
    std::vector<std::pair<float, float>> tries{{yaw, -89.0f}};
    for (float pitch : {0.0f, -45.0f})
        for (int k = 0; k < 8; ++k)
            tries.emplace_back(yaw + 45.0f * static_cast<float>(k), pitch);
    for (auto [y, p] : tries) {
        turn(engine, eye, y, p);
        bool any = true;
        sight(engine, eye, nullptr, &any);
        if (!any) return {};
    }
    restore(engine, eye, before);
    return "every direction the camera tried hits something within 5 units";
}

}  // namespace coal::app
