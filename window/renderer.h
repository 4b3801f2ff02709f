// Draws a prepared frame with OpenGL 3.3 core (or OpenGL ES 3.0: the shaders are the same
// source with another first line). Outside, the sun's shadow map is drawn first, fitted to what
// the eye sees nearby; then the world, one instanced draw call per group of the draw list, lit
// by the sun (with its shadows), the sky's and the ground's light, the lamps, and hazed
// towards the horizon, its faces textured by what they are made of (one texture array, so the
// groups stay one call each), opaque groups nearest first and closed shapes without their far
// sides; the sky with its sun and clouds where nothing was drawn; the particles' sprites in one
// call; and the interface over it all, in one call or, where the budget of calls allows, its
// shapes and its letters apart, layer by layer. The frame goes straight into the window's
// framebuffer; a screenshot draws the last frame again into one of our own, and ids are drawn
// into another for picking.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/display.h"
#include "platform/draw_list.h"
#include "window/bakes.h"
#include "window/font.h"

namespace coal::win {

// Quality (platform/display.h) for the renderer: Low reads a smaller shadow map once a pixel
// and gives textures no relief and the clouds no detail; Auto starts High and drops to Low when
// the first frames of a scene's world take too long, in the first such scene or any later one.
bool parseQuality(std::string_view word, Quality& q);
const char* qualityName(Quality q);

class Renderer {
  public:
    // Starts making the letters and the textures off this thread; needs no GL context, so the
    // window calls it before it opens. init() starts it if nobody has.
    void startBaking() { bakes_.start(); }
    // Without waiting for the textures: frames are drawn with plain surfaces and no clouds until
    // they are made (the game, whose first frame should come soon; its splash has no world).
    // Otherwise init() waits for them, so every frame is drawn the same each run.
    void drawBeforeTextures(bool on) { drawBeforeTextures_ = on; }
    // Needs a current GL context. False with the reason when the shaders do not build.
    bool init(bool es, std::string& why, std::string& warning, Quality quality = Quality::Auto);
    void shutdown();

    // Draws into the frame framebuffer at this size and copies it to the window's.
    void draw(const DrawList& list, int width, int height);
    // The id (DrawInstance::pick) of what the world draws at (x, y), origin top left; 0 for
    // nothing. Draws the list's world again into the picking framebuffer.
    uint32_t pick(const DrawList& list, int width, int height, int x, int y);
    // The last drawn frame, RGB, rows from the top: drawn again from its list, so nothing may
    // have changed the scene since (a screenshot straight after the frame).
    bool readFrame(std::vector<uint8_t>& rgb, int& width, int& height);

    const RenderCounts& counts() const { return counts_; }
    // Low or High: what it draws at now (Auto has settled on one of them).
    Quality quality() const { return high_ ? Quality::High : Quality::Low; }
    void setQuality(Quality q);
    // Auto has not settled yet: the first frames of the scene's world are still being timed.
    bool choosing() const { return asked_ == Quality::Auto && timedFrames_ >= 0; }
    // Another scene has started: auto at High times its first frames too.
    void newScene();

  private:
    struct Target {
        unsigned fbo = 0, colour = 0, depth = 0;
        int w = 0, h = 0;
    };
    struct MeshBuffer {
        unsigned vao = 0, vbo = 0, ebo = 0;
        int vertices = 0;   // corners drawn, three a triangle (indices into the shared ones)
        uint64_t used = 0;  // the frame it was last drawn in
    };
    void resize(Target& t, int w, int h);
    // The frame: the shadows, the world, the interface over it, into `target` (0: the
    // window's own framebuffer).
    void compose(const DrawList& list, int width, int height, unsigned target);
    void uploadInstances(const DrawList& list);
    // The list's instances into sorted_, each opaque group's nearest first.
    void frontToBack(const DrawList& list);
    // Where each program's uniforms are, looked up once when it is linked (-1: not used by it).
    struct WorldProgram {
        unsigned id = 0;
        int view = -1, projection = -1, eye = -1, sunDirection = -1, sun = -1, ambient = -1,
            sky = -1, fog = -1, lightCount = -1, lightPosition = -1, lightColour = -1,
            lightNear = -1, ground = -1, haze = -1, shadowMatrix = -1, shadowOn = -1,
            shadowTexel = -1, shadowPush = -1, surfaces = -1, shadowMap = -1, tiles = -1,
            clouds = -1, seconds = -1, right = -1, up = -1, ahead = -1, veil = -1, shadowMin = -1;
        void locate();
    };
    struct UiProgram {
        unsigned id = 0;
        int screen = -1, atlas = -1;
    };
    enum class Pass { Colour, Pick, Shadow };
    bool buildPrograms(std::string& why);
    void dropPrograms();
    void drawWorld(const DrawList& list, Pass pass);
    // The world's shader in one of its variants (a sum of the k...Variant bits), built the
    // first time a scene needs it; null with the reason if it does not build.
    static constexpr int kSunVariant = 1, kLampsVariant = 2, kBevelVariant = 4;
    const WorldProgram* worldVariant(int variant, std::string& why);
    // The same, saying once on standard error when it cannot be built.
    const WorldProgram* worldProgram(int variant);
    // Instances [first, first + count) of a shape with the program in use, blended (and not
    // writing depth) or not, with only the side of each triangle facing the eye or both.
    void drawGroup(const MeshBuffer& m, uint32_t first, uint32_t count, bool blended,
                   bool nearSide);
    // What the world pass has drawn since the programs were built: a bit for each variant
    // drawn opaque and blended, and one for the sprites.
    static constexpr uint32_t warmBit(int variant, bool blended) {
        return 1u << (variant * 2 + (blended ? 1 : 0));
    }
    static constexpr uint32_t kWarmSprites = 1u << 16;
    void lightUniforms(const DrawList& list, const WorldProgram& program);
    // The lamps that can light what is seen, into the shader's arrays (range as its inverse,
    // and how far from the eye each one's reach begins), in order of that; how many.
    static int seenLamps(const DrawList& list, float position[][4], float colour[][4],
                         float near[]);
    // The sun's shadow map, for a world drawn `worldHeight` pixels high.
    void drawShadows(const DrawList& list, int worldHeight);
    void drawSky(const DrawList& list);
    void drawSprites(const DrawList& list, const DrawGroup& g);
    void makeTextures();
    void uploadTextures();
    void autoQuality(double milliseconds);
    void rebuild();  // the programs and the shadow map for the quality now asked
    void drawUi(const DrawList& list, int width, int height);
    // A dimmer over the whole window (a panel's, a pop-up's) is not drawn as a shape: what it
    // covers is drawn darkened instead, the world in its shaders and the interface under it in
    // its colours, which blends to the same picture without one more pass over every pixel.
    // Each veil is a colour laid over all of it, c -> c * scale + add, so several in turn are
    // one too.
    struct Veil {
        float scale = 1, add[3] = {0, 0, 0};
        Colour over(Colour c) const {
            return {c.r * scale + add[0], c.g * scale + add[1], c.b * scale + add[2], c.a};
        }
        // This one, then `after` over it.
        Veil then(const Veil& after) const {
            Veil v;
            v.scale = scale * after.scale;
            for (int k = 0; k < 3; ++k)
                v.add[k] = add[k] * after.scale + after.add[k];
            return v;
        }
    };
    // The interface's veils in drawing order (veils_[i].at, its index in list.ui()), each with
    // what it and every later one lay over what lies under it; veil_ is all of them, for the
    // world. And the covers (below).
    void findVeils(const DrawList& list, int width, int height);
    struct FoldedVeil {
        size_t at;
        Veil from;  // this veil and every later one
    };
    static constexpr int kMaxVeils = 8;
    FoldedVeil veils_[kMaxVeils];
    int veilCount_ = 0;
    Veil veil_;
    // Where an opaque shape of the interface (a pop-up's card) hides the world, the world is
    // not shaded: the depth there is set nearer than anything before the world is drawn. The
    // largest few, inside their round corners and soft edges, in window pixels.
    struct Cover {
        float x0, y0, x1, y1;
    };
    static constexpr int kMaxCovers = 4;
    Cover covers_[kMaxCovers];
    int coverCount_ = 0;
    // Sets the depth under the covers at the world's size (ww x wh) for a window of
    // width x height.
    void coverWorld(int ww, int wh, int width, int height);
    // The vertices from `from` to the end of uiVertices_ are one element's: noted with where
    // they lie on screen.
    void span(size_t from, bool letters);
    // Sorts the elements into layers of shapes and letters (uiRuns_) if that takes no more
    // than `room` draw calls; otherwise leaves them in one run for the combined shader.
    void layerUi(uint64_t room);
    struct UiSpan {
        size_t from, to;  // floats in uiVertices_
        bool letters;
        int layer;
        float box[4];  // x0, y0, x1, y1
    };
    struct UiRun {
        size_t first, count;  // floats
        bool letters;
    };
    MeshBuffer* shapeBuffer(const DrawGroup& g);
    void pointInstances(uint32_t first);
    // A shape's triangles as shared corners and the indices that make them up.
    static void upload(MeshBuffer& m, const std::vector<float>& vertices);
    static void drawInstances(const MeshBuffer& m, uint32_t count);

    WorldProgram worldPrograms_[8], pickProgram_, shadowProgram_, skyProgram_, spriteProgram_;
    bool worldFailed_[8] = {};
    bool variantWarned_ = false;
    uint32_t warmed_ = 0;
    UiProgram uiProgram_, uiShapes_, uiLetters_;  // both, shapes alone, letters alone
    bool es_ = false;
    bool high_ = true;
    bool stale_ = false;  // the programs are for the other quality (see setQuality)
    Quality asked_ = Quality::Auto;
    int timedFrames_ = 0;
    double timedTotal_ = 0;
    unsigned surfaces_ = 0, clouds_ = 0;
    unsigned shadowFbo_ = 0, shadowMap_ = 0;
    int shadowSize_ = 0;
    float shadowMatrix_[16] = {};
    float shadowPush_ = 0;
    bool shadowOn_ = false;
    unsigned spriteVao_ = 0, spriteVbo_ = 0, skyVao_ = 0;
    MeshBuffer shapes_[kShapeCount];
    std::unordered_map<uint32_t, MeshBuffer> meshes_;
    unsigned instanceVbo_ = 0;
    size_t instanceCapacity_ = 0;
    unsigned uiVao_ = 0, uiVbo_ = 0;
    size_t uiCapacity_ = 0;
    unsigned atlas_ = 0;
    Bakes bakes_;
    bool drawBeforeTextures_ = false, texturesMade_ = false;
    Font font_;
    std::vector<float> uiVertices_, uiSorted_;
    std::vector<UiSpan> uiSpans_;
    std::vector<UiRun> uiRuns_;
    std::vector<float> meshScratch_;
    std::vector<DrawInstance> sorted_;               // the instances as drawn
    std::vector<std::pair<float, uint32_t>> order_;  // a group's, by distance from the eye
    Target frame_, picking_, scaled_;                // frame_: a screenshot's
    const DrawList* last_ = nullptr;                 // the last frame drawn, and its size
    int lastWidth_ = 0, lastHeight_ = 0;
    RenderCounts counts_;
    uint64_t frameNo_ = 0;
    bool ready_ = false;
};

}  // namespace coal::win
