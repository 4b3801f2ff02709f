/*
 * Supplies shape names, unique mesh keys and a fallback colour for a sprite known only by its
 * name. spriteColour tries a fixed ladder of whole names and name fragments; a name that matches
 * none goes to hashed, which derives an opaque colour from its bytes alone. The only state kept
 * between calls is the mesh key counter.
 */
#include "platform/visual.h"

#include <atomic>
#include <cmath>

namespace coal {

const char* shapeName(Shape s) {
    switch (s) {
        case Shape::Box:
            return "box";
        case Shape::Cylinder:
            return "cylinder";
        case Shape::Sphere:
            return "sphere";
        case Shape::Capsule:
            return "capsule";
        case Shape::Plane:
            return "plane";
        case Shape::Wedge:
            return "wedge";
        case Shape::Mesh:
            return "mesh";
    }
    return "box";
}

uint32_t nextMeshKey() {
    // Starts at 1 so that 0 can mean "no mesh".
    static std::atomic<uint32_t> next{1};
    // Relaxed order is enough: the atomic add alone keeps two threads from drawing the same key,
    // and no other data is published through it.
    return next.fetch_add(1, std::memory_order_relaxed);
}

namespace look {

namespace {

bool has(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

// A hue from the name, steady from run to run, at a saturation and value that read well as a
// button under white text.
Colour hashed(std::string_view s) {
    // 32-bit FNV-1a over the name's bytes.
    uint32_t h = 2166136261u;
    for (char c : s)
        h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    float hue = static_cast<float>(h % 360) / 60.0f;
    float sat = 0.55f, val = 0.72f;
    // HSV to RGB: c is the spread and m the floor, so channels run from 0.324 to 0.72. At 90
    // degrees hue is 1.5 and x is 0.198, giving {0.522, 0.72, 0.324}.
    float c = val * sat, x = c * (1 - std::fabs(std::fmod(hue, 2.0f) - 1)), m = val - c;
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue)) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, b = x;
            break;
        case 3:
            g = x, b = c;
            break;
        case 4:
            r = x, b = c;
            break;
        default:
            r = c, b = x;
            break;
    }
    return {r + m, g + m, b + m, 1};
}

}  // namespace

// The first match wins, so order matters: a name holding both "panel" and "close" gets the panel
// colour.
Colour spriteColour(std::string_view s) {
    if (s.empty()) return {1, 1, 1, 1};
    if (s == "black") return {0, 0, 0, 1};
    if (has(s, "panel") || s == "instruction" || s == "controls_help")
        return {0.10f, 0.12f, 0.16f, 0.92f};
    if (has(s, "complete")) return {0.12f, 0.22f, 0.16f, 0.95f};
    if (s == "bar_frame") return {0.16f, 0.16f, 0.18f, 1};
    if (s == "bar_fill" || s == "progress") return {0.95f, 0.62f, 0.12f, 1};
    if (has(s, "play") || s == "next" || s == "resume" || s == "toggle_on" || s == "btn_accept")
        return {0.20f, 0.62f, 0.28f, 1};
    if (s == "toggle_off" || has(s, "close")) return {0.72f, 0.20f, 0.18f, 1};
    if (s == "lock") return {0.30f, 0.30f, 0.32f, 0.95f};
    if (s == "splash_logo") return {0.92f, 0.78f, 0.30f, 1};
    return hashed(s);
}

}  // namespace look

}  // namespace coal
