/*
 * Runs what depends on game time or waits for a later moment: the time scale, delayed calls,
 * sequences, posted actions and tweens. Names are resolved to operations up front, so a bad one
 * throws at the request. Each tween function records its start and end values and goes through
 * addTween, which stamps the game time; runTweens then works out the current value from the time
 * elapsed, writes it to the target and calls the completion operation. Tweens refer to targets and
 * owners by id, looked up on each run.
 */
#include "platform/engine.h"

#include <algorithm>
#include <cstdio>

namespace coal {

// ---------------------------------------------------------------------------------------------
// Time: the time scale, delayed calls, sequences and posted actions

void Engine::setTimeScale(float s) {
    if (s == timeScale_) return;
    timeScale_ = s;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(s));
    trace("timescale", buf);
}

void Engine::invoke(Behaviour& b, std::string_view op, double seconds) {
    const OpInfo* info = b.classInfo().op(op);
    // Only a plain call can be delayed: an operation that takes an int, or a sequence, is refused
    // like an unknown name.
    if (!info || !info->call)
        throw ConfigFault::format("%s has no operation named %.*s", b.classInfo().name,
                                  static_cast<int>(op.size()), op.data());
    invoke(b, *info, seconds);
}

void Engine::startSequence(Behaviour& b, std::string_view name) {
    const OpInfo* info = b.classInfo().op(name);
    if (!info || !info->sequence)
        throw ConfigFault::format("%s has no sequence named %.*s", b.classInfo().name,
                                  static_cast<int>(name.size()), name.data());
    startSequence(b, *info);
}

void Engine::post(std::function<void()> action) {
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(action));
    // Set after the push, with release order, so a thread that reads true with acquire order also
    // sees the queued action.
    anyPosted_.store(true, std::memory_order_release);
}

// ---------------------------------------------------------------------------------------------
// Tweens

namespace {
// Starts fast and slows to the end: 0.5 gives 0.75, while 0 and 1 stay as they are.
float outQuad(float t) {
    return 1 - (1 - t) * (1 - t);
}
}  // namespace

// A completion name without an owner is ignored. The fault is thrown before the push, so a bad
// name leaves no tween behind.
void Engine::addTween(Tween t, Behaviour* owner, const char* done) {
    t.start = gameTime_;
    t.owner = owner ? owner->id_ : BehaviourId{};
    t.done = nullptr;
    if (owner && done) {
        t.done = owner->classInfo().op(done);
        if (!t.done || !t.done->call)
            throw ConfigFault::format("%s has no operation named %s", owner->classInfo().name,
                                      done);
    }
    tweens_.push_back(t);
}

void Engine::tweenMoveLocal(SceneObject& obj, Vec3 to, double seconds, Behaviour* owner,
                            const char* done) {
    Tween t{};
    t.kind = Tween::Move;
    t.target = obj.id;
    t.duration = seconds;
    t.from = obj.position;
    t.to = to;
    addTween(t, owner, done);
}

void Engine::tweenRotateLocal(SceneObject& obj, Vec3 euler, double seconds, Behaviour* owner,
                              const char* done) {
    Tween t{};
    t.kind = Tween::Rotate;
    t.target = obj.id;
    t.duration = seconds;
    t.qfrom = obj.rotation;
    t.qto = Quat::fromEuler(euler);
    addTween(t, owner, done);
}

void Engine::tweenScaleY(SceneObject& obj, float y, double seconds, Behaviour* owner,
                         const char* done) {
    Tween t{};
    t.kind = Tween::ScaleY;
    t.target = obj.id;
    t.duration = seconds;
    t.from = {0, obj.scale.y, 0};
    t.to = {0, y, 0};
    addTween(t, owner, done);
}

void Engine::tweenFade(Image& image, float alpha, double seconds, Behaviour* owner,
                       const char* done) {
    Tween t{};
    t.kind = Tween::Fade;
    // The target is the image's owner, so the image must have one; runTweens fades whatever image
    // that object has by then.
    t.target = image.owner->id;
    t.duration = seconds;
    t.from = {image.alpha, 0, 0};
    t.to = {alpha, 0, 0};
    addTween(t, owner, done);
}

void Engine::runTweens() {
    if (tweens_.empty()) return;
    // Tweens added by a completion call land past n and wait for the next run.
    size_t n = tweens_.size();
    for (size_t i = 0; i < n;) {
        // A copy, because the erase and the completion call below can shift or reallocate the
        // vector.
        Tween t = tweens_[i];
        SceneObject* o = get(t.target);
        if (!o) {
            tweens_.erase(tweens_.begin() + static_cast<long>(i));
            --n;
            continue;
        }
        // With a start of 10, a duration of 2 and a game time of 11, raw is 0.5 and k 0.75, so a
        // move from 0 to 8 stands at 6. A duration of zero or less finishes at once.
        double raw = t.duration > 0 ? (gameTime_ - t.start) / t.duration : 1.0;
        bool finished = raw + kTimeEpsilon >= 1.0;
        float k = finished ? 1.0f : outQuad(static_cast<float>(raw < 0 ? 0 : raw));
        switch (t.kind) {
            case Tween::Move:
                o->position = t.from + (t.to - t.from) * k;
                break;
            case Tween::Rotate:
                o->rotation = finished ? t.qto : Quat::slerp(t.qfrom, t.qto, k);
                break;
            case Tween::ScaleY:
                o->scale.y = t.from.y + (t.to.y - t.from.y) * k;
                o->drawnChanged();
                break;
            case Tween::Fade:
                if (o->image) o->image->alpha = t.from.x + (t.to.x - t.from.x) * k;
                break;
        }
        if (!finished) {
            ++i;
            continue;
        }
        // Erased before the completion call, so that call finds this tween gone. The next tween
        // slides into i, which therefore does not advance.
        tweens_.erase(tweens_.begin() + static_cast<long>(i));
        --n;
        if (t.done)
            if (Behaviour* b = get(t.owner)) call(*b, *t.done);
    }
}

}  // namespace coal
