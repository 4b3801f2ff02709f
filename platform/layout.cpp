#include "platform/layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine.h"
#include "platform/ui_look.h"

namespace coal {

namespace {

bool carriesPicture(const SceneObject& o) {
    return o.image || o.button;
}

bool isBar(const Image& img) {
    const std::string& s = img.sprite.name;
    return s == "bar_frame" || s == "bar_fill" || s == "progress";
}

bool holdsElements(const SceneObject& o) {
    for (const SceneObject* c : o.children())
        if (c->rect || c->text || c->image || c->button) return true;
    return false;
}

// The size the element takes when its scene gives none; {0, 0} means it covers its parent.
// `l` is its sprite's look.
Vec2 defaultSize(const SceneObject& o, const SceneObject* parent, const look::SpriteLook* l) {
    if (!parent) return {};
    if (!o.text && !o.image && !o.button) return {};
    if (o.image && o.image->sprite.name == "black") return {};
    if (l && l->size.x > 0) return l->size;
    if (o.image && !o.button && carriesPicture(*parent)) return {};
    if (o.button) return look::kButtonSize;
    if (o.image && isBar(*o.image)) return look::kBarSize;
    if (o.image && holdsElements(o)) return look::kPanelSize;
    if (o.image) return look::kImageSize;
    return look::kTextSize;
}

}  // namespace

void Layout::update(const Engine& engine, Vec2 window, bool shownOnly) {
    window_ = window;
    shownOnly_ = shownOnly;
    scale_ = std::min(window.x / kReference.x, window.y / kReference.y);
    if (!(scale_ > 0)) scale_ = 1;
    canvas_ = {0, 0, window.x / scale_, window.y / scale_};
    elements_.clear();
    boxes_.clear();
    keepClear_.clear();
    // Only the trees that hold interface elements, and in them only from their top elements
    // down, which are gathered again only when the scenes' shape changed.
    if (roots_.refresh(engine) || !topsFound_) {
        memos_.clear();
        tops_.clear();
        for (const SceneRoots::Root& r : roots_.roots())
            if (r.ui) gatherTops(*r.obj);
        topsFound_ = true;
    }
    for (const SceneObject* top : tops_)
        walk(*top, -1);
    ads_.update(engine.ads(), window, &keepClear_);
}

const Layout::Memo& Layout::memo(size_t at, const SceneObject& o, const SceneObject* parent) {
    if (at >= memos_.size()) memos_.resize(at + 1);
    Memo& m = memos_[at];
    const std::string* name = o.image ? &o.image->sprite.name : nullptr;
    if (m.obj == &o && m.image == (name != nullptr) &&
        (!name || (name->size() == m.spriteLength && name->size() < sizeof m.sprite &&
                   std::memcmp(name->data(), m.sprite, name->size()) == 0)))
        return m;
    m.obj = &o;
    m.parent = parent;
    m.image = name != nullptr;
    m.look = name ? look::spriteLook(*name) : nullptr;
    m.parts[0] = o.rect.get();
    m.parts[1] = o.image.get();
    m.parts[2] = o.text.get();
    m.parts[3] = o.button.get();
    m.size = defaultSize(o, parent, m.look);
    // A name too long to keep never matches, so it is looked up again each frame.
    m.spriteLength = name ? static_cast<uint8_t>(std::min<size_t>(name->size(), 255)) : 0;
    if (name && name->size() < sizeof m.sprite)
        std::memcpy(m.sprite, name->data(), name->size());
    else if (name)
        m.obj = nullptr;
    return m;
}

void Layout::warm() const {
    // Only addresses kept here are asked for (a prefetch never faults, even for an object freed
    // since): nothing is read through them.
    const size_t n = std::min(memos_.size(), elements_.size());
    for (size_t i = 0; i < n; ++i) {
        const Memo& m = memos_[i];
        const char* o = reinterpret_cast<const char*>(m.obj);
        if (!o) continue;
        for (size_t at = 0; at < sizeof(SceneObject); at += 64)
            __builtin_prefetch(o + at, 0, 2);
        for (const void* p : m.parts)
            if (p) __builtin_prefetch(p, 0, 2);
        if (m.look) {
            __builtin_prefetch(m.look, 0, 2);
            __builtin_prefetch(reinterpret_cast<const char*>(m.look) + 64, 0, 2);
        }
    }
}

Layout::Box Layout::place(const SceneObject& o, int parent, Vec2 fallback) const {
    const Box& p = parent >= 0 ? boxes_[static_cast<size_t>(parent)] : canvas_;
    const SceneObject* parentObj =
        parent >= 0 ? elements_[static_cast<size_t>(parent)].obj : nullptr;
    Vec2 amin{0.5f, 0.5f}, amax{0.5f, 0.5f}, pivot{0.5f, 0.5f}, at, size;
    if (o.rect) {
        amin = o.rect->anchorMin;
        amax = o.rect->anchorMax;
        pivot = o.rect->pivot;
        at = o.rect->anchoredPosition;
        size = o.rect->size;
    }
    // Moved by its object's local position and those of the plain objects between it and the
    // element it lies in (a page of buttons slides by its position).
    for (const SceneObject* a = &o; a && a != parentObj; a = a->parent()) {
        at.x += a->position.x;
        at.y += a->position.y;
    }
    bool point = amin == amax;
    if (point && (size.x <= 0 || size.y <= 0)) {
        size = fallback;
        if (size.x <= 0) {
            // Covers its parent.
            amin = {0, 0};
            amax = {1, 1};
            size = {};
        }
    }
    auto axis = [](float lo, float span, float aMin, float aMax, float piv, float off, float add,
                   float& start, float& length) {
        float a = lo + span * aMin, b = lo + span * aMax;
        length = b - a + add;
        start = a + (b - a) * piv + off - length * piv;
    };
    Box box{};
    axis(p.x, p.w, amin.x, amax.x, pivot.x, at.x, size.x, box.x, box.w);
    axis(p.y, p.h, amin.y, amax.y, pivot.y, at.y, size.y, box.y, box.h);
    return box;
}

// An element stands in another only below a RectTransform, so the highest objects that have
// one are where the elements start.
void Layout::gatherTops(const SceneObject& o) {
    if (o.destroyed) return;
    if (o.rect) {
        tops_.push_back(&o);
        return;
    }
    for (const SceneObject* c : o.children())
        gatherTops(*c);
}

void Layout::walk(const SceneObject& o, int parent) {
    if (o.destroyed || (shownOnly_ && !o.activeInHierarchy())) return;
    bool element = o.rect || (parent >= 0 && (o.text || o.image || o.button));
    int self = parent;
    if (element) {
        const SceneObject* parentObj =
            parent >= 0 ? elements_[static_cast<size_t>(parent)].obj : nullptr;
        const Memo& m = memo(elements_.size(), o, parentObj);
        Box b = place(o, parent, m.size);
        UiElement e;
        e.obj = &o;
        e.parent = parent;
        e.x = b.x * scale_;
        e.y = window_.y - (b.y + b.h) * scale_;
        e.w = b.w * scale_;
        e.h = b.h * scale_;
        e.shown = o.activeInHierarchy();
        bool picture = o.image && o.image->enabled && o.image->alpha > 0;
        e.fill = o.image ? o.image->fill : 1.0f;
        // A mark over the view (the aiming ring) and a caption's backing with nothing to say
        // are no obstacle: a drag from them still turns the view.
        const look::SpriteLook* l = picture ? m.look : nullptr;
        e.look = l;
        const bool seeThrough =
            l && (l->style == look::Style::Reticle ||
                  (l->style == look::Style::Caption && (!o.text || o.text->text.empty())));
        e.blocks = e.shown && ((picture && !seeThrough) || o.button);
        if (parent >= 0) std::copy_n(elements_[static_cast<size_t>(parent)].clip, 4, e.clip);
        if (picture && look::clipsChildren(l)) {
            e.clip[0] = std::max(e.clip[0], e.x), e.clip[1] = std::max(e.clip[1], e.y);
            e.clip[2] = std::min(e.clip[2], e.x + e.w), e.clip[3] = std::min(e.clip[3], e.y + e.h);
        }
        if (e.shown && o.rect && o.rect->keepClearOfAds) keepClear_.push_back({e.x, e.y, e.w, e.h});
        self = static_cast<int>(elements_.size());
        elements_.push_back(e);
        boxes_.push_back(b);
    }
    for (const SceneObject* c : o.children())
        walk(*c, self);
}

const UiElement* Layout::topAt(float x, float y) const {
    for (size_t i = elements_.size(); i-- > 0;) {
        const UiElement& e = elements_[i];
        if (!e.blocks) continue;
        // A button takes its whole rectangle; a bare image only the part it draws.
        float w = e.obj->button ? e.w : e.w * e.fill;
        if (x < e.clip[0] || x >= e.clip[2] || y < e.clip[1] || y >= e.clip[3]) continue;
        if (x >= e.x && x < e.x + w && y >= e.y && y < e.y + e.h) return &e;
    }
    return nullptr;
}

const UiElement* Layout::find(const SceneObject& obj) const {
    for (const UiElement& e : elements_)
        if (e.obj == &obj) return &e;
    return nullptr;
}

PixelRect Layout::pixels(const UiElement& e) {
    auto r = [](float v) { return static_cast<int>(std::lround(v)); };
    int x0 = r(e.x), y0 = r(e.y);
    return {x0, y0, r(e.x + e.w) - x0, r(e.y + e.h) - y0};
}

}  // namespace coal
