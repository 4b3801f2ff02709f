#include "window/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "window/shapes.h"

namespace coal::win {

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kInstanceFloats = sizeof(DrawInstance) / sizeof(float);
constexpr int kUiFloats = 8;  // x, y, u, v, r, g, b, a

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
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColour;
void main() {
    vUv = aUv;
    vColour = aColour;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uAtlas;
out vec4 fragColour;
void main() {
    fragColour = vec4(vColour.rgb, vColour.a * texture(uAtlas, vUv).r);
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

void setView(unsigned prog, const DrawView& v) {
    glUniformMatrix4fv(glGetUniformLocation(prog, "uView"), 1, GL_FALSE, v.view);
    glUniformMatrix4fv(glGetUniformLocation(prog, "uProj"), 1, GL_FALSE, v.projection);
}

void quadVertices(std::vector<float>& out, float x0, float y0, float x1, float y1, float u0,
                  float v0, float u1, float v1, const Colour& c) {
    const float q[6][4] = {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1},
                           {x0, y0, u0, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}};
    for (const auto& p : q)
        out.insert(out.end(), {p[0], p[1], p[2], p[3], c.r, c.g, c.b, c.a});
}

}  // namespace

bool Renderer::init(bool es, std::string& why, std::string& warning) {
    worldProgram_ = program(es, kWorldVertex, kWorldFragment, why);
    if (!worldProgram_) return false;
    pickProgram_ = program(es, kWorldVertex, kPickFragment, why);
    if (!pickProgram_) return false;
    uiProgram_ = program(es, kUiVertex, kUiFragment, why);
    if (!uiProgram_) return false;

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
    for (int a = 0; a < 3; ++a)
        glEnableVertexAttribArray(static_cast<GLuint>(a));
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, kUiFloats * 4, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kUiFloats * 4, reinterpret_cast<void*>(8));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, kUiFloats * 4, reinterpret_cast<void*>(16));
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
    glDeleteProgram(worldProgram_);
    glDeleteProgram(pickProgram_);
    glDeleteProgram(uiProgram_);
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

void Renderer::drawWorld(const DrawList& list, unsigned prog, bool pickPass) {
    glUseProgram(prog);
    setView(prog, list.view());
    if (!pickPass) {
        const Vec3 e = list.view().eye;
        const DrawLights& l = list.lights();
        glUniform3f(glGetUniformLocation(prog, "uEye"), e.x, e.y, e.z);
        glUniform3f(glGetUniformLocation(prog, "uSunDir"), l.sunDirection.x, l.sunDirection.y,
                    l.sunDirection.z);
        glUniform3f(glGetUniformLocation(prog, "uSun"), l.sun.r, l.sun.g, l.sun.b);
        glUniform3f(glGetUniformLocation(prog, "uAmbient"), l.ambient.r, l.ambient.g, l.ambient.b);
        glUniform3f(glGetUniformLocation(prog, "uSky"), l.sky.r, l.sky.g, l.sky.b);
        glUniform2f(glGetUniformLocation(prog, "uFog"), l.fogStart, l.fogEnd);
        // The shader reads only the lamps in use; the rest of the arrays go black.
        float pos[DrawLights::kMaxLights][4] = {}, colour[DrawLights::kMaxLights][4] = {};
        for (int i = 0; i < l.count; ++i) {
            std::memcpy(pos[i], l.position[i], sizeof pos[i]);
            std::memcpy(colour[i], l.colour[i], sizeof colour[i]);
        }
        glUniform1i(glGetUniformLocation(prog, "uLightCount"), l.count);
        glUniform4fv(glGetUniformLocation(prog, "uLightPos"), DrawLights::kMaxLights, &pos[0][0]);
        glUniform4fv(glGetUniformLocation(prog, "uLightColour"), DrawLights::kMaxLights,
                     &colour[0][0]);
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
    const float wu = font_.whiteU(), wv = font_.whiteV();
    for (const UiDraw& d : list.ui()) {
        if (d.kind == UiDraw::Quad) {
            quadVertices(uiVertices_, d.x, d.y, d.x + d.w, d.y + d.h, wu, wv, wu, wv, d.colour);
            continue;
        }
        if (!font_.loaded() || d.textHeight <= 0) continue;
        // Greedy word wrap inside the element's width; the block is centred vertically.
        const float hgt = d.textHeight, lineGap = hgt * 1.15f, pad = hgt * 0.25f;
        const float room = std::max(d.w - 2 * pad, hgt);
        std::string_view rest = d.text;
        int lines = 0;
        auto nextLine = [&](std::string_view s, std::string_view& line) {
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
        float y = d.y + (d.h - lineGap * static_cast<float>(lines)) / 2 + (lineGap - hgt) / 2 +
                  hgt * font_.ascent();
        for (std::string_view s = rest, line; !s.empty(); y += lineGap) {
            s = nextLine(s, line);
            float w = font_.width(line, hgt);
            float x = d.align == TextAlign::Left    ? d.x + pad
                      : d.align == TextAlign::Right ? d.x + d.w - pad - w
                                                    : d.x + (d.w - w) / 2;
            font_.layout(line, x, y, hgt, [&](const GlyphQuad& q) {
                quadVertices(uiVertices_, q.x0, q.y0, q.x1, q.y1, q.u0, q.v0, q.u1, q.v1, d.colour);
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
    glUseProgram(uiProgram_);
    glUniform2f(glGetUniformLocation(uiProgram_, "uScreen"), static_cast<float>(width),
                static_cast<float>(height));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glUniform1i(glGetUniformLocation(uiProgram_, "uAtlas"), 0);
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
