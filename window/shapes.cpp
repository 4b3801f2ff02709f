#include "window/shapes.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace coal::win {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSlices = 12;
constexpr int kStacks = 6;

void vertex(std::vector<float>& out, Vec3 p, Vec3 n) {
    out.insert(out.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
}

// A flat triangle; the renderer lights both sides, so the winding does not matter.
void flat(std::vector<float>& out, Vec3 a, Vec3 b, Vec3 c) {
    Vec3 n = (b - a).cross(c - a).normalized();
    vertex(out, a, n);
    vertex(out, b, n);
    vertex(out, c, n);
}

void quad(std::vector<float>& out, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    flat(out, a, b, c);
    flat(out, a, c, d);
}

void box(std::vector<float>& v) {
    const float h = 0.5f;
    Vec3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                 {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    quad(v, p[0], p[1], p[2], p[3]);  // back
    quad(v, p[5], p[4], p[7], p[6]);  // front
    quad(v, p[4], p[0], p[3], p[7]);  // left
    quad(v, p[1], p[5], p[6], p[2]);  // right
    quad(v, p[3], p[2], p[6], p[7]);  // top
    quad(v, p[4], p[5], p[1], p[0]);  // bottom
}

Vec3 ring(int i, float radius, float y) {
    float a = 2 * kPi * static_cast<float>(i) / kSlices;
    return {std::cos(a) * radius, y, std::sin(a) * radius};
}

void cylinder(std::vector<float>& v) {
    for (int i = 0; i < kSlices; ++i) {
        Vec3 a0 = ring(i, 0.5f, -0.5f), a1 = ring(i + 1, 0.5f, -0.5f);
        Vec3 b0 = ring(i, 0.5f, 0.5f), b1 = ring(i + 1, 0.5f, 0.5f);
        Vec3 n0{a0.x * 2, 0, a0.z * 2}, n1{a1.x * 2, 0, a1.z * 2};
        vertex(v, a0, n0), vertex(v, a1, n1), vertex(v, b1, n1);
        vertex(v, a0, n0), vertex(v, b1, n1), vertex(v, b0, n0);
        flat(v, {0, 0.5f, 0}, b1, b0);
        flat(v, {0, -0.5f, 0}, a0, a1);
    }
}

// A sphere of radius 0.5 whose upper half is lifted by `lift` and lower half lowered by it;
// with a lift the gap between them is closed by a tube (a capsule).
void roundShape(std::vector<float>& v, float lift) {
    // Each band of the sphere moves with its own half, so the equator opens into two rings.
    auto point = [&](int stack, int slice, float dy, Vec3& n) {
        float phi = kPi * static_cast<float>(stack) / kStacks;  // 0 at the top
        float th = 2 * kPi * static_cast<float>(slice) / kSlices;
        n = {std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th)};
        Vec3 p = n * 0.5f;
        p.y += dy;
        return p;
    };
    for (int st = 0; st < kStacks; ++st) {
        float dy = st < kStacks / 2 ? lift : -lift;
        for (int sl = 0; sl < kSlices; ++sl) {
            Vec3 n00, n01, n10, n11;
            Vec3 p00 = point(st, sl, dy, n00), p01 = point(st, sl + 1, dy, n01);
            Vec3 p10 = point(st + 1, sl, dy, n10), p11 = point(st + 1, sl + 1, dy, n11);
            vertex(v, p00, n00), vertex(v, p10, n10), vertex(v, p11, n11);
            vertex(v, p00, n00), vertex(v, p11, n11), vertex(v, p01, n01);
        }
    }
    if (lift > 0)
        for (int i = 0; i < kSlices; ++i) {
            Vec3 a0 = ring(i, 0.5f, -lift), a1 = ring(i + 1, 0.5f, -lift);
            Vec3 b0 = ring(i, 0.5f, lift), b1 = ring(i + 1, 0.5f, lift);
            Vec3 n0{a0.x * 2, 0, a0.z * 2}, n1{a1.x * 2, 0, a1.z * 2};
            vertex(v, a0, n0), vertex(v, a1, n1), vertex(v, b1, n1);
            vertex(v, a0, n0), vertex(v, b1, n1), vertex(v, b0, n0);
        }
}

void wedge(std::vector<float>& v) {
    const float h = 0.5f;
    Vec3 bl{-h, -h, -h}, br{h, -h, -h}, fl{-h, -h, h}, fr{h, -h, h};  // the floor
    Vec3 tl{-h, h, -h}, tr{h, h, -h};                                 // the top edge, at the back
    quad(v, bl, br, fr, fl);                                          // bottom
    quad(v, bl, tl, tr, br);                                          // back
    quad(v, tl, fl, fr, tr);                                          // slope
    flat(v, bl, fl, tl);                                              // left
    flat(v, br, tr, fr);                                              // right
}

// Every triangle turned to wind anticlockwise seen from outside (its corners' order, not its
// normals): a closed shape's far side can then be left out before it is shaded.
void outward(std::vector<float>& v) {
    const size_t corners = v.size() / 6;
    if (corners == 0) return;
    Vec3 mid{0, 0, 0};
    for (size_t i = 0; i < corners; ++i)
        mid = mid + Vec3{v[i * 6], v[i * 6 + 1], v[i * 6 + 2]};
    mid = mid * (1.0f / static_cast<float>(corners));
    for (size_t t = 0; t + 18 <= v.size(); t += 18) {
        const Vec3 a{v[t], v[t + 1], v[t + 2]}, b{v[t + 6], v[t + 7], v[t + 8]},
            c{v[t + 12], v[t + 13], v[t + 14]};
        if ((b - a).cross(c - a).dot((a + b + c) * (1.0f / 3) - mid) < 0)
            for (size_t k = 0; k < 6; ++k)
                std::swap(v[t + 6 + k], v[t + 12 + k]);
    }
}

}  // namespace

bool closedShape(Shape shape) {
    return shape == Shape::Box || shape == Shape::Cylinder || shape == Shape::Sphere ||
           shape == Shape::Capsule;
}

std::vector<float> unitShape(Shape shape) {
    std::vector<float> v;
    switch (shape) {
        case Shape::Box:
        case Shape::Mesh:
            box(v);
            break;
        case Shape::Cylinder:
            cylinder(v);
            break;
        case Shape::Sphere:
            roundShape(v, 0);
            break;
        case Shape::Capsule:
            roundShape(v, 0.5f);
            break;
        case Shape::Plane:
            quad(v, {-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f});
            break;
        case Shape::Wedge:
            wedge(v);
            break;
    }
    if (shape != Shape::Plane) outward(v);
    return v;
}

void meshVertices(const std::vector<Vec3>& t, std::vector<float>& out) {
    out.clear();
    const size_t faces = t.size() / 3;
    std::vector<Vec3> normal(faces);
    for (size_t f = 0; f < faces; ++f) {
        const Vec3 n = (t[f * 3 + 1] - t[f * 3]).cross(t[f * 3 + 2] - t[f * 3]);
        normal[f] = n.length() > 1e-12f ? n.normalized() : Vec3{0, 1, 0};
    }
    // Corners at the same place share their faces' normals where the faces meet at a gentle
    // angle (rolling ground reads smooth), and keep their own across a sharp edge.
    auto key = [](Vec3 p) {
        auto q = [](float v) { return static_cast<int64_t>(std::llround(v * 1000)); };
        return static_cast<uint64_t>(q(p.x) * 73856093 ^ q(p.y) * 19349663 ^ q(p.z) * 83492791);
    };
    std::unordered_map<uint64_t, std::vector<uint32_t>> at;
    at.reserve(t.size());
    for (size_t i = 0; i < faces * 3; ++i)
        at[key(t[i])].push_back(static_cast<uint32_t>(i / 3));
    const float gentle = std::cos(40 * kPi / 180);
    out.reserve(t.size() * 6);
    for (size_t i = 0; i < faces * 3; ++i) {
        const Vec3 own = normal[i / 3];
        Vec3 sum;
        for (uint32_t f : at[key(t[i])]) {
            Vec3 n = normal[f];
            float d = n.dot(own);
            if (d < 0) n = n * -1.0f, d = -d;  // a neighbour wound the other way
            if (d >= gentle) sum += n;
        }
        vertex(out, t[i], sum.length() > 1e-6f ? sum.normalized() : own);
    }
}

}  // namespace coal::win
