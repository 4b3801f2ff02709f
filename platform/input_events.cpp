/*
 * Converts keys and axes to names and back through tables indexed by enum value, and rounds axis
 * readings.
 */
#include "platform/input_events.h"

#include <cmath>

namespace coal::input {

namespace {

// In the order of enum Key: keyName indexes by the enum's value and keyByName casts the index
// back, so a new key needs the same place in both, plus kKeyCount and keyNames.
constexpr const char* kKeys[kKeyCount] = {
    "W", "A", "S", "D", "Up", "Down", "Left", "Right", "Left Shift", "Right Shift", "Escape", "C",
};
constexpr const char* kAxes[kAxisCount] = {
    "leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger",
};

// Folds ASCII letters only, so the result doesn't depend on the locale.
bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

const char* keyName(Key key) {
    return kKeys[static_cast<size_t>(key)];
}

std::optional<Key> keyByName(std::string_view name) {
    for (size_t i = 0; i < kKeyCount; ++i)
        if (sameLetters(name, kKeys[i])) return static_cast<Key>(i);
    return std::nullopt;
}

const char* keyNames() {
    return "W, A, S, D, Up, Down, Left, Right, \"Left Shift\", \"Right Shift\", Escape, C";
}

const char* axisName(Axis axis) {
    return kAxes[static_cast<size_t>(axis)];
}

std::optional<Axis> axisByName(std::string_view name) {
    for (size_t i = 0; i < kAxisCount; ++i)
        if (sameLetters(name, kAxes[i])) return static_cast<Axis>(i);
    return std::nullopt;
}

const char* axisNames() {
    return "leftx, lefty, rightx, righty, lefttrigger, righttrigger";
}

// Clamps before rounding: 1.7 becomes 1, and 0.12345 becomes 123 / 1000 = 0.123.
float axisValue(double raw) {
    double v = raw < -1 ? -1 : (raw > 1 ? 1 : raw);
    return static_cast<float>(std::round(v * 1000) / 1000);
}

}  // namespace coal::input
