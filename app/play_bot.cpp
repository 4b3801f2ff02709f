#include "app/play_bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>

#include "app/inspect.h"
#include "game/scene_table.h"
#include "levels/game_manager.h"
#include "levels/level12_timer_manager.h"
#include "levels/pointer_hit.h"
#include "levels/rotator_collision.h"
#include "platform/driving_controls.h"
#include "platform/input.h"
#include "scenes/world_parts.h"

namespace coal::app::bot {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg = 180.0f / kPi;
constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

// How long a player takes to react to something new on screen, in real seconds.
constexpr double kReact = 0.5;
// How long the bot lets a pop-up or a menu sit before it presses on.
constexpr double kLinger = 1.5;
// The pointer's ray reaches 5 m; the bot looks from a little nearer to be sure.
constexpr float kLookReach = 4.5f;
// Full-screen ads: closed after this many real seconds; a rewarded one is watched longer.
constexpr double kAdClose = 3;
constexpr double kRewardAfter = 5;

float clampf(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

float flatDistance(Vec3 a, Vec3 b) {
    float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

input::Gesture gesture(int which) {
    return which == 1   ? input::Gesture::Down
           : which == 2 ? input::Gesture::Up
                        : input::Gesture::Tap;
}

// The vehicle the player boards, by the tag that the pointer reacts to in that level.
const char* boardingTag(int level) {
    switch (level) {
        case 0:
            return "Truck";
        case 4:
        case 6:
            return "DumperTruck";
        case 5:
            return "MinerMachine";
        default:
            return nullptr;
    }
}

}  // namespace

// -- hands -------------------------------------------------------------------------------------

bool DirectHands::press(SceneObject& button, int which) {
    input::press(e_, button, gesture(which));
    return true;
}

void DirectHands::pedal(int, SceneObject* button, bool down) {
    if (!button) return;  // gone from the screen: its controls let go of it
    if (down)
        input::hold(e_, *button);
    else
        input::release(e_, *button);
}

void InputHands::send(const input::Event& e) {
    queue_.push(e);
    input_.dispatch(e_, queue_);
}

int InputHands::freePointer() const {
    for (int id = 0; id < input::kMaxPointers; ++id)
        if (!input_.pointerDown(id)) return id;
    return -1;
}

bool InputHands::spot(const SceneObject& button, int& x, int& y) {
    const Vec2 win = input_.window();
    layout_.update(e_, win);
    const UiElement* el = layout_.find(button);
    if (!el) return false;
    const PixelRect r = Layout::pixels(*el);
    const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    const int x1 = std::min(r.x + r.w, static_cast<int>(win.x));
    const int y1 = std::min(r.y + r.h, static_cast<int>(win.y));
    if (x1 <= x0 || y1 <= y0) return false;
    x = (x0 + x1) / 2;
    y = (y0 + y1) / 2;
    // Something drawn over the button there takes the pointer instead.
    return input_.buttonAt(e_, x, y) == &button;
}

bool InputHands::worldSpot(int& x, int& y) {
    const Vec2 win = input_.window();
    layout_.update(e_, win);
    // The middle of the window first, then a grid over it: the first point the interface and
    // the ads leave to the world.
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 7; ++i) {
            const int gx = (i + 3) % 7, gy = (j + 3) % 7;
            x = static_cast<int>(win.x * (static_cast<float>(gx) + 0.5f) / 7);
            y = static_cast<int>(win.y * (static_cast<float>(gy) + 0.5f) / 7);
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            if (!layout_.topAt(px, py) && !layout_.ads().at(px, py)) return true;
        }
    return false;
}

void InputHands::act() {
    // A finger kept on a button is lifted once the button has gone.
    for (size_t i = 0; i < fingers_.size();) {
        const Finger f = fingers_[i];
        const SceneObject* b = e_.get(f.button);
        if (b && input::pressable(e_, *b)) {
            ++i;
            continue;
        }
        fingers_.erase(fingers_.begin() + static_cast<std::ptrdiff_t>(i));
        send(input::Event::pointerAt(input::Event::PointerUp, f.pointer, f.x, f.y));
    }
}

bool InputHands::press(SceneObject& button, int which) {
    using input::Event;
    if (which == 2) {
        for (size_t i = 0; i < fingers_.size(); ++i)
            if (fingers_[i].button == button.id) {
                const Finger f = fingers_[i];
                fingers_.erase(fingers_.begin() + static_cast<std::ptrdiff_t>(i));
                send(Event::pointerAt(Event::PointerUp, f.pointer, f.x, f.y));
                return true;
            }
        return false;
    }
    int x, y;
    const int id = freePointer();
    if (id < 0 || !spot(button, x, y)) return false;
    send(Event::pointerAt(Event::PointerDown, id, x, y));
    if (which == 1)
        fingers_.push_back({id, button.id, x, y});
    else
        send(Event::pointerAt(Event::PointerUp, id, x, y));
    return true;
}

void InputHands::key(input::Key k, bool down) {
    if (input_.held(k) == down) return;
    send(input::Event::keyed(down ? input::Event::KeyDown : input::Event::KeyUp, k));
}

void InputHands::pedal(int which, SceneObject* button, bool down) {
    if (touch_) {
        // A thumb on the pedal on screen, kept there while it is wanted.
        if (!button) return;
        bool holding = false;
        for (const Finger& f : fingers_)
            holding = holding || f.button == button->id;
        if (holding != down) press(*button, down ? 1 : 2);
        return;
    }
    static constexpr input::Key keys[4] = {input::Key::W, input::Key::S, input::Key::A,
                                           input::Key::D};
    key(keys[which], down);
}

void InputHands::walk(FirstPersonController& w, Vec2 in) {
    if (touch_) {
        walkStick(w, in);
        return;
    }
    key(input::Key::W, in.y > 0);
    key(input::Key::S, in.y < 0);
    key(input::Key::D, in.x > 0);
    key(input::Key::A, in.x < 0);
}

void InputHands::walkStick(FirstPersonController&, Vec2 in) {
    using input::Event;
    const WalkStick& s = e_.walkStick();
    // A thumb the stick let go of (a pause) is lifted, and put down again when wanted.
    if (stick_ >= 0 && (s.pointer != stick_ || (in.x == 0 && in.y == 0))) {
        send(Event::pointerAt(Event::PointerUp, stick_, stickX_, stickY_));
        stick_ = -1;
    }
    if ((in.x == 0 && in.y == 0) || !s.shown) return;
    if (stick_ < 0) {
        const int id = freePointer();
        if (id < 0) return;
        stickX_ = static_cast<int>(s.x);
        stickY_ = static_cast<int>(s.y);
        send(Event::pointerAt(Event::PointerDown, id, stickX_, stickY_));
        if (s.pointer != id) {
            send(Event::pointerAt(Event::PointerUp, id, stickX_, stickY_));
            return;  // something lies over the stick: the thumb cannot reach it
        }
        stick_ = id;
    }
    const int x = static_cast<int>(std::lround(s.x + in.x * s.radius));
    const int y = static_cast<int>(std::lround(s.y - in.y * s.radius));
    if (x != stickX_ || y != stickY_) {
        stickX_ = x;
        stickY_ = y;
        send(Event::pointerAt(Event::PointerMove, stick_, x, y));
    }
}

void InputHands::turn(FirstPersonController& w, float yaw, float pitch, float slack) {
    float dyaw = std::fmod(yaw - w.yaw, 360.0f);
    if (dyaw > 180) dyaw -= 360;
    if (dyaw < -180) dyaw += 360;
    const float dpitch = pitch - w.pitch;
    if (std::fabs(dyaw) <= slack && std::fabs(dpitch) <= slack) return;
    const float k = input_.lookPerPixel();
    const int dx = static_cast<int>(std::lround(dyaw / k));
    const int dy = static_cast<int>(std::lround(dpitch / k));
    int x, y;
    const int id = freePointer();
    if ((dx == 0 && dy == 0) || id < 0 || !worldSpot(x, y)) return;
    using input::Event;
    send(Event::pointerAt(Event::PointerDown, id, x, y));
    send(Event::pointerAt(Event::PointerMove, id, x + dx, y + dy));
    send(Event::pointerAt(Event::PointerUp, id, x + dx, y + dy));
}

bool InputHands::closeAd() {
    if (!e_.ads().onScreen()) return false;
    const PixelRect r = AdLayout::closeButton(input_.window());
    const int x = r.x + r.w / 2, y = r.y + r.h / 2, id = freePointer();
    if (id < 0) return false;
    send(input::Event::pointerAt(input::Event::PointerDown, id, x, y));
    send(input::Event::pointerAt(input::Event::PointerUp, id, x, y));
    return !e_.ads().onScreen();
}

bool InputHands::reward() {
    const bool could = e_.ads().onScreen() != 0;
    send(input::Event::of(input::Event::AdReward));
    return could;
}

// -- steering ----------------------------------------------------------------------------------

float headingError(Vec3 position, Vec3 forward, Vec3 target) {
    Vec3 to = target - position;
    float cross = forward.z * to.x - forward.x * to.z;
    float dot = forward.x * to.x + forward.z * to.z;
    return std::atan2(cross, dot);
}

DriveInput Driver::update(Vec3 position, Vec3 forward, float speed, Vec3 target, double now) {
    lastNow_ = now;
    // A new target (the next checkpoint, or the next leg of the road to it) is progress made:
    // the headway counts again from there.
    if (flatDistance(target, lastTarget_) > 2) {
        lastTarget_ = target;
        best_ = 1e30f;
        bestSince_ = -1;
    }
    if (reverseUntil_ > now) return {-1, 0, reverseSteer_};
    if (detourUntil_ > now) {
        // Round whatever blocked the way: head off to one side for a while.
        if (!detourSet_) {
            detourSet_ = true;
            const float a = 1.2f * static_cast<float>(detourSide_);
            detourDir_ = {forward.x * std::cos(a) + forward.z * std::sin(a), 0,
                          forward.z * std::cos(a) - forward.x * std::sin(a)};
        }
        target = position + detourDir_ * 30;
    }
    const float dist = flatDistance(position, target);
    const float err = headingError(position, forward, target);
    if (bestSince_ < 0 || dist < best_ - 1) {
        best_ = std::min(best_, dist);
        bestSince_ = now;
    }

    if (std::fabs(speed) < 0.3f) {
        if (stillSince_ < 0) stillSince_ = now;
    } else {
        stillSince_ = -1;
    }
    const bool stuck = stillSince_ >= 0 && now - stillSince_ > 2;
    const bool noHeadway = detourUntil_ <= now && now - bestSince_ > 12;
    if (stuck || noHeadway) {
        // Back up with the wheels turned away from the target, so that the nose swings
        // towards it, then go round on that side. Stuck again soon after: try the other side,
        // and further out.
        const bool again = now - lastStuck_ < 20;
        detourSide_ = again ? -detourSide_ : (err >= 0 ? 1 : -1);
        streak_ = again ? streak_ + 1 : 0;
        lastStuck_ = now;
        reverseUntil_ = now + 4;
        reverseSteer_ = -static_cast<float>(detourSide_);
        detourUntil_ = reverseUntil_ + 4.0 * (1 + streak_);
        detourSet_ = false;
        stillSince_ = -1;
        best_ = 1e30f;
        bestSince_ = -1;
        ++manoeuvres_;
        return {-1, 0, reverseSteer_};
    }

    DriveInput in;
    in.steer = clampf(kSteerGain * err, -1, 1);
    float want = std::fabs(err) > 0.35f ? kTurnSpeed : kCruise;
    if (dist < 25) want = std::min(want, 4 + 0.35f * dist);
    if (speed < want - 0.5f)
        in.throttle = clampf(0.5f * (want - speed), 0.35f, 1);
    else if (speed > want + 1.5f)
        in.brake = clampf(0.3f * (speed - want), 0.2f, 1);
    return in;
}

// -- on foot -----------------------------------------------------------------------------------

Aim aimFrom(Vec3 eye, Vec3 target) {
    Vec3 d = (target - eye).normalized();
    Aim a;
    a.yaw = std::atan2(d.x, d.z) * kDeg;
    a.pitch = -std::asin(clampf(d.y, -1, 1)) * kDeg;
    return a;
}

Vec3 colliderCentre(const SceneObject& obj) {
    for (const auto& c : obj.colliders)
        if (c->enabled) return obj.worldPosition() + obj.worldRotation().rotate(c->center);
    return obj.worldPosition();
}

// -- the player --------------------------------------------------------------------------------

Player::Player(Engine& engine, const PlayOptions& options, Hands& hands)
    : e_(engine),
      options_(options),
      hands_(hands),
      buttons_(engine, hands),
      pedals_(engine, buttons_, hands) {}

void Player::note(std::string text) {
    if (std::find(notes_.begin(), notes_.end(), text) == notes_.end())
        notes_.push_back(std::move(text));
}

void Player::sceneChanged() {
    level_ = -1;
    popUpShown_ = false;
    trail_.clear();
    trailAt_ = 0;
    trailChecked_ = false;
    walkStill_ = sidestepUntil_ = -1;
    driver_.reset();
    pedals_.reset();
    driving_ = {};
    courseOwner_ = {};
    course_ = nullptr;
    prunedFor_ = -1;
    shownStamp_ = stopSearched_ = seen_.stamp = seen_.moversStamp = kNever;
    shownOwner_ = {};
    stopPoint_ = {};
    checkpoint_ = -1;
    legsFor_ = -1;
    legs_ = leg_ = 0;
    checkpoints_ = 0;
    adTries_ = 0;
    networkErrorSeen_ = false;
    watchingReward_ = false;
    miningFill_ = 0;
    buttons_.index();
    walkers_.clear();
    vehicles_.clear();
    for (SceneObject* o : sceneObjects(e_)) {
        if (o->walker) walkers_.push_back(o->id);
        if (o->vehicle) vehicles_.push_back(o->id);
    }
}

void Buttons::index() {
    bound_.clear();
    queries_.clear();
    ready_.clear();
    for (auto& r : roles_)
        r.clear();
    for (SceneObject* o : sceneObjects(e_)) {
        if (!o->button) continue;
        if (const auto r = static_cast<size_t>(o->button->role); r > 0 && r < std::size(roles_))
            roles_[r].push_back(o->id);
        const Binding* bs[3] = {&o->button->click, &o->button->press, &o->button->release};
        for (int i = 0; i < 3; ++i)
            if (*bs[i]) bound_.push_back({o->id, bs[i]->op, i});
    }
}

const Buttons::Query& Buttons::query(const char* op, int which) const {
    for (const Query& q : queries_)
        if (q.op == op && q.which == which) return q;
    // A name not asked for in this scene yet, or the same name spelled elsewhere.
    for (const Query& q : queries_)
        if (q.which == which && std::strcmp(q.name, op) == 0) {
            Query alias{op, q.name, which, q.bound};
            queries_.push_back(std::move(alias));
            return queries_.back();
        }
    Query q{op, op, which, {}};
    for (uint32_t i = 0; i < bound_.size(); ++i)
        if (bound_[i].which == which && std::strcmp(bound_[i].op->name, op) == 0)
            q.bound.push_back(i);
    queries_.push_back(std::move(q));
    return queries_.back();
}

void Buttons::refresh() {
    for (Readiness& r : ready_)
        if (r.since != kNever && !ready(query(r.op, r.which), r.arg)) {
            r.since = kNever;
            r.pressed = false;
        }
}

SceneObject* Buttons::ready(const char* op, int which, int arg) const {
    return ready(query(op, which), arg);
}

SceneObject* Buttons::ready(const Query& q, int arg) const {
    for (uint32_t i : q.bound) {
        SceneObject* o = e_.get(bound_[i].object);
        if (!o || !input::pressable(e_, *o)) continue;
        const Binding& bind = input::bindingFor(*o->button, gesture(q.which));
        if (arg >= 0 && !(bind.hasArg && bind.arg == arg)) continue;
        return o;
    }
    return nullptr;
}

SceneObject* Buttons::withRole(ButtonRole role) const {
    const auto r = static_cast<size_t>(role);
    if (r >= std::size(roles_)) return nullptr;
    for (ObjectId id : roles_[r])
        if (SceneObject* o = e_.get(id); o && o->button && input::pressable(e_, *o)) return o;
    return nullptr;
}

bool Buttons::pressOnce(const char* op, double delay, int arg, int which) {
    const Query& q = query(op, which);
    Readiness* r = nullptr;
    for (Readiness& x : ready_)
        if (x.op == q.name && x.which == which && x.arg == arg) r = &x;
    SceneObject* b = ready(q, arg);
    if (!b) {
        if (r) {
            r->since = kNever;
            r->pressed = false;
        }
        return false;
    }
    if (!r) {
        ready_.push_back({q.name, which, arg, kNever, false});
        r = &ready_.back();
    }
    if (r->since == kNever) r->since = e_.frame();
    if (r->pressed) return false;
    if (static_cast<double>(e_.frame() - r->since) < delay * e_.fps()) return false;
    if (!hands_.press(*b, which)) return false;
    r->pressed = true;
    return true;
}

void Buttons::rearm(const char* op) {
    for (Readiness& x : ready_)
        if (std::strcmp(x.op, op) == 0) x.pressed = false;
}

// -- pedals ------------------------------------------------------------------------------------

void Pedals::reset() {
    for (int i = 0; i < 4; ++i) {
        Pedal& p = pedals_[i];
        if (p.held) hands_.pedal(i, nullptr, false);
        p.owed = 0;
        p.held = false;
    }
}

SceneObject* Pedals::find(Pedal& p) const {
    // The pedals are looked at every frame: the button found last time serves while it can
    // still be pressed, so the search by role runs only when the controls change. Until an
    // object is switched, made or destroyed, only what changes without that is looked at again.
    const uint64_t stamp = e_.activityStamp();
    if (p.found && p.stamp == stamp && p.found->button->interactable && !e_.sceneRequested())
        return p.found;
    SceneObject* o = e_.get(p.button);
    if (!o || !o->button || !input::pressable(e_, *o)) {
        o = buttons_.withRole(p.role);
        p.button = o ? o->id : ObjectId{};
    }
    p.found = o;
    p.stamp = stamp;
    return o;
}

void Pedals::work(int which, float want, SceneObject* button) {
    Pedal& p = pedals_[which];
    if (!button) {
        // Gone from the screen: the controls let go of it themselves.
        if (p.held) hands_.pedal(which, nullptr, false);
        p.held = false;
        p.owed = 0;
        return;
    }
    p.owed += clampf(want, 0, 1);
    const bool hold = p.owed >= 0.5f;
    if (hold) p.owed -= 1;
    if (hold == p.held) return;
    p.held = hold;
    hands_.pedal(which, button, hold);
}

bool Pedals::onScreen() {
    return find(pedals_[0]) != nullptr;
}

bool Pedals::drive(const DriveInput& in) {
    SceneObject* accelerator = find(pedals_[0]);
    if (!accelerator) {
        reset();
        return false;
    }
    // The brake pedal reverses once the vehicle stands, so backing up is holding it.
    work(0, in.throttle, accelerator);
    work(1, in.throttle < 0 ? 1 : in.brake, find(pedals_[1]));
    work(2, -in.steer, find(pedals_[2]));
    work(3, in.steer, find(pedals_[3]));
    return true;
}

bool Player::handleAd() {
    ads::Network& net = e_.ads();
    const ads::AdId ad = net.onScreen();
    if (!ad) {
        adSeen_ = 0;
        return false;
    }
    if (ad != adSeen_) {
        adSeen_ = ad;
        adSince_ = e_.realTime();
        rewardGranted_ = false;
    }
    doing_ = Doing::ClosingAd;
    const double shown = e_.realTime() - adSince_;
    if (watchingReward_ && !rewardGranted_) {
        if (shown >= kRewardAfter) {
            rewardGranted_ = true;
            if (!hands_.reward()) note("the laboratory's rewarded ad could not grant a reward");
        }
        return true;
    }
    if (shown >= (watchingReward_ ? kRewardAfter + 1 : kAdClose)) {
        hands_.closeAd();
        watchingReward_ = false;
    }
    return true;
}

void Player::act() {
    const int scene = e_.activeSceneIndex();
    if (scene != scene_) {
        scene_ = scene;
        sceneChanged();
    }
    hands_.act();
    // A button that has left the screen may be pressed again when it comes back, whichever
    // step of the play was watching it.
    buttons_.refresh();
    if (handleAd()) return;
    switch (scene) {
        case game::kMainMenuScene:
            if (levelsDone_) {
                doing_ = Doing::Done;
                return;
            }
            doing_ = Doing::Menu;
            // The consent panel covers the menu on a first launch: accept it first.
            if (buttons_.ready("OnDisablePolicy")) {
                buttons_.pressOnce("OnDisablePolicy", kLinger);
                return;
            }
            buttons_.pressOnce("OnClick_PlayBtn", kLinger);
            return;
        case game::kLevelSelectionScene:
            doing_ = Doing::Selecting;
            buttons_.pressOnce("levelSelected", kLinger, 0);
            return;
        case game::kOuterScene:
        case game::kCaveScene:
            inLevel();
            return;
        default:
            doing_ = Doing::Waiting;
            return;
    }
}

SceneObject* Player::levelRoot() const {
    game::GameManager* gm = game::GameManager::instance.get();
    if (!gm || level_ < 0) return nullptr;
    return gm->Levels.get(static_cast<size_t>(level_));
}

SceneObject* Player::findInLevel(const char* name) const {
    SceneObject* root = levelRoot();
    if (!root) return nullptr;
    std::vector<SceneObject*> stack{root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (o->name == name && o->activeInHierarchy()) return o;
        for (SceneObject* c : o->children())
            stack.push_back(c);
    }
    return nullptr;
}

SceneObject* Player::nearestTagged(const char* tag, Vec3 from) {
    e_.findWithTag(Tag::of(tag), found_);
    SceneObject* best = nullptr;
    float bestD = 1e30f;
    for (SceneObject* o : found_) {
        if (o->colliders.empty()) continue;
        float d = (colliderCentre(*o) - from).length();
        if (d < bestD) {
            bestD = d;
            best = o;
        }
    }
    return best;
}

SceneObject* Player::activeCheckpoint(int& number, int& count) {
    // The course belongs to the level manager that is running: the active behaviour with a
    // `checkpoints` array. The one checkpoint on show is the one to reach.
    // The owner and its array are found by name once, then kept while the owner runs.
    Behaviour* owner = e_.get(courseOwner_);
    if (!owner || !owner->activeAndEnabled()) {
        owner = nullptr;
        course_ = nullptr;
        e_.forEachBehaviour([&](Behaviour& b) {
            if (owner || !b.activeAndEnabled()) return;
            const FieldInfo* f = b.classInfo().field("checkpoints");
            if (f && f->kind == FieldKind::ObjectArray) {
                owner = &b;
                course_ = static_cast<const ObjArray*>(f->address(&b));
            }
        });
        if (!owner) return nullptr;
        courseOwner_ = owner->id();
    }
    const ObjArray* cps = course_;
    count = static_cast<int>(cps->size());
    // Which checkpoint shows changes only when objects are switched: until then the last
    // answer stands, and the course is not walked again.
    const uint64_t stamp = e_.activityStamp();
    if (stamp != shownStamp_ || !(owner->id() == shownOwner_)) {
        shownStamp_ = stamp;
        shownOwner_ = owner->id();
        shown_ = -1;
        for (size_t i = 0; i < cps->size(); ++i) {
            SceneObject* cp = cps->get(i);
            if (cp && cp->activeInHierarchy()) {
                shown_ = static_cast<int>(i);
                break;
            }
        }
    }
    if (shown_ < 0) return nullptr;
    number = shown_;
    return cps->get(static_cast<size_t>(shown_));
}

SceneObject* Player::checkpointAt(int i) const {
    const ObjArray* cps = e_.get(courseOwner_) ? course_ : nullptr;
    if (!cps || i < 0) return nullptr;
    return static_cast<size_t>(i) < cps->size() ? cps->get(static_cast<size_t>(i)) : nullptr;
}

Vec3 Player::roadTowards(int number, Vec3 target, Vec3 from) {
    if (number != legsFor_) {
        legsFor_ = number;
        legs_ = leg_ = 0;
        SceneObject* prev = checkpointAt(number - 1);
        if (prev) {
            const Vec3 a = colliderCentre(*prev);
            if (std::fabs(target.x - a.x) > 1) {
                // Out past the end of the column the way it ran, across, and back in.
                SceneObject* before = checkpointAt(number - 2);
                const float along = before && colliderCentre(*before).z > a.z ? -1.0f : 1.0f;
                const float z = a.z + along * game::kTurnOut;
                legPoints_[0] = {a.x, target.y, z};
                legPoints_[1] = {target.x, target.y, z};
                legs_ = 2;
            }
        }
    }
    // A leg counts as driven once the vehicle is near it.
    while (leg_ < legs_ && flatDistance(from, legPoints_[leg_]) < 7)
        ++leg_;
    return leg_ < legs_ ? legPoints_[leg_] : target;
}

void Player::inLevel() {
    game::GameManager* gm = game::GameManager::instance.get();
    if (!gm) {
        doing_ = Doing::Waiting;
        return;
    }
    level_ = game::GameManager::levelNumber;
    // What shows (the pop-ups, the player's walker or vehicle) changes only when objects are
    // switched: it is looked at again only then.
    const uint64_t stamp = e_.activityStamp();
    const ObjectId popId = gm->levelCompletePopUp.id(), lastId = gm->lastLevelCompletePopUp.id();
    if (stamp != seen_.stamp || !(popId == seen_.pop) || !(lastId == seen_.last)) {
        seen_.stamp = stamp;
        seen_.pop = popId;
        seen_.last = lastId;
        const SceneObject* pop = e_.get(popId);
        const SceneObject* last = e_.get(lastId);
        seen_.popUp = pop && pop->activeInHierarchy();
        seen_.lastPopUp = last && last->activeInHierarchy();
    }
    if (seen_.popUp || seen_.lastPopUp) {
        popUpShown_ = true;
        doing_ = Doing::PopUp;
        // After the last level the game is over whichever pop-up it showed: its main-menu
        // button, or the next button (which leads there too), ends the play.
        bool pressed = seen_.lastPopUp ? buttons_.pressOnce("OnClick_MainMenu", kLinger)
                                       : buttons_.pressOnce("OnClick_NextSceneBtn", kLinger);
        if (pressed && (level_ == 12 || seen_.lastPopUp)) levelsDone_ = true;
        return;
    }
    doing_ = Doing::Waiting;

    if (level_ == 9) {
        if (buttons_.pressOnce("OnClick_DigInButton", kReact) ||
            buttons_.pressOnce("OnClick_DigOutButton", kReact) ||
            buttons_.pressOnce("OnClick_ReverseButton", kReact) ||
            buttons_.ready("OnClick_DigInButton") || buttons_.ready("OnClick_DigOutButton") ||
            buttons_.ready("OnClick_ReverseButton"))
            doing_ = Doing::Digging;
    }
    if (level_ == 11) laboratory();

    // The walkers and vehicles of the other levels of the scene never play in it: once the
    // level is known only its own are looked at, frame after frame.
    if (prunedFor_ != level_)
        if (SceneObject* root = levelRoot()) {
            prunedFor_ = level_;
            auto elsewhere = [&](ObjectId id) {
                for (SceneObject* o = e_.get(id); o; o = o->parent())
                    if (o == root) return false;
                return true;
            };
            std::erase_if(walkers_, elsewhere);
            std::erase_if(vehicles_, elsewhere);
            seen_.moversStamp = kNever;
        }
    // The presses above may have switched objects: the stamp is read again here.
    if (const uint64_t now = e_.activityStamp(); now != seen_.moversStamp) {
        seen_.moversStamp = now;
        seen_.walkers.clear();
        for (ObjectId id : walkers_)
            if (SceneObject* w = e_.get(id); w && w->activeInHierarchy() && w->walker)
                seen_.walkers.push_back(w);
        seen_.vehicles.clear();
        for (ObjectId id : vehicles_)
            if (SceneObject* v = e_.get(id); v && v->activeInHierarchy() && v->vehicle)
                seen_.vehicles.push_back(v);
    }
    // The lists were made at the present stamp: the walkers and vehicles in them are alive.
    if (!seen_.walkers.empty()) {
        SceneObject& w = *seen_.walkers.front();
        if (level_ == 2)
            dress(w);
        else
            walk(w);
        return;
    }
    for (SceneObject* v : seen_.vehicles)
        if (v->vehicle->enabled) {
            drive(*v);
            return;
        }
}

bool Player::stepTowards(SceneObject& walkerObj, Vec3 target, float reach) {
    FirstPersonController& w = *walkerObj.walker;
    const Vec3 at = walkerObj.worldPosition();
    const double now = e_.gameTime();
    if (flatDistance(at, target) <= reach) {
        hands_.walk(w, {0, 0});
        walkStill_ = -1;
        return true;
    }
    // Walking needs no finer aim than a couple of degrees.
    hands_.turn(w, std::atan2(target.x - at.x, target.z - at.z) * kDeg, 0, 2);
    // Blocked by something (a door volume, a wheel): sidestep for a moment.
    if (flatDistance(at, lastWalkPos_) > 0.05f) {
        lastWalkPos_ = at;
        walkStill_ = now;
    } else if (walkStill_ < 0) {
        walkStill_ = now;
    } else if (now - walkStill_ > 1.0 && sidestepUntil_ < now) {
        sidestepUntil_ = now + 0.8;
        walkStill_ = now + 0.8;
    }
    hands_.walk(w, sidestepUntil_ > now ? Vec2{1, 0} : Vec2{0, 1});
    return false;
}

bool Player::lookAt(SceneObject& walkerObj, SceneObject& want) {
    FirstPersonController& w = *walkerObj.walker;
    hands_.walk(w, {0, 0});
    if (!w.camera) return false;
    const Vec3 eye = w.camera->worldPosition();
    const Aim a = aimFrom(eye, colliderCentre(want));
    hands_.turn(w, a.yaw, a.pitch, 0);
    SceneObject* hit = nullptr;
    return e_.rayCast(eye, w.camera->forward(), kLookReach + 0.5f, &hit) && hit == &want;
}

void Player::walk(SceneObject& walkerObj) {
    const char* tag = boardingTag(level_);
    if (!tag) {
        note("level " + std::to_string(level_) + " has a player on foot but nothing to board");
        hands_.walk(*walkerObj.walker, {0, 0});
        return;
    }
    if (trail_.empty() && !trailChecked_) {
        if (SceneObject* steps = findInLevel("Footsteps"))
            for (SceneObject* s : steps->children())
                trail_.push_back(s->worldPosition());
    }
    const Vec3 at = walkerObj.worldPosition();
    while (trailAt_ < trail_.size() && flatDistance(at, trail_[trailAt_]) < 0.9f)
        ++trailAt_;
    if (trailAt_ < trail_.size()) {
        doing_ = Doing::Walking;
        stepTowards(walkerObj, trail_[trailAt_], 0);
        return;
    }

    SceneObject* target = walkerObj.walker->camera
                              ? nearestTagged(tag, walkerObj.walker->camera->worldPosition())
                              : nullptr;
    if (!target) {
        note("level " + std::to_string(level_) + ": nothing tagged \"" + tag + "\" to board");
        hands_.walk(*walkerObj.walker, {0, 0});
        return;
    }
    if (!trailChecked_) {
        trailChecked_ = true;
        if (trail_.empty())
            note("level " + std::to_string(level_) + ": no footstep trail to follow");
        else if (float d = flatDistance(trail_.back(), colliderCentre(*target)); d > 5)
            note("level " + std::to_string(level_) + ": the footstep trail ends " +
                 std::to_string(static_cast<int>(d)) + " m from the vehicle");
    }
    const Vec3 eye = walkerObj.walker->camera->worldPosition();
    const Vec3 aim = colliderCentre(*target);
    SceneObject* hit = nullptr;
    const bool inReach = e_.rayCast(eye, (aim - eye).normalized(), kLookReach, &hit) && hit &&
                         hit->tag == target->tag;
    if (!inReach) {
        doing_ = Doing::Walking;
        stepTowards(walkerObj, aim, 0);
        return;
    }
    doing_ = Doing::Looking;
    lookAt(walkerObj, *hit);
    buttons_.pressOnce("OnClick_TapButton", kReact) || buttons_.pressOnce("OnClick_Tap", kReact) ||
        buttons_.pressOnce("OnClick_tapButton", kReact);
}

void Player::dress(SceneObject& walkerObj) {
    doing_ = Doing::Dressing;
    // The helmet first, then a vest: the level hands over once both are worn.
    SceneObject* cam = walkerObj.walker->camera;
    if (!cam) return;
    SceneObject* gear = nearestTagged("Helmet", cam->worldPosition());
    if (!gear) gear = nearestTagged("Jacket", cam->worldPosition());
    if (!gear) {
        hands_.walk(*walkerObj.walker, {0, 0});
        return;
    }
    if (!stepTowards(walkerObj, colliderCentre(*gear), kLookReach - 1)) return;
    if (lookAt(walkerObj, *gear) && game::PointerHit::itemName == gear->name)
        buttons_.pressOnce("WearBtnClick", kReact);
}

void Player::laboratory() {
    if (!buttons_.ready("Skip") && !buttons_.ready("OnClick_WatchAd")) return;
    doing_ = Doing::Laboratory;
    if (options_.watchAds && adTries_ < 3) {
        game::Level12TimerManager* tm = game::Level12TimerManager::instance.get();
        SceneObject* err = tm ? tm->networkErrorPopUp.get() : nullptr;
        if (err && err->activeInHierarchy()) {
            // No ad to show: wait for the error to go, then ask again.
            networkErrorSeen_ = true;
            watchingReward_ = false;
            return;
        }
        if (networkErrorSeen_) {
            networkErrorSeen_ = false;
            buttons_.rearm("OnClick_WatchAd");
        }
        if (buttons_.pressOnce("OnClick_WatchAd", kLinger)) {
            ++adTries_;
            watchingReward_ = true;
        }
        return;
    }
    if (options_.watchAds && adTries_ >= 3)
        note("the laboratory never had a rewarded ad to show; the bot skipped it");
    buttons_.pressOnce("Skip", kLinger);
}

void Player::drive(SceneObject& vehicleObj) {
    VehicleController& v = *vehicleObj.vehicle;
    if (!(driving_ == vehicleObj.id)) {
        driving_ = vehicleObj.id;
        driver_.reset();
    }
    speed_ = v.speed();
    if (!pedals_.onScreen()) {
        // A vehicle may be handed over a moment before its controls show: wait for them, and
        // count no standing still until then.
        pedals_.reset();
        driver_.reset();
        doing_ = Doing::Waiting;
        return;
    }
    // Standing on the brake: only while the vehicle still rolls forward, since held at a
    // standstill it backs up.
    const DriveInput stop{0, speed_ > DrivingControls::kReverseBelow ? 1.0f : 0.0f, 0};
    Vec3 target;
    bool haveTarget = false;
    doing_ = Doing::Driving;
    if (level_ == 5) {
        // The mining machine: into the coal face until the rotate button shows, then hold it.
        if (SceneObject* rotate = buttons_.ready("OnPressRotatorBtn", 1)) {
            doing_ = Doing::Mining;
            pedals_.drive(stop);
            if (auto* rot = rotate->button->press ? dynamic_cast<game::RotatorCollision*>(
                                                        e_.get(rotate->button->press.target))
                                                  : nullptr)
                if (Image* fill = rot->sliderFiller.get()) miningFill_ = fill->fill;
            // Held from the press on, until the button goes.
            buttons_.pressOnce("OnPressRotatorBtn", kReact, -1, 1);
            return;
        }
        if (SceneObject* coal = nearestTagged("CoalRocks", vehicleObj.worldPosition())) {
            target = colliderCentre(*coal);
            haveTarget = true;
        }
    } else if (level_ == 9) {
        // The excavator: to the digging point's trigger. The level has one: it is looked up by
        // its class when the level's objects change, and otherwise only checked.
        Behaviour* point = e_.get(stopPoint_);
        if (!point && stopSearched_ != e_.activityStamp()) {
            stopSearched_ = e_.activityStamp();
            e_.forEachBehaviour([&](Behaviour& b) {
                if (!point && std::strcmp(b.classInfo().name, "ExcavatorStopPointCheck") == 0)
                    point = &b;
            });
            if (point) stopPoint_ = point->id();
        }
        if (point && point->activeAndEnabled()) {
            target = colliderCentre(point->object());
            haveTarget = true;
        }
    } else if (SceneObject* cp = activeCheckpoint(checkpoint_, checkpoints_)) {
        target = roadTowards(checkpoint_, colliderCentre(*cp), vehicleObj.worldPosition());
        haveTarget = true;
    }
    if (!haveTarget) {
        pedals_.drive(stop);
        doing_ = Doing::Waiting;
        return;
    }
    targetDistance_ = flatDistance(vehicleObj.worldPosition(), target);
    const DriveInput in = driver_.update(vehicleObj.worldPosition(), vehicleObj.forward(), speed_,
                                         target, e_.gameTime());
    pedals_.drive(in);
}

std::string Player::activity() const {
    char buf[160];
    switch (doing_) {
        case Doing::Waiting:
            return "waiting for the game";
        case Doing::Menu:
            return "in the main menu";
        case Doing::Selecting:
            return "choosing the first level";
        case Doing::Walking:
            if (trailAt_ < trail_.size()) {
                std::snprintf(buf, sizeof buf, "walking the footstep trail, step %zu of %zu",
                              trailAt_ + 1, trail_.size());
                return buf;
            }
            return "walking up to the vehicle";
        case Doing::Looking:
            return "looking at the vehicle, waiting for the enter button";
        case Doing::Driving:
            if (level_ == 5)
                std::snprintf(buf, sizeof buf, "driving to the coal face, %.0f m, %.1f m/s",
                              targetDistance_, speed_);
            else if (level_ == 9)
                std::snprintf(buf, sizeof buf, "driving to the digging point, %.0f m, %.1f m/s",
                              targetDistance_, speed_);
            else
                std::snprintf(buf, sizeof buf, "driving to checkpoint %d of %d, %.0f m, %.1f m/s%s",
                              checkpoint_ + 1, checkpoints_, targetDistance_, speed_,
                              driver_.reversing() ? ", backing up" : "");
            return buf;
        case Doing::Mining:
            std::snprintf(buf, sizeof buf, "mining, bar at %.0f%%", miningFill_ * 100);
            return buf;
        case Doing::Dressing:
            return "wearing the safety gear";
        case Doing::Digging:
            return "digging with the excavator";
        case Doing::Laboratory:
            return "waiting for the laboratory's report";
        case Doing::ClosingAd:
            return "watching a full-screen ad";
        case Doing::PopUp:
            return "on the level-complete pop-up";
        case Doing::Done:
            return "back in the main menu";
    }
    return {};
}

}  // namespace coal::app::bot
