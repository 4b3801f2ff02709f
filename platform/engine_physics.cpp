#include <algorithm>

#include "platform/engine.h"

namespace coal {

// ---------------------------------------------------------------------------------------------
// Physics: scene objects onto bodies and shapes

namespace {
phys::Pose poseOf(const SceneObject& o) {
    return {o.worldPosition(), o.worldRotation()};
}

phys::ShapeDesc shapeOf(const Collider& c, const SceneObject& bodyObj) {
    phys::ShapeDesc d;
    d.kind = c.kind;
    d.size = c.size;
    d.triangles = c.triangles;
    d.trigger = c.trigger;
    d.enabled = c.enabled && c.owner->activeInHierarchy();
    // Shapes of child objects sit where the child sits relative to the body.
    Quat inv = bodyObj.worldRotation().conjugate();
    Vec3 rel = inv.rotate(c.owner->worldPosition() - bodyObj.worldPosition());
    Quat relRot = inv * c.owner->worldRotation();
    d.center = rel + relRot.rotate(c.center);
    d.rotation = relRot;
    return d;
}
}  // namespace

// The group root above an object whose colliders it gathers: none when a rigid body (the
// object's own or one between) or a walker carries them instead.
SceneObject* Engine::groupRootOf(SceneObject& obj) const {
    if (obj.walker) return nullptr;
    for (SceneObject* p = &obj; p; p = p->parent_) {
        if (p->body) return nullptr;
        if (p->solidGroup_) return p;
    }
    return nullptr;
}

void Engine::gatherSolids(SceneObject& root) {
    root.solidGroup_ = true;
}

// The group's body and every shape under the root as it stands now. Only the active level's
// scenery is built when a scene loads; another's waits until it is switched on.
void Engine::buildGroup(SceneObject& root) {
    const phys::BodyId body = physics_->addGroup();
    root.physBody = body;
    addPhysicsObject(root);
    // Filled while out of the world, so its cells' trees are made once, whole.
    physics_->setBodyActive(body, false);
    joinGroup(root, body, nullptr);
    physics_->setBodyActive(body, true);
}

// Adds `o` and what lies under it to the group. Each shape is placed in the frame of its anchor,
// the highest object above it (below the root) that has colliders of its own, exactly as a
// static body of that object's would have placed it.
void Engine::joinGroup(SceneObject& o, phys::BodyId body, SceneObject* anchor) {
    if (o.destroyed || ((o.body || o.walker) && !o.solidGroup_)) return;  // builds its own
    o.physBody = body;
    SceneObject* a = anchor ? anchor : (o.colliders.empty() ? nullptr : &o);
    for (auto& c : o.colliders) {
        phys::ShapeDesc d = shapeOf(*c, *a);
        d.frame = poseOf(*a);
        c->shape = physics_->addShape(body, d);
        if (shapeOwners_.size() <= c->shape) shapeOwners_.resize(c->shape + 1u, {nullptr, nullptr});
        shapeOwners_[c->shape] = {&o, c.get()};
    }
    if (!o.colliders.empty()) {
        // Its move moves its shapes, at the next step.
        o.bodyOrder_ = nextBodyOrder_++;
        o.movedBodies_ = &movedBodies_;
    }
    for (SceneObject* ch : o.children_)
        joinGroup(*ch, body, a);
}

// The anchor of a piece of a group: the highest object from it up to the group's root (not
// included) that has colliders of its own.
SceneObject* Engine::anchorOf(SceneObject& o) {
    SceneObject* a = nullptr;
    for (SceneObject* p = &o; p && !p->solidGroup_; p = p->parent_)
        if (!p->colliders.empty()) a = p;
    return a;
}

// A piece of a group moved: its shapes follow, in its anchor's frame as when they were made.
void Engine::placeGroupShapes(SceneObject& o) {
    SceneObject* a = anchorOf(o);
    if (!a) return;
    const phys::Pose frame = poseOf(*a);
    for (auto& c : o.colliders) {
        if (!c->shape) continue;
        const phys::ShapeDesc d = shapeOf(*c, *a);
        physics_->setShapePose(c->shape, d.center, d.rotation, frame);
    }
}

void Engine::physicsActivity(SceneObject& o) {
    // A group switched on for the first time is made with everything under it as it stands.
    if (o.solidGroup_ && !o.physBody && o.activeInHierarchy_ && !o.destroyed) buildGroup(o);
    if (o.physBody && (o.body || o.parent_ == nullptr || !o.parent_->physBody ||
                       o.parent_->physBody != o.physBody))
        physics_->setBodyActive(o.physBody, o.activeInHierarchy_);
    for (auto& c : o.colliders)
        if (c->shape) physics_->setShapeEnabled(c->shape, c->enabled && o.activeInHierarchy_);
    if (o.walker && o.walker->character)
        physics_->setCharacterActive(o.walker->character, o.activeInHierarchy_);
    for (SceneObject* ch : o.children_)
        physicsActivity(*ch);
}

void Engine::releasePhysics(SceneObject& obj) {
    if (physics_) {
        if (obj.physBody) {
            const bool owner = obj.body || !obj.parent_ || obj.parent_->physBody != obj.physBody;
            if (owner)
                physics_->removeBody(obj.physBody);
            else if (groupRootOf(obj))
                // A piece of a group stops colliding at once; the rest of the group stays.
                for (auto& c : obj.colliders)
                    if (c->shape) physics_->removeShape(c->shape);
            obj.physBody = 0;
        }
        if (obj.walker && obj.walker->character) {
            physics_->removeCharacter(obj.walker->character);
            obj.walker->character = 0;
        }
    }
    for (auto& c : obj.colliders)
        if (c->shape < shapeOwners_.size()) shapeOwners_[c->shape] = {nullptr, nullptr};
}

void Engine::buildPhysics(SceneObject& obj) {
    if (obj.physBody || obj.destroyed) return;
    if (SceneObject* g = groupRootOf(obj)) {
        if (g->physBody)  // made while the game runs
            joinGroup(obj, g->physBody, obj.parent_ ? anchorOf(*obj.parent_) : nullptr);
        else if (g->activeInHierarchy())
            buildGroup(*g);
        return;
    }
    SceneObject* bodyOwner = nullptr;
    for (SceneObject* p = obj.parent_; p; p = p->parent_)
        if (p->body) {
            bodyOwner = p;
            break;
        }
    if (bodyOwner) {
        if (!bodyOwner->physBody) buildPhysics(*bodyOwner);
        if (obj.body == nullptr) return;  // built with its body owner
    }
    if (!obj.body && obj.colliders.empty() && !obj.walker) return;
    if (obj.walker) {
        phys::CharacterDesc d;
        d.pose = poseOf(obj);
        obj.walker->character = physics_->addCharacter(d);
        if (!obj.activeInHierarchy()) physics_->setCharacterActive(obj.walker->character, false);
        if (!obj.body && obj.colliders.empty()) {
            addPhysicsObject(obj);
            return;
        }
    }
    phys::Motion motion = !obj.body             ? phys::Motion::Static
                          : obj.body->kinematic ? phys::Motion::Kinematic
                                                : phys::Motion::Dynamic;
    // Wheels attach to a moving body only; a vehicle that starts held still is built dynamic
    // and held once its wheels are on.
    phys::Motion built = obj.vehicle ? phys::Motion::Dynamic : motion;
    phys::BodyId body = physics_->addBody(built, poseOf(obj), obj.body ? obj.body->mass : 0.0f);
    obj.physBody = body;
    if (obj.body) obj.body->body = body;
    auto addShapes = [&](SceneObject& o, auto& self) -> void {
        for (auto& c : o.colliders) {
            c->shape = physics_->addShape(body, shapeOf(*c, obj));
            if (shapeOwners_.size() <= c->shape)
                shapeOwners_.resize(c->shape + 1u, {nullptr, nullptr});
            shapeOwners_[c->shape] = {&o, c.get()};
        }
        if (!o.body || &o == &obj)
            for (SceneObject* ch : o.children_)
                if (!ch->body) {
                    ch->physBody = body;
                    self(*ch, self);
                }
    };
    addShapes(obj, addShapes);
    if (obj.vehicle) obj.vehicle->vehicle = physics_->addVehicle(body, obj.vehicle->desc);
    if (built != motion) physics_->setMotion(body, motion);
    if (!obj.activeInHierarchy()) physics_->setBodyActive(body, false);
    // From here on a move of the object (or of one above it) lists its body to be set, while
    // the body follows the object.
    if (motion != phys::Motion::Dynamic) obj.movedBodies_ = &movedBodies_;
    addPhysicsObject(obj);
}

void Engine::addPhysicsObject(SceneObject& obj) {
    obj.bodyOrder_ = nextBodyOrder_++;
    physicsObjects_.push_back(&obj);
    if (obj.body || obj.vehicle || obj.walker) movers_.push_back(&obj);
    if (obj.walker) walkers_.push_back(&obj);
}

void Engine::bodyChanged(SceneObject& obj) {
    if (!obj.body || !obj.body->body) return;
    physics_->setMotion(obj.body->body,
                        obj.body->kinematic ? phys::Motion::Kinematic : phys::Motion::Dynamic);
    // A dynamic body is moved by physics; one that follows its object again takes where the
    // object is now (moves made while physics had it included).
    obj.movedBodies_ = obj.body->kinematic ? &movedBodies_ : nullptr;
    if (obj.movedBodies_ && !obj.bodyQueued_) {
        obj.bodyQueued_ = true;
        movedBodies_.push_back(&obj);
    }
}

void Engine::colliderChanged(Collider& c) {
    if (!c.shape) return;
    physics_->setShapeEnabled(c.shape, c.enabled && c.owner->activeInHierarchy());
    physics_->setShapeTrigger(c.shape, c.trigger);
}

SceneObject* Engine::objectOfShape(phys::ShapeId shape) const {
    return shape < shapeOwners_.size() ? shapeOwners_[shape].object : nullptr;
}

Collider* Engine::colliderOfShape(phys::ShapeId shape) const {
    return shape < shapeOwners_.size() ? shapeOwners_[shape].collider : nullptr;
}

std::optional<phys::RayHit> Engine::rayCast(Vec3 from, Vec3 dir, float maxDistance,
                                            SceneObject** hitObject) const {
    auto hit = physics_->rayCast(from, dir, maxDistance);
    if (hitObject) *hitObject = hit ? objectOfShape(hit->shape) : nullptr;
    return hit;
}

namespace {
Quat yawOf(const FirstPersonController& w) {
    return Quat::axisAngle({0, 1, 0}, w.yaw * 3.14159265f / 180.0f);
}
}  // namespace

void Engine::runPhysicsSteps() {
    physicsClock_ += delta_;
    int steps = 0;
    // Capped so that a long stall does not turn into a spiral of ever more steps.
    while (physicsClock_ + kTimeEpsilon >= config_.fixedStep && steps < 8) {
        physicsClock_ -= config_.fixedStep;
        physicsStep();
        ++steps;
    }
}

namespace {

// The steering wheel follows the driver's hands at a human pace rather than snapping to the
// lock: about a third of a second from straight ahead to full lock.
void turnSteeringWheel(VehicleController& v, float dt) {
    const float want = (v.enabled ? v.steer : 0.0f) * v.steeringWheelTurn;
    const float most = v.steeringWheelTurn * 3.0f * dt;
    float d = want - v.steeringWheelAngle;
    d = d > most ? most : (d < -most ? -most : d);
    v.steeringWheelAngle += d;
    // Positive steer turns right, which is clockwise to a driver facing the wheel's +Y.
    v.steeringWheel->rotation = Quat::axisAngle({0, 1, 0}, -v.steeringWheelAngle);
}

}  // namespace

// Each wheel's pose of this step, in the vehicle's frame, beside the one before.
void Engine::keepWheels(const SceneObject& o, VehicleController& v) {
    if (v.wheelPoses.empty()) {
        if (!config_.drawn) return;  // nobody looks at the wheels
        v.wheelPoses.resize(physics_->wheelCount(v.vehicle));
    }
    const Quat inv = o.worldRotation().conjugate();
    const Vec3 base = o.worldPosition();
    const size_t n = std::min(v.wheelPoses.size(), physics_->wheelCount(v.vehicle));
    for (size_t i = 0; i < n; ++i) {
        const phys::Pose wp = physics_->wheelPose(v.vehicle, i);
        const phys::Pose now{inv.rotate(wp.position - base), inv * wp.rotation};
        StepPoses& p = v.wheelPoses[i];
        // After a gap (the vehicle was away) there is no pose before this one to come from.
        p.from = p.step + 1 == physicsSteps_ ? p.to : now;
        p.to = now;
        p.step = physicsSteps_;
    }
}

// Static and kinematic bodies follow their objects: those that moved since the last step are
// set, in the physics objects' order, so the world sees the same calls in the same order as if
// every body were looked at.
void Engine::syncMovedBodies() {
    std::sort(
        movedBodies_.begin(), movedBodies_.end(),
        [](const SceneObject* a, const SceneObject* b) { return a->bodyOrder_ < b->bodyOrder_; });
    size_t kept = 0;
    for (SceneObject* o : movedBodies_) {
        if (!o->destroyed && o->physBody && !o->activeInHierarchy()) {
            movedBodies_[kept++] = o;  // set once it is back in the world
            continue;
        }
        o->bodyQueued_ = false;
        if (o->destroyed || !o->physBody || (o->body && !o->body->kinematic)) continue;
        if (!o->body && o->parent_ && o->parent_->physBody == o->physBody) {
            placeGroupShapes(*o);  // a piece of a group
            continue;
        }
        phys::Pose want = poseOf(*o);
        phys::Pose have = physics_->pose(o->physBody);
        if (!(want.position == have.position) || !(want.rotation == have.rotation))
            physics_->setPose(o->physBody, want);
    }
    movedBodies_.resize(kept);
}

void Engine::physicsStep() {
    if (listsDirty_) rebuildLists();
    dispatchRuns(physicsHooks_);
    float dt = config_.fixedStep;
    if (!movedBodies_.empty()) syncMovedBodies();
    for (SceneObject* o : movers_) {
        if (o->destroyed || !o->activeInHierarchy()) continue;
        if (VehicleController* v = o->vehicle.get(); v && v->vehicle) {
            bool drive = v->enabled && v->engineRunning;
            physics_->setVehicleInput(v->vehicle, drive ? v->throttle : 0.0f,
                                      v->enabled ? v->brake : 0.0f, v->enabled ? v->steer : 0.0f);
            if (v->steeringWheel) turnSteeringWheel(*v, dt);
        }
        if (FirstPersonController* w = o->walker.get(); w && w->character) {
            Vec3 move = yawOf(*w).rotate({w->walkInput.x, 0, w->walkInput.y}) * (w->walkSpeed * dt);
            physics_->moveCharacter(w->character, move);
        }
    }
    physics_->step(dt);
    ++physicsSteps_;
    // Each moving object keeps the pose it had before this step beside the new one, for frames
    // drawn between steps.
    // Only a drawn engine keeps them: a headless run never looks.
    const bool drawn = config_.drawn;
    auto keep = [this, drawn](SceneObject& o, StepPoses& poses) {
        if (!drawn) return;
        poses.from = {o.worldPosition(), o.worldRotation()};
        poses.step = physicsSteps_;
    };
    for (SceneObject* o : movers_) {
        if (o->destroyed || !o->activeInHierarchy()) continue;
        if (o->physBody && o->body && !o->body->kinematic) {
            phys::Pose p = physics_->pose(o->physBody);
            keep(*o, o->body->poses);
            o->setWorldPose(p.position, p.rotation);
            if (drawn) o->body->poses.to = p;
        }
        // Only a drawn engine keeps wheel poses (keepWheels makes them on its first call).
        if (drawn)
            if (VehicleController* v = o->vehicle.get(); v && v->vehicle) keepWheels(*o, *v);
        if (FirstPersonController* w = o->walker.get(); w && w->character) {
            // Walking only; the look is applied every frame, stepped or not.
            keep(*o, w->poses);
            o->setWorldPose(physics_->characterPose(w->character).position, o->worldRotation());
            if (drawn) w->poses.to = {o->worldPosition(), o->worldRotation()};
        }
    }
    // Most steps have no contact to tell anyone about.
    if (!physics_->triggerEvents().empty() || !physics_->collisionEvents().empty())
        deliverContacts();
}

void Engine::applyLook() {
    for (SceneObject* o : walkers_) {
        FirstPersonController* w = o->walker.get();
        if (!w || !w->character || o->destroyed || !o->activeInHierarchy()) continue;
        o->setWorldPose(o->worldPosition(), yawOf(*w));
        if (w->camera)
            w->camera->rotation = Quat::axisAngle({1, 0, 0}, w->pitch * 3.14159265f / 180.0f);
    }
}

void Engine::deliverContacts() {
    // Handlers may destroy objects, which takes their pairs out of the world's lists: deliver
    // from a copy of our own (its capacity kept from frame to frame). An object destroyed
    // during delivery has lost its shapes' owners, so its remaining events are dropped.
    triggerBatch_.assign(physics_->triggerEvents().begin(), physics_->triggerEvents().end());
    collisionBatch_.assign(physics_->collisionEvents().begin(), physics_->collisionEvents().end());
    auto each = [](SceneObject* o, auto&& fn) {
        if (!o || o->destroyed || !o->activeInHierarchy()) return;
        for (size_t i = 0; i < o->behaviours_.size(); ++i) {
            Behaviour* b = o->behaviours_[i];
            // Contacts wait for start like every other hook: the start sets up what they use.
            if (b->destroyed_ || !b->started_ || !b->activeAndEnabled()) continue;
            fn(b);
        }
    };
    for (const phys::TriggerEvent& ev : triggerBatch_) {
        Collider* trig = colliderOfShape(ev.trigger);
        Collider* other = colliderOfShape(ev.other);
        if (!trig || !other) continue;
        const char* name = ev.kind == phys::TriggerEvent::Enter  ? "trigger-enter"
                           : ev.kind == phys::TriggerEvent::Stay ? "trigger-stay"
                                                                 : "trigger-exit";
        auto fire = [&](Behaviour* b, Collider& with) {
            dispatch(b, name, [&] {
                if (ev.kind == phys::TriggerEvent::Enter)
                    b->onTriggerEnter(with);
                else if (ev.kind == phys::TriggerEvent::Stay)
                    b->onTriggerStay(with);
                else
                    b->onTriggerExit(with);
            });
        };
        each(trig->owner, [&](Behaviour* b) { fire(b, *other); });
        each(other->owner, [&](Behaviour* b) { fire(b, *trig); });
    }
    for (const phys::CollisionEvent& ev : collisionBatch_) {
        Collider* a = colliderOfShape(ev.a);
        Collider* b = colliderOfShape(ev.b);
        if (!a || !b) continue;
        each(a->owner,
             [&](Behaviour* x) { dispatch(x, "collision", [&] { x->onCollisionBegin(*b); }); });
        each(b->owner,
             [&](Behaviour* x) { dispatch(x, "collision", [&] { x->onCollisionBegin(*a); }); });
    }
}

}  // namespace coal
