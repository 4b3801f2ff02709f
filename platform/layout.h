// The interface's layout: each interface element's rectangle in window pixels for a window
// size, and what the pointer meets at a pixel. Headless, so scripts can ask where a button is
// and tap it without a window.
//
// The interface is designed on a 1920x1080 reference canvas. It is scaled to the window by the
// smaller of the two ratios (window width / 1920, window height / 1080), so the whole design
// fits; the canvas itself then covers the whole window (at another shape than 16:9 it is wider
// or taller than 1920x1080 in reference pixels), so an element anchored to a corner or an edge
// stays at that corner or edge and a centred one stays centred.
//
// Elements are scene objects with a RectTransform, and objects with a text, image or button
// and no RectTransform inside another element (they cover their parent when it carries a
// picture, else take their default size at its centre). An element sits at its anchored
// position moved by its object's local position (x, y in reference pixels), so a tween that
// moves an object's position slides it. Elements are drawn in tree order: later siblings, and
// children, over earlier ones. Where a scene gives no size the element gets one from what it
// carries: a top element, a plain container and a full-screen "black" image cover their parent;
// an image laid on a picture (a toggle's off mark, a bar's fill) covers that picture; a picture
// whose sprite has a natural size (see ui_look.h) takes it; otherwise a button is 320x120, a bar
// 1200x48, an image holding other elements (a panel) 1200x800, any other image 200x200 and a
// text 1000x100.
//
// An element blocks the pointer when it is active in the hierarchy and is a button or a drawn
// image (enabled, alpha above 0, and only its filled part; not the aiming ring on foot, nor a
// caption's backing while it says nothing); the top blocking element under the
// pointer takes it, and what lies under it gets nothing. A picture whose sprite clips (a board
// of pages) shows, and lets the pointer reach, only the part of its elements inside it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ad_layout.h"
#include "platform/math.h"
#include "platform/scene_roots.h"

namespace coal {

class Engine;
class SceneObject;

namespace look {
struct SpriteLook;
}

struct UiElement {
    const SceneObject* obj = nullptr;
    // The look of the picture it draws (an enabled image with some alpha), found once a frame
    // for the layout and the drawing both; null when it draws none or its sprite has no look.
    const look::SpriteLook* look = nullptr;
    float x = 0, y = 0, w = 0, h = 0;  // window pixels, origin top left, y down
    float fill = 1;                    // the drawn part of the width, from the left
    bool shown = false;                // active in the hierarchy
    bool blocks = false;               // shown, and takes the pointer
    int parent = -1;                   // index of the element it lies in, or -1
    // Where it is drawn and met by the pointer: window pixels x0, y0, x1, y1.
    float clip[4] = {-1e9f, -1e9f, 1e9f, 1e9f};
};

// Whole window pixels of an element's rectangle, as scripts print them.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

class Layout {
  public:
    static constexpr Vec2 kReference{1920, 1080};

    // Lays out every interface element of the loaded scenes, active or not (with `shownOnly`
    // only those active in the hierarchy, as drawing needs). Reuses its storage, so a steady
    // frame allocates nothing.
    void update(const Engine& engine, Vec2 window, bool shownOnly = false);

    const std::vector<UiElement>& elements() const { return elements_; }
    // Asks the memory for what the last update read of each element (its object, the parts it
    // carries, its look) ahead of the next one, so that with the caches cold after a frame was
    // drawn those reads come in together rather than one after another. Reads nothing itself.
    void warm() const;
    // The top element that blocks the pointer at window pixel (x, y), or null.
    const UiElement* topAt(float x, float y) const;
    const UiElement* find(const SceneObject& obj) const;
    float scale() const { return scale_; }  // window pixels per reference pixel
    // The ad network's views over the interface, laid out for the same window.
    const AdLayout& ads() const { return ads_; }
    Vec2 window() const { return window_; }

    static PixelRect pixels(const UiElement& e);

  private:
    struct Box {
        float x, y, w, h;  // reference pixels, origin bottom left, y up
    };
    // What an element's sprite and its place in the tree give it, found again only when the
    // element at that place is another object, its sprite's name changed or the scenes' shape
    // did: its sprite's look (a search of the looks by name) and the size it takes where its
    // scene gives none (which reads the objects under it). Kept by the element's place in the
    // list, so a steady frame reads a few dense entries instead.
    struct Memo {
        const SceneObject* obj = nullptr;
        const SceneObject* parent = nullptr;
        const look::SpriteLook* look = nullptr;
        const void* parts[4] = {};  // the object's rectangle, image, text and button
        Vec2 size;
        uint8_t spriteLength = 0;
        bool image = false;
        char sprite[38] = {};  // a longer name is looked up each frame
    };
    void walk(const SceneObject& obj, int parent);
    void gatherTops(const SceneObject& obj);
    const Memo& memo(size_t at, const SceneObject& obj, const SceneObject* parent);
    Box place(const SceneObject& obj, int parent, Vec2 defaultSize) const;

    SceneRoots roots_;
    std::vector<const SceneObject*> tops_;  // the top elements, in tree order
    bool topsFound_ = false;
    std::vector<UiElement> elements_;
    std::vector<Box> boxes_;
    std::vector<Memo> memos_;             // by the element's place in elements_
    std::vector<AdKeepClear> keepClear_;  // the shown elements no ad may cover
    AdLayout ads_;
    bool shownOnly_ = false;
    Vec2 window_{1280, 720};
    float scale_ = 1;
    Box canvas_{0, 0, 1920, 1080};
};

}  // namespace coal
