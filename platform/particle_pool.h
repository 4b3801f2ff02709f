// The flakes in flight (dust, smoke, exhaust, coal) of a drawn world, in one pool of a fixed
// size made once: a flake is thrown into the next slot in turn, so when the pool is full the
// oldest flake is the one given up. Stepping and drawing walk the slots in place, so a frame
// allocates nothing however many effects throw. Only a drawn frame keeps one: a headless run
// simulates no flakes at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "platform/visual.h"

namespace coal {

struct Particle {
    Vec3 at;                  // world metres
    Vec3 velocity;            // m/s
    float age = 0, life = 0;  // seconds; dead once age reaches life (a free slot has life 0)
    float size = 0.2f;        // metres across when thrown
    float grow = 1;           // times its size by the end of its life
    float gravity = 9.8f;     // m/s² pulling it down (below 0: it rises)
    float drag = 0;           // share of its speed lost each second (air holding smoke back)
    Colour colour;
    bool fades = false;     // its alpha falls to 0 over its life
    bool realTime = false;  // ages by the clock even while the game stands still
    bool alive() const { return age < life; }
};

class ParticlePool {
  public:
    explicit ParticlePool(size_t capacity = 2048) : slots_(capacity > 0 ? capacity : 1) {}
    ParticlePool(const ParticlePool&) = delete;
    ParticlePool& operator=(const ParticlePool&) = delete;

    // The slot for a new flake, set to a fresh one of a life of 1 s: the next slot in turn,
    // whose flake, if it is still up, is the one thrown longest ago of all and gives way.
    // Fill in what the new one is, then it flies.
    Particle& spawn();
    // Ages and moves every flake by `gameSeconds` (or `realSeconds` for one that keeps the
    // clock's time); those that reach the end of their life are let go.
    void step(float gameSeconds, float realSeconds);
    // Lets every flake go (a new scene: nothing of the last one stays in the air).
    void clear();

    size_t capacity() const { return slots_.size(); }
    size_t alive() const { return alive_; }
    uint64_t recycled() const { return recycled_; }  // flakes given up before their end
    // The slots, live and free alike (alive() tells them apart), in no promised order.
    const std::vector<Particle>& slots() const { return slots_; }
    // Calls f(slot, flake) for each live flake, in slot order, looking only at the slots
    // thrown into since the oldest flake still up: a frame with a few flakes reads a few slots,
    // not the whole pool.
    template <class F>
    void forEachAlive(F&& f) const {
        const size_t n = slots_.size(), first = (next_ + n - span_) % n;
        auto run = [&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i)
                if (slots_[i].alive()) f(i, slots_[i]);
        };
        if (first + span_ <= n) {
            run(first, first + span_);
        } else {
            run(0, first + span_ - n);
            run(first, n);
        }
    }

  private:
    // Lets the span go of the oldest slots whose flakes are down.
    void trim();

    std::vector<Particle> slots_;
    size_t next_ = 0;   // the slot thrown into next; flakes are thrown in slot order
    size_t span_ = 0;   // the slots before next_ (round the end) that may hold live flakes
    size_t alive_ = 0;  // live flakes
    uint64_t recycled_ = 0;
};

}  // namespace coal
