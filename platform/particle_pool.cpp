#include "platform/particle_pool.h"

#include <algorithm>
#include <cmath>

namespace coal {

Particle& ParticlePool::spawn() {
    // Slots are taken in turn, so the slot at `next_` always holds the flake thrown longest
    // ago: when it is still up, it is the oldest of all, and it goes.
    Particle& p = slots_[next_];
    next_ = next_ + 1 == slots_.size() ? 0 : next_ + 1;
    span_ = std::min(span_ + 1, slots_.size());
    if (p.alive())
        ++recycled_;
    else
        ++alive_;
    p = Particle{};
    p.life = 1;
    return p;
}

void ParticlePool::step(float gameSeconds, float realSeconds) {
    if (alive_ == 0) {
        span_ = 0;
        return;
    }
    forEachAlive([&](size_t i, const Particle&) {
        Particle& p = slots_[i];
        const float dt = p.realTime ? realSeconds : gameSeconds;
        if (dt <= 0) return;
        p.age += dt;
        if (!p.alive()) {
            --alive_;
            return;
        }
        p.velocity.y -= p.gravity * dt;
        if (p.drag > 0) p.velocity = p.velocity * std::exp(-p.drag * dt);
        p.at += p.velocity * dt;
    });
    trim();
}

void ParticlePool::trim() {
    const size_t n = slots_.size();
    while (span_ > 0 && !slots_[(next_ + n - span_) % n].alive())
        --span_;
}

void ParticlePool::clear() {
    for (Particle& p : slots_)
        p = Particle{};
    alive_ = 0;
    next_ = 0;
    span_ = 0;
}

}  // namespace coal
