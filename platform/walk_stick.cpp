/*
 * Turns a finger's window position into a walking direction and draws the stick. place sets the
 * centre and radius the other steps measure against, so it must run before thumb, which divides by
 * the radius. thumb leaves the finger's offset in knob for walk and draw to read; walk gives
 * nothing while pointer is negative.
 */
#include "platform/walk_stick.h"

#include <algorithm>
#include <cmath>

#include "platform/draw_list.h"

namespace coal {

namespace {

constexpr float kDeadZone = 0.15f;
constexpr float kReach = 1.6f;  // of the radius: a thumb need not land exactly on it

}  // namespace

void WalkStick::place(Vec2 window) {
    // At 1280x720 the radius is 93.6 and the centre about (159, 561).
    radius = std::min(window.x, window.y) * 0.13f;
    x = radius * 1.7f;
    y = window.y - radius * 1.7f;
}

bool WalkStick::reaches(int px, int py) const {
    const float dx = static_cast<float>(px) + 0.5f - x, dy = static_cast<float>(py) + 0.5f - y;
    // A zero radius, as before place, takes no finger.
    return radius > 0 && dx * dx + dy * dy <= kReach * kReach * radius * radius;
}

void WalkStick::thumb(int px, int py) {
    Vec2 k{(static_cast<float>(px) + 0.5f - x) / radius,
           (static_cast<float>(py) + 0.5f - y) / radius};
    const float len = std::sqrt(k.x * k.x + k.y * k.y);
    // Beyond the rim only the direction counts, so the push never exceeds 1.
    if (len > 1) k = {k.x / len, k.y / len};
    knob = k;
}

Vec2 WalkStick::walk() const {
    if (pointer < 0) return {};
    const float len = std::sqrt(knob.x * knob.x + knob.y * knob.y);
    // The rest is not rescaled: output starts just above 0.15, not at 0.
    if (len <= kDeadZone) return {};
    // Screen down is back: forward is up.
    return {knob.x, -knob.y};
}

void WalkStick::draw(std::vector<UiDraw>& out) const {
    if (!enabled || !shown) return;
    const float held = pointer >= 0 ? 1.0f : 0.0f;
    const float d = radius * 2;
    UiDraw base = UiDraw::quadOf(x - radius, y - radius, d, d, {0.08f, 0.09f, 0.1f, 0.35f},
                                 {0.08f, 0.09f, 0.1f, 0.35f}, radius);
    out.push_back(base);
    UiDraw rim = base;
    rim.colour = {0.93f, 0.72f, 0.25f, 0.55f + 0.35f * held};
    rim.ring = std::max(2.0f, radius * 0.05f);
    out.push_back(rim);
    const float kr = radius * 0.45f;
    // At full push the knob's edge reaches 0.6 + 0.45 = 1.05 radii, just past the rim.
    const float kx = x + knob.x * radius * 0.6f, ky = y + knob.y * radius * 0.6f;
    UiDraw thumbShape =
        UiDraw::quadOf(kx - kr, ky - kr, 2 * kr, 2 * kr, {0.97f, 0.80f, 0.35f, 0.75f + 0.2f * held},
                       {0.85f, 0.58f, 0.16f, 0.75f + 0.2f * held}, kr);
    out.push_back(thumbShape);
}

}  // namespace coal
