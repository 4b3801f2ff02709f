// What one frame draws, prepared from the scene without touching it: the world's instances
// grouped by shape, the current camera's view, and the interface as quads and texts in drawing
// order. A renderer uploads the instances in one buffer and draws one instanced call per group.
// Preparing a frame reuses the previous frame's storage, so a steady frame allocates nothing.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/chase_camera.h"
#include "platform/layout.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/particle_pool.h"
#include "platform/physics.h"
#include "platform/scene_roots.h"
#include "platform/visual.h"

namespace coal {

class Engine;

// One drawn instance, as the instance buffer holds it (five vec4s).
struct DrawInstance {
    float position[3];
    float pick;  // the object's number in DrawList::objects, from 1 (0: none)
    float rotation[4];
    float size[3];
    float surface;  // the Surface of its faces
    float colour[4];
    float emissive[4];
};
static_assert(sizeof(DrawInstance) == 80);

struct DrawGroup {
    Shape shape = Shape::Box;
    uint32_t meshKey = 0;                          // Shape::Mesh
    const std::vector<Vec3>* triangles = nullptr;  // Shape::Mesh, valid for this frame
    bool transparent = false;                      // drawn after the opaque groups, blended
    // Flakes of the particle effects (dust, smoke, coal), all of them in one group drawn last:
    // soft round sprites facing the eye, each instance's size.x across.
    bool sprites = false;
    uint32_t first = 0, count = 0;  // into DrawList::instances
};

struct DrawView {
    float view[16];        // column-major, world to eye
    float projection[16];  // column-major, eye to clip (OpenGL's -1..1 depth)
    Vec3 eye;
    Quat rotation;                        // the eye's turn (looking along its +Z)
    const SceneObject* camera = nullptr;  // null: the default view
};

// The light the world is drawn in: the scene's sun and sky (see Light) and the point lights
// nearest the eye, at most kMaxLights of them.
struct DrawLights {
    static constexpr int kMaxLights = 8;
    Vec3 sunDirection{-0.35f, -1.0f, 0.45f};  // the way the sunlight travels, normalised
    Colour sun{0.75f, 0.72f, 0.64f, 1};
    Colour ambient{0.36f, 0.38f, 0.44f, 1};
    Colour sky = look::kSky;
    float fogStart = 200, fogEnd = 700;
    float seconds = 0;  // the game's time, for what drifts by itself (clouds)
    int count = 0;
    float position[kMaxLights][4] = {};  // x, y, z, range
    float colour[kMaxLights][4] = {};    // r, g, b (times the intensity), unused
};

// One thing the interface draws, in drawing order. A Quad is a rounded rectangle (radius 0: a
// plain one) filled with its colour, or with a gradient from `colour` at its top to `bottom`
// at its foot, optionally turned about its centre, blurred at its edge by `soft` pixels (for
// shadows and glows) or drawn only as an outline `ring` pixels thick. A Label is text laid out
// in its rectangle. Both are drawn only inside their clip rectangle.
struct UiDraw {
    enum Kind : uint8_t { Quad, Label } kind = Quad;
    float x = 0, y = 0, w = 0, h = 0;  // window pixels, origin top left
    Colour colour;
    std::string_view text;  // Label; points into the scene or a look, valid for this frame
    float textHeight = 0;   // Label: letter height in window pixels
    TextAlign align = TextAlign::Center;
    // Quad.
    bool gradient = false;
    Colour bottom;
    float radius = 0;  // corner radius, window pixels (clamped to half the shorter side)
    float ring = 0;    // > 0: only an outline this thick
    // > 0: the edge, this thick inside the shape, drawn in `border` (the face inside it keeps
    // its colour or gradient), so a framed face costs one shape.
    float borderWidth = 0;
    Colour border;
    float angle = 0;  // radians, clockwise on screen, about the centre
    // Both: how far the edge is blurred, window pixels (a Label's soft edge makes a shadow).
    float soft = 0;
    // Quad: > 0: drawn only on diagonal stripes of this period (pixels), half of it filled.
    float stripes = 0;
    // Drawn only inside this rectangle (window pixels: x0, y0, x1, y1).
    float clip[4] = {-1e9f, -1e9f, 1e9f, 1e9f};

    // A shape in a gradient from `top` to `bottom` (one colour when they are the same).
    static UiDraw quadOf(float x, float y, float w, float h, Colour top, Colour bottom,
                         float radius) {
        UiDraw d;
        d.kind = Quad;
        d.x = x, d.y = y, d.w = w, d.h = h;
        d.colour = top;
        d.bottom = bottom;
        d.gradient = !(top == bottom);
        d.radius = radius;
        return d;
    }
    static UiDraw labelOf(float x, float y, float w, float h, std::string_view text, float height,
                          Colour c, TextAlign align) {
        UiDraw d;
        d.kind = Label;
        d.x = x, d.y = y, d.w = w, d.h = h;
        d.text = text;
        d.textHeight = height;
        d.colour = c;
        d.align = align;
        return d;
    }
};

class DrawList {
  public:
    // Walks the loaded scenes for a window of this size and fills the lists.
    void build(const Engine& engine, Vec2 window);
    // With false, each frame walks every tree afresh and keeps nothing (what the kept trees
    // are checked against).
    void keepStill(bool keep) { keepStill_ = keep; }

    const std::vector<DrawInstance>& instances() const { return instances_; }
    const std::vector<DrawGroup>& groups() const { return groups_; }  // count 0 ones skipped
    const std::vector<const SceneObject*>& objects() const { return objects_; }
    const std::vector<UiDraw>& ui() const { return ui_; }
    const DrawView& view() const { return view_; }
    const DrawLights& lights() const { return lights_; }
    const Layout& layout() const { return layout_; }
    size_t culled() const { return culled_; }

    // The object drawn as instance number `pick` (from 1), or null.
    const SceneObject* picked(uint32_t pick) const {
        return pick >= 1 && pick <= objects_.size() ? objects_[pick - 1] : nullptr;
    }

    // The current camera of the loaded scenes (see Camera), or null.
    static const SceneObject* currentCamera(const Engine& engine);
    // Where a camera's eye is this frame and which way it looks, its rig applied.
    static phys::Pose cameraPose(const Engine& engine, const SceneObject& camera);

  private:
    struct Kept;
    // A kept part seen on its carrier this frame: the carrier's pose is carriers_[carrier].
    struct CarriedSeen {
        const Kept* kept = nullptr;
        uint32_t carrier = 0;
    };
    // A group's instances this frame: those worked out afresh, and the kept ones seen (standing
    // still, or carried), which are written once, straight from where they are kept to the
    // frame's list.
    struct Bucket {
        DrawGroup group;
        std::vector<DrawInstance> items;
        std::vector<const Kept*> kept;
        std::vector<CarriedSeen> carried;
    };
    // What an object takes from the objects above it as the walk goes down.
    struct Above {
        phys::Pose drawn;    // where this frame draws the parent
        bool apart = false;  // drawn elsewhere than the game has it (between steps, moving)
        Vec3 scale{1, 1, 1};
        const SceneObject* named = nullptr;    // what the parent's picks name
        const SceneObject* vehicle = nullptr;  // the nearest vehicle above, and its drawn pose
        phys::Pose vehicleDrawn;
        const Animator* animator = nullptr;
        Vec3 velocity;  // of the nearest moving body above, m/s
    };
    // A value a motion carries from frame to frame (a joint's angle, a spinning part's turn),
    // or what an effect does (the share of a flake it owes, where it threw from last), and
    // since when the object has been drawn without a break.
    struct Memory {
        const SceneObject* obj = nullptr;
        ObjectId id;
        float value = 0, speed = 0;
        uint64_t frame = 0;
        double since = 0, sinceReal = 0;
        Vec3 at;
    };
    // A piece of flat ground seen this frame: its top's middle, its turn about Y, its half
    // size across, what it is made of.
    struct Ground {
        Vec3 top;
        Quat turn;
        float halfX = 0, halfZ = 0;
        Surface surface = Surface::Plain;
    };
    // An effect that throws only over some ground, waiting for the walk to have seen it all.
    struct Waiting {
        const ParticleEffect* fx = nullptr;
        size_t memory = 0;  // into memory_, which may grow as the walk goes on
        phys::Pose drawn;
        float share = 0;
    };
    // What a tree that stands still draws, kept from frame to frame: its instances before
    // culling (each in the group its `bounds` make), the ground it holds, and the objects
    // under it that move or change by themselves (vehicles, bodies, motions, effects, lights),
    // which each frame walks afresh from where the tree left them. Made again only when the
    // tree's top object says something in it changed (Object::drawnEdits) or the scenes' shape
    // did.
    struct Kept {
        DrawInstance instance;  // pick set when it is drawn
        const SceneObject* named = nullptr;
        const std::vector<Vec3>* triangles = nullptr;
        uint32_t meshKey = 0;
        float radius = 0;
        int group = -1;  // into Still::groups, or -1
        Shape shape = Shape::Box;
        bool transparent = false;
    };
    struct KeptGroup {
        Vec3 at;
        float radius = 0;
        int parent = -1;
    };
    struct Live {
        const SceneObject* obj = nullptr;
        Above above;
        int group = -1;    // left out with it when that group is out of view
        int carried = -1;  // what stays put on it, into Still::carried (-1: walked whole)
        // Moved only by its motion (a sway, a bob or a scroll by the clock, a joint or a spin by
        // its animator), where it stands still or on its carrier: drawn from this, its own look
        // among what it carries, without reading the object. `world` is its pose on its carrier
        // when `onCarrier`, else where it stands.
        bool byMotion = false;
        bool onCarrier = false;
        // A wheel at its vehicle's wheel pose `motion.index` (`world`: its pose on its parent).
        bool wheel = false;
        bool hasGround = false;
        float phase = 0, bounds = 0, groundLift = 0;
        ObjectId id;                         // byMotion: what its memory is kept under
        const Animator* animator = nullptr;  // byMotion: its own or the nearest above
        phys::Pose world;
        Motion motion;
        Ground ground;  // its top's middle in its own frame
    };
    // The parts that stay put on an object that changes by itself (a moving body, a wheel, a
    // joint), kept in its own frame and carried along to where each frame draws it; those of
    // its parts that change by themselves are carriers in turn, each hung where it is on its
    // carrier (their Above's pose is in the carrier's frame). Ranges of Still's lists.
    struct Carried {
        uint32_t items = 0, itemsEnd = 0;  // Still::carriedItems
        uint32_t live = 0, liveEnd = 0;    // Still::carriedLive
    };
    // A lamp that stands still: only its light is gathered each frame, from where it stands.
    struct Lamp {
        const Light* light = nullptr;
        Vec3 at;
        int group = -1;
    };
    struct Still {
        const SceneObject* root = nullptr;
        uint32_t edits = 0;
        std::vector<Kept> items;
        std::vector<Lamp> lamps;
        std::vector<KeptGroup> groups;
        std::vector<uint8_t> groupSeen;  // this frame
        std::vector<Ground> ground;
        std::vector<Live> live;
        std::vector<Carried> carried;
        std::vector<Kept> carriedItems;
        std::vector<Live> carriedLive;
        // What each frame reads of the objects it walks afresh (the object and the parts it
        // carries, each so many cache lines long), asked for at the start of the frame.
        struct Read {
            const void* at = nullptr;
            uint32_t bytes = 0;
        };
        std::vector<Read> reads;
    };
    void noteReads(Still& still);
    void warm() const;
    void keep(Still& still, const SceneObject& obj, const Above& above, int group);
    int keepMover(Still& still, const SceneObject& obj, const Above& above, bool itself);
    void keepMotion(Live& l, const SceneObject& obj, const Above& above, const phys::Pose& world,
                    bool onCarrier);
    void keepCarried(Still& still, const SceneObject& obj, const Above& above);
    void drawKept(const Engine& engine, Still& still);
    void drawMover(const Engine& engine, const Still& still, const Live& mover, const Above& above);
    // Where this frame draws the object and what it draws of itself; false when nothing of it
    // or under it is drawn. `here` is what its children take from it.
    bool visit(const SceneObject& obj, const Above& above, Above& here);
    void shapes(const SceneObject& o, const Visual* v, const Above& here, const phys::Pose& world,
                const phys::Pose& drawn, bool drawsItself);
    void walk(const Engine& engine, const SceneObject& obj, const Above& above);
    bool move(const SceneObject& obj, const Visual& v, const Above& above, const phys::Pose& world,
              phys::Pose& drawn);
    // A joint's or a spin's turn this frame, from its memory under (obj, id) and its animator.
    void turn(const SceneObject* obj, ObjectId id, const Motion& m, const Animator* a,
              phys::Pose& drawn);
    void limb(const SceneObject& named, const Visual& v, const Above& above,
              const phys::Pose& world, const phys::Pose& drawn);
    void particles(const SceneObject& obj, const ParticleEffect& fx, const Above& above,
                   const phys::Pose& drawn);
    void emit(const ParticleEffect& fx, Memory& mem, const phys::Pose& drawn, float share);
    void throwOne(const ParticleEffect& fx, Vec3 from, Quat turn, float age);
    Surface groundUnder(Vec3 at) const;
    float timedScale(const SceneObject& obj, const Motion& m, Vec3& shift);
    void gatherLight(const Light& l, Vec3 at);
    Memory& memory(const SceneObject& obj);
    // The same, `fresh` when the object was not drawn the frame before (just shown).
    Memory& memory(const SceneObject& obj, bool& fresh);
    // The same for an object not read this frame, by the id it was kept with.
    Memory& memory(const SceneObject* obj, ObjectId id, bool& fresh);
    bool inView(Vec3 at, float radius) const;
    void add(const SceneObject& obj, Shape shape, uint32_t meshKey,
             const std::vector<Vec3>* triangles, const phys::Pose& pose, Vec3 size, Colour colour,
             Colour emissive, float radius, Surface surface);
    void addSprite(Vec3 at, float size, Colour colour, float seed);
    Bucket& bucketFor(Shape shape, uint32_t meshKey, bool transparent);
    void place(Bucket& bucket, const SceneObject& obj, const DrawInstance& d);
    void buildUi(const Engine& engine);

    std::vector<Bucket> buckets_;
    int shapeBucket_[kShapeCount][2] = {};  // the bucket of a plain shape, opaque and see-through,
                                            // from 1 (0: none yet)
    int spriteBucket_ = 0;                  // the particles' bucket, from 1 (0: none yet)
    std::vector<Memory> memory_;
    std::vector<phys::Pose> carriers_;  // where this frame draws each carrier met
    ParticlePool pool_{2048};
    std::vector<Ground> ground_;
    std::vector<Waiting> waiting_;
    uint32_t throws_ = 0;  // flakes thrown, for each one's own direction
    double lastTime_ = -1, realTime_ = 0, lastRealTime_ = -1;
    float gameStep_ = 0, realStep_ = 0;  // what this frame covers, seconds
    DrawLights lights_;
    float lightDistance_[DrawLights::kMaxLights] = {};
    bool sunFound_ = false;
    double time_ = 0;
    float delta_ = 0, fixedStep_ = 0.02f;
    uint64_t frame_ = 0;
    struct LastView {
        bool had = false;
        phys::Pose eye;
        float fov = 60, zNear = 0.3f, zFar = 1000;
    } lastView_;
    Quat billboard_;
    ChaseRig rig_;
    double rigTime_ = 0;
    std::vector<DrawInstance> instances_;
    std::vector<DrawGroup> groups_;
    std::vector<const SceneObject*> objects_;
    std::vector<UiDraw> ui_;
    DrawView view_{};
    Layout layout_;
    SceneRoots roots_;
    std::vector<Still> still_;  // one a root that draws in the world, in the roots' order
    size_t stillRoots_ = 0;     // of still_ in use
    bool keepStill_ = true;
    Still* keeping_ = nullptr;         // while a tree is kept: where add() puts what it would draw
    Still* keepingCarried_ = nullptr;  // the same, for the parts a carrier keeps
    std::vector<Live> pending_;        // a carrier's parts that change by themselves, waiting
    int keptGroup_ = -1;
    float frustum_[6][4] = {};
    float blend_ = 1;
    uint64_t step_ = 0;
    size_t culled_ = 0;
};

}  // namespace coal
