/*
 * Computes pixel data for the world's surfaces and the sky's clouds from position alone, so the
 * same call gives the same bytes every time. An integer hash feeds two building blocks, smooth
 * lattice noise and scattered cell points, and sample() mixes these into a tint and a relief
 * height for one point of a surface. surfaceTexture() samples a whole layer first, then uses its
 * averages to rebalance the tint before packing bytes. cloudTexture() takes a shorter path, from
 * summed noise through a threshold to one byte. No state is kept between calls.
 */
#include "window/surfaces.h"

#include <algorithm>
#include <cmath>

namespace coal::win {

namespace {

constexpr float kPi = 3.14159265358979f;

// Mixes a lattice position and a seed into 32 scrambled bits. The multiplications overflow on
// purpose: unsigned arithmetic wraps, so the result is well defined.
uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// Keeps 24 bits because a float holds that many exactly; the largest result is 16777215/16777216,
// so 1 is never returned.
float rand01(uint32_t x, uint32_t y, uint32_t seed) {
    return static_cast<float>(hash(x, y, seed) & 0xffffff) / 16777216.0f;
}

// C++'s remainder keeps the sign of i, hence the second step: with period 4, -1 gives -1, then 3,
// the cell at the far end. The period must be above zero.
uint32_t wrap(int i, int period) {
    return static_cast<uint32_t>(((i % period) + period) % period);
}

// Value noise on a lattice of `px` by `py` cells across the layer, so it tiles: 0..1.
float value(float x, float y, int px, int py, uint32_t seed) {
    // Uses floor rather than a plain cast, which would round negative positions towards zero and
    // pick the wrong cell.
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
    // Eases the fraction so that slope and curvature are zero at the lattice lines, which hides
    // the grid; 0, 0.5 and 1 stay where they are.
    fx = fx * fx * fx * (fx * (fx * 6 - 15) + 10);
    fy = fy * fy * fy * (fy * (fy * 6 - 15) + 10);
    // Wrapping the corner indices makes the last cell blend back into the first. The layer's ends
    // meet when the caller scales u by px and v by py.
    auto at = [&](int dx, int dy) { return rand01(wrap(ix + dx, px), wrap(iy + dy, py), seed); };
    const float a = at(0, 0) + (at(1, 0) - at(0, 0)) * fx;
    const float b = at(0, 1) + (at(1, 1) - at(0, 1)) * fx;
    return a + (b - a) * fy;
}
float value(float x, float y, int period, uint32_t seed) {
    return value(x, y, period, period, seed);
}

// Octaves of value noise from `period` cells up, each twice as fine and half as strong: 0..1.
float fbm(float u, float v, int period, int octaves, uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave gets its own seed, so the layers of noise don't line up at shared lattice
        // points.
        sum += amp * value(u * static_cast<float>(period), v * static_cast<float>(period), period,
                           seed + static_cast<uint32_t>(o) * 101u);
        norm += amp;
        amp *= 0.5f;
        // Doubling keeps the period whole, so finer octaves still wrap at the layer's edge: 4
        // cells and 3 octaves give 4, 8 and 16.
        period *= 2;
    }
    // Divides by the weights used, 0.875 for three octaves, to bring the sum back to 0..1. At
    // least one octave is needed, or this is 0/0.
    return sum / norm;
}

// Cells round one random point in each of `period` x `period` squares: the distances to the
// nearest and the second nearest point (in cells) and the nearest one's own random number.
struct Cell {
    float f1, f2, id;
};
Cell cells(float u, float v, int period, uint32_t seed, float jitter = 0.9f) {
    const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    // Both distances start beyond anything the nine squares can give, so the first points tried
    // always replace them.
    Cell c{9, 9, 0};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            // The random numbers come from the wrapped square but the point is placed at the
            // unwrapped one. With period 24, the neighbour right of square 23 uses square 0's
            // numbers at position 24, so cells carry on across the edge.
            const uint32_t cx = wrap(ix + dx, period), cy = wrap(iy + dy, period);
            // A jitter of 0.9 keeps the point between 0.05 and 0.95 of its square; 1 lets it use
            // the full width.
            const float px =
                static_cast<float>(ix + dx) + 0.5f + (rand01(cx, cy, seed) - 0.5f) * jitter;
            const float py =
                static_cast<float>(iy + dy) + 0.5f + (rand01(cx, cy, seed + 7) - 0.5f) * jitter;
            const float d = std::hypot(px - x, py - y);
            if (d < c.f1) {
                // The old nearest distance must move to second place before it is overwritten.
                c.f2 = c.f1;
                c.f1 = d;
                c.id = rand01(cx, cy, seed + 13);
            } else if (d < c.f2) {
                c.f2 = d;
            }
        }
    return c;
}

float clamp01(float x) {
    return std::clamp(x, 0.0f, 1.0f);
}
// An S-shaped ramp from 0 at e0 to 1 at e1, flat beyond both. The two edges must differ, since
// their difference is the divisor.
float smooth(float e0, float e1, float x) {
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

struct Texel {
    float r, g, b, h;  // tint (1 = the shape's colour) and relief 0..1
};

Texel grey(float k, float h) {
    return {k, k, k, h};
}

// Expects u and v within the layer, 0 to 1. Tints may go above 1, because surfaceTexture()
// rescales them by their average; relief is clamped there when it becomes a byte.
Texel sample(Surface s, float u, float v) {
    switch (s) {
        case Surface::Grass: {
            // Blades: fine streaks across a mottle of lusher and drier patches.
            const float patch = fbm(u, v, 4, 3, 11);
            const float blades = fbm(u * 1.0f, v * 1.0f, 64, 2, 12);
            // Four times as many cells across u as along v stretches the noise into streaks along
            // v.
            const float fine = value(u * 128, v * 32, 128, 32, 13);
            const float dry = smooth(0.55f, 0.75f, fbm(u, v, 3, 3, 14));
            const float k = 0.75f + 0.35f * patch + 0.3f * (blades - 0.5f) + 0.2f * (fine - 0.5f);
            return {k * (1 + 0.25f * dry), k * (1 - 0.05f * dry), k * (1 - 0.25f * dry),
                    0.5f * blades + 0.5f * fine};
        }
        case Surface::Dirt: {
            const float clumps = fbm(u, v, 8, 4, 21);
            const Cell c = cells(u, v, 24, 22);
            const float pebble = 1 - smooth(0.18f, 0.32f, c.f1);
            const float ruts = fbm(u, v, 2, 2, 23);
            // The stone's own number decides its shade: an id of 0.9 lightens a pebble by 0.15,
            // while one below 0.3 darkens it.
            const float k = 0.7f + 0.45f * clumps + 0.25f * pebble * (c.id - 0.3f) - 0.15f * ruts;
            return {k * 1.02f, k, k * 0.96f, 0.6f * clumps + 0.4f * pebble};
        }
        case Surface::Gravel: {
            const Cell c = cells(u, v, 32, 31, 1.0f);
            // The two nearest points are equally far away on the border between cells, so the
            // difference is 0 there and grows inwards.
            const float stone = smooth(0.0f, 0.12f, c.f2 - c.f1);  // dark gaps between stones
            const float dome = 1 - clamp01(c.f1 * 1.6f);
            const float k = (0.55f + 0.6f * c.id) * (0.45f + 0.55f * stone) + 0.15f * dome;
            // Derived from the cell's id, so a whole stone shares one slight shift, at most 4%,
            // between red and blue.
            const float tint = 0.08f * (rand01(static_cast<uint32_t>(c.id * 1e6f), 0, 33) - 0.5f);
            return {k * (1 + tint), k, k * (1 - tint), stone * (0.4f + 0.6f * dome)};
        }
        case Surface::Asphalt: {
            const float grain =
                rand01(static_cast<uint32_t>(u * 4096), static_cast<uint32_t>(v * 4096), 41);
            const float blotch = fbm(u, v, 4, 3, 42);
            // Thin cracks where cells meet, here and there.
            const Cell c = cells(u, v, 5, 43);
            // The second factor is a noise mask: where it is 0, the cell borders leave no crack.
            const float crack =
                (1 - smooth(0.0f, 0.03f, c.f2 - c.f1)) * smooth(0.55f, 0.7f, fbm(u, v, 3, 2, 44));
            // Roughly 7% of the grain passes the threshold and becomes a bright chip.
            const float stone = grain > 0.93f ? 0.5f : 0.0f;
            const float k = 0.85f + 0.3f * (blotch - 0.5f) + 0.35f * (grain - 0.5f) * 0.6f + stone -
                            0.6f * crack;
            return {k, k, k * 1.02f, clamp01(0.6f - crack + 0.3f * grain)};
        }
        case Surface::Rock: {
            // Ridged layers and cracks.
            const float n = fbm(u, v, 4, 5, 51);
            // Folds the noise about its middle: 0.5 becomes a crest of 1, and both extremes fall
            // to 0.
            const float ridge = 1 - std::fabs(2 * fbm(u, v, 6, 4, 52) - 1);
            const Cell c = cells(u, v, 9, 53);
            const float crack = 1 - smooth(0.0f, 0.06f, c.f2 - c.f1);
            // Nine whole waves along v keep the phase equal at both ends; n bends the bands by up
            // to 2.5 waves.
            const float strata = 0.5f + 0.5f * std::sin((v * 9 + n * 2.5f) * 2 * kPi);
            const float k = 0.6f + 0.55f * n + 0.15f * ridge + 0.1f * strata - 0.25f * crack;
            return {k * 1.03f, k, k * 0.95f, clamp01(0.7f * n + 0.3f * ridge - 0.5f * crack)};
        }
        case Surface::Concrete: {
            const float blotch = fbm(u, v, 4, 4, 61);
            const float pores =
                rand01(static_cast<uint32_t>(u * 2048), static_cast<uint32_t>(v * 2048), 62);
            // Slab joints along the layer's edges, and stains running down from them.
            const float du = std::min(u, 1 - u), dv = std::min(v, 1 - v);
            // Full strength at the layer's edge, gone 0.012 of a layer inside it; the repeat next
            // to it supplies the joint's other half.
            const float seam = 1 - smooth(0.0f, 0.012f, std::min(du, dv));
            const float stain = value(u * 24, v * 3, 24, 3, 63) * 0.7f + 0.3f * fbm(u, v, 8, 2, 64);
            const float k = 0.9f + 0.22f * (blotch - 0.5f) + 0.08f * (pores - 0.5f) - 0.35f * seam -
                            0.12f * smooth(0.5f, 0.8f, stain);
            return grey(k, clamp01(0.55f - 0.5f * seam + 0.1f * pores));
        }
        case Surface::Corrugated: {
            // Ribs along v, a few rust streaks running down and grime.
            const float rib = 0.5f + 0.5f * std::cos(u * 32 * 2 * kPi);
            const float rust = smooth(
                0.6f, 0.8f,
                fbm(u * 1.0f, v * 1.0f, 8, 4, 71) * (0.6f + 0.4f * value(u * 32, v * 2, 32, 72)));
            const float grime = fbm(u, v, 3, 3, 73);
            const float k = 0.72f + 0.45f * rib + 0.15f * (grime - 0.5f);
            return {k * (1 + 0.35f * rust), k * (1 - 0.05f * rust), k * (1 - 0.35f * rust), rib};
        }
        case Surface::Coal: {
            // Lumps with flat, glinting faces.
            const Cell c = cells(u, v, 20, 81, 1.0f);
            const Cell fine = cells(u, v, 64, 82, 1.0f);
            const float edge = smooth(0.0f, 0.1f, c.f2 - c.f1);
            // Squaring favours dark lumps: an id of 0.5 gives 0.75, and only ids near 1 approach
            // 1.5.
            const float face = 0.5f + 1.0f * c.id * c.id;
            const float k =
                (0.45f + 0.55f * face) * (0.4f + 0.6f * edge) + 0.25f * (fine.id - 0.5f);
            return grey(k, edge * (1 - c.f1 * 0.6f));
        }
        case Surface::Paint: {
            // Nearly even: a faint mottle, fine scratches and a little grime.
            const float mottle = fbm(u, v, 4, 3, 91);
            const float scratch = value(u * 256, v * 8, 256, 8, 92);
            const float grime = smooth(0.6f, 0.85f, fbm(u, v, 6, 3, 93));
            const float k =
                0.98f + 0.08f * (mottle - 0.5f) + (scratch > 0.92f ? 0.12f : 0.0f) - 0.22f * grime;
            return grey(k, 0.5f + 0.2f * (mottle - 0.5f));
        }
        case Surface::Wood: {
            // Planks across u, their grain along v.
            const float plank = std::floor(u * 6);
            const float pu = u * 6 - plank;
            const float seam = 1 - smooth(0.0f, 0.05f, std::min(pu, 1 - pu));
            // The plank's number goes into the seed, so the grain breaks off at each seam instead
            // of running on into the next board.
            const float grain = value(u * 96, v * 6, 96, 6, 101 + static_cast<uint32_t>(plank));
            const float rings = 0.5f + 0.5f * std::sin((u * 48 + 3 * fbm(u, v, 4, 3, 102)) * kPi);
            const float tone = rand01(static_cast<uint32_t>(plank), 0, 103);
            const float k =
                0.8f + 0.2f * tone + 0.15f * (grain - 0.5f) + 0.12f * rings - 0.45f * seam;
            return grey(k, clamp01(0.6f - 0.6f * seam + 0.2f * rings));
        }
        case Surface::Rubber: {
            // The distance from the middle shifts the phase, which bends the bars into a V; being
            // symmetric, it matches at u = 0 and u = 1.
            const float tread = 0.5f + 0.5f * std::cos(v * 16 * 2 * kPi + std::fabs(u - 0.5f) * 6);
            const float k = 0.85f + 0.3f * tread + 0.1f * (fbm(u, v, 8, 2, 111) - 0.5f);
            return grey(k, tread);
        }
        case Surface::Plain:
            break;
    }
    return grey(1, 0.5f);
}

// How far a layer strays from its average: grain that reads without turning to noise.
float contrast(Surface s) {
    switch (s) {
        case Surface::Grass:
            return 0.55f;
        case Surface::Asphalt:
            return 0.4f;
        case Surface::Concrete:
        case Surface::Rubber:
            return 0.6f;
        case Surface::Paint:
            return 0.5f;
        case Surface::Gravel:
            return 0.6f;
        case Surface::Rock:
        case Surface::Coal:
            return 0.85f;
        default:
            return 0.7f;
    }
}

uint8_t byte(float x) {
    return static_cast<uint8_t>(std::lround(clamp01(x) * 255));
}

}  // namespace

// A smaller number repeats the layer more often: Rubber repeats six times over the stretch Grass
// covers once.
float surfaceTile(Surface s) {
    switch (s) {
        case Surface::Grass:
            return 6;
        case Surface::Dirt:
            return 6;
        case Surface::Gravel:
            return 2.5f;
        case Surface::Asphalt:
            return 5;
        case Surface::Rock:
            return 8;
        case Surface::Concrete:
            return 4;
        case Surface::Corrugated:
            return 4;
        case Surface::Coal:
            return 2;
        case Surface::Paint:
            return 3;
        case Surface::Wood:
            return 2;
        case Surface::Rubber:
            return 1;
        case Surface::Plain:
            break;
    }
    return 4;
}

std::vector<uint8_t> surfaceTexture(Surface s, int size) {
    // Samples are held as floats because the scales below need the average of the whole layer
    // before any byte can be written.
    std::vector<Texel> t(static_cast<size_t>(size) * static_cast<size_t>(size));
    double sum[3] = {0, 0, 0};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Samples texel centres: size 4 gives 0.125 to 0.875, so the last and first texels are
            // one ordinary step apart when the layer repeats.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            Texel& p =
                t[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)];
            p = sample(s, u, v);
            sum[0] += p.r, sum[1] += p.g, sum[2] += p.b;
        }
    // The tint's average is made exactly middle grey (1 after the renderer doubles it), so a
    // shape's colour is its surface's average colour whatever the texture does.
    const double n = static_cast<double>(t.size());
    // One scale per channel, so a constant factor on a channel in sample() divides out again and
    // what varies across the layer remains. A channel that sums to zero skips the division.
    float scale[3];
    for (int c = 0; c < 3; ++c)
        scale[c] = sum[c] > 0 ? static_cast<float>(0.5 * n / sum[c]) : 0.5f;
    const float k = contrast(s);
    // With an average of 0.8 the scale is 0.625; a sample of 1.0 becomes 0.625, and a contrast of
    // 0.7 pulls it to 0.5875, byte 150.
    auto tint = [&](float x, int c) { return byte(0.5f + (x * scale[c] - 0.5f) * k); };
    std::vector<uint8_t> out(t.size() * 4);
    for (size_t i = 0; i < t.size(); ++i) {
        out[i * 4 + 0] = tint(t[i].r, 0);
        out[i * 4 + 1] = tint(t[i].g, 1);
        out[i * 4 + 2] = tint(t[i].b, 2);
        // Relief skips the scale and contrast, so it keeps the height sample() gave, clamped to
        // 0..1.
        out[i * 4 + 3] = byte(t[i].h);
    }
    return out;
}

std::vector<uint8_t> cloudTexture(int size) {
    std::vector<uint8_t> out(static_cast<size_t>(size) * static_cast<size_t>(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            const float n = fbm(u, v, 4, 6, 201);
            // Noise up to 0.42 becomes clear sky (0) and from 0.8 full cover (255); raising the
            // lower edge opens wider gaps.
            out[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] =
                byte(smooth(0.42f, 0.8f, n));
        }
    return out;
}

}  // namespace coal::win
