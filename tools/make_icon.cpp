// Draws the game's icon: a mine cart heaped with coal on rails, under an evening sky, on a
// rounded tile with a transparent surround. Run at build time; writes one PNG per call:
//
//   make_icon OUT.png SIZE
//
// The picture is described in unit coordinates (0..1, y down) so every size comes from the same
// shapes; each pixel averages a grid of samples, which gives the edges their anti-aliasing.

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

struct Colour {
    float r = 0, g = 0, b = 0, a = 0;
};

constexpr Colour rgb(float r, float g, float b) {
    return {r, g, b, 1};
}

Colour mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

struct Point {
    float x, y;
};

bool inCircle(Point p, Point c, float r) {
    const float dx = p.x - c.x, dy = p.y - c.y;
    return dx * dx + dy * dy <= r * r;
}

bool inRect(Point p, float x0, float y0, float x1, float y1) {
    return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}

bool inRoundedRect(Point p, float x0, float y0, float x1, float y1, float radius) {
    if (!inRect(p, x0, y0, x1, y1)) return false;
    // Only the corner squares need the circle test.
    const float cx = std::clamp(p.x, x0 + radius, x1 - radius);
    const float cy = std::clamp(p.y, y0 + radius, y1 - radius);
    return inCircle(p, {cx, cy}, radius);
}

// Convex polygon, vertices in either winding: inside when on the same side of every edge.
bool inConvex(Point p, const Point* v, int n) {
    bool anyPos = false, anyNeg = false;
    for (int i = 0; i < n; ++i) {
        const Point a = v[i], b = v[(i + 1) % n];
        const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        anyPos |= cross > 0;
        anyNeg |= cross < 0;
        if (anyPos && anyNeg) return false;
    }
    return true;
}

// A lump of coal: an irregular convex polygon cut into facets around a raised centre. Each facet
// is shaded by how its outer edge faces the light (from the upper left), so the lump glints
// rather than reading as a flat black blot, which matters most at small sizes.
struct Lump {
    static constexpr int kSides = 6;
    Point centre;
    Point peak;  // the facets meet here; off-centre towards the light
    std::array<Point, kSides> v;
    std::array<float, kSides> light;

    Lump(Point c, float radius, float turn) : centre(c) {
        // Fixed per-vertex radius wobble: the same lump at every size and every build.
        static constexpr std::array<float, kSides> kWobble = {1.0f,  0.82f, 0.95f,
                                                              0.78f, 1.05f, 0.88f};
        for (int i = 0; i < kSides; ++i) {
            const float angle = turn + 6.2831853f * static_cast<float>(i) / kSides;
            const float r = radius * kWobble[static_cast<size_t>(i)];
            v[static_cast<size_t>(i)] = {c.x + r * std::cos(angle), c.y + r * std::sin(angle)};
        }
        peak = {c.x - radius * 0.18f, c.y - radius * 0.22f};
        const Point lightDir = {-0.6f, -0.8f};
        for (int i = 0; i < kSides; ++i) {
            const Point a = v[static_cast<size_t>(i)], b = v[static_cast<size_t>((i + 1) % kSides)];
            // Outward normal of the edge, for either winding.
            Point n = {b.y - a.y, a.x - b.x};
            const Point mid = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
            if (n.x * (mid.x - c.x) + n.y * (mid.y - c.y) < 0) n = {-n.x, -n.y};
            const float len = std::sqrt(n.x * n.x + n.y * n.y);
            light[static_cast<size_t>(i)] = (n.x * lightDir.x + n.y * lightDir.y) / len;
        }
    }

    // The facet colour at p, or nothing when p is outside the lump.
    bool shade(Point p, Colour& out) const {
        if (!inConvex(p, v.data(), kSides)) return false;
        for (int i = 0; i < kSides; ++i) {
            const Point tri[3] = {peak, v[static_cast<size_t>(i)],
                                  v[static_cast<size_t>((i + 1) % kSides)]};
            if (!inConvex(p, tri, 3)) continue;
            const float l = light[static_cast<size_t>(i)];
            const Colour dark = rgb(0.07f, 0.07f, 0.09f);
            const Colour lit = rgb(0.42f, 0.44f, 0.50f);
            // Squared, so only the facets turned well towards the light catch a glint.
            const float k = std::clamp(l * 0.5f + 0.45f, 0.0f, 1.0f);
            out = mix(dark, lit, k * k);
            return true;
        }
        out = rgb(0.10f, 0.10f, 0.12f);  // on a shared edge: the plain coal colour
        return true;
    }
};

class Scene {
  public:
    Scene() {
        // Back row first, so the front lumps overlap it.
        lumps_ = {
            Lump({0.36f, 0.37f}, 0.11f, 0.3f),  Lump({0.53f, 0.30f}, 0.13f, 1.1f),
            Lump({0.68f, 0.38f}, 0.10f, 0.7f),  Lump({0.25f, 0.45f}, 0.09f, 2.0f),
            Lump({0.45f, 0.44f}, 0.10f, 0.1f),  Lump({0.62f, 0.46f}, 0.09f, 1.6f),
            Lump({0.77f, 0.46f}, 0.075f, 0.9f),
        };
    }

    // The top-most colour at p; transparent outside the tile.
    Colour at(Point p) const {
        if (!inRoundedRect(p, 0.03f, 0.03f, 0.97f, 0.97f, 0.17f)) return {};

        // Evening sky, deep blue above fading to amber at the horizon.
        const float t = std::clamp((p.y - 0.03f) / 0.80f, 0.0f, 1.0f);
        Colour c = mix(rgb(0.13f, 0.30f, 0.60f), rgb(0.99f, 0.70f, 0.38f), t * t);
        if (inCircle(p, {0.80f, 0.20f}, 0.085f)) c = rgb(1.0f, 0.93f, 0.62f);

        // Ground, then the rail the cart stands on.
        if (p.y >= 0.855f) c = rgb(0.24f, 0.19f, 0.16f);
        if (inRect(p, 0.0f, 0.835f, 1.0f, 0.87f)) c = rgb(0.62f, 0.64f, 0.68f);
        if (inRect(p, 0.0f, 0.835f, 1.0f, 0.845f)) c = rgb(0.82f, 0.84f, 0.87f);

        for (const Lump& lump : lumps_)
            lump.shade(p, c);

        // Wheels sit on the rail; the body hides their tops.
        for (const float wx : {0.34f, 0.66f}) {
            if (inCircle(p, {wx, 0.76f}, 0.078f)) c = rgb(0.10f, 0.10f, 0.11f);
            if (inCircle(p, {wx, 0.76f}, 0.032f)) c = rgb(0.58f, 0.60f, 0.64f);
        }

        // The cart: a dark outline, the tapered body, its rim and two ribs.
        const Point outline[4] = {
            {0.145f, 0.445f}, {0.855f, 0.445f}, {0.755f, 0.735f}, {0.245f, 0.735f}};
        const Point body[4] = {{0.18f, 0.47f}, {0.82f, 0.47f}, {0.735f, 0.71f}, {0.265f, 0.71f}};
        if (inConvex(p, outline, 4)) c = rgb(0.16f, 0.07f, 0.05f);
        if (inConvex(p, body, 4)) {
            // A touch lighter towards the top, as if lit from above.
            const float s = std::clamp((p.y - 0.47f) / 0.24f, 0.0f, 1.0f);
            c = mix(rgb(0.82f, 0.33f, 0.18f), rgb(0.58f, 0.21f, 0.11f), s);
        }
        if (inRect(p, 0.145f, 0.445f, 0.855f, 0.51f)) c = rgb(0.16f, 0.07f, 0.05f);
        if (inRect(p, 0.165f, 0.46f, 0.835f, 0.495f)) c = rgb(0.50f, 0.52f, 0.56f);
        for (const float rx : {0.40f, 0.60f}) {
            if (inRect(p, rx - 0.018f, 0.51f, rx + 0.018f, 0.71f)) c = rgb(0.50f, 0.18f, 0.10f);
        }
        return c;
    }

  private:
    std::vector<Lump> lumps_;
};

// Straight (not premultiplied) RGBA, as PNG wants it.
std::vector<std::uint8_t> render(const Scene& scene, int size) {
    // Finer grids for small icons, where one edge pixel is a larger share of the picture.
    const int grid = size <= 64 ? 8 : 5;
    std::vector<std::uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Colour sum;  // premultiplied, so transparent samples add no colour
            for (int sy = 0; sy < grid; ++sy) {
                for (int sx = 0; sx < grid; ++sx) {
                    const Point p = {(static_cast<float>(x) + (sx + 0.5f) / grid) / size,
                                     (static_cast<float>(y) + (sy + 0.5f) / grid) / size};
                    const Colour s = scene.at(p);
                    sum.r += s.r * s.a;
                    sum.g += s.g * s.a;
                    sum.b += s.b * s.a;
                    sum.a += s.a;
                }
            }
            const float n = static_cast<float>(grid * grid);
            const float a = sum.a / n;
            auto channel = [](float v) {
                return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
            };
            std::uint8_t* out = &pixels[(static_cast<size_t>(y) * size + x) * 4];
            out[0] = a > 0 ? channel(sum.r / sum.a) : 0;
            out[1] = a > 0 ? channel(sum.g / sum.a) : 0;
            out[2] = a > 0 ? channel(sum.b / sum.a) : 0;
            out[3] = channel(a);
        }
    }
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icon OUT.png SIZE (SIZE in pixels, 16 to 1024)\n");
        return 2;
    }
    const std::string_view sizeText = argv[2];
    int size = 0;
    const auto [end, error] =
        std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
    if (error != std::errc{} || end != sizeText.data() + sizeText.size() || size < 16 ||
        size > 1024) {
        std::fprintf(stderr, "make_icon: size '%s' is not a whole number from 16 to 1024\n",
                     argv[2]);
        return 2;
    }
    const std::vector<std::uint8_t> pixels = render(Scene{}, size);
    if (!stbi_write_png(argv[1], size, size, 4, pixels.data(), size * 4)) {
        std::fprintf(stderr,
                     "make_icon: could not write %s: check the folder exists and is writable\n",
                     argv[1]);
        return 1;
    }
    return 0;
}
