// The interface half of the draw list: every shown element of the layout, in drawing order,
// turned into rounded shapes and labels, each picture by its sprite's look (ui_look.h).
#include <algorithm>
#include <cmath>

#include "platform/draw_list.h"
#include "platform/engine.h"
#include "platform/ui_look.h"

namespace coal {

namespace {

using look::Icon;
using look::SpriteLook;
using look::Style;

constexpr Colour kShadow{0, 0, 0, 0.40f};
constexpr Colour kDisabled{0.62f, 0.62f, 0.64f, 0.80f};     // a button that cannot be pressed
constexpr Colour kPressed{0.78f, 0.78f, 0.80f, 1};          // a button held down: darker,
constexpr float kPressedShrink = 0.06f;                     // a little smaller,
constexpr Colour kPressedRing{1.00f, 0.80f, 0.30f, 0.90f};  // and ringed
constexpr Colour kStar{1.00f, 0.80f, 0.22f, 1};

Colour withAlpha(Colour c, float a) {
    c.a *= a;
    return c;
}

// Light letters get a shadow under them so they read on any face.
bool light(Colour c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b > 0.6f;
}

// Puts one element's shapes into the list: everything tinted by the image's colour and alpha,
// everything clipped to the element's clip.
class Painter {
  public:
    Painter(std::vector<UiDraw>& out, const UiElement& e, Colour tint, float scale)
        : out_(out), e_(e), tint_(tint), s_(scale) {}

    float px(float reference) const { return reference * s_; }
    float clipBottom() const { return e_.clip[3]; }
    float radius(float r, float w, float h) const { return r < 0 ? std::min(w, h) / 2 : px(r); }

    UiDraw& quad(float x, float y, float w, float h, Colour top, Colour bottom, float radius) {
        UiDraw d = UiDraw::quadOf(x, y, w, h, top * tint_, bottom * tint_, radius);
        d.gradient = !(top == bottom);  // as the look asked, whatever the tint makes of it
        std::copy_n(e_.clip, 4, d.clip);
        out_.push_back(d);
        return out_.back();
    }
    UiDraw& quad(float x, float y, float w, float h, Colour c, float radius) {
        return quad(x, y, w, h, c, c, radius);
    }
    // A face in its gradient inside an edge `width` thick in `edge`.
    UiDraw& framed(float x, float y, float w, float h, Colour top, Colour bottom, float radius,
                   Colour edge, float width) {
        UiDraw& d = quad(x, y, w, h, top, bottom, radius);
        d.border = edge * tint_;
        d.borderWidth = width;
        return d;
    }
    // A blurred copy under a shape, lower by `drop`. Under a tall shape only its foot shows,
    // so only the foot is drawn.
    void shadow(float x, float y, float w, float h, float radius, float drop, float blur,
                Colour c = kShadow) {
        const float foot = 2 * radius + 2 * blur + drop;
        if (h > 2 * foot) y += h - foot, h = foot;
        quad(x, y + drop, w, h, c, radius).soft = blur;
    }
    void label(float x, float y, float w, float h, std::string_view text, float height, Colour c,
               TextAlign align = TextAlign::Center, bool shadowed = false) {
        if (text.empty() || height <= 0) return;
        UiDraw d = UiDraw::labelOf(x, y, w, h, text, height, c, align);
        std::copy_n(e_.clip, 4, d.clip);
        if (shadowed) {
            UiDraw sh = d;
            sh.y += height * 0.07f;
            sh.colour = withAlpha(Colour{0, 0, 0, 0.55f}, c.a) * Colour{1, 1, 1, tint_.a};
            sh.soft = height * 0.08f;
            out_.push_back(sh);
        }
        d.colour = c * tint_;
        out_.push_back(d);
    }

  private:
    std::vector<UiDraw>& out_;
    const UiElement& e_;
    Colour tint_;
    float s_;
};

// The glass of a raised face: a light band over its upper part.
void gloss(Painter& p, float x, float y, float w, float h, float r) {
    const float inset = std::max(r * 0.25f, p.px(6));
    p.quad(x + inset, y + p.px(4), w - 2 * inset, std::min(h * 0.46f, p.px(110)), {1, 1, 1, 0.30f},
           {1, 1, 1, 0.04f}, std::max(r - inset, 0.0f));
}

void pauseIcon(Painter& p, float cx, float cy, float size, Colour ink) {
    const float bw = size * 0.26f, bh = size, gap = size * 0.22f;
    p.quad(cx - gap / 2 - bw, cy - bh / 2, bw, bh, ink, bw * 0.3f);
    p.quad(cx + gap / 2, cy - bh / 2, bw, bh, ink, bw * 0.3f);
}

void padlock(Painter& p, float cx, float cy, float size, Colour ink) {
    const float bw = size * 0.86f, bh = size * 0.64f;
    const float bodyTop = cy - bh / 2 + size * 0.16f;
    // The shackle: an outline whose lower half the body hides.
    const float sw = size * 0.56f, sh = size * 0.74f, t = size * 0.13f;
    p.quad(cx - sw / 2, bodyTop - sh * 0.62f, sw, sh, ink, sw / 2).ring = t;
    p.quad(cx - bw / 2, bodyTop, bw, bh, ink, size * 0.12f);
    const Colour hole{0.10f, 0.11f, 0.13f, 1};
    const float k = size * 0.16f;
    p.quad(cx - k / 2, bodyTop + bh * 0.26f, k, k, hole, k / 2);
    p.quad(cx - k * 0.2f, bodyTop + bh * 0.26f + k * 0.6f, k * 0.4f, bh * 0.34f, hole, k * 0.2f);
}

// A look's icon centred at (cx, cy), `size` high.
void icon(Painter& p, const SpriteLook& l, float cx, float cy, float size, Colour ink) {
    switch (l.icon) {
        case Icon::None:
            return;
        case Icon::Glyphs:
            p.label(cx - size * 4, cy - size / 2, size * 8, size, l.glyphs, size, ink,
                    TextAlign::Center, light(ink));
            return;
        case Icon::Pause:
            pauseIcon(p, cx, cy, size * 0.8f, ink);
            return;
        case Icon::Padlock:
            padlock(p, cx, cy, size, ink);
            return;
    }
}

// A Background look's skyline on the ground line `ground` of an element `w` wide from `x`.
void skyline(Painter& p, std::span<const look::SkylinePiece> pieces, float x, float ground,
             float w) {
    const float s = p.px(1);
    for (const look::SkylinePiece& k : pieces) {
        const float at = x + w * k.at;
        if (k.kind == look::SkylinePiece::Heap) {
            // Cut off at the ground.
            const float rise = p.px(k.size.y), half = w * k.size.x / 2;
            const float r = (half * half + rise * rise) / (2 * rise);
            p.quad(at - r, ground - rise, 2 * r, 2 * r, k.colour, r).clip[3] = ground;
            continue;
        }
        UiDraw& d = p.quad(at + k.offset.x * s, ground - k.offset.y * s, k.size.x * s, k.size.y * s,
                           k.colour, k.radius * s);
        d.angle = k.angle;
        if (k.ring > 0) d.ring = k.ring * s;
    }
}

void card(Painter& p, const SpriteLook& l, float x, float y, float w, float h) {
    const float r = p.radius(l.radius, w, h), rimW = p.px(5);
    p.shadow(x, y, w, h, r, p.px(16), p.px(30), {0, 0, 0, 0.55f});
    p.framed(x, y, w, h, l.top, l.bottom, r, l.rim, rimW);
    const float fx = x + rimW, fy = y + rimW, fw = w - 2 * rimW, fh = h - 2 * rimW;
    const float fr = std::max(r - rimW, 0.0f);
    float below = fy;
    if (!l.caption.empty() || l.band) {
        // The header band: the face's top in the rim's colour, hazard stripes under it.
        const float band = p.px(116);
        const float bandEnd = std::min(p.clipBottom(), fy + band);
        // Its rounded top is the face's; a shape only a corner taller than the band, cut
        // straight at the band's foot, keeps the blended pixels few.
        p.quad(fx, fy, fw, std::min(band + fr, fh), l.rim, fr).clip[3] = bandEnd;
        p.quad(fx, fy, fw, band * 0.5f, {1, 1, 1, 0.16f}, {1, 1, 1, 0.02f}, fr).clip[3] = bandEnd;
        p.quad(fx, fy + band, fw, p.px(12), {0.10f, 0.10f, 0.10f, 1}, 0);
        p.quad(fx, fy + band, fw, p.px(12), l.rim, 0).stripes = p.px(30);
        p.label(fx, fy, fw, band, l.caption, p.px(l.captionSize), l.ink, TextAlign::Center,
                light(l.ink));
        below = fy + band + p.px(12);
    }
    if (l.icon != Icon::None) {
        const float size = p.px(118);
        icon(p, l, x + w / 2, below + p.px(30) + size / 2, size, kStar);
        below += p.px(30) + size;
    }
    if (!l.body.empty())
        p.label(fx + p.px(70), below + p.px(24), fw - p.px(140), p.px(190), l.body, p.px(42),
                {0.92f, 0.93f, 0.95f, 1});
}

void paint(Painter& p, const SpriteLook& l, const UiElement& e, float fill) {
    const float x = e.x, y = e.y, w = e.w, h = e.h;
    const float r = p.radius(l.radius, w, h);
    switch (l.style) {
        case Style::Flat:
        case Style::Caption:
            p.quad(x, y, w * fill, h, l.top, l.bottom, r);
            break;
        case Style::Candy: {
            const float lip = std::clamp(h * 0.07f, p.px(5), p.px(12));
            const float fh = h - lip;
            p.shadow(x, y, w, h, r, p.px(6), p.px(12));
            // The lip shows only under the face's foot: on a tall face only the foot is drawn.
            const float lipH = fh > 3 * r + lip ? 2 * r + lip : fh;
            p.quad(x, y + lip + fh - lipH, w, lipH, l.rim, r);
            p.quad(x, y, w, fh, l.top, l.bottom, r);
            gloss(p, x, y, w, fh, r);
            if (l.captionBelow) {
                icon(p, l, x + w / 2, y + fh / 2, fh * 0.56f, l.ink);
                const float ch = p.px(l.captionSize);
                p.label(x - w, y + h + p.px(8), w * 3, ch * 1.3f, l.caption, ch, {1, 1, 1, 1},
                        TextAlign::Center, true);
            } else if (l.caption.empty()) {
                icon(p, l, x + w / 2, y + fh / 2, fh * 0.56f, l.ink);
            } else {
                const float ch = std::min(p.px(l.captionSize), fh * 0.5f);
                // A tall button (a level's card) carries its caption near the top.
                const bool tall = h > w;
                // Clear of a pill's round ends, where letters would look squeezed.
                const float in = tall ? 0 : std::min(r * 0.4f, w * 0.1f);
                p.label(x + in, tall ? y + p.px(24) : y, w - 2 * in, tall ? ch * 1.6f : fh,
                        l.caption, ch, l.ink, TextAlign::Center, light(l.ink));
            }
            break;
        }
        case Style::Glass:
            p.shadow(x, y, w, h, r, p.px(4), p.px(10), {0, 0, 0, 0.25f});
            p.framed(x, y, w, h, l.top, l.bottom, r, l.rim, std::max(p.px(4), 1.5f));
            icon(p, l, x + w / 2, y + h / 2, h * 0.46f, l.ink);
            break;
        case Style::Card:
            card(p, l, x, y, w, h);
            break;
        case Style::Modal:
            if (l.dim > 0) p.quad(x, y, w, h, {0, 0, 0, l.dim}, 0);
            card(p, l, x + (w - p.px(l.card.x)) / 2, y + (h - p.px(l.card.y)) / 2, p.px(l.card.x),
                 p.px(l.card.y));
            break;
        case Style::Track:
            p.framed(x, y, w, h, l.top, l.bottom, r, l.rim, std::max(p.px(3), 1.0f));
            break;
        case Style::Stripes:
        case Style::Meter: {
            float fx = x, fy = y, fw = w, fh = h, fr = r;
            if (l.style == Style::Meter) {
                p.quad(x, y, w, h, l.rim, r);
                const float in = p.px(6);
                fx += in, fy += in, fw -= 2 * in, fh -= 2 * in, fr = std::max(r - in, 0.0f);
            }
            fw *= fill;
            if (fw <= 0) break;
            p.quad(fx, fy, fw, fh, l.top, l.bottom, fr);
            p.quad(fx, fy, fw, fh, {1, 1, 1, 0.20f}, {1, 1, 1, 0}, fr).stripes = p.px(36);
            p.quad(fx + fr * 0.5f, fy + fh * 0.12f, std::max(fw - fr, 0.0f), fh * 0.3f,
                   {1, 1, 1, 0.35f}, {1, 1, 1, 0.05f}, fh * 0.15f);
            break;
        }
        case Style::Switch: {
            const bool on = l.on;
            p.quad(x, y, w, h, l.top, l.bottom, r);
            p.quad(x, y, w, h * 0.5f, {0, 0, 0, 0.18f}, {0, 0, 0, 0}, r);  // sunk
            const float k = h - p.px(16);
            const float kx = on ? x + w - p.px(8) - k : x + p.px(8);
            p.shadow(kx, y + p.px(8), k, k, k / 2, p.px(3), p.px(5));
            p.quad(kx, y + p.px(8), k, k, l.rim, {0.85f, 0.86f, 0.88f, 1}, k / 2);
            const float tx = on ? x + p.px(10) : x + p.px(8) + k;
            p.label(tx, y, w - k - p.px(18), h, l.caption, p.px(l.captionSize), l.ink,
                    TextAlign::Center, true);
            break;
        }
        case Style::Lock: {
            // A dimmed card under a dark disc holding the padlock, so the lock reads at once
            // and the number still shows which level it is.
            p.quad(x, y, w, h, l.top, l.bottom, r);
            const float size = std::min(w, h) * 0.24f, disc = size * 2.2f;
            const float cx = x + w / 2, cy = y + h / 2;
            p.shadow(cx - disc / 2, cy - disc / 2, disc, disc, disc / 2, p.px(6), p.px(14));
            p.framed(cx - disc / 2, cy - disc / 2, disc, disc, {0.16f, 0.18f, 0.22f, 0.96f},
                     {0.09f, 0.10f, 0.12f, 0.96f}, disc / 2, {0.40f, 0.42f, 0.46f, 1},
                     std::max(p.px(4), 1.5f));
            padlock(p, cx, cy, size, {0.86f, 0.88f, 0.92f, 1});
            break;
        }
        case Style::Board:
            p.quad(x, y, w, h, l.top, l.bottom, r);
            break;
        case Style::Badge: {
            const float d = std::min(w, h), cx = x + w / 2, cy = y + h / 2;
            p.quad(cx - d * 0.75f, cy - d * 0.75f, d * 1.5f, d * 1.5f, withAlpha(l.top, 0.30f),
                   d * 0.75f)
                .soft = d * 0.25f;
            const float in = d * 0.05f;
            p.framed(cx - d / 2, cy - d / 2, d, d, l.top, l.bottom, d / 2, l.rim, in);
            p.quad(cx - d / 2 + 2.2f * in, cy - d / 2 + 2.2f * in, d - 4.4f * in, d - 4.4f * in,
                   withAlpha(l.rim, 0.5f), d / 2)
                .ring = std::max(in * 0.35f, 1.0f);
            icon(p, l, cx, cy + d * 0.02f, d * 0.5f, l.rim);
            break;
        }
        case Style::Background: {
            // One full-screen gradient, warm at the top where the titles sit: a soft glow would
            // cost the software renderer twice the screen in blended pixels every frame.
            p.quad(x, y, w, h, l.top, l.bottom, 0);
            const float band = p.px(34);
            skyline(p, l.skyline, x, y + h - band, w);
            p.quad(x, y + h - band - p.px(6), w, p.px(6), {0, 0, 0, 0.5f}, 0);
            p.quad(x, y + h - band, w, band, {0.10f, 0.10f, 0.11f, 1}, 0);
            p.quad(x, y + h - band, w, band, {0.96f, 0.66f, 0.10f, 1}, 0).stripes = p.px(70);
            break;
        }
        case Style::Pedal: {
            p.shadow(x, y, w, h, r, p.px(6), p.px(14));
            p.framed(x, y, w, h, l.top, l.bottom, r, {0.52f, 0.55f, 0.60f, 0.92f},
                     std::max(p.px(3), 1.0f));
            // Ribs across the plate, and a coloured strip saying which pedal it is.
            const float rx = x + w * 0.16f, rw = w * 0.68f, rh = p.px(12);
            const float capH = p.px(l.captionSize) * 1.5f;
            const float top = y + p.px(30), room = h - p.px(30) - capH - p.px(10);
            const int ribs = std::max(2, static_cast<int>(room / p.px(34)));
            for (int i = 0; i < ribs; ++i)
                p.quad(rx, top + room * (static_cast<float>(i) + 0.5f) / static_cast<float>(ribs),
                       rw, rh, {0.06f, 0.07f, 0.08f, 0.9f}, rh / 2);
            p.quad(x + w * 0.25f, y + p.px(10), w * 0.5f, p.px(8), l.rim, p.px(4));
            p.label(x, y + h - capH - p.px(6), w, capH, l.caption, p.px(l.captionSize), l.ink,
                    TextAlign::Center, true);
            break;
        }
        case Style::Reticle: {
            const float d = std::min(w, h);
            p.quad(x, y, d, d, {0, 0, 0, 0.35f}, d / 2).ring = std::max(p.px(7), 2.0f);
            p.quad(x, y, d, d, l.top, d / 2).ring = std::max(p.px(4), 1.5f);
            break;
        }
    }
}

}  // namespace

void DrawList::buildUi(const Engine& engine) {
    ui_.clear();
    // Room for a busy screen with an ad over it from the first frame, so an ad or a panel that
    // shows up later does not grow the list in the middle of play.
    if (ui_.capacity() < 2048) ui_.reserve(2048);
    const float s = layout_.scale();
    const std::vector<UiElement>& elements = layout_.elements();
    auto drawnPicture = [](const SceneObject& o) {
        return o.image && o.image->enabled && o.image->alpha > 0;
    };
    const float W = layout_.window().x, H = layout_.window().y;
    for (const UiElement& e : elements) {
        if (!e.shown) continue;
        // Wholly outside the window or its clip (a page off the board), by more than any of its
        // shapes reaches past it: nothing of it would be kept below, so it is not painted.
        const float reach = std::max(e.w, e.h) + 64 * s;
        if (e.x + e.w + reach <= std::max(e.clip[0], 0.0f) ||
            e.x - reach >= std::min(e.clip[2], W) ||
            e.y + e.h + reach <= std::max(e.clip[1], 0.0f) || e.y - reach >= std::min(e.clip[3], H))
            continue;
        const SceneObject& o = *e.obj;
        const bool picture = drawnPicture(o);
        const SpriteLook* look = e.look;
        const bool silent =
            look && look->style == Style::Caption && (!o.text || o.text->text.empty());
        if (picture && !silent) {
            Colour tint = o.image->colour;
            tint.a *= o.image->alpha;
            if (o.button && !o.button->interactable) tint = tint * kDisabled;
            // Held down: pushed in, so a thumb on a pedal or a steering button sees it take.
            const bool pressed = o.button && o.button->held && o.button->interactable;
            UiElement at = e;
            if (pressed) {
                tint = tint * kPressed;
                at.x += e.w * kPressedShrink / 2, at.y += e.h * kPressedShrink / 2;
                at.w -= e.w * kPressedShrink, at.h -= e.h * kPressedShrink;
            }
            Painter p(ui_, at, tint, s);
            if (pressed) {
                const float r = look ? p.radius(look->radius, at.w, at.h) : 0;
                UiDraw& ring = p.quad(at.x - p.px(6), at.y - p.px(6), at.w + p.px(12),
                                      at.h + p.px(12), kPressedRing, r + p.px(6));
                ring.ring = p.px(5);
                ring.colour = kPressedRing, ring.bottom = kPressedRing;
            }
            if (look) {
                paint(p, *look, at, at.fill);
            } else {
                // A sprite without a look: a plain shape in a colour of its own.
                p.quad(at.x, at.y, at.w * at.fill, at.h, look::spriteColour(o.image->sprite.name),
                       std::min(at.w, at.h) * 0.12f);
            }
        }
        const Text* text = o.text.get();
        std::string_view label;
        if (text) {
            label = text->text;
        } else if (o.button && !(look && (look->icon != Icon::None || !look->caption.empty()))) {
            // A button with neither a text nor a look that says what it does shows its name.
            bool child = false;
            for (const SceneObject* c : o.children())
                child = child || c->text != nullptr;
            if (!child) {
                label = o.name;
                if (label.size() > 3 && label.substr(label.size() - 3) == "Btn")
                    label.remove_suffix(3);
            }
        }
        if (label.empty()) continue;
        // Letters straight over the world or a background get a shadow; on a panel or a
        // button they need none.
        auto onFace = [&](const UiElement& holder) {
            if (!drawnPicture(*holder.obj)) return false;
            return !holder.look || holder.look->style != Style::Background;
        };
        const bool onPicture =
            onFace(e) || (e.parent >= 0 && onFace(elements[static_cast<size_t>(e.parent)]));
        Painter p(ui_, e, {1, 1, 1, 1}, s);
        const float height = text ? text->size * s : std::min(e.h * 0.4f, 40 * s);
        const Colour colour = text ? text->colour : Colour{1, 1, 1, 1};
        p.label(e.x, e.y, e.w, e.h, label, height, colour, text ? text->align : TextAlign::Center,
                !onPicture && light(colour));
    }
    // A touch screen's walk stick, over the game's interface and under the ads.
    engine.walkStick().draw(ui_);
    // The ads are the SDK's own views, over everything the game draws.
    layout_.ads().draw(ui_);
    // What lies wholly outside the window or its clip (the pages off the board) is left out.
    std::erase_if(ui_, [&](const UiDraw& d) {
        float g = d.kind == UiDraw::Quad ? d.soft + 1 : 0;
        if (d.angle != 0) g += std::max(d.w, d.h) / 2;
        const float x0 = std::max(d.clip[0], 0.0f), y0 = std::max(d.clip[1], 0.0f);
        const float x1 = std::min(d.clip[2], W), y1 = std::min(d.clip[3], H);
        return d.x + d.w + g <= x0 || d.x - g >= x1 || d.y + d.h + g <= y0 || d.y - g >= y1;
    });
}

}  // namespace coal
