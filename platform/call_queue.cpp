/*
 * Runs the operations and coroutines that behaviours put off. Delayed calls sit in a heap with the
 * next one due at the front; waiting sequences sit in a plain vector, and their coroutine frames
 * are destroyed here. Both hold their owner's id and look it up in the engine before a later run,
 * so one whose behaviour is gone does not run.
 */
#include "platform/call_queue.h"

#include <algorithm>

#include "platform/engine.h"

namespace coal {

CallQueue::CallQueue(Engine& engine) : engine_(engine) {
    delayed_.reserve(256);
    sequences_.reserve(64);
}

CallQueue::~CallQueue() {
    clear();
}

void CallQueue::clear() {
    for (Running& r : sequences_)
        r.handle.destroy();
    sequences_.clear();
    delayed_.clear();
}

void CallQueue::fireDue(double gameTime) {
    const uint64_t limit = order_;  // calls scheduled while firing wait for the next frame
    const double now = gameTime + Engine::kTimeEpsilon;
    while (!delayed_.empty() && delayed_.front().due <= now && delayed_.front().order < limit) {
        // Popped before it runs, since the operation may schedule another call and so change the
        // heap.
        Delayed d = detail::quadHeapPop(delayed_);
        Behaviour* b = engine_.get(d.owner);
        if (!b) continue;
        engine_.dispatchAs(&b->classInfo(), d.op->name, [&] { d.op->call(b); });
    }
}

void CallQueue::startSequence(Behaviour& b, const OpInfo& sequence) {
    const OpInfo* info = &sequence;
    Engine::Context saved = engine_.context_;
    engine_.context_ = {&b.classInfo(), info->name};
    // The queue owns the frame from here and has to destroy it.
    Sequence::Handle h = info->sequence(&b).release();
    engine_.context_ = saved;
    if (h.done()) {
        h.destroy();
        return;
    }
    sequences_.push_back({h, b.id(), info});
}

void CallQueue::resumeDue(double gameTime, double realTime) {
    size_t n = sequences_.size();  // sequences started now get their first wait checked next frame
    for (size_t i = 0; i < n;) {
        Running& r = sequences_[i];
        auto& p = r.handle.promise();
        double now = p.realTime ? realTime : gameTime;
        if (p.wake > now + Engine::kTimeEpsilon || !engine_.get(r.owner)) {
            ++i;
            continue;
        }
        Engine::Context saved = engine_.context_;
        engine_.context_ = {r.op->owner, r.op->name};
        // A copy, because the resumed steps may start another sequence, and that push_back can
        // move the element `r` refers to.
        Sequence::Handle h = r.handle;
        h.resume();
        engine_.context_ = saved;
        if (h.done()) {
            h.destroy();
            sequences_.erase(sequences_.begin() + static_cast<long>(i));
            // With A, B, C waiting, n is 3; if A starts D and ends, B, C, D remain and n is 2, so
            // D waits.
            --n;
        } else {
            ++i;
        }
    }
}

void CallQueue::forgetDead() {
    for (size_t i = 0; i < sequences_.size();) {
        if (!engine_.get(sequences_[i].owner)) {
            sequences_[i].handle.destroy();
            sequences_.erase(sequences_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    auto deadCall = [this](const Delayed& d) { return engine_.get(d.owner) == nullptr; };
    if (std::any_of(delayed_.begin(), delayed_.end(), deadCall)) {
        delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), deadCall), delayed_.end());
        // Removal can break the heap order that the pop relies on.
        detail::quadHeapify(delayed_);
    }
}

}  // namespace coal
