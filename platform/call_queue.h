// Delayed calls and sequences: the operations behaviours scheduled to run later. Each belongs to
// its behaviour and ends with it (with its scene); a delayed call still fires while its
// behaviour's object is inactive. The engine owns one queue and runs its two phases every frame,
// delayed calls first (in due order, first scheduled first on ties), then due sequences.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/behaviour.h"
#include "platform/object.h"
#include "platform/quad_heap.h"
#include "platform/sequence.h"

namespace coal {

class Engine;

class CallQueue {
  public:
    explicit CallQueue(Engine& engine);
    ~CallQueue();  // the frames of sequences still waiting go with it
    CallQueue(const CallQueue&) = delete;
    CallQueue& operator=(const CallQueue&) = delete;

    // `owner`'s operation `op` runs in the first delayed-call phase at or after game time `due`.
    void invoke(BehaviourId owner, const OpInfo& op, double due) {
        detail::quadHeapPush(delayed_, Delayed{due, order_++, owner, &op});
    }
    // Starts `b`'s sequence: its first steps run now, the rest as its waits end.
    void startSequence(Behaviour& b, const OpInfo& sequence);

    // The delayed calls due by `gameTime`; those scheduled while they fire wait for the next frame.
    // Both phases run every frame, so a frame with nothing waiting pays only the look.
    void runDue(double gameTime) {
        if (!delayed_.empty()) fireDue(gameTime);
    }
    // The sequences whose wait has ended; those started now are first checked next frame.
    void runSequences(double gameTime, double realTime) {
        if (!sequences_.empty()) resumeDue(gameTime, realTime);
    }
    // Forgets the calls and sequences of behaviours that are gone.
    void forgetDead();
    // Forgets every call and sequence.
    void clear();

  private:
    void fireDue(double gameTime);
    void resumeDue(double gameTime, double realTime);
    struct Delayed {
        double due;
        uint64_t order;
        BehaviourId owner;
        const OpInfo* op;
    };
    struct Running {
        Sequence::Handle handle;
        BehaviourId owner;
        const OpInfo* op;
    };

    Engine& engine_;
    uint64_t order_ = 0;
    std::vector<Delayed> delayed_;
    std::vector<Running> sequences_;
};

}  // namespace coal
