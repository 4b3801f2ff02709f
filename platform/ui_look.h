// The interface's pictures. The game ships no image files: every sprite an interface image
// names is drawn from rounded shapes, gradients, letters and a few symbol glyphs, as described
// here. A look also gives the sprite's natural size, which an element takes when its scene
// gives it none (as a picture's own pixel size would). Headless: the layout reads the sizes,
// the draw list turns a look into shapes for the renderer.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/math.h"
#include "platform/visual.h"

namespace coal::look {

enum class Style : uint8_t {
    Flat,        // one rounded shape in the face gradient
    Candy,       // a raised button: soft shadow, a darker lip under the face, a gloss on top
    Glass,       // a see-through button over the world: dark face, light rim
    Card,        // a panel: shadow, rim, face, and a header band holding the caption
    Modal,       // a dimmer over the whole element with a card of `card` size at its centre
    Track,       // a bar's sunk frame
    Stripes,     // a bar's fill, striped
    Meter,       // a bar with its own track: the track full width, the striped fill over it
    Switch,      // a settings switch: a pill with its knob at one end and the caption at the other
    Lock,        // a veil over a locked button with a padlock
    Board,       // a sunk board; what it holds is drawn (and touched) only inside it
    Badge,       // a round emblem with the icon large in it
    Background,  // a full-screen gradient with a hazard band along its foot
    Pedal,       // a ribbed foot pedal
    Reticle,     // the small ring at the centre of the view on foot
    Caption,     // a backing for its own object's text, drawn only while the text says something
};

// The shapes drawn as icons that no letter of the font gives.
enum class Icon : uint8_t { None, Glyphs, Pause, Padlock };

// A radius this negative means "half the shorter side": a pill, or a disc when square.
inline constexpr float kPill = -1;

// One piece of a Background look's skyline, in silhouette on the band at the look's foot, drawn
// in order. `at` is a point across the element's width (0 left, 1 right); the rest is in
// reference pixels, so the skyline keeps its shape at any window size.
struct SkylinePiece {
    enum Kind : uint8_t {
        Heap,   // the top of a wide disc standing out of the ground: `size` is {its width as a
                // fraction of the element's, how high it rises}, its middle at `at`
        Block,  // a rounded block whose top left is `offset` from the point `at` on the ground
                // (+y up), `size` big, tilted by `angle` radians; a ring `ring` thick when given
    };
    Kind kind = Block;
    float at = 0;
    Vec2 offset, size;
    float radius = 0, angle = 0, ring = 0;
    Colour colour{0, 0, 0, 1};
};

struct SpriteLook {
    std::string_view name;
    Style style = Style::Flat;
    Vec2 size;  // natural size on the reference canvas; {0, 0}: the layout's default
    Colour top{1, 1, 1, 1}, bottom{1, 1, 1, 1};  // the face, top to bottom
    Colour rim{0, 0, 0, 0};  // the lip of a raised button, the rim of a card, a switch's knob
    float radius = 0;        // reference pixels, or kPill
    Icon icon = Icon::None;
    std::string_view glyphs;    // Icon::Glyphs: UTF-8 letters drawn as the icon
    std::string_view caption;   // words on it (a card's header)
    float captionSize = 52;     // letter height, reference pixels
    Colour ink{1, 1, 1, 1};     // icon and caption
    bool captionBelow = false;  // the caption under the shape instead of on it
    Vec2 card;                  // Modal: the card's size
    std::string_view body;      // Card, Modal: words under the header
    float dim = 0;              // Modal: how dark the dimmer is (its alpha)
    bool band = false;          // Card, Modal: the header band even without a caption (a text
                                // of the scene's own sits in it)
    bool on = false;            // Switch: the knob at the right end, caption left
    std::span<const SkylinePiece> skyline;  // Background: what stands on its foot
};

// The game's looks, handed over once at start-up, before the first frame is laid out; they must
// outlive every engine. Until then no sprite has a look.
void setSpriteLooks(std::span<const SpriteLook> looks);

// The look of a sprite, or null for a name no look is given for (drawn as a plain shape in a
// colour of its own, see spriteColour).
const SpriteLook* spriteLook(std::string_view sprite);

// Whether a picture of this sprite shows only what lies inside it of the elements it holds.
inline bool clipsChildren(const SpriteLook* l) {
    return l && l->style == Style::Board;
}

}  // namespace coal::look
