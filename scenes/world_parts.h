// The world, built from shapes: the pieces the level builders dress their objects with, and the
// scenery round them. The scenery is solid: each building, wall, pole, trunk, fence, rock, heap
// and hill has a static collider of the shape it is drawn with, made by the same call from the
// same numbers, headless too; only its look waits for an engine that is drawn. Call the scenery
// functions in a headless run and a drawn one alike, at the same place, so that both meet the
// same colliders in the same order. The dressing functions (vehicles, markers, lamps) add looks
// only: call them after a builder has made its own objects, so that looks come after the
// children the game counts, and only for an engine that is drawn (Engine::drawn).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine.h"
#include "scenes/vehicle_looks.h"

namespace coal::game {

// The colours of the world, in one place.
namespace paint {
inline constexpr Colour kGrass{0.38f, 0.47f, 0.27f, 1};
inline constexpr Colour kDirt{0.55f, 0.45f, 0.32f, 1};
inline constexpr Colour kGravel{0.56f, 0.54f, 0.50f, 1};
inline constexpr Colour kAsphalt{0.23f, 0.23f, 0.25f, 1};
inline constexpr Colour kTrack{0.47f, 0.39f, 0.28f, 1};
inline constexpr Colour kLine{0.92f, 0.90f, 0.82f, 1};
inline constexpr Colour kRock{0.34f, 0.31f, 0.28f, 1};
inline constexpr Colour kCaveFloor{0.22f, 0.20f, 0.18f, 1};
inline constexpr Colour kCoal{0.13f, 0.13f, 0.15f, 1};
inline constexpr Colour kSteel{0.55f, 0.57f, 0.60f, 1};
inline constexpr Colour kDarkSteel{0.20f, 0.21f, 0.23f, 1};
inline constexpr Colour kTyre{0.09f, 0.09f, 0.10f, 1};
inline constexpr Colour kGlass{0.55f, 0.72f, 0.85f, 0.45f};
inline constexpr Colour kTimber{0.46f, 0.32f, 0.18f, 1};
inline constexpr Colour kWhite{0.88f, 0.88f, 0.86f, 1};
inline constexpr Colour kSafety{0.96f, 0.72f, 0.08f, 1};  // machine yellow
inline constexpr Colour kRed{0.72f, 0.14f, 0.12f, 1};
inline constexpr Colour kOrange{0.90f, 0.45f, 0.10f, 1};
inline constexpr Colour kSkin{0.86f, 0.66f, 0.52f, 1};
inline constexpr Colour kOveralls{0.18f, 0.27f, 0.48f, 1};
inline constexpr Colour kLeaves{0.22f, 0.40f, 0.18f, 1};
inline constexpr Colour kBark{0.36f, 0.26f, 0.17f, 1};
inline constexpr Colour kLamp{1.0f, 0.86f, 0.55f, 1};
inline constexpr Colour kHeadlamp{1.0f, 0.96f, 0.80f, 1};
inline constexpr Colour kTaillamp{0.95f, 0.10f, 0.06f, 1};
}  // namespace paint

// A piece of `parent`'s look: picking it names the parent.
SceneObject* part(Engine& e, SceneObject* parent, Shape shape, Vec3 at, Vec3 size, Colour colour,
                  Quat turn = {});
// The same, glowing with light of its own.
SceneObject* glow(Engine& e, SceneObject* parent, Shape shape, Vec3 at, Vec3 size, Colour colour);
// A piece of scenery with a name of its own.
SceneObject* piece(Engine& e, SceneObject* parent, const char* name, Shape shape, Vec3 at,
                   Vec3 size, Colour colour, Quat turn = {});
// A piece of scenery that a vehicle meets: a static collider of its shape (boxes that fill a
// cylinder or an ellipsoid), and where drawn its look.
SceneObject* solid(Engine& e, SceneObject* parent, const char* name, Shape shape, Vec3 at,
                   Vec3 size, Colour colour, Quat turn = {});
// The same, drawn as a piece of `parent`'s look (picking it names the parent).
SceneObject* solidPart(Engine& e, SceneObject* parent, Shape shape, Vec3 at, Vec3 size,
                       Colour colour, Quat turn = {});
// A collider of this shape and size on `o`, centred at `center` in its frame.
void collideAs(SceneObject* o, Shape shape, Vec3 size, Vec3 center = {});
// An empty object holding scenery that lies within `bounds` metres of `at`, so the whole group
// is skipped while it is out of view.
SceneObject* group(Engine& e, SceneObject* parent, const char* name, Vec3 at, float bounds);

// A turn about Y by degrees.
Quat yaw(float degrees);
// A colour darker (k < 1) or lighter.
Colour shade(Colour c, float k);
// What a face of this colour is made of: the palette's grass, dirt, gravel, asphalt, rock, coal,
// timber and tyres (also made lighter or darker with shade()) are those; any other solid
// colour is painted steel, and a see-through one plain.
Surface surfaceOf(Colour colour);

// Steady pseudo-random numbers, so a level looks the same every time it loads.
struct Dice {
    uint32_t s;
    float next() {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>((s >> 8) & 0xffff) / 65536.0f;
    }
    float range(float lo, float hi) { return lo + (hi - lo) * next(); }
};

// -- cameras -------------------------------------------------------------------------------

// A camera behind `target`'s heading, looking ahead over it.
SceneObject* chaseCamera(Engine& e, SceneObject* parent, SceneObject* target);
// Makes a cut-scene's camera glide from `from` to `to` over `seconds` after it becomes active,
// looking from `lookFrom` to `lookTo` (both in its parent's frame).
void shot(SceneObject* cam, Vec3 from, Vec3 to, Vec3 lookFrom, Vec3 lookTo, float seconds);

// Dust thrown up behind the rear wheels while the vehicle moves.
void wheelDust(Engine& e, SceneObject* v, Colour colour);

// Lamps on the vehicle that light its way (in the cave).
void headlights(Engine& e, SceneObject* v, float z, float y);

// A load of coal heaped in a bed or on the ground, filling `obj` (whose scale may size it).
void coalLoad(Engine& e, SceneObject* obj, Vec3 size);

// Fuel drums standing in a cluster of four on `obj`, on a floor `floor` metres above its
// origin (below it when negative). Sized by their own shapes, so `obj` loses any scale.
void fuelDrums(Engine& e, SceneObject* obj, float floor);

// -- course markers --------------------------------------------------------------------------

// The gate a checkpoint is drawn as: two solid posts either side of the road (headless too)
// and, where drawn, a banner across it and a glowing band on the ground.
void checkpointGate(Engine& e, SceneObject* cp);

// An arrow pointing along its object's +Z, bobbing, for the way-point arrow over a vehicle.
void pointerArrow(Engine& e, SceneObject* arrow, float length);
// An arrow hanging over something, pointing down at it, bobbing.
void downArrow(Engine& e, SceneObject* arrow);

// Footprints: each step of a trail an oval print, left and right in turn.
void footprints(SceneObject* trail);

// -- scenery -----------------------------------------------------------------------------------
// Roads, yards and patches are flat and drawn only; everything else here is solid.

// A road along a course: straight between points, round the corners where it turns into the
// next column, from a run-up before the first point to a run-out after the last.
void roadAlong(Engine& e, SceneObject* parent, const std::vector<Vec3>& points, Vec3 start,
               float width, Colour surface, bool markings);
// One straight stretch of road between two points on the ground.
void road(Engine& e, SceneObject* parent, Vec3 from, Vec3 to, float width, Colour surface,
          bool markings);
// A flat patch of ground (a yard, a field) of this colour.
void patch(Engine& e, SceneObject* parent, Vec3 at, Vec2 size, Colour colour, float yawDeg = 0);

SceneObject* building(Engine& e, SceneObject* parent, const char* name, Vec3 at, Vec3 size,
                      Colour walls, Colour roof, float yawDeg = 0);
void tree(Engine& e, SceneObject* parent, Vec3 at, float height, bool windy);
void rock(Engine& e, SceneObject* parent, Vec3 at, float size, Colour colour);
void lampPost(Engine& e, SceneObject* parent, Vec3 at, bool lit);
void flag(Engine& e, SceneObject* parent, Vec3 at, Colour colour, bool windy);
void fence(Engine& e, SceneObject* parent, Vec3 from, Vec3 to);
// The way a vehicle drives along a course: from a run-up before the first point along each
// column, out past its end by kTurnOut metres and round into the next, to a run-out after the
// last. The road is laid along it and the countryside kept clear of it.
inline constexpr float kTurnOut = 22;
std::vector<Vec3> courseWay(const std::vector<Vec3>& points, Vec3 start);
// The banks of earth round a level's square, `half` metres out from its middle each way, that
// hold a vehicle driven off across country.
void banks(Engine& e, SceneObject* parent, float half, Colour colour);
// Ground that rises into hills round a square of flat ground `flat` metres from its middle
// out to `outer`: one mesh, its foot under the level's own ground, first a berm over the banks
// (which stand 12 m further out) and then rolling hills. Only a look: the banks and the hills'
// own colliders are what stops a vehicle.
void terrain(Engine& e, SceneObject* parent, uint32_t seed, float flat, float outer);
// The terrain's height at (x, z) from the square's middle.
float terrainHeight(float x, float z, uint32_t seed, float flat);
// Hills rising round a level's square, and trees and rocks scattered clear of its roads.
void countryside(Engine& e, SceneObject* parent, uint32_t seed, bool windy,
                 const std::vector<Vec3>& keepClear);
// A heap of coal or dirt on the ground.
void heap(Engine& e, SceneObject* parent, Vec3 at, Vec3 size, Colour colour);

// -- the cave ----------------------------------------------------------------------------------

// A tunnel of rock along Z from `from` to `to`, `width` wide and `height` high, with timber
// frames along it and a lamp on every other frame.
// An end left open joins the tunnel to a hall built on from there.
void tunnel(Engine& e, SceneObject* parent, Vec3 from, Vec3 to, float width, float height,
            uint32_t seed, bool closedFrom = true, bool closedTo = true);
// A mine lamp at `at`: bracket and bulb, and the light it gives. The glow and the light go on
// `lightObject` when given (an object at the lamp's place that a switch turns off), else on an
// object of the lamp's own.
SceneObject* mineLamp(Engine& e, SceneObject* parent, Vec3 at, SceneObject* lightObject);

// -- the sky -----------------------------------------------------------------------------------

// The sun and sky of a scene: a day for the surface, darkness for the mine.
void daylight(Engine& e, SceneObject* world);
void underground(Engine& e, SceneObject* world);
// The ground's look: its collider's box, in this colour.
void dressGround(SceneObject* ground, Colour colour);

}  // namespace coal::game
