// Pieces that several scene builders put together the same way.
#pragma once

#include "platform/engine.h"
#include "scenes/level_build.h"

namespace coal::game {

class GameController;

// Creates the ad manager's scene object ("AdsManager") with its default scene values; the
// first scene calls it while it is built.
SceneObject* addAdsNetwork(Engine& e);

// The anchor of a level's objects: its local origin is the level's square of ground.
SceneObject* anchor(LevelBuild& b, const char* name);

// A group of the level's scenery, its origin at the level's square of ground: under the level's
// own scenery root, which is active only when this level is the one being played (a level
// scene holds several levels, and loads again for each one played), and which ends in banks
// round the square that hold a vehicle driven off across country.
SceneObject* levelScenery(LevelBuild& b, const char* name, bool cave = false);

// ---------------------------------------------------------------------------------------------
// The interface. Sizes and positions are reference-canvas pixels (1920x1080, +y up).

// The game's name, in the front end's titles.
inline constexpr Colour kTitleColour{1.00f, 0.80f, 0.30f, 1};

// Places an element: its point `anchor` of the parent (0,0 bottom left, 1,1 top right) plus
// `at`, at its own point `pivot`, `size` big ({0, 0}: its picture's natural size).
RectTransform& place(SceneObject* o, Vec2 anchor, Vec2 at, Vec2 size = {},
                     Vec2 pivot = {0.5f, 0.5f});

// An on-screen button at a position from the parent's centre, at its picture's natural size,
// its click bound to an operation when given.
SceneObject* uiButton(Engine& e, SceneObject* parent, const char* name, const char* sprite,
                      Vec2 at = {}, Binding click = {});

// An image laid over the whole of its parent, shown or hidden.
SceneObject* uiPanel(Engine& e, SceneObject* parent, const char* name, const char* sprite,
                     bool active);

// A line (or a few wrapped lines) of text in a box at a position from the parent's centre.
SceneObject* uiLabel(Engine& e, SceneObject* parent, const char* name, std::string_view text,
                     Vec2 at, Vec2 size, float letters, Colour colour = {1, 1, 1, 1},
                     TextAlign align = TextAlign::Center);

// The front end's backdrop over the whole of its parent: drawn first, under everything.
SceneObject* uiBackdrop(Engine& e, SceneObject* parent);

// A full-screen black image, hidden until a fade shows it.
SceneObject* fader(Engine& e, SceneObject* parent, const char* name, float alpha = 1);

// The completion pop-up's row: main menu, restart and next.
void popUpButtons(Engine& e, SceneObject* popUp, GameController& controller);

// On foot: the text that says what the player looks at, on a backing shown only while it says
// something, below the small ring that marks the centre of the view.
SceneObject* footPrompt(Engine& e, SceneObject* parent, const char* name);

// Where a level's own action sits: on foot the button the prompt offers ("get in", "wear"),
// low in the middle; at work (digging, mining) above the pedals.
inline constexpr Vec2 kFootActionAt{0, -390};
SceneObject* workButton(Engine& e, SceneObject* parent, const char* name, const char* sprite,
                        Binding click = {});

// The driving controls of `vehicle`, the same in every level that drives: an accelerator, a
// brake that reverses, steer-left and steer-right, whose press and release hold and let go of
// that input. `name` names the panel that holds them.
SceneObject* drivingControls(Engine& e, SceneObject* parent, const char* name,
                             SceneObject* vehicle);

// The four wheels of every vehicle, in the vehicle's frame: front pair first.
extern const Vec3 kWheels[4];

// How a kind of vehicle drives: its pull, its speeds forwards and backwards, its brakes.
enum class Handling : uint8_t {
    Truck,      // the fuel truck: quick off the mark, about 80 km/h flat out
    Dumper,     // the loaded dumper: heavier, about 58 km/h
    Excavator,  // on its tracks at a walking pace
    Miner,      // the mining machine, slower still
};

// Sets the pull, speeds, brake and steering of that kind on a vehicle's description.
void applyHandling(phys::VehicleDesc& d, Handling h);

struct VehicleSpec {
    const char* name;
    const char* tag;
    Vec3 at;
    float yawDeg;
    float mass;
    Vec3 chassis;
    // Held kinematic until the level's start releases the body; otherwise it stands on its
    // wheels with the controller disabled (the levels whose start only enables the controller).
    // The engine puts the wheels on first either way, so a held vehicle still drives once
    // released.
    bool kinematic;
    Handling handling = Handling::Truck;
};

// A drivable vehicle on its four wheels: body, box chassis and a disabled controller. Children
// added to it afterwards (and their colliders) belong to its body.
SceneObject* vehicle(Engine& e, SceneObject* parent, const VehicleSpec& s);

// The course that a vehicle is put back on when it has gone over or off the level (its
// checkpoints in driving order); without one it is put back where it started.
void recoverAlong(SceneObject* vehicle, const ObjArray& course);

// One checkpoint of a course: a trigger volume 8 x 4 x 8 standing on the ground, tagged so
// that the way-point arrow finds it; only a course's first checkpoint starts active.
SceneObject* checkpoint(Engine& e, SceneObject* parent, Vec3 at, bool first);

}  // namespace coal::game
