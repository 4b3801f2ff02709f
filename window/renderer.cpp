#include "window/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "window/shapes.h"

namespace coal::win {

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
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
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColour;
out vec3 vEmissive;
flat out float vPick;
vec3 turn(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}
void main() {
    vec3 world = turn(iRot, aPos * iSize.xyz) + iPosPick.xyz;
    // Normals scale by the inverse of the size, so squashed shapes keep their shading.
    vNormal = turn(iRot, aNormal / max(abs(iSize.xyz), vec3(1e-4)));
    vWorld = world;
    vColour = iColour;
    vEmissive = iEmissive.rgb * iEmissive.a;
    vPick = iPosPick.w;
    gl_Position = uProj * uView * vec4(world, 1.0);
}
)";

const char* kWorldFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColour;
in vec3 vEmissive;
flat in float vPick;
uniform vec3 uEye;
uniform vec3 uSunDir;
uniform vec3 uSun;
uniform vec3 uAmbient;
uniform vec3 uSky;
uniform vec2 uFog;
uniform vec4 uLightPos[8];
uniform vec4 uLightColour[8];
uniform int uLightCount;
out vec4 fragColour;
void main() {
    vec3 n = normalize(vNormal);
    vec3 toEye = uEye - vWorld;
    // Both sides are lit as the side that faces the eye, so a mesh's winding never matters.
    if (dot(n, toEye) < 0.0) n = -n;
    float sun = max(dot(n, -uSunDir), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    vec3 light = uAmbient * sky + uSun * sun;
    // Lamps, a soft fall-off to nothing at their range; only those in use, as every pixel pays
    // for each one (a day outside has none).
    for (int i = 0; i < uLightCount; ++i) {
        vec3 d = uLightPos[i].xyz - vWorld;
        float r = max(uLightPos[i].w, 0.001);
        float k = clamp(1.0 - length(d) / r, 0.0, 1.0);
        light += uLightColour[i].rgb * (k * k) * (0.35 + 0.65 * max(dot(n, normalize(d)), 0.0));
    }
    vec3 c = vColour.rgb * light + vEmissive;
    float fog = smoothstep(uFog.x, uFog.y, length(toEye));
    fragColour = vec4(mix(c, uSky, fog), vColour.a);
}
)";

const char* kPickFragment = R"(
flat in float vPick;
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColour;
in vec3 vEmissive;
out vec4 fragColour;
void main() {
    int id = int(vPick + 0.5);
    fragColour = vec4(float(id % 256), float((id / 256) % 256), float((id / 65536) % 256), 255.0) / 255.0;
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
    if (vStyle.x < 0.5) {
        float d = texture(uAtlas, vUv).r;
        float w = max(fwidth(d) * 0.7, vStyle.y);
        a = smoothstep(0.5 - w, 0.5 + w, d);
    } else {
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
    if (a <= 0.0) discard;
    fragColour = vec4(c.rgb, c.a * a);
}
)";

std::string header(bool es) {
    return es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
              : "#version 330 core\n";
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

unsigned program(bool es, const char* vs, const char* fs, std::string& why) {
    unsigned v = compile(GL_VERTEX_SHADER, header(es) + vs, why);
    if (!v) return 0;
    unsigned f = compile(GL_FRAGMENT_SHADER, header(es) + fs, why);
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
}

bool Renderer::init(bool es, std::string& why, std::string& warning) {
    worldProgram_.id = program(es, kWorldVertex, kWorldFragment, why);
    if (!worldProgram_.id) return false;
    worldProgram_.locate();
    pickProgram_.id = program(es, kWorldVertex, kPickFragment, why);
    if (!pickProgram_.id) return false;
    pickProgram_.locate();
    uiProgram_.id = program(es, kUiVertex, kUiFragment, why);
    if (!uiProgram_.id) return false;
    uiProgram_.screen = glGetUniformLocation(uiProgram_.id, "uScreen");
    uiProgram_.atlas = glGetUniformLocation(uiProgram_.id, "uAtlas");

    glGenBuffers(1, &instanceVbo_);
    for (int s = 0; s < kShapeCount; ++s) {
        if (static_cast<Shape>(s) == Shape::Mesh) continue;
        std::vector<float> v = unitShape(static_cast<Shape>(s));
        MeshBuffer& m = shapes_[s];
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
        m.vertices = static_cast<int>(v.size() / 6);
    }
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

    if (!font_.load(kFontPath, warning)) {
        // Quads still draw: the atlas is then all white.
    }
    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlas, Font::kAtlas, 0, GL_RED, GL_UNSIGNED_BYTE,
                 font_.atlas().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    ready_ = true;
    return true;
}

void Renderer::shutdown() {
    if (!ready_) return;
    for (Target* t : {&frame_, &picking_}) {
        glDeleteFramebuffers(1, &t->fbo);
        glDeleteRenderbuffers(1, &t->colour);
        glDeleteRenderbuffers(1, &t->depth);
        *t = {};
    }
    for (MeshBuffer& m : shapes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
    }
    for (auto& [key, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
    }
    meshes_.clear();
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteVertexArrays(1, &uiVao_);
    glDeleteBuffers(1, &uiVbo_);
    glDeleteTextures(1, &atlas_);
    glDeleteProgram(worldProgram_.id);
    glDeleteProgram(pickProgram_.id);
    glDeleteProgram(uiProgram_.id);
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
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(meshScratch_.size() * sizeof(float)),
                     meshScratch_.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
        m.vertices = static_cast<int>(meshScratch_.size() / 6);
        it = meshes_.emplace(g.meshKey, m).first;
    }
    it->second.used = frameNo_;
    return &it->second;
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
    size_t bytes = inst.size() * sizeof(DrawInstance);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    if (bytes > instanceCapacity_) {
        instanceCapacity_ = std::max<size_t>(bytes * 2, 64 * 1024);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr,
                     GL_DYNAMIC_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), inst.data());
}

void Renderer::drawWorld(const DrawList& list, const WorldProgram& prog, bool pickPass) {
    glUseProgram(prog.id);
    glUniformMatrix4fv(prog.view, 1, GL_FALSE, list.view().view);
    glUniformMatrix4fv(prog.projection, 1, GL_FALSE, list.view().projection);
    if (!pickPass) {
        const Vec3 e = list.view().eye;
        const DrawLights& l = list.lights();
        glUniform3f(prog.eye, e.x, e.y, e.z);
        glUniform3f(prog.sunDirection, l.sunDirection.x, l.sunDirection.y, l.sunDirection.z);
        glUniform3f(prog.sun, l.sun.r, l.sun.g, l.sun.b);
        glUniform3f(prog.ambient, l.ambient.r, l.ambient.g, l.ambient.b);
        glUniform3f(prog.sky, l.sky.r, l.sky.g, l.sky.b);
        glUniform2f(prog.fog, l.fogStart, l.fogEnd);
        // The shader reads only the lamps in use; the rest of the arrays go black.
        float pos[DrawLights::kMaxLights][4] = {}, colour[DrawLights::kMaxLights][4] = {};
        for (int i = 0; i < l.count; ++i) {
            std::memcpy(pos[i], l.position[i], sizeof pos[i]);
            std::memcpy(colour[i], l.colour[i], sizeof colour[i]);
        }
        glUniform1i(prog.lightCount, l.count);
        glUniform4fv(prog.lightPosition, DrawLights::kMaxLights, &pos[0][0]);
        glUniform4fv(prog.lightColour, DrawLights::kMaxLights, &colour[0][0]);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    for (const DrawGroup& g : list.groups()) {
        if (g.transparent && !pickPass) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        } else {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
        MeshBuffer* m = shapeBuffer(g);
        glBindVertexArray(m->vao);
        pointInstances(g.first);
        glDrawArraysInstanced(GL_TRIANGLES, 0, m->vertices, static_cast<GLsizei>(g.count));
        if (!pickPass) {
            ++counts_.draws;
            counts_.instances += g.count;
            counts_.triangles += static_cast<uint64_t>(m->vertices / 3) * g.count;
        }
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void Renderer::drawUi(const DrawList& list, int width, int height) {
    uiVertices_.clear();
    // As many shapes and letters as a busy screen with an ad over it draws, from the start.
    if (uiVertices_.capacity() == 0) uiVertices_.reserve(static_cast<size_t>(kUiFloats) * 6 * 4096);
    const float wu = font_.whiteU(), wv = font_.whiteV();
    for (const UiDraw& d : list.ui()) {
        if (d.kind == UiDraw::Quad) {
            shapeVertices(uiVertices_, d, wu, wv);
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
    }
    if (uiVertices_.empty()) return;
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
    GLsizei n = static_cast<GLsizei>(uiVertices_.size() / kUiFloats);
    glDrawArrays(GL_TRIANGLES, 0, n);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    ++counts_.draws;
    counts_.triangles += static_cast<uint64_t>(n / 3);
}

void Renderer::draw(const DrawList& list, int width, int height) {
    if (!ready_ || width <= 0 || height <= 0) return;
    ++frameNo_;
    counts_ = {};
    resize(frame_, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, frame_.fbo);
    glViewport(0, 0, width, height);
    const Colour sky = list.lights().sky;
    glClearColor(sky.r, sky.g, sky.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    uploadInstances(list);
    drawWorld(list, worldProgram_, false);
    drawUi(list, width, height);

    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // Meshes of objects that have gone are let go now and then.
    if (frameNo_ % 600 == 0)
        std::erase_if(meshes_, [&](auto& kv) {
            if (frameNo_ - kv.second.used < 600) return false;
            glDeleteVertexArrays(1, &kv.second.vao);
            glDeleteBuffers(1, &kv.second.vbo);
            return true;
        });
}

uint32_t Renderer::pick(const DrawList& list, int width, int height, int x, int y) {
    if (!ready_ || x < 0 || y < 0 || x >= width || y >= height) return 0;
    resize(picking_, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, picking_.fbo);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    uploadInstances(list);
    drawWorld(list, pickProgram_, true);
    uint8_t px[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return static_cast<uint32_t>(px[0]) | static_cast<uint32_t>(px[1]) << 8 |
           static_cast<uint32_t>(px[2]) << 16;
}

bool Renderer::readFrame(std::vector<uint8_t>& rgb, int& width, int& height) {
    if (!frame_.fbo) return false;
    width = frame_.w, height = frame_.h;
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
