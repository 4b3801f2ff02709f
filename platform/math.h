// Small vector and rotation types of the engine layer. Y is up, Z is forward, X is right;
// Euler angles are in degrees and applied Z, then X, then Y (roll, pitch, yaw).
#pragma once

#include <cmath>

namespace coal {

struct Vec2 {
    float x = 0, y = 0;
    // Exact, with no tolerance: Layout::place uses it to tell an anchor point from a stretched
    // anchor range.
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const Vec3&, const Vec3&) = default;
    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3& operator+=(const Vec3& o) { return *this = *this + o; }
    float dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3 cross(const Vec3& o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    float length() const { return std::sqrt(dot(*this)); }
    // A zero vector comes back as zero instead of dividing by zero; lookRotation tests for that
    // result.
    Vec3 normalized() const {
        float l = length();
        return l > 0 ? *this * (1.0f / l) : Vec3{};
    }
};

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    friend bool operator==(const Quat&, const Quat&) = default;

    // In a * b the rotation b acts first, then a.
    Quat operator*(const Quat& o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    // Undoes the rotation only for a unit quaternion.
    Quat conjugate() const { return {-x, -y, -z, w}; }
    // Equals q * v * conjugate(q) for a unit quaternion, with two cross products instead of two
    // full quaternion products.
    Vec3 rotate(const Vec3& v) const {
        Vec3 u{x, y, z};
        Vec3 t = u.cross(v) * 2.0f;
        return v + t * w + u.cross(t);
    }
    float dot(const Quat& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
    Quat normalized() const {
        float l = std::sqrt(dot(*this));
        return l > 0 ? Quat{x / l, y / l, z / l, w / l} : Quat{};
    }

    // The axis may have any length but zero.
    static Quat axisAngle(const Vec3& axis, float radians) {
        Vec3 a = axis.normalized();
        float s = std::sin(radians / 2);
        return {a.x * s, a.y * s, a.z * s, std::cos(radians / 2)};
    }
    static Quat fromEuler(const Vec3& degrees) {
        constexpr float k = 3.14159265358979f / 180.0f;
        return axisAngle({0, 1, 0}, degrees.y * k) * axisAngle({1, 0, 0}, degrees.x * k) *
               axisAngle({0, 0, 1}, degrees.z * k);
    }
    // Degrees, each in [0, 360), the inverse of fromEuler.
    Vec3 toEuler() const {
        constexpr float k = 180.0f / 3.14159265358979f;
        float sinPitch = 2 * (w * x - y * z);
        // Rounding can push this a hair past 1, where asin would return NaN.
        sinPitch = sinPitch > 1 ? 1 : (sinPitch < -1 ? -1 : sinPitch);
        float pitch = std::asin(sinPitch);
        float yaw, roll;
        // Within about 0.8 degrees of straight up or down, yaw and roll turn about nearly the same
        // axis and can't be told apart. Roll is set to 0 and yaw takes the whole turn: pitch 90,
        // yaw 30, roll 10 comes back as yaw 20.
        if (std::fabs(sinPitch) > 0.9999f) {
            yaw = std::atan2(-2 * (x * z - w * y), 1 - 2 * (y * y + z * z));
            roll = 0;
        } else {
            yaw = std::atan2(2 * (x * z + w * y), 1 - 2 * (x * x + y * y));
            roll = std::atan2(2 * (x * y + w * z), 1 - 2 * (x * x + z * z));
        }
        // The inverse functions give negative angles too: -90 becomes 270.
        auto wrap = [](float d) {
            d = std::fmod(d, 360.0f);
            if (d < 0) d += 360.0f;
            if (d >= 359.9995f) d = 0;  // keep -0.0001 from printing as 360
            return d;
        };
        return {wrap(pitch * k), wrap(yaw * k), wrap(roll * k)};
    }
    // Shortest-way interpolation.
    static Quat slerp(Quat a, Quat b, float t) {
        float d = a.dot(b);
        // q and -q are the same rotation; a negative dot means b is the far one of the pair, so
        // flipping it takes the short way.
        if (d < 0) {
            b = {-b.x, -b.y, -b.z, -b.w};
            d = -d;
        }
        // Nearly equal rotations make sin(th) approach 0 and the division below unstable, so they
        // are blended linearly and brought back to unit length.
        if (d > 0.9995f) {
            Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                   a.w + (b.w - a.w) * t};
            return r.normalized();
        }
        float th = std::acos(d), s = std::sin(th);
        float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
        return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
    }
    // The rotation whose forward (+Z) axis points along dir, keeping world up up.
    static Quat lookRotation(const Vec3& dir) {
        Vec3 f = dir.normalized();
        if (f.length() == 0) return {};
        float yaw = std::atan2(f.x, f.z);
        // Negated because a positive turn about X tips forward downwards: dir {0, 1, 0} gives
        // pitch -90 degrees.
        float pitch = -std::asin(f.y < -1 ? -1 : (f.y > 1 ? 1 : f.y));
        return axisAngle({0, 1, 0}, yaw) * axisAngle({1, 0, 0}, pitch);
    }
};

}  // namespace coal
