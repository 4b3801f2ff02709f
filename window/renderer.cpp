#include "window/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "window/shapes.h"
#include "window/surfaces.h"

namespace coal::win {

namespace {

constexpr int kInstanceFloats = sizeof(DrawInstance) / sizeof(float);
// A vertex of the interface: position, atlas place, colour, the point in its shape's own frame
// (pixels from its centre), the shape (half width, half height, corner radius, outline), the
// style (0 letter / 1 shape, edge blur, stripe period, border width), the clip rectangle and
// the border's colour.
constexpr int kUiFloats = 26;

// ---------------------------------------------------------------------------------------------
// Shaders: GLSL 3.30 core and GLSL ES 3.00 differ only in the first lines.

const char* kWorldVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iPosPick;
layout(location = 3) in vec4 iRot;
layout(location = 4) in vec4 iSize;
layout(location = 5) in vec4 iColour;
layout(location = 6) in vec4 iEmissive;
uniform mat4 uView;
uniform mat4 uProj;
uniform mat4 uShadowMatrix;
uniform float uShadowPush;
uniform vec3 uSunDir;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColour;
out vec3 vEmissive;
out vec3 vTex;
out vec3 vTexNormal;
out vec3 vShadow;
flat out float vPick;
flat out float vSurface;
flat out vec4 vRot;
flat out vec3 vHalf;
vec3 turn(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}
void main() {
    vec3 local = aPos * iSize.xyz;
    vec3 normal = aNormal;
    // The slabs on the ground (roads, yards, patches of dirt) are drawn as their tops alone:
    // their edges, a few centimetres high and thinner than a pixel a little way off, would
    // show as a dark broken thread where they meet the grass. Laid into the top, the sides
    // have no area and the bottom faces away from the eye.
    if (abs(iSize.y) < 0.2 && max(abs(iSize.x), abs(iSize.z)) > 6.0 && iPosPick.y < 0.5) {
        local.y = abs(iSize.y) * 0.5;
        normal = vec3(0.0, 1.0, 0.0);
    }
    vec3 world = turn(iRot, local) + iPosPick.xyz;
    // Normals scale by the inverse of the size, so squashed shapes keep their shading.
    vNormal = turn(iRot, normal / max(abs(iSize.xyz), vec3(1e-4)));
    vWorld = world;
    vColour = iColour;
    vEmissive = iEmissive.rgb * iEmissive.a;
    vPick = iPosPick.w;
    vSurface = iSize.w;
    // Textures follow the shape in metres of its own frame, so a moving truck keeps its paint.
    vTex = local;
    vTexNormal = normal;
    vRot = iRot;
    vHalf = abs(iSize.xyz) * 0.5;
    // Where the sun's map sees it, pushed a little off the face towards the sun so a face
    // does not shadow itself (whichever way the shape's triangles turn its normal).
    vec3 n = normalize(vNormal);
    if (dot(n, uSunDir) > 0.0) n = -n;
    vShadow = (uShadowMatrix * vec4(world + n * uShadowPush, 1.0)).xyz * 0.5 + 0.5;
    vShadow.z -= 0.0002;
    gl_Position = uProj * uView * vec4(world, 1.0);
}
)";

// The world's faces. One source, built in variants (Renderer::worldVariant) so that a pixel runs
// only what its scene has: the software rasteriser runs both sides of a branch, so code a
// frame cannot use would still cost every pixel.
//   SUN    outside: the sun's light, its shadows and glint, the haze lit towards it
//   LAMPS  the lamps' light (the mine)
//   BEVEL  boxes: their edges rounded off in the light
//   HIGH   the high quality: four shadow taps, a second, broad texture read, relief
const char* kWorldFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColour;
in vec3 vEmissive;
in vec3 vTex;
in vec3 vTexNormal;
in vec3 vShadow;
flat in float vPick;
flat in float vSurface;
flat in vec4 vRot;
flat in vec3 vHalf;
uniform vec3 uEye;
uniform vec3 uSunDir;
uniform vec3 uSun;
uniform vec3 uAmbient;
uniform vec3 uGround;
uniform vec3 uSky;
uniform vec3 uHaze;
uniform vec2 uFog;
uniform vec4 uLightPos[8];
uniform vec4 uLightColour[8];
uniform int uLightCount;
uniform float uLightNear[8];
uniform float uShadowOn;
uniform float uShadowTexel;
uniform float uTiles[12];
uniform sampler2DArray uSurfaces;
uniform sampler2DShadow uShadowMap;
uniform vec4 uVeil;
out vec4 fragColour;
// How much each surface shines (Plain first).
const float kShine[12] = float[12](0.25, 0.02, 0.02, 0.06, 0.05, 0.10, 0.05, 0.45, 0.55, 0.50,
                                   0.05, 0.10);
#ifdef HIGH
// The relief's depth in metres.
const float kRelief[12] = float[12](0.0, 0.006, 0.01, 0.016, 0.003, 0.03, 0.004, 0.02, 0.014,
                                    0.0008, 0.004, 0.008);
#endif
#ifdef SUN
float sunLit() {
    if (uShadowOn < 0.5) return 1.0;
    vec3 p = vShadow;
    if (p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
#ifdef HIGH
    float t = uShadowTexel;
    float s = texture(uShadowMap, p + vec3(-t, -t, 0.0)) + texture(uShadowMap, p + vec3(t, -t, 0.0))
            + texture(uShadowMap, p + vec3(-t, t, 0.0)) + texture(uShadowMap, p + vec3(t, t, 0.0));
    s *= 0.25;
#else
    float s = texture(uShadowMap, p);
#endif
    // The shadow fades out towards the map's edge rather than stopping at a line.
    vec2 e = min(p.xy, 1.0 - p.xy);
    return mix(1.0, s, clamp(min(e.x, e.y) * 12.0, 0.0, 1.0));
}
#endif
vec3 turn(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}
void main() {
    vec3 n = normalize(vNormal);
    vec3 toEye = uEye - vWorld;
    float dist = length(toEye);
    int surface = int(vSurface + 0.5);
#ifdef BEVEL
    if (surface == 9) {
        // A painted box's edges are rounded off: within a few centimetres of an edge its
        // normal leans out over it, so cabs, bonnets and frames catch a line of light there.
        vec3 a = abs(vTexNormal);
        vec3 face = a.x > a.y && a.x > a.z ? vec3(sign(vTex.x), 0.0, 0.0)
                  : (a.y > a.z ? vec3(0.0, sign(vTex.y), 0.0) : vec3(0.0, 0.0, sign(vTex.z)));
        float r = min(0.07, 0.35 * min(vHalf.x, min(vHalf.y, vHalf.z)));
        vec3 lean = clamp(1.0 - (vHalf - abs(vTex)) / max(r, 1e-4), 0.0, 1.0) * sign(vTex);
        lean *= 1.0 - abs(face);
        n = normalize(turn(vRot, face + lean * 0.9));
    }
#endif
    vec3 v = toEye / max(dist, 1e-4);
    // Both sides are lit as the side that faces the eye, so a mesh's winding never matters.
    if (dot(n, v) < 0.0) n = -n;
    vec3 albedo = vColour.rgb;
    float shine = kShine[surface];
    if (surface > 0) {
        // Projected along the face's own axis, in the shape's frame, so boxes show their
        // surface square on every face.
        vec3 a = abs(vTexNormal);
        vec2 uv = a.x > a.y && a.x > a.z ? vTex.zy : (a.y > a.z ? vTex.xz : vTex.xy);
        uv /= uTiles[surface];
        float layer = float(surface - 1);
        vec4 t = texture(uSurfaces, vec3(uv, layer));
#ifdef HIGH
        // The same layer far larger: patches that break up the tiling from afar.
        float broad = texture(uSurfaces, vec3(uv * 0.137 + 0.31, layer)).g;
        albedo *= t.rgb * (1.5 + broad);
#else
        albedo *= t.rgb * 2.0;
#endif
        shine *= 0.4 + 1.2 * t.a;
#ifdef HIGH
        // The relief tilts the normal, so grain catches the sun.
        vec3 dpx = dFdx(vWorld), dpy = dFdy(vWorld);
        float hx = dFdx(t.a), hy = dFdy(t.a);
        vec3 r1 = cross(dpy, n), r2 = cross(n, dpx);
        float det = dot(dpx, r1);
        vec3 g = sign(det) * (hx * r1 + hy * r2);
        n = normalize(abs(det) * n - g * kRelief[surface]);
#endif
    }
    // The sky's light from above and the ground's from below.
    vec3 light = mix(uGround, uAmbient, 0.5 + 0.5 * n.y);
#ifdef LAMPS
    // Lamps, a soft fall-off to nothing at their range; only those in use, as every pixel pays
    // for each one.
    // One inverse square root a lamp gives both its distance and its direction; w holds one
    // over its range. The lamps come nearest reach first: once a lamp's reach begins further
    // from the eye than this pixel is, neither it nor any after it can light the pixel, and the
    // loop ends as soon as every pixel shaded together has got there.
    for (int i = 0; i < uLightCount; ++i) {
        if (uLightNear[i] > dist) break;
        vec3 d = uLightPos[i].xyz - vWorld;
        float dd = max(dot(d, d), 1e-8);
        float inv = inversesqrt(dd);
        float k = clamp(1.0 - dd * inv * uLightPos[i].w, 0.0, 1.0);
        light += uLightColour[i].rgb * (k * k) * (0.35 + 0.65 * max(dot(n, d) * inv, 0.0));
    }
#endif
    vec3 c = albedo * light + vEmissive;
    float fog = smoothstep(uFog.x, uFog.y, dist);
    vec3 haze = uHaze;
#ifdef SUN
    float lit = sunLit();
    float ndl = max(dot(n, -uSunDir), 0.0);
    // The glint: (n.h)^48 as squarings, far cheaper than pow's exp and log in software.
    float g2 = max(dot(n, normalize(v - uSunDir)), 0.0);
    g2 *= g2;
    g2 *= g2;
    g2 *= g2;
    float g16 = g2 * g2;
    c += albedo * uSun * (ndl * lit) + uSun * (shine * lit * ndl * g16 * g16 * g16);
    // Haze: thicker with distance, lit by the sun when looking towards it.
    fog = max(fog, (1.0 - exp(-dist * 0.004)) * 0.45);
    float towards = max(dot(v, uSunDir), 0.0);
    towards *= towards * towards;
    haze += uSun * (0.25 * towards * towards);
#endif
    // Clamped as the framebuffer would, before any veil darkens it (see Renderer::Veil).
    fragColour = vec4(min(mix(c, haze, fog), 1.0) * uVeil.a + uVeil.rgb, vColour.a);
}
)";

const char* kPickFragment = R"(
flat in float vPick;
out vec4 fragColour;
void main() {
    int id = int(vPick + 0.5);
    fragColour = vec4(float(id % 256), float((id / 256) % 256), float((id / 65536) % 256), 255.0) / 255.0;
}
)";

// The sun's view: depth only.
const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 iPosPick;
layout(location = 3) in vec4 iRot;
layout(location = 4) in vec4 iSize;
uniform mat4 uShadowMatrix;
uniform vec3 uEye;
uniform vec2 uShadowMin;
vec3 turn(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}
void main() {
    // A shape thinner than two of the map's texels (a pole, a rail, a flag's cloth) would
    // cover a texel here and miss the next, and one whose shadow is thinner than a few of the
    // eye's pixels where it falls would be caught by one pixel and missed by the next: either
    // way its shadow would fall as a broken line. In the sun's view it is at least that thick.
    float least = max(uShadowMin.x, distance(iPosPick.xyz, uEye) * uShadowMin.y);
    vec3 size = sign(iSize.xyz) * max(abs(iSize.xyz), vec3(least));
    vec3 world = turn(iRot, aPos * size) + iPosPick.xyz;
    gl_Position = uShadowMatrix * vec4(world, 1.0);
    // The ground's slabs (roads, yards, the ground itself) only take shadows: left out, the
    // map is not filled end to end with them. A long rail or a roof off the ground still casts.
    if (iSize.y < 0.4 && max(iSize.x, iSize.z) > 6.0 && iPosPick.y < 0.5)
        gl_Position = vec4(0.0, 0.0, -2.0, 1.0);
}
)";

const char* kShadowFragment = R"(
out vec4 fragColour;
void main() {
    fragColour = vec4(1.0);
}
)";

// The sky: one triangle over the screen, at the far end of the depth range so only what the
// world left empty shows it.
const char* kSkyVertex = R"(
out vec2 vScreen;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vScreen = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
in vec2 vScreen;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uAhead;
uniform vec3 uSunDir;
uniform vec3 uSun;
uniform vec3 uSky;
uniform vec3 uHaze;
uniform float uSeconds;
uniform sampler2D uClouds;
uniform vec4 uVeil;
out vec4 fragColour;
void main() {
    vec3 d = normalize(uAhead + vScreen.x * uRight + vScreen.y * uUp);
    float up = d.y;
    vec3 zenith = uSky * vec3(0.72, 0.84, 1.0);
    vec3 c = mix(uHaze, zenith, sqrt(clamp(up, 0.0, 1.0)));
    vec3 s = -uSunDir;
    float mu = max(dot(d, s), 0.0);
    // Powers by squaring where they can be: pow is an exp and a log a pixel in software.
    float mu4 = mu * mu;
    mu4 *= mu4;
    if (up > 0.0) {
        // Clouds on a layer overhead, drifting with the wind; thinner towards the horizon.
        vec2 p = d.xz / (up + 0.15) * 0.11 + vec2(uSeconds * 0.0021, uSeconds * 0.0008);
        float cover = texture(uClouds, p).r;
#ifdef HIGH
        cover = clamp(cover * 0.8 + (texture(uClouds, p * 3.1 + 0.4).r - 0.5) * 0.45 * cover, 0.0, 1.0);
#endif
        float fade = smoothstep(0.0, 0.3, up);
        vec3 cloud = mix(vec3(0.97, 0.97, 0.98), uHaze * 0.82, cover * cover) + uSun * 0.12 * mu4;
        c = mix(c, cloud, cover * fade * 0.9);
    }
    // The disc, mu^1024 by squaring the glow's mu^16 six times.
    float mu16 = mu4 * mu4;
    mu16 *= mu16;
    float disc = mu16 * mu16;
    disc *= disc;
    disc *= disc;
    disc *= disc;
    disc *= disc;
    disc *= disc;
    c += uSun * (disc * 5.0 + mu16 * 0.22);
    fragColour = vec4(min(c, 1.0) * uVeil.a + uVeil.rgb, 1.0);
}
)";

// The particles' flakes: soft round sprites facing the eye, puffy where see-through (dust,
// smoke), hard lumps where not (coal).
const char* kSpriteVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 iPosPick;
layout(location = 4) in vec4 iSize;
layout(location = 5) in vec4 iColour;
uniform mat4 uView;
uniform mat4 uProj;
out vec2 vCorner;
out vec4 vColour;
out vec3 vWorld;
flat out float vSeed;
void main() {
    vec3 right = vec3(uView[0][0], uView[1][0], uView[2][0]);
    vec3 up = vec3(uView[0][1], uView[1][1], uView[2][1]);
    vec3 world = iPosPick.xyz + (right * aPos.x + up * aPos.y) * iSize.x;
    vCorner = aPos.xy * 2.0;
    vColour = iColour;
    vWorld = world;
    vSeed = iPosPick.w;
    gl_Position = uProj * uView * vec4(world, 1.0);
}
)";

const char* kSpriteFragment = R"(
in vec2 vCorner;
in vec4 vColour;
in vec3 vWorld;
flat in float vSeed;
uniform vec3 uEye;
uniform vec3 uSun;
uniform vec3 uAmbient;
uniform vec3 uHaze;
uniform vec2 uFog;
uniform sampler2D uClouds;
uniform vec4 uVeil;
out vec4 fragColour;
void main() {
    float r = length(vCorner);
    if (r >= 1.0) discard;
    float a;
    vec3 c = vColour.rgb;
    if (vColour.a > 0.999) {
        // A lump: lit from above on its upper side.
        a = 1.0;
        c *= 0.75 + 0.5 * clamp(vCorner.y + 0.5, 0.0, 1.0);
    } else {
        float puff = texture(uClouds, vCorner * 0.18 + vec2(vSeed * 0.173, vSeed * 0.071)).r;
        a = vColour.a * (1.0 - smoothstep(0.15, 1.0, r)) * (0.55 + 0.9 * puff);
    }
    vec3 light = uAmbient + uSun * 0.7;
    float fog = smoothstep(uFog.x, uFog.y, length(uEye - vWorld));
    fragColour = vec4(min(mix(c * light, uHaze, fog), 1.0) * uVeil.a + uVeil.rgb, clamp(a, 0.0, 1.0));
}
)";

const char* kUiVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aShape;
layout(location = 5) in vec4 aStyle;
layout(location = 6) in vec4 aClip;
layout(location = 7) in vec4 aBorder;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColour;
out vec2 vLocal;
out vec2 vPixel;
flat out vec4 vShape;
flat out vec4 vStyle;
flat out vec4 vClip;
flat out vec4 vBorder;
void main() {
    vUv = aUv;
    vColour = aColour;
    vLocal = aLocal;
    vPixel = aPos;
    vShape = aShape;
    vStyle = aStyle;
    vClip = aClip;
    vBorder = aBorder;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Shapes are rounded boxes drawn from their distance to the edge, so corners, outlines and
// blurred shadows cost nothing more than a plain quad; letters come from the font's distance
// field.
const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColour;
in vec2 vLocal;
in vec2 vPixel;
flat in vec4 vShape;
flat in vec4 vStyle;
flat in vec4 vClip;
flat in vec4 vBorder;
uniform sampler2D uAtlas;
out vec4 fragColour;
float roundBox(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
    if (vPixel.x < vClip.x || vPixel.y < vClip.y || vPixel.x >= vClip.z || vPixel.y >= vClip.w)
        discard;
    float a;
    vec4 c = vColour;
#if defined(LETTERS)
    {
#elif defined(SHAPES)
    if (false) {
#else
    if (vStyle.x < 0.5) {
#endif
        float d = texture(uAtlas, vUv).r;
        float w = max(fwidth(d) * 0.7, vStyle.y);
        a = smoothstep(0.5 - w, 0.5 + w, d);
    }
#ifndef LETTERS
    else {
        float r = min(vShape.z, min(vShape.x, vShape.y));
        float d = roundBox(vLocal, vShape.xy, r);
        if (vStyle.w > 0.0) c = mix(vBorder, vColour, clamp(-d - vStyle.w + 0.5, 0.0, 1.0));
        if (vShape.w > 0.0) d = abs(d + vShape.w * 0.5) - vShape.w * 0.5;
        a = vStyle.y > 0.0 ? 1.0 - smoothstep(-vStyle.y, vStyle.y, d) : clamp(0.5 - d, 0.0, 1.0);
        if (vStyle.z > 0.0) {
            float t = (vLocal.x - vLocal.y) / vStyle.z;
            float edge = (abs(fract(t) - 0.5) - 0.25) * vStyle.z * 0.7071;
            a *= clamp(0.5 - edge, 0.0, 1.0);
        }
    }
#endif
    if (a <= 0.0) discard;
    fragColour = vec4(c.rgb, c.a * a);
}
)";

// The first lines: the language, then one `#define NAME 1` a word of `defines`.
std::string header(bool es, std::string_view defines) {
    std::string h = es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                         "precision highp sampler2DArray;\nprecision highp sampler2DShadow;\n"
                       : "#version 330 core\n";
    while (!defines.empty()) {
        const size_t sp = defines.find(' ');
        if (sp != 0) {
            h += "#define ";
            h += defines.substr(0, sp);
            h += " 1\n";
        }
        defines = sp == std::string_view::npos ? std::string_view{} : defines.substr(sp + 1);
    }
    return h;
}

unsigned compile(GLenum kind, const std::string& source, std::string& why) {
    unsigned s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        why = std::string("a shader does not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

unsigned program(bool es, std::string_view defines, const char* vs, const char* fs,
                 std::string& why) {
    unsigned v = compile(GL_VERTEX_SHADER, header(es, defines) + vs, why);
    if (!v) return 0;
    unsigned f = compile(GL_FRAGMENT_SHADER, header(es, defines) + fs, why);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    unsigned p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        why = std::string("the shaders do not link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

struct UiCorner {
    float x, y, u, v, lx, ly;
    const Colour* c;
};

void uiVertex(std::vector<float>& out, const UiCorner& k, const float shape[4],
              const float style[4], const float clip[4], const Colour& border) {
    const float v[kUiFloats] = {
        k.x,     k.y,      k.u,      k.v,      k.c->r,   k.c->g,   k.c->b,   k.c->a,   k.lx,
        k.ly,    shape[0], shape[1], shape[2], shape[3], style[0], style[1], style[2], style[3],
        clip[0], clip[1],  clip[2],  clip[3],  border.r, border.g, border.b, border.a};
    out.insert(out.end(), std::begin(v), std::end(v));
}

// A letter's quad.
void glyphVertices(std::vector<float>& out, const GlyphQuad& q, const Colour& c, float soft,
                   const float clip[4]) {
    const float shape[4] = {0, 0, 0, 0}, style[4] = {0, soft, 0, 0};
    const UiCorner k[4] = {{q.x0, q.y0, q.u0, q.v0, 0, 0, &c},
                           {q.x1, q.y0, q.u1, q.v0, 0, 0, &c},
                           {q.x1, q.y1, q.u1, q.v1, 0, 0, &c},
                           {q.x0, q.y1, q.u0, q.v1, 0, 0, &c}};
    for (int i : {0, 1, 2, 0, 2, 3})
        uiVertex(out, k[i], shape, style, clip, c);
}

// A shape's quad, grown past its edge by the blur and a pixel of smoothing, turned about its
// centre.
void shapeVertices(std::vector<float>& out, const UiDraw& d, float u, float v) {
    const float hw = d.w / 2, hh = d.h / 2;
    if (hw <= 0 || hh <= 0) return;
    const float grow = d.soft + 1;
    const float shape[4] = {hw, hh, std::max(d.radius, 0.0f), d.ring};
    const float style[4] = {1, d.soft, d.stripes, d.borderWidth};
    const float cx = d.x + hw, cy = d.y + hh;
    const float cs = std::cos(d.angle), sn = std::sin(d.angle);
    const Colour& top = d.colour;
    const Colour& foot = d.gradient ? d.bottom : d.colour;
    UiCorner k[4];
    const float lx[4] = {-hw - grow, hw + grow, hw + grow, -hw - grow};
    const float ly[4] = {-hh - grow, -hh - grow, hh + grow, hh + grow};
    for (int i = 0; i < 4; ++i)
        k[i] = {cx + lx[i] * cs - ly[i] * sn, cy + lx[i] * sn + ly[i] * cs, u, v, lx[i], ly[i],
                i < 2 ? &top : &foot};
    for (int i : {0, 1, 2, 0, 2, 3})
        uiVertex(out, k[i], shape, style, d.clip, d.border);
}

}  // namespace

void Renderer::WorldProgram::locate() {
    view = glGetUniformLocation(id, "uView");
    projection = glGetUniformLocation(id, "uProj");
    eye = glGetUniformLocation(id, "uEye");
    sunDirection = glGetUniformLocation(id, "uSunDir");
    sun = glGetUniformLocation(id, "uSun");
    ambient = glGetUniformLocation(id, "uAmbient");
    sky = glGetUniformLocation(id, "uSky");
    fog = glGetUniformLocation(id, "uFog");
    lightCount = glGetUniformLocation(id, "uLightCount");
    lightPosition = glGetUniformLocation(id, "uLightPos");
    lightColour = glGetUniformLocation(id, "uLightColour");
    lightNear = glGetUniformLocation(id, "uLightNear");
    ground = glGetUniformLocation(id, "uGround");
    haze = glGetUniformLocation(id, "uHaze");
    shadowMatrix = glGetUniformLocation(id, "uShadowMatrix");
    shadowOn = glGetUniformLocation(id, "uShadowOn");
    shadowTexel = glGetUniformLocation(id, "uShadowTexel");
    shadowPush = glGetUniformLocation(id, "uShadowPush");
    surfaces = glGetUniformLocation(id, "uSurfaces");
    shadowMap = glGetUniformLocation(id, "uShadowMap");
    tiles = glGetUniformLocation(id, "uTiles");
    clouds = glGetUniformLocation(id, "uClouds");
    seconds = glGetUniformLocation(id, "uSeconds");
    right = glGetUniformLocation(id, "uRight");
    up = glGetUniformLocation(id, "uUp");
    ahead = glGetUniformLocation(id, "uAhead");
    veil = glGetUniformLocation(id, "uVeil");
    shadowMin = glGetUniformLocation(id, "uShadowMin");
}

bool parseQuality(std::string_view w, Quality& q) {
    if (w == "auto")
        q = Quality::Auto;
    else if (w == "low")
        q = Quality::Low;
    else if (w == "high")
        q = Quality::High;
    else
        return false;
    return true;
}

const char* qualityName(Quality q) {
    return q == Quality::Low ? "low" : q == Quality::High ? "high" : "auto";
}

bool Renderer::buildPrograms(std::string& why) {
    struct Build {
        WorldProgram* p;
        const char *vs, *fs;
    };
    const Build all[] = {{&pickProgram_, kWorldVertex, kPickFragment},
                         {&shadowProgram_, kShadowVertex, kShadowFragment},
                         {&skyProgram_, kSkyVertex, kSkyFragment},
                         {&spriteProgram_, kSpriteVertex, kSpriteFragment}};
    for (const Build& b : all) {
        b.p->id = program(es_, high_ ? "HIGH" : "", b.vs, b.fs, why);
        if (!b.p->id) return false;
        b.p->locate();
    }
    // Texture units: 0 the font (and the clouds for sprites), 1 the surfaces, 2 the shadow map,
    // 3 the clouds.
    glUseProgram(skyProgram_.id);
    glUniform1i(skyProgram_.clouds, 3);
    glUseProgram(spriteProgram_.id);
    glUniform1i(spriteProgram_.clouds, 3);
    glUseProgram(0);
    // The world's own variants are built as a scene first needs them; the plainest one now,
    // so a driver that cannot build the world's shader says so at start.
    return worldVariant(0, why) != nullptr;
}

const Renderer::WorldProgram* Renderer::worldVariant(int variant, std::string& why) {
    WorldProgram& w = worldPrograms_[variant];
    if (w.id) return &w;
    if (worldFailed_[variant]) return nullptr;
    std::string defines = high_ ? "HIGH" : "";
    if (variant & kSunVariant) defines += " SUN";
    if (variant & kLampsVariant) defines += " LAMPS";
    if (variant & kBevelVariant) defines += " BEVEL";
    w.id = program(es_, defines, kWorldVertex, kWorldFragment, why);
    if (!w.id) {
        worldFailed_[variant] = true;
        return nullptr;
    }
    w.locate();
    glUseProgram(w.id);
    glUniform1i(w.surfaces, 1);
    glUniform1i(w.shadowMap, 2);
    float tiles[kSurfaceCount] = {};
    for (int s = 1; s < kSurfaceCount; ++s)
        tiles[s] = surfaceTile(static_cast<Surface>(s));
    glUniform1fv(w.tiles, kSurfaceCount, tiles);
    return &w;
}

void Renderer::dropPrograms() {
    for (WorldProgram* p : {&pickProgram_, &shadowProgram_, &skyProgram_, &spriteProgram_}) {
        glDeleteProgram(p->id);
        *p = {};
    }
    for (WorldProgram& p : worldPrograms_) {
        glDeleteProgram(p.id);
        p = {};
    }
    for (bool& f : worldFailed_)
        f = false;
}

void Renderer::makeTextures() {
    glGenTextures(1, &surfaces_);
    glGenTextures(1, &clouds_);
    if (!drawBeforeTextures_) bakes_.waitForTextures();
    if (bakes_.texturesReady()) {
        uploadTextures();
        return;
    }
    // Until they are made: one plain texel a layer (a tint of middle grey and middle relief
    // leave a face its own colour and shine) and a clear sky.
    const std::vector<uint8_t> plain(4 * kSurfaceLayers, 128);
    glBindTexture(GL_TEXTURE_2D_ARRAY, surfaces_);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, 1, 1, kSurfaceLayers, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, plain.data());
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const uint8_t clear = 0;
    glBindTexture(GL_TEXTURE_2D, clouds_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &clear);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Renderer::uploadTextures() {
    // The surfaces: one layer each, mipmapped so grain far away evens out rather than
    // sparkles. The bakes made the levels.
    glBindTexture(GL_TEXTURE_2D_ARRAY, surfaces_);
    for (int level = 0, size = Bakes::kSurfaceSize; size >= 1; ++level, size /= 2) {
        glTexImage3D(GL_TEXTURE_2D_ARRAY, level, GL_RGBA8, size, size, kSurfaceLayers, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        for (int l = 0; l < kSurfaceLayers; ++l)
            glTexSubImage3D(GL_TEXTURE_2D_ARRAY, level, 0, 0, l, size, size, 1, GL_RGBA,
                            GL_UNSIGNED_BYTE, bakes_.layer(l, level).data());
    }
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER,
                    high_ ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);

    glBindTexture(GL_TEXTURE_2D, clouds_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int level = 0, size = Bakes::kCloudSize; size >= 1; ++level, size /= 2)
        glTexImage2D(GL_TEXTURE_2D, level, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE,
                     bakes_.clouds(level).data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    bakes_.releaseTextures();
    texturesMade_ = true;
    warmed_ = 0;  // the rasteriser's code depends on how the textures are read
}

void Renderer::setQuality(Quality q) {
    asked_ = q;
    const bool high = q != Quality::Low;
    timedFrames_ = 0;
    timedTotal_ = 0;
    if (high == high_) return;
    high_ = high;
    // Made again when a world is next drawn, so a change before the first frames (the stored
    // setting, applied as the game starts) does not hold them up.
    if (ready_) stale_ = true;
}

void Renderer::rebuild() {
    stale_ = false;
    warmed_ = 0;
    dropPrograms();
    std::string why;
    if (!buildPrograms(why)) {
        // The other set built at start-up from the same source; this one cannot fail unless
        // the driver does, and then nothing can be drawn anyway.
        ready_ = false;
    }
    // Low reads the surfaces from one mip level, not a blend of two.
    glBindTexture(GL_TEXTURE_2D_ARRAY, surfaces_);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER,
                    high_ ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    // The shadow map is made again at the new size on the next frame.
    if (shadowMap_) {
        glDeleteTextures(1, &shadowMap_);
        glDeleteFramebuffers(1, &shadowFbo_);
        shadowMap_ = shadowFbo_ = 0;
        shadowSize_ = 0;
    }
}

void Renderer::newScene() {
    // Auto still at High times the first frames of every scene that has a world, so a
    // heavier one met later (the mine, lit by its lamps) still drops it to Low; Low is for good.
    if (asked_ != Quality::Auto || !high_) return;
    timedFrames_ = 0;
    timedTotal_ = 0;
}

void Renderer::autoQuality(double ms) {
    // The first frames of a scene's world, timed: a device that draws them slower than about
    // 60 a second at High goes on at Low.
    if (asked_ != Quality::Auto || !high_ || timedFrames_ < 0) return;
    if (timedFrames_++ < 10) return;  // shaders and buffers warming up
    timedTotal_ += ms;
    if (timedFrames_ < 70) return;
    const double mean = timedTotal_ / 60;
    timedFrames_ = -1;
    if (mean > 14.0) {
        setQuality(Quality::Low);
        asked_ = Quality::Auto;
        timedFrames_ = -1;
    }
}

bool Renderer::init(bool es, std::string& why, std::string& warning, Quality quality) {
    bakes_.start();
    es_ = es;
    asked_ = quality;
    high_ = quality != Quality::Low;
    if (!buildPrograms(why)) return false;
    for (auto [ui, defines] : {std::pair{&uiProgram_, ""}, std::pair{&uiShapes_, "SHAPES"},
                               std::pair{&uiLetters_, "LETTERS"}}) {
        ui->id = program(es, defines, kUiVertex, kUiFragment, why);
        if (!ui->id) return false;
        ui->screen = glGetUniformLocation(ui->id, "uScreen");
        ui->atlas = glGetUniformLocation(ui->id, "uAtlas");
    }

    glGenBuffers(1, &instanceVbo_);
    for (int s = 0; s < kShapeCount; ++s) {
        if (static_cast<Shape>(s) == Shape::Mesh) continue;
        upload(shapes_[s], unitShape(static_cast<Shape>(s)));
    }
    // A sprite's square, two triangles facing +Z.
    {
        const float q[] = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f,  0.5f, 0,
                           -0.5f, -0.5f, 0, 0.5f, 0.5f,  0, -0.5f, 0.5f, 0};
        glGenVertexArrays(1, &spriteVao_);
        glGenBuffers(1, &spriteVbo_);
        glBindVertexArray(spriteVao_);
        glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
        glBufferData(GL_ARRAY_BUFFER, sizeof q, q, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    }
    glGenVertexArrays(1, &skyVao_);
    glBindVertexArray(0);

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    const int sizes[8] = {2, 2, 4, 2, 4, 4, 4, 4};
    for (int a = 0, at = 0; a < 8; at += sizes[a], ++a) {
        glEnableVertexAttribArray(static_cast<GLuint>(a));
        glVertexAttribPointer(static_cast<GLuint>(a), sizes[a], GL_FLOAT, GL_FALSE, kUiFloats * 4,
                              reinterpret_cast<void*>(static_cast<uintptr_t>(at) * 4));
    }
    glBindVertexArray(0);

    // Without letters quads still draw: the atlas is then all white.
    font_ = bakes_.takeFont(warning);
    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlas, Font::kAtlas, 0, GL_RED, GL_UNSIGNED_BYTE,
                 font_.atlas().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    makeTextures();
    ready_ = true;
    return true;
}

void Renderer::shutdown() {
    if (!ready_) return;
    for (Target* t : {&frame_, &picking_, &scaled_}) {
        glDeleteFramebuffers(1, &t->fbo);
        glDeleteRenderbuffers(1, &t->colour);
        glDeleteRenderbuffers(1, &t->depth);
        *t = {};
    }
    for (MeshBuffer& m : shapes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }
    for (auto& [key, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }
    meshes_.clear();
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteVertexArrays(1, &uiVao_);
    glDeleteBuffers(1, &uiVbo_);
    glDeleteVertexArrays(1, &spriteVao_);
    glDeleteBuffers(1, &spriteVbo_);
    glDeleteVertexArrays(1, &skyVao_);
    glDeleteTextures(1, &atlas_);
    glDeleteTextures(1, &surfaces_);
    glDeleteTextures(1, &clouds_);
    if (shadowMap_) {
        glDeleteTextures(1, &shadowMap_);
        glDeleteFramebuffers(1, &shadowFbo_);
        shadowMap_ = shadowFbo_ = 0;
    }
    dropPrograms();
    glDeleteProgram(uiProgram_.id);
    glDeleteProgram(uiShapes_.id);
    glDeleteProgram(uiLetters_.id);
    ready_ = false;
}

void Renderer::resize(Target& t, int w, int h) {
    if (t.fbo && t.w == w && t.h == h) return;
    if (!t.fbo) {
        glGenFramebuffers(1, &t.fbo);
        glGenRenderbuffers(1, &t.colour);
        glGenRenderbuffers(1, &t.depth);
    }
    t.w = w, t.h = h;
    glBindRenderbuffer(GL_RENDERBUFFER, t.colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
}

Renderer::MeshBuffer* Renderer::shapeBuffer(const DrawGroup& g) {
    if (g.shape != Shape::Mesh) return &shapes_[static_cast<int>(g.shape)];
    auto it = meshes_.find(g.meshKey);
    if (it == meshes_.end()) {
        // A mesh seen for the first time: its triangles go up once.
        meshVertices(*g.triangles, meshScratch_);
        MeshBuffer m;
        upload(m, meshScratch_);
        it = meshes_.emplace(g.meshKey, m).first;
    }
    it->second.used = frameNo_;
    return &it->second;
}

void Renderer::upload(MeshBuffer& m, const std::vector<float>& v) {
    // Corners that are the same point with the same normal are one vertex: the software
    // rasteriser's vertex stage runs on one thread and shades each vertex it is given, and a
    // sphere's triangle list hands it every corner about five times over.
    struct Corner {
        float f[6];
        bool operator==(const Corner& o) const { return std::memcmp(f, o.f, sizeof f) == 0; }
    };
    struct Hash {
        size_t operator()(const Corner& c) const {
            uint32_t h = 2166136261u;
            for (float x : c.f) {
                uint32_t b;
                std::memcpy(&b, &x, sizeof b);
                h = (h ^ b) * 16777619u;
            }
            return h;
        }
    };
    std::unordered_map<Corner, uint32_t, Hash> seen;
    std::vector<float> unique;
    std::vector<uint32_t> index;
    index.reserve(v.size() / 6);
    for (size_t i = 0; i + 6 <= v.size(); i += 6) {
        Corner c;
        std::memcpy(c.f, &v[i], sizeof c.f);
        auto [it, added] = seen.emplace(c, static_cast<uint32_t>(unique.size() / 6));
        if (added) unique.insert(unique.end(), c.f, c.f + 6);
        index.push_back(it->second);
    }
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ebo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(unique.size() * sizeof(float)),
                 unique.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(index.size() * sizeof(uint32_t)),
                 index.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    m.vertices = static_cast<int>(index.size());
}

void Renderer::drawInstances(const MeshBuffer& m, uint32_t count) {
    glDrawElementsInstanced(GL_TRIANGLES, m.vertices, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(count));
}

void Renderer::pointInstances(uint32_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (int k = 0; k < 5; ++k) {
        GLuint a = static_cast<GLuint>(2 + k);
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(DrawInstance),
                              reinterpret_cast<void*>(first * sizeof(DrawInstance) + k * 16));
        glVertexAttribDivisor(a, 1);
    }
}

void Renderer::uploadInstances(const DrawList& list) {
    const auto& inst = list.instances();
    const size_t bytes = inst.size() * sizeof(DrawInstance);
    // One more after the frame's own: an instance of size zero, which draws nothing (the
    // warming draws of drawWorld).
    const size_t needed = bytes + sizeof(DrawInstance);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    if (needed > instanceCapacity_) {
        instanceCapacity_ = std::max<size_t>(needed * 2, 64 * 1024);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr,
                     GL_DYNAMIC_DRAW);
    }
    if (bytes) {
        frontToBack(list);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), sorted_.data());
    }
    const DrawInstance none{};
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(bytes), sizeof none, &none);
}

void Renderer::frontToBack(const DrawList& list) {
    // The rasteriser tests depth before it shades, so a pixel already covered by something
    // nearer costs next to nothing: each opaque group goes nearest first (by its centre, so
    // the great slabs of the ground come late), which shades a fifth to a quarter fewer pixels
    // in the mine, the yards and the town.
    const auto& inst = list.instances();
    if (sorted_.capacity() < inst.size()) {
        sorted_.reserve(inst.size() + inst.size() / 4 + 256);
        order_.reserve(sorted_.capacity());
    }
    sorted_.assign(inst.begin(), inst.end());
    const Vec3 e = list.view().eye;
    for (const DrawGroup& g : list.groups()) {
        if (g.transparent || g.sprites || g.count < 2) continue;
        order_.clear();
        for (uint32_t i = g.first; i < g.first + g.count; ++i) {
            const DrawInstance& d = inst[i];
            const float dx = d.position[0] - e.x, dy = d.position[1] - e.y,
                        dz = d.position[2] - e.z;
            // In shells 3 m deep, in the order they came within one: parts that meet flush (a
            // bed's sides and its rails) keep which of them wins there as the eye moves, and
            // nearest first is still nearest first where it counts.
            const float shell = std::floor(std::sqrt(dx * dx + dy * dy + dz * dz) / 3.0f);
            order_.push_back({shell, i});
        }
        std::sort(order_.begin(), order_.end());
        for (uint32_t k = 0; k < g.count; ++k)
            sorted_[g.first + k] = inst[order_[k].second];
    }
    // A closed shape sized with a mirror in it (one or three sizes below zero) would show its
    // far side and hide its near one: turned inside out through its centre it is the same
    // shape, unmirrored.
    for (const DrawGroup& g : list.groups()) {
        if (!closedShape(g.shape)) continue;
        for (uint32_t i = g.first; i < g.first + g.count; ++i) {
            float* size = sorted_[i].size;
            const int flips = (size[0] < 0 ? 1 : 0) + (size[1] < 0 ? 1 : 0) + (size[2] < 0 ? 1 : 0);
            if (flips % 2)
                for (int k = 0; k < 3; ++k)
                    size[k] = -size[k];
        }
    }
}

namespace {

bool outdoors(const DrawLights& l) {
    return l.sun.r + l.sun.g + l.sun.b > 0.05f;
}

// The haze at the horizon: the sky's colour paled.
Colour hazeOf(const DrawLights& l) {
    const Colour s = l.sky;
    if (!outdoors(l)) return s;
    return {s.r + (0.93f - s.r) * 0.45f, s.g + (0.93f - s.g) * 0.45f, s.b + (0.95f - s.b) * 0.4f,
            1};
}

Vec3 row(const float m[16], int r) {
    return {m[r], m[4 + r], m[8 + r]};
}

}  // namespace

int Renderer::seenLamps(const DrawList& list, float pos[][4], float col[][4], float near[]) {
    // Every pixel pays for every lamp it is given, lit by it or not: only lamps whose reach
    // comes into the view, and nearer than the fog hides everything, are given.
    const DrawView& view = list.view();
    const DrawLights& l = list.lights();
    float vp[16];
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += view.projection[k * 4 + r] * view.view[c * 4 + k];
            vp[c * 4 + r] = sum;
        }
    float planes[6][4];
    for (int i = 0; i < 6; ++i) {
        const int row = i / 2;
        const float sign = (i % 2) ? -1.0f : 1.0f;
        for (int k = 0; k < 4; ++k)
            planes[i][k] = vp[k * 4 + 3] + sign * vp[k * 4 + row];
        const float len = std::sqrt(planes[i][0] * planes[i][0] + planes[i][1] * planes[i][1] +
                                    planes[i][2] * planes[i][2]);
        if (len > 0)
            for (float& x : planes[i])
                x /= len;
    }
    int n = 0;
    for (int i = 0; i < l.count; ++i) {
        const float* p = l.position[i];
        const float reach = std::max(p[3], 0.001f);
        const Vec3 at{p[0], p[1], p[2]};
        const float from = (at - view.eye).length() - reach;
        if (from > l.fogEnd) continue;
        bool inside = true;
        for (const auto& pl : planes)
            if (pl[0] * p[0] + pl[1] * p[1] + pl[2] * p[2] + pl[3] < -reach) inside = false;
        if (!inside) continue;
        // In order of where their reach begins, nearest first: the shader counts on it.
        int k = n++;
        for (; k > 0 && near[k - 1] > from; --k) {
            std::memcpy(pos[k], pos[k - 1], sizeof pos[k]);
            std::memcpy(col[k], col[k - 1], sizeof col[k]);
            near[k] = near[k - 1];
        }
        std::memcpy(pos[k], p, sizeof pos[k]);
        pos[k][3] = 1 / reach;
        std::memcpy(col[k], l.colour[i], sizeof col[k]);
        near[k] = from;
    }
    return n;
}

void Renderer::lightUniforms(const DrawList& list, const WorldProgram& prog) {
    const Vec3 e = list.view().eye;
    const DrawLights& l = list.lights();
    const Colour haze = hazeOf(l);
    glUniform3f(prog.eye, e.x, e.y, e.z);
    glUniform3f(prog.sunDirection, l.sunDirection.x, l.sunDirection.y, l.sunDirection.z);
    glUniform3f(prog.sun, l.sun.r, l.sun.g, l.sun.b);
    glUniform3f(prog.ambient, l.ambient.r, l.ambient.g, l.ambient.b);
    // The ground gives back a warm share of the sky's light from below.
    glUniform3f(prog.ground, l.ambient.r * 0.62f, l.ambient.g * 0.55f, l.ambient.b * 0.46f);
    glUniform3f(prog.sky, l.sky.r, l.sky.g, l.sky.b);
    glUniform3f(prog.haze, haze.r, haze.g, haze.b);
    glUniform2f(prog.fog, l.fogStart, l.fogEnd);
    glUniform4f(prog.veil, veil_.add[0], veil_.add[1], veil_.add[2], veil_.scale);
}

void Renderer::drawShadows(const DrawList& list, int worldHeight) {
    const DrawLights& l = list.lights();
    shadowOn_ = outdoors(l) && !list.groups().empty();
    if (!shadowOn_) return;
    const int size = high_ ? 2048 : 1024;
    if (!shadowMap_ || shadowSize_ != size) {
        if (shadowMap_) {
            glDeleteTextures(1, &shadowMap_);
            glDeleteFramebuffers(1, &shadowFbo_);
        }
        shadowSize_ = size;
        glGenTextures(1, &shadowMap_);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, shadowMap_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        // Low compares one texel a pixel; High lets the driver blend four, four times over.
        const GLint filter = high_ ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        glActiveTexture(GL_TEXTURE0);
    }
    // The map covers a square of the ground round a point ahead of the eye, where shadows are
    // seen up close; it moves in steps of its own texels so shadow edges do not crawl.
    const float radius = high_ ? 46.0f : 38.0f, depth = 140.0f;
    const float* v = list.view().view;
    const Vec3 ahead = row(v, 2) * -1.0f;
    const Vec3 centre = list.view().eye + ahead * (radius * 0.55f);
    const Vec3 dir = l.sunDirection;
    const Vec3 up0 = std::fabs(dir.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    const Vec3 sx = dir.cross(up0).normalized(), sy = sx.cross(dir);
    const float texel = 2 * radius / static_cast<float>(size);
    shadowPush_ = texel * 2.5f;
    const float cx = std::floor(sx.dot(centre) / texel) * texel;
    const float cy = std::floor(sy.dot(centre) / texel) * texel;
    float* m = shadowMatrix_;
    std::memset(m, 0, sizeof shadowMatrix_);
    const Vec3 axes[3] = {sx * (1 / radius), sy * (1 / radius), dir * (1 / depth)};
    const float offsets[3] = {-cx / radius, -cy / radius, -dir.dot(centre) / depth};
    for (int r = 0; r < 3; ++r) {
        m[0 * 4 + r] = axes[r].x;
        m[1 * 4 + r] = axes[r].y;
        m[2 * 4 + r] = axes[r].z;
        m[3 * 4 + r] = offsets[r];
    }
    m[15] = 1;

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, size, size);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(shadowProgram_.id);
    glUniformMatrix4fv(shadowProgram_.shadowMatrix, 1, GL_FALSE, shadowMatrix_);
    // Three of the eye's pixels a metre away, as the world is drawn (at Low, smaller).
    const float pixel = 2 / (list.view().projection[5] * static_cast<float>(worldHeight));
    glUniform3f(shadowProgram_.eye, list.view().eye.x, list.view().eye.y, list.view().eye.z);
    glUniform2f(shadowProgram_.shadowMin, texel * 2, pixel * 3);
    for (const DrawGroup& g : list.groups()) {
        // Flat planes lie on the ground and shadow nothing; see-through things let light by;
        // meshes are ground and walls (terrain, the mine's rock), which only take shadows.
        if (g.transparent || g.sprites || g.shape == Shape::Plane || g.shape == Shape::Mesh)
            continue;
        MeshBuffer* mb = shapeBuffer(g);
        glFrontFace(GL_CW);  // as drawGroup
        if (closedShape(g.shape))
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        glBindVertexArray(mb->vao);
        pointInstances(g.first);
        drawInstances(*mb, g.count);
        ++counts_.draws;
    }
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
}

void Renderer::drawSky(const DrawList& list) {
    const DrawLights& l = list.lights();
    const Colour haze = hazeOf(l);
    const float* v = list.view().view;
    const float* p = list.view().projection;
    const Vec3 right = row(v, 0) * (1 / p[0]), up = row(v, 1) * (1 / p[5]),
               ahead = row(v, 2) * -1.0f;
    glDisable(GL_CULL_FACE);
    glUseProgram(skyProgram_.id);
    glUniform3f(skyProgram_.right, right.x, right.y, right.z);
    glUniform3f(skyProgram_.up, up.x, up.y, up.z);
    glUniform3f(skyProgram_.ahead, ahead.x, ahead.y, ahead.z);
    glUniform3f(skyProgram_.sunDirection, l.sunDirection.x, l.sunDirection.y, l.sunDirection.z);
    glUniform3f(skyProgram_.sun, l.sun.r, l.sun.g, l.sun.b);
    glUniform3f(skyProgram_.sky, l.sky.r, l.sky.g, l.sky.b);
    glUniform3f(skyProgram_.haze, haze.r, haze.g, haze.b);
    glUniform1f(skyProgram_.seconds, l.seconds);
    glUniform4f(skyProgram_.veil, veil_.add[0], veil_.add[1], veil_.add[2], veil_.scale);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++counts_.draws;
    counts_.triangles += 1;
    glDepthMask(GL_TRUE);
}

void Renderer::drawSprites(const DrawList& list, const DrawGroup& g) {
    glDisable(GL_CULL_FACE);
    glUseProgram(spriteProgram_.id);
    glUniformMatrix4fv(spriteProgram_.view, 1, GL_FALSE, list.view().view);
    glUniformMatrix4fv(spriteProgram_.projection, 1, GL_FALSE, list.view().projection);
    lightUniforms(list, spriteProgram_);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glBindVertexArray(spriteVao_);
    pointInstances(g.first);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(g.count));
    ++counts_.draws;
    counts_.instances += g.count;
    counts_.triangles += 2ull * g.count;
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void Renderer::drawWorld(const DrawList& list, Pass pass) {
    const bool colour = pass == Pass::Colour;
    const DrawLights& l = list.lights();
    // The variant of the world's shader this scene's light needs (boxes add their bevel).
    const int lightVariant = (outdoors(l) ? kSunVariant : 0) | (l.count > 0 ? kLampsVariant : 0);
    const WorldProgram* in = nullptr;  // the program in use, its uniforms set
    auto use = [&](const WorldProgram* prog) {
        if (prog == in) return;
        in = prog;
        glUseProgram(prog->id);
        glUniformMatrix4fv(prog->view, 1, GL_FALSE, list.view().view);
        glUniformMatrix4fv(prog->projection, 1, GL_FALSE, list.view().projection);
        if (!colour) return;
        lightUniforms(list, *prog);
        glUniformMatrix4fv(prog->shadowMatrix, 1, GL_FALSE, shadowMatrix_);
        glUniform1f(prog->shadowOn, shadowOn_ ? 1.0f : 0.0f);
        glUniform1f(prog->shadowTexel,
                    shadowSize_ > 0 ? 0.75f / static_cast<float>(shadowSize_) : 0);
        glUniform1f(prog->shadowPush, shadowPush_);
        if (prog->lightCount < 0) return;
        // The shader reads only the lamps in use; the rest of the arrays go black.
        float pos[DrawLights::kMaxLights][4] = {}, col[DrawLights::kMaxLights][4] = {};
        float near[DrawLights::kMaxLights] = {};
        const int lit = seenLamps(list, pos, col, near);
        glUniform1i(prog->lightCount, lit);
        glUniform1fv(prog->lightNear, DrawLights::kMaxLights, near);
        glUniform4fv(prog->lightPosition, DrawLights::kMaxLights, &pos[0][0]);
        glUniform4fv(prog->lightColour, DrawLights::kMaxLights, &col[0][0]);
    };
    if (colour) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D_ARRAY, surfaces_);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, shadowMap_);
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, clouds_);
        glActiveTexture(GL_TEXTURE0);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    // No world at all (a menu over its backdrop): no sky either.
    bool skyDone = !colour || !outdoors(l) || list.groups().empty();
    for (const DrawGroup& g : list.groups()) {
        if ((g.transparent || g.sprites) && !skyDone) {
            // The sky goes where the opaque world left the far depth, before anything
            // see-through (or the soft edges of smoke and dust) is laid over it.
            drawSky(list);
            skyDone = true;
            in = nullptr;
        }
        if (g.sprites) {
            if (colour) {
                drawSprites(list, g);
                warmed_ |= kWarmSprites;
            }
            in = nullptr;
            continue;
        }
        const int variant = lightVariant | (g.shape == Shape::Box ? kBevelVariant : 0);
        const WorldProgram* prog = colour ? worldProgram(variant) : &pickProgram_;
        if (!prog) continue;
        use(prog);
        MeshBuffer* m = shapeBuffer(g);
        drawGroup(*m, g.first, g.count, g.transparent && colour,
                  closedShape(g.shape) && !g.transparent);
        if (colour) {
            warmed_ |= warmBit(variant, g.transparent);
            ++counts_.draws;
            counts_.instances += g.count;
            counts_.triangles += static_cast<uint64_t>(m->vertices / 3) * g.count;
        }
    }
    if (!skyDone) drawSky(list);
    glDisable(GL_CULL_FACE);
    if (colour && !list.groups().empty()) {
        // What this scene may yet draw and has not: drawn once now with nothing in it (one
        // instance of size zero, past the frame's own), so the software rasteriser builds its
        // code for each of them here, not in the middle of play when smoke first rises or a
        // window first comes into view (a build takes thousands of allocations and tens of
        // milliseconds).
        const uint32_t zero = static_cast<uint32_t>(list.instances().size());
        for (int variant : {lightVariant, lightVariant | kBevelVariant})
            for (bool see : {false, true}) {
                if (warmed_ & warmBit(variant, see)) continue;
                warmed_ |= warmBit(variant, see);
                if (const WorldProgram* prog = worldProgram(variant)) {
                    use(prog);
                    drawGroup(shapes_[static_cast<int>(Shape::Box)], zero, 1, see, !see);
                }
            }
        if (!(warmed_ & kWarmSprites)) {
            warmed_ |= kWarmSprites;
            const RenderCounts drawn = counts_;
            DrawGroup none;
            none.sprites = true;
            none.first = zero;
            none.count = 1;
            drawSprites(list, none);
            counts_ = drawn;
        }
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
}

const Renderer::WorldProgram* Renderer::worldProgram(int variant) {
    std::string why;
    const WorldProgram* prog = worldVariant(variant, why);
    // Built from the same source as the one that built at start: only a failing driver gets
    // here, and then the group is left out rather than the frame.
    if (!prog && !variantWarned_) std::fprintf(stderr, "coalhaul: %s\n", why.c_str());
    if (!prog) variantWarned_ = true;
    return prog;
}

void Renderer::drawGroup(const MeshBuffer& m, uint32_t first, uint32_t count, bool blended,
                         bool nearSide) {
    // A closed shape's far side is always hidden behind its near one: left out, its triangles
    // are never set up, binned or shaded. See-through ones show both. The shapes wind
    // anticlockwise seen from outside in the world's own hand; the eye's view (looking along
    // its +Z) and the sun's mirror them, so on screen their near sides turn clockwise.
    glFrontFace(GL_CW);
    if (nearSide)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    if (blended) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    glBindVertexArray(m.vao);
    pointInstances(first);
    drawInstances(m, count);
}

void Renderer::drawUi(const DrawList& list, int width, int height) {
    uiVertices_.clear();
    // As many shapes and letters as a busy screen with an ad over it draws, from the start.
    if (uiVertices_.capacity() == 0) {
        uiVertices_.reserve(static_cast<size_t>(kUiFloats) * 6 * 4096);
        uiSorted_.reserve(uiVertices_.capacity());
        uiRuns_.reserve(16);
    }
    uiSpans_.clear();
    if (uiSpans_.capacity() == 0) uiSpans_.reserve(4096);
    const float wu = font_.whiteU(), wv = font_.whiteV();
    size_t at = 0;
    int veil = 0;  // the next veil in drawing order
    // An element's vertices, from `from` on, darkened by the veils over it, noted.
    auto done = [&](size_t from, bool letters) {
        if (veil < veilCount_) {
            const Veil& v = veils_[veil].from;
            for (size_t k = from; k < uiVertices_.size(); k += kUiFloats)
                for (size_t colour : {4, 22})
                    for (size_t c = 0; c < 3; ++c) {
                        float& x = uiVertices_[k + colour + c];
                        x = x * v.scale + v.add[c];
                    }
        }
        span(from, letters);
    };
    for (const UiDraw& d : list.ui()) {
        const size_t from = uiVertices_.size(), index = at++;
        if (veil < veilCount_ && veils_[veil].at == index) {
            ++veil;  // laid over what came before it already
            continue;
        }
        if (d.kind == UiDraw::Quad) {
            shapeVertices(uiVertices_, d, wu, wv);
            done(from, false);
            continue;
        }
        if (!font_.loaded() || d.textHeight <= 0) continue;
        // A soft edge in pixels, as a distance in the font's field at this letter height.
        const float soft =
            std::min(d.soft * 0.5f / Font::kSpread * Font::kBakeHeight / d.textHeight, 0.45f);
        // Greedy word wrap inside the element's width; the block is centred vertically.
        float hgt = d.textHeight;
        // Letters too big for the box are made smaller, so a long word or a longer line than
        // the box was drawn for (a narrow window) stays inside it. A box one line high (a
        // button's caption) keeps its words on one line.
        const bool oneLine = d.h < hgt * 2.4f;
        for (std::string_view s = d.text; !s.empty();) {
            const size_t sp = oneLine ? std::string_view::npos : s.find(' ');
            const float wide = font_.width(s.substr(0, sp), hgt) + hgt * 0.5f;
            if (wide > d.w && d.w > 0) hgt *= d.w / wide;
            s = sp == std::string_view::npos ? std::string_view{} : s.substr(sp + 1);
        }
        float lineGap = hgt * 1.2f, pad = hgt * 0.25f;
        float room = std::max(d.w - 2 * pad, hgt);
        std::string_view rest = d.text;
        int lines = 0;
        auto nextLine = [&](std::string_view s, std::string_view& line) {
            if (oneLine) {
                line = s;
                return std::string_view{};
            }
            size_t end = 0, best = 0;
            while (end <= s.size()) {
                size_t sp = s.find(' ', end);
                size_t stop = sp == std::string_view::npos ? s.size() : sp;
                if (best && font_.width(s.substr(0, stop), hgt) > room) break;
                best = stop;
                if (sp == std::string_view::npos) break;
                end = sp + 1;
            }
            line = s.substr(0, best);
            return best < s.size() ? s.substr(best + 1) : std::string_view{};
        };
        for (std::string_view s = rest, line; !s.empty(); ++lines)
            s = nextLine(s, line);
        // More lines than the box holds: smaller letters, wrapped again.
        for (int tries = 0; tries < 4 && lines > 1 && lineGap * static_cast<float>(lines) > d.h;
             ++tries) {
            hgt *= 0.88f, lineGap = hgt * 1.2f, pad = hgt * 0.25f;
            room = std::max(d.w - 2 * pad, hgt);
            lines = 0;
            for (std::string_view s = rest, line; !s.empty(); ++lines)
                s = nextLine(s, line);
        }
        float y = d.y + (d.h - lineGap * static_cast<float>(lines)) / 2 + (lineGap - hgt) / 2 +
                  hgt * font_.ascent();
        for (std::string_view s = rest, line; !s.empty(); y += lineGap) {
            s = nextLine(s, line);
            float w = font_.width(line, hgt);
            float x = d.align == TextAlign::Left    ? d.x + pad
                      : d.align == TextAlign::Right ? d.x + d.w - pad - w
                                                    : d.x + (d.w - w) / 2;
            font_.layout(line, x, y, hgt, [&](const GlyphQuad& q) {
                glyphVertices(uiVertices_, q, d.colour, soft, d.clip);
            });
        }
        done(from, true);
    }
    if (uiVertices_.empty()) return;
    // The budget is 16 calls a frame, the world's included.
    layerUi(counts_.draws < 16 ? 16 - counts_.draws : 0);
    size_t bytes = uiVertices_.size() * sizeof(float);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    if (bytes > uiCapacity_) {
        uiCapacity_ = std::max<size_t>(bytes * 2, 64 * 1024);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiCapacity_), nullptr,
                     GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), uiVertices_.data());
    glUseProgram(uiProgram_.id);
    glUniform2f(uiProgram_.screen, static_cast<float>(width), static_cast<float>(height));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glUniform1i(uiProgram_.atlas, 0);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(uiVao_);
    const GLsizei n = static_cast<GLsizei>(uiVertices_.size() / kUiFloats);
    if (uiRuns_.empty()) {
        glDrawArrays(GL_TRIANGLES, 0, n);
        ++counts_.draws;
    } else {
        for (const UiRun& r : uiRuns_) {
            const UiProgram& p = r.letters ? uiLetters_ : uiShapes_;
            glUseProgram(p.id);
            glUniform2f(p.screen, static_cast<float>(width), static_cast<float>(height));
            glUniform1i(p.atlas, 0);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(r.first / kUiFloats),
                         static_cast<GLsizei>(r.count / kUiFloats));
            ++counts_.draws;
        }
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    counts_.triangles += static_cast<uint64_t>(n / 3);
}

void Renderer::findVeils(const DrawList& list, int width, int height) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    auto isVeil = [&](const UiDraw& d) {
        // One flat colour over every pixel of the window, nothing else to its shape.
        return d.kind == UiDraw::Quad && !d.gradient && d.radius <= 0 && d.ring <= 0 &&
               d.borderWidth <= 0 && d.soft <= 0 && d.stripes <= 0 && d.angle == 0 && d.x <= 0 &&
               d.y <= 0 && d.x + d.w >= w && d.y + d.h >= h && d.clip[0] <= 0 && d.clip[1] <= 0 &&
               d.clip[2] >= w && d.clip[3] >= h;
    };
    int seen = 0;
    for (const UiDraw& d : list.ui())
        seen += isVeil(d) ? 1 : 0;
    // More than there is room for: the first ones are drawn as shapes.
    int skip = std::max(0, seen - kMaxVeils);
    veilCount_ = 0;
    size_t at = 0;
    for (const UiDraw& d : list.ui()) {
        if (isVeil(d) && skip-- <= 0) {
            const float k = std::clamp(d.colour.a, 0.0f, 1.0f);
            Veil& v = veils_[veilCount_].from;
            v.scale = 1 - k;
            v.add[0] = d.colour.r * k, v.add[1] = d.colour.g * k, v.add[2] = d.colour.b * k;
            veils_[veilCount_++].at = at;
        }
        ++at;
    }
    for (int i = veilCount_ - 2; i >= 0; --i)
        veils_[i].from = veils_[i].from.then(veils_[i + 1].from);
    veil_ = veilCount_ > 0 ? veils_[0].from : Veil{};

    // The covers: shapes opaque all over but at their edges, big enough to be worth it.
    coverCount_ = 0;
    const float least = 0.02f * w * h;
    for (const UiDraw& d : list.ui()) {
        if (d.kind != UiDraw::Quad || d.colour.a < 0.999f || (d.gradient && d.bottom.a < 0.999f) ||
            d.ring > 0 || d.stripes > 0 || d.angle != 0)
            continue;
        // Inside its corners' round, its blurred edge and a border that may let light by.
        float in = std::max(d.radius, 0.0f) + std::max(d.soft, 0.0f) + 1;
        if (d.borderWidth > 0 && d.border.a < 0.999f) in += d.borderWidth;
        Cover c{std::max(d.x + in, d.clip[0]), std::max(d.y + in, d.clip[1]),
                std::min(d.x + d.w - in, d.clip[2]), std::min(d.y + d.h - in, d.clip[3])};
        c = {std::max(c.x0, 0.0f), std::max(c.y0, 0.0f), std::min(c.x1, w), std::min(c.y1, h)};
        const float area = (c.x1 - c.x0) * (c.y1 - c.y0);
        if (c.x1 <= c.x0 || c.y1 <= c.y0 || area < least) continue;
        auto size = [](const Cover& k) { return (k.x1 - k.x0) * (k.y1 - k.y0); };
        if (coverCount_ < kMaxCovers) {
            covers_[coverCount_++] = c;
            continue;
        }
        Cover* smallest = std::min_element(covers_, covers_ + kMaxCovers,
                                           [&](auto& a, auto& b) { return size(a) < size(b); });
        if (size(*smallest) < area) *smallest = c;
    }
}

// The depth a clear writes: OpenGL ES (the web's WebGL 2, or a desktop ES context) has only the
// float call, and a desktop core context before 4.1 only the double one.
static void clearDepthTo(bool es, float depth) {
#ifdef __EMSCRIPTEN__
    (void)es;
    glClearDepthf(depth);
#else
    if (es)
        glClearDepthf(depth);
    else
        glClearDepth(depth);
#endif
}

void Renderer::coverWorld(int ww, int wh, int width, int height) {
    if (coverCount_ == 0) return;
    // At Low the world is stretched over the window with a linear filter: a pixel more inside
    // on each side, so no unshaded pixel bleeds out from under the cover.
    const float sx = static_cast<float>(ww) / static_cast<float>(width);
    const float sy = static_cast<float>(wh) / static_cast<float>(height);
    const float margin = ww == width ? 0.0f : 1.0f;
    glEnable(GL_SCISSOR_TEST);
    clearDepthTo(es_, 0);
    for (int i = 0; i < coverCount_; ++i) {
        const Cover& c = covers_[i];
        const int x0 = static_cast<int>(std::ceil(c.x0 * sx + margin));
        const int x1 = static_cast<int>(std::floor(c.x1 * sx - margin));
        // GL counts rows from the bottom.
        const int y0 =
            static_cast<int>(std::ceil((static_cast<float>(height) - c.y1) * sy + margin));
        const int y1 =
            static_cast<int>(std::floor((static_cast<float>(height) - c.y0) * sy - margin));
        if (x1 <= x0 || y1 <= y0) continue;
        glScissor(x0, y0, x1 - x0, y1 - y0);
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    clearDepthTo(es_, 1);
    glDisable(GL_SCISSOR_TEST);
}

void Renderer::span(size_t from, bool letters) {
    const size_t to = uiVertices_.size();
    if (to == from) return;
    UiSpan sp{from, to, letters, 0, {1e30f, 1e30f, -1e30f, -1e30f}};
    for (size_t v = from; v < to; v += kUiFloats) {
        sp.box[0] = std::min(sp.box[0], uiVertices_[v]);
        sp.box[1] = std::min(sp.box[1], uiVertices_[v + 1]);
        sp.box[2] = std::max(sp.box[2], uiVertices_[v]);
        sp.box[3] = std::max(sp.box[3], uiVertices_[v + 1]);
    }
    uiSpans_.push_back(sp);
}

void Renderer::layerUi(uint64_t room) {
    // The interface's shapes need no letters and its letters no shapes, but a pixel of one
    // shader pays for both: where the draws can be spared, each layer's shapes go in one call
    // and its letters in another. A layer holds what can be drawn together without changing
    // what covers what: a shape over letters drawn before it starts the next layer.
    uiRuns_.clear();
    int layers = 0;
    for (size_t i = 0; i < uiSpans_.size(); ++i) {
        UiSpan& e = uiSpans_[i];
        int layer = 0;
        for (size_t j = 0; j < i; ++j) {
            const UiSpan& o = uiSpans_[j];
            if (o.box[0] >= e.box[2] || e.box[0] >= o.box[2] || o.box[1] >= e.box[3] ||
                e.box[1] >= o.box[3])
                continue;
            layer = std::max(layer, o.layer + (o.letters && !e.letters ? 1 : 0));
        }
        e.layer = layer;
        layers = std::max(layers, layer + 1);
    }
    if (static_cast<uint64_t>(layers) * 2 > room) return;  // one call for all, as built
    uiSorted_.clear();
    for (int layer = 0; layer < layers; ++layer)
        for (bool letters : {false, true}) {
            const size_t first = uiSorted_.size();
            for (const UiSpan& e : uiSpans_)
                if (e.layer == layer && e.letters == letters)
                    uiSorted_.insert(uiSorted_.end(), uiVertices_.begin() + e.from,
                                     uiVertices_.begin() + e.to);
            if (uiSorted_.size() > first)
                uiRuns_.push_back({first, uiSorted_.size() - first, letters});
        }
    uiVertices_.swap(uiSorted_);
}

void Renderer::draw(const DrawList& list, int width, int height) {
    if (!ready_ || width <= 0 || height <= 0) return;
    if (stale_ && !list.groups().empty()) rebuild();
    if (!ready_) return;
    // The textures, the first frame after they are made (never in the very first, which
    // should come soon).
    if (!texturesMade_ && frameNo_ > 0 && bakes_.texturesReady()) uploadTextures();
    ++frameNo_;
    counts_ = {};
    const auto started = std::chrono::steady_clock::now();
    // Straight into the window's own framebuffer: a copy of the whole frame from one of our
    // own would be one more pass over every pixel, and one more wait for it, each frame.
    compose(list, width, height, 0);
    last_ = &list;
    lastWidth_ = width, lastHeight_ = height;
    if (asked_ == Quality::Auto && timedFrames_ >= 0 && !list.groups().empty()) {
        // While the quality is still being chosen, the frame is waited for, so its time is
        // what the device took to draw it.
        glFinish();
        autoQuality(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count());
    }

    // Meshes of objects that have gone are let go now and then.
    if (frameNo_ % 600 == 0)
        std::erase_if(meshes_, [&](auto& kv) {
            if (frameNo_ - kv.second.used < 600) return false;
            glDeleteVertexArrays(1, &kv.second.vao);
            glDeleteBuffers(1, &kv.second.vbo);
            glDeleteBuffers(1, &kv.second.ebo);
            return true;
        });
}

void Renderer::compose(const DrawList& list, int width, int height, unsigned target) {
    // At Low the world is drawn into fewer pixels and stretched over the frame (the interface
    // is drawn sharp over it): a slow device's time goes into its pixels.
    const int ww = high_ ? width : std::max(1, width * 3 / 4);
    const int wh = high_ ? height : std::max(1, height * 3 / 4);
    if (!high_) resize(scaled_, ww, wh);
    uploadInstances(list);
    findVeils(list, width, height);
    drawShadows(list, wh);
    glBindFramebuffer(GL_FRAMEBUFFER, high_ ? target : scaled_.fbo);
    glViewport(0, 0, ww, wh);
    const Colour sky = veil_.over(list.lights().sky);
    glClearColor(sky.r, sky.g, sky.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Not while Auto times the first frames: what it measures is the world's whole cost, which
    // a scene's opening card (a level's instruction) would otherwise hide part of.
    if (!choosing()) coverWorld(ww, wh, width, height);
    drawWorld(list, Pass::Colour);
    if (!high_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scaled_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        glBlitFramebuffer(0, 0, ww, wh, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, width, height);
    }
    drawUi(list, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

uint32_t Renderer::pick(const DrawList& list, int width, int height, int x, int y) {
    if (!ready_ || x < 0 || y < 0 || x >= width || y >= height) return 0;
    if (stale_) rebuild();
    if (!ready_) return 0;
    resize(picking_, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, picking_.fbo);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    uploadInstances(list);
    drawWorld(list, Pass::Pick);
    uint8_t px[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return static_cast<uint32_t>(px[0]) | static_cast<uint32_t>(px[1]) << 8 |
           static_cast<uint32_t>(px[2]) << 16;
}

bool Renderer::readFrame(std::vector<uint8_t>& rgb, int& width, int& height) {
    if (!ready_ || !last_) return false;
    // The window's framebuffer has been shown and is not ours to read back: the last frame is
    // drawn again, as it was, into one of our own (nothing has run since it was drawn, so its
    // list still holds).
    width = lastWidth_, height = lastHeight_;
    resize(frame_, width, height);
    const RenderCounts drawn = counts_;
    compose(*last_, width, height, frame_.fbo);
    counts_ = drawn;
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int row = 0; row < height; ++row) {
        const uint8_t* src = &rgba[static_cast<size_t>(height - 1 - row) * width * 4];
        uint8_t* dst = &rgb[static_cast<size_t>(row) * width * 3];
        for (int i = 0; i < width; ++i)
            std::memcpy(dst + i * 3, src + i * 4, 3);
    }
    return true;
}

}  // namespace coal::win
