// What things look like, as plain data: the shapes the world is drawn with, colours, text
// alignment, and the fallbacks used where a scene says nothing about an object's look. Headless:
// the window's renderer reads these; nothing here knows how they are drawn.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/math.h"

namespace coal {

struct Colour {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Colour&, const Colour&) = default;
    Colour operator*(const Colour& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
};

// The shapes an object can be drawn as. Each is a unit shape centred on the origin and scaled
// by the visual's size: a box of 1x1x1; a cylinder standing along Y, 1 across and 1 high; a
// capsule standing along Y, 1 across and 2 high (so size {0.7, 0.9, 0.7} is a standing figure
// 1.8 high); a sphere of diameter 1; a plane of 1x1 lying in XZ facing +Y; a wedge whose top
// slopes down from the back (-Z, full height) to the front (+Z), a ramp. A mesh is the visual's
// own triangles, in the object's frame, scaled only by the object's scale.
enum class Shape : uint8_t { Box, Cylinder, Sphere, Capsule, Plane, Wedge, Mesh };
inline constexpr int kShapeCount = 7;
const char* shapeName(Shape s);

// What a shape's face is made of: the renderer gives each its own texture made by code (grain,
// stones, ribs, planks) over the shape's colour, which stays the face's average colour, and its
// own shine. Plain is the colour alone.
enum class Surface : uint8_t {
    Plain,
    Grass,
    Dirt,
    Gravel,
    Asphalt,
    Rock,
    Concrete,
    Corrugated,  // ribbed sheet metal: sheds, roofs
    Coal,
    Paint,  // painted steel: bodies, frames, machines
    Wood,
    Rubber,
};
inline constexpr int kSurfaceCount = 12;

enum class TextAlign : uint8_t { Left, Center, Right };

// Every triangle mesh (a mesh visual's or a mesh collider's) gets its own key once, so a
// renderer can keep its vertex buffer while the mesh lives and never compare the vertices.
uint32_t nextMeshKey();

namespace look {

// Colours for objects that have no visual of their own: solid colliders are drawn in this.
inline constexpr Colour kCollider{0.50f, 0.49f, 0.46f, 1};
inline constexpr Colour kWheel{0.10f, 0.10f, 0.11f, 1};
inline constexpr Colour kSky{0.55f, 0.70f, 0.86f, 1};

// A sprite's colour before the scenes give sprites real pictures: a few names the interface
// uses everywhere get their usual colours (black fades, dark panels, green play), any other
// name a steady colour of its own, so two different sprites are told apart on screen.
Colour spriteColour(std::string_view sprite);

// The size an interface element gets on the 1920x1080 reference canvas when its scene gives
// it none (see Layout for which elements fill their parent instead).
inline constexpr Vec2 kButtonSize{320, 120};
inline constexpr Vec2 kPanelSize{1200, 800};
inline constexpr Vec2 kBarSize{1200, 48};
inline constexpr Vec2 kImageSize{200, 200};
inline constexpr Vec2 kTextSize{1000, 100};
inline constexpr float kTextHeight = 48;  // reference-canvas pixels

}  // namespace look

}  // namespace coal
