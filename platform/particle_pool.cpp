#include "platform/particle_pool.h"

#include <cmath>

namespace coal {

Particle& ParticlePool::spawn() {
    // Slots are taken in turn, so the slot at `next_` always holds the flake thrown longest
    // ago: when it is still up, it is the oldest of all, and it goes.
    Particle& p = slots_[next_];
    next_ = next_ + 1 == slots_.size() ? 0 : next_ + 1;
    if (p.alive())
        ++recycled_;
    else
        ++alive_;
    p = Particle{};
    p.life = 1;
    return p;
}

void ParticlePool::step(float gameSeconds, float realSeconds) {
    if (alive_ == 0) return;
    for (Particle& p : slots_) {
        if (!p.alive()) continue;
        const float dt = p.realTime ? realSeconds : gameSeconds;
        if (dt <= 0) continue;
        p.age += dt;
        if (!p.alive()) {
            --alive_;
            continue;
        }
        p.velocity.y -= p.gravity * dt;
        if (p.drag > 0) p.velocity = p.velocity * std::exp(-p.drag * dt);
        p.at += p.velocity * dt;
    }
}

void ParticlePool::clear() {
    for (Particle& p : slots_)
        p = Particle{};
    alive_ = 0;
    next_ = 0;
}

}  // namespace coal
