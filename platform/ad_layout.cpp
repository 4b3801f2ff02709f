/*
 * Turns the network's current banners and full-screen ad into rectangles in window pixels, draws
 * them as test creatives and decides which pointer presses belong to them. update rebuilds the
 * element list, and drawing and hit tests then read it, so it must run before them whenever the
 * network or the window changes. The list is in paint order, which is why hits are searched from
 * its end. Sizes start in points and are scaled by the one factor points_. AdPointer carries the
 * state of a press over to its release.
 */
#include "platform/ad_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/draw_list.h"
#include "platform/layout.h"

namespace coal {

namespace {

// The test creatives, in the network's own plain style, so they read as ads and not as the
// game's interface: light paper, a made-up product picture, a blue button, the yellow flag.
constexpr Colour kBannerFill{0.95f, 0.95f, 0.92f, 1};
constexpr Colour kBannerText{0.22f, 0.22f, 0.26f, 1};
constexpr Colour kBannerGrey{0.42f, 0.44f, 0.48f, 1};
constexpr Colour kBannerEdge{0.78f, 0.79f, 0.82f, 1};
constexpr Colour kScreenFill{0.07f, 0.08f, 0.11f, 1};
constexpr Colour kScreenText{0.92f, 0.92f, 0.95f, 1};
constexpr Colour kCloseFill{0.30f, 0.30f, 0.34f, 1};
constexpr Colour kAdBlue{0.10f, 0.45f, 0.91f, 1};
constexpr Colour kAdFlag{0.98f, 0.74f, 0.02f, 1};

// The SDK's sizes in points; a smart banner spans the screen at the height the SDK picks for
// the screen's height.
Vec2 bannerPoints(ads::BannerSize size, Vec2 screen) {
    switch (size) {
        case ads::BannerSize::Standard:
            return {320, 50};
        case ads::BannerSize::Smart:
            // The limits are inclusive and in points: a screen 400 high gets a 32 point strip, one
            // of 720 gets 50, and a higher one 90.
            return {screen.x, screen.y <= 400 ? 32.0f : screen.y <= 720 ? 50.0f : 90.0f};
        case ads::BannerSize::MediumRectangle:
            return {300, 250};
    }
    // Reached only by a value outside the enumerators; it is treated as a standard banner.
    return {320, 50};
}

// The top-left corner of a view of `size` at `position` on a screen of `screen`, in points.
Vec2 placed(ads::Position position, Vec2 size, Vec2 screen) {
    // A 320x50 view at Bottom of a 1280x720 screen lands at (480, 670). A view wider than the
    // screen gets a negative centre and hangs over both sides equally.
    const float left = 0, centre = (screen.x - size.x) / 2, right = screen.x - size.x;
    const float top = 0, middle = (screen.y - size.y) / 2, bottom = screen.y - size.y;
    switch (position) {
        case ads::Position::Top:
            return {centre, top};
        case ads::Position::Bottom:
            return {centre, bottom};
        case ads::Position::TopLeft:
            return {left, top};
        case ads::Position::TopRight:
            return {right, top};
        case ads::Position::BottomLeft:
            return {left, bottom};
        case ads::Position::BottomRight:
            return {right, bottom};
        case ads::Position::Center:
            return {centre, middle};
    }
    return {centre, top};
}

const char* kindWord(ads::Kind kind) {
    switch (kind) {
        case ads::Kind::Banner:
            return "banner";
        case ads::Kind::Custom:
            return "custom";
        case ads::Kind::Interstitial:
            return "interstitial";
        case ads::Kind::Rewarded:
            return "rewarded";
    }
    return "?";
}

std::string_view bannerLine(ads::BannerSize size) {
    switch (size) {
        case ads::BannerSize::Standard:
            return "A 320x50 test banner.";
        case ads::BannerSize::Smart:
            return "A smart test banner.";
        case ads::BannerSize::MediumRectangle:
            return "A 300x250 test creative.";
    }
    return "A test banner.";
}

// Shapes and labels into the frame's list; `p` window pixels per point.
class Pen {
  public:
    // The list is held by reference, so a pen must not outlive the vector it was built on.
    Pen(std::vector<UiDraw>& out, float p) : out_(out), p_(p) {}
    float pt(float points) const { return points * p_; }
    // The returned reference points into the vector and is good only until the next quad or label,
    // which may reallocate it. Callers set border or clip at once.
    UiDraw& quad(float x, float y, float w, float h, Colour top, Colour bottom, float radius) {
        out_.push_back(UiDraw::quadOf(x, y, w, h, top, bottom, radius));
        return out_.back();
    }
    UiDraw& quad(float x, float y, float w, float h, Colour c, float radius = 0) {
        return quad(x, y, w, h, c, c, radius);
    }
    void label(float x, float y, float w, float h, std::string_view text, float height, Colour c,
               TextAlign align = TextAlign::Center) {
        out_.push_back(UiDraw::labelOf(x, y, w, h, text, height, c, align));
    }

  private:
    std::vector<UiDraw>& out_;
    float p_;
};

// The small "Ad" flag every creative carries, its top left corner at (x, y).
void flag(Pen& pen, float x, float y) {
    pen.quad(x, y, pen.pt(22), pen.pt(14), kAdFlag, pen.pt(3));
    pen.label(x, y, pen.pt(22), pen.pt(14), "Ad", pen.pt(9), kBannerText);
}

// A made-up product picture: a sky, a sun and two hills cut off at its foot.
void picture(Pen& pen, float x, float y, float w, float h, float r) {
    pen.quad(x, y, w, h, {0.45f, 0.70f, 0.98f, 1}, {0.80f, 0.90f, 1.00f, 1}, r);
    // The sun's side is at most 0.30 of the width and it starts at 0.70, so it cannot pass the
    // right edge. Half the side as radius makes it round.
    const float d = std::min(w, h) * 0.30f;
    pen.quad(x + w * 0.70f, y + h * 0.14f, d, d, {1.0f, 0.86f, 0.35f, 1}, d / 2);
    auto hill = [&](float hx, float hy, float hw, float hh, Colour c) {
        UiDraw& q = pen.quad(hx, hy, hw, hh, c, hh / 2);
        // The hills are larger than the picture: the first spans 0.30 to 1.20 of the width and
        // 0.55 to 1.45 of the height. Clipping left, right and bottom cuts off the overhang; the
        // tops lie inside, so that bound is not set.
        q.clip[0] = x, q.clip[2] = x + w, q.clip[3] = y + h;
    };
    hill(x + w * 0.30f, y + h * 0.55f, w * 0.90f, h * 0.9f, {0.36f, 0.66f, 0.36f, 1});
    hill(x - w * 0.20f, y + h * 0.68f, w * 0.85f, h * 0.8f, {0.22f, 0.52f, 0.26f, 1});
}

void adButton(Pen& pen, float x, float y, float w, float h, std::string_view caption) {
    pen.quad(x, y, w, h, kAdBlue, h / 2);
    pen.label(x, y, w, h, caption, h * 0.42f, {1, 1, 1, 1});
}

// Light paper with a thin edge.
void paper(Pen& pen, const AdElement& e, float radius) {
    UiDraw& q = pen.quad(e.x, e.y, e.w, e.h, kBannerFill, radius);
    q.border = kBannerEdge;
    // At a small scale a point can be less than a pixel, so the edge is kept at least one pixel
    // wide.
    q.borderWidth = std::max(pen.pt(1), 1.0f);
}

// A strip: the picture, a headline over a line, a button.
void strip(Pen& pen, const AdElement& e, ads::BannerSize size) {
    paper(pen, e, 0);
    // For 320x50 at one pixel per point the picture is 40 square, the text starts at 50 and is 196
    // wide, ending at 246, and the button starts at 251. The four pads taken from the text width
    // are the outer two and the gaps on either side of the text.
    const float pad = pen.pt(5), pic = e.h - 2 * pad;
    picture(pen, e.x + pad, e.y + pad, pic, pic, pen.pt(3));
    // On a 32 point strip only 22 are left between the pads, so the button shrinks to 22 instead
    // of 26.
    const float bh = std::min(pen.pt(26), e.h - 2 * pad), bw = pen.pt(64);
    adButton(pen, e.x + e.w - pad - bw, e.y + (e.h - bh) / 2, bw, bh, "OPEN");
    const float tx = e.x + 2 * pad + pic, tw = e.w - pic - bw - 4 * pad;
    pen.label(tx, e.y + pad, tw, e.h * 0.5f - pad, "Test Ad", pen.pt(14), kBannerText,
              TextAlign::Left);
    pen.label(tx, e.y + e.h * 0.5f, tw, e.h * 0.5f - pad, bannerLine(size), pen.pt(10), kBannerGrey,
              TextAlign::Left);
    flag(pen, e.x, e.y);
}

// A 300x250 box: the picture over a headline, a line and a button; the flag at its top right.
void box(Pen& pen, const AdElement& e) {
    paper(pen, e, pen.pt(4));
    // Text hangs from the picture and the button stands on the foot. At 300x250 and one pixel per
    // point the picture ends at 132, the two lines fill 136 to 178, and the button runs from 210
    // to 238.
    const float pad = pen.pt(12), w = e.w - 2 * pad;
    const float ph = e.h * 0.48f;
    picture(pen, e.x + pad, e.y + pad, w, ph, pen.pt(4));
    const float below = e.y + pad + ph;
    pen.label(e.x + pad, below + pen.pt(4), w, pen.pt(24), "Test Ad", pen.pt(17), kBannerText,
              TextAlign::Left);
    pen.label(e.x + pad, below + pen.pt(28), w, pen.pt(18),
              bannerLine(ads::BannerSize::MediumRectangle), pen.pt(11), kBannerGrey,
              TextAlign::Left);
    const float bh = pen.pt(28);
    adButton(pen, e.x + pad, e.y + e.h - pad - bh, w, bh, "LEARN MORE");
    flag(pen, e.x + e.w - pen.pt(22), e.y);
}

// A full-screen ad: the creative on a card in the middle of the dark screen.
void screen(Pen& pen, const AdElement& e) {
    pen.quad(e.x, e.y, e.w, e.h, kScreenFill);
    // The height is fixed first and the width follows from it, each limited by the screen. On
    // 1280x720 at one pixel per point the card is 560 high, since 0.78 of the height is 561.6, and
    // 588 wide, with its corner at (346, 88).
    const float ch = std::min(e.h * 0.78f, pen.pt(560)), cw = std::min(e.w * 0.86f, ch * 1.05f);
    const float cx = e.x + (e.w - cw) / 2, cy = e.y + (e.h - ch) / 2 + pen.pt(8);
    pen.quad(cx, cy, cw, ch, kBannerFill, pen.pt(12));
    const float pad = pen.pt(18), w = cw - 2 * pad, ph = ch * 0.52f;
    picture(pen, cx + pad, cy + pad, w, ph, pen.pt(8));
    const float below = cy + pad + ph;
    const bool rewarded = e.kind == ads::Kind::Rewarded;
    pen.label(cx + pad, below + pen.pt(10), w, pen.pt(48),
              rewarded ? "Test rewarded ad" : "Test interstitial ad", pen.pt(32), kBannerText);
    pen.label(cx + pad, below + pen.pt(58), w, pen.pt(30),
              rewarded ? "Watch to the end to earn the reward." : "A full-screen test creative.",
              pen.pt(17), kBannerGrey);
    const float bw = std::min(w, pen.pt(260)), bh = pen.pt(52);
    adButton(pen, cx + (cw - bw) / 2, cy + ch - pad - bh, bw, bh, "LEARN MORE");
    flag(pen, cx + cw - pen.pt(30), cy + pen.pt(8));
}

}  // namespace

namespace {

bool overlaps(const AdElement& a, const AdKeepClear& k) {
    // Strict comparisons, so rectangles that only share an edge do not overlap: one ending at 100
    // is clear of one starting at 100.
    return a.x < k.x + k.w && k.x < a.x + a.w && a.y < k.y + k.h && k.y < a.y + a.h;
}

}  // namespace

// Moves a banner off the areas to keep clear, trying places around the covered block and widening
// that block when they are blocked too. With a 320x50 ad at (480, 670), a 200x120 area at (500,
// 600) and a 1280x720 window at one pixel per point, the first try is (712, 600), which fits. If
// no place is found, the ad stays where it was.
void AdLayout::beside(AdElement& ad, const std::vector<AdKeepClear>& keepClear, Vec2 window) const {
    // What it covers, grown by whatever a way round it would cover next, a few times over.
    AdKeepClear around{};
    bool any = false;
    // Joins the areas touched by the given place into the block and reports whether the block
    // became larger. The first area is taken as it is, because a union with the empty start value
    // would stretch the block to the window's corner.
    auto grow = [&](const AdElement& at) {
        bool grew = false;
        for (const AdKeepClear& k : keepClear) {
            if (!overlaps(at, k)) continue;
            if (!any) {
                around = k;
                any = grew = true;
                continue;
            }
            const float x0 = std::min(around.x, k.x), y0 = std::min(around.y, k.y);
            const float x1 = std::max(around.x + around.w, k.x + k.w);
            const float y1 = std::max(around.y + around.h, k.y + k.h);
            if (x0 < around.x || y0 < around.y || x1 > around.x + around.w ||
                y1 > around.y + around.h) {
                around = {x0, y0, x1 - x0, y1 - y0};
                grew = true;
            }
        }
        return grew;
    };
    // No overlap at the ad's own place means there is nothing to move.
    if (!grow(ad)) return;
    const float gap = 12 * points_;
    for (int round = 0; round < 4; ++round) {
        // The inner maximum keeps the upper bound from falling below zero when the ad is larger
        // than the window, since std::clamp needs ordered bounds.
        const float top = std::clamp(around.y, 0.0f, std::max(0.0f, window.y - ad.h));
        const float middle =
            std::clamp(around.x + (around.w - ad.w) / 2, 0.0f, std::max(0.0f, window.x - ad.w));
        // Computed once per round from the block as it stood then; areas joined while these are
        // tried move only the next round's places.
        const Vec2 ways[] = {
            {around.x + around.w + gap, top},     // right
            {around.x - gap - ad.w, top},         // left
            {middle, around.y + around.h + gap},  // below
            {middle, around.y - gap - ad.h},      // above
        };
        bool grew = false;
        for (const Vec2& w : ways) {
            AdElement at = ad;
            at.x = w.x, at.y = w.y;
            // A place outside the window is dropped without widening the block, as going further
            // that way could not help.
            if (at.x < 0 || at.y < 0 || at.x + at.w > window.x || at.y + at.h > window.y) continue;
            bool clear = true;
            for (const AdKeepClear& k : keepClear)
                clear = clear && !overlaps(at, k);
            if (clear) {
                ad = at;
                return;
            }
            // grow stands first on purpose: after a true grew, the short circuit would skip it and
            // the area blocking this place would not be joined.
            grew = grow(at) || grew;
        }
        // An unchanged block would give the same four places again.
        if (!grew) return;
    }
}

void AdLayout::update(const ads::Network& network, Vec2 window,
                      const std::vector<AdKeepClear>* keepClear) {
    // Everything from the last call is dropped first, so an ad that has gone leaves no element or
    // countdown behind.
    elements_.clear();
    sizes_.clear();
    countdownLength_ = 0;
    countdownDone_ = 0;
    // The smaller ratio wins, so the layout fits in both directions whatever the window's shape.
    points_ = std::min(window.x / kPointsAt1.x, window.y / kPointsAt1.y);
    // Written as a negation so that NaN is caught as well as zero; either would spoil the
    // divisions below.
    if (!(points_ > 0)) points_ = 1;
    const float p = points_;
    const Vec2 screen{window.x / p, window.y / p};

    for (size_t i = 0; i < network.bannerCount(); ++i) {
        const ads::BannerView& v = network.banner(i);
        if (!v.drawn()) continue;
        const Vec2 size = bannerPoints(v.size, screen);
        const Vec2 at = placed(v.position, size, screen);
        // Worked out in points, stored in pixels. Banners carry ad number 0, which elsewhere means
        // no ad.
        elements_.push_back(
            {AdElement::Banner, v.kind, 0, at.x * p, at.y * p, size.x * p, size.y * p});
        // Only the given areas are avoided; banners do not make way for one another.
        if (keepClear && !keepClear->empty()) beside(elements_.back(), *keepClear, window);
        // Pushed once for each banner element and in the same order, which draw relies on to pair
        // them.
        sizes_.push_back(v.size);
    }

    const ads::FullScreenView f = network.fullScreen();
    if (!f.ad) return;
    // The full-screen element follows the banners and the close button follows it, so the button
    // is painted on top and found first by at.
    elements_.push_back({AdElement::FullScreen, f.kind, f.ad, 0, 0, window.x, window.y});
    const PixelRect c = closeButton(window);
    elements_.push_back({AdElement::Close, f.kind, f.ad, static_cast<float>(c.x),
                         static_cast<float>(c.y), static_cast<float>(c.w),
                         static_cast<float>(c.h)});
    if (f.kind != ads::Kind::Rewarded) return;
    // The share of the waiting time that has passed, clamped so that the bar neither exceeds its
    // full width nor turns negative.
    countdownDone_ =
        static_cast<float>(std::clamp((network.now() - f.shownAt) / kRewardSeconds, 0.0, 1.0));
    int n;
    if (f.rewarded) {
        n = std::snprintf(countdown_, sizeof countdown_, "Reward earned");
    } else {
        const double left = std::max(0.0, f.shownAt + kRewardSeconds - network.now());
        // Rounding up keeps the text from showing 0 while time is left: 2.1 reads 3. The small
        // amount taken off stops a rounding error just above 3 from reading 4.
        n = std::snprintf(countdown_, sizeof countdown_, "Reward in %d s",
                          static_cast<int>(std::ceil(left - 1e-9)));
    }
    // snprintf returns the length the full text would have had, so the result is cut to what the
    // buffer holds; an error counts as no text.
    countdownLength_ = n > 0 ? std::min(static_cast<size_t>(n), sizeof countdown_ - 1) : 0;
}

PixelRect AdLayout::closeButton(Vec2 window) {
    // Taken from the window's height alone, so the button stays square: at 720 it is 72 wide with
    // a margin of 18.
    const int side = static_cast<int>(std::lround(window.y * 0.1f));
    const int margin = side / 4;
    return {margin, margin, side, side};
}

bool AdLayout::rewardDue(const ads::Network& network) {
    // Turns false again once the network marks the reward as earned, so a caller asking every
    // frame is not told twice after that.
    const ads::FullScreenView f = network.fullScreen();
    // The same slack as the network's own due times: sums of frame times land a hair short.
    return f.ad && f.kind == ads::Kind::Rewarded && !f.rewarded &&
           network.now() + 1e-9 >= f.shownAt + kRewardSeconds;
}

const AdElement* AdLayout::at(float x, float y) const {
    // Counting down with the test before the decrement suits an unsigned index and ends properly
    // on an empty list.
    for (size_t i = elements_.size(); i-- > 0;) {
        const AdElement& e = elements_[i];
        // Left and top edges belong to the element, right and bottom do not, so a point on a
        // shared edge hits just one of two neighbours.
        if (x >= e.x && x < e.x + e.w && y >= e.y && y < e.y + e.h) return &e;
    }
    return nullptr;
}

std::string AdLayout::name(const AdElement& e) {
    std::string s = std::string("ad ") + kindWord(e.kind);
    if (e.part == AdElement::Banner) return s;
    // Banners return before this because they have no number; for the others it tells one showing
    // from another.
    s += " #" + std::to_string(e.ad);
    if (e.part == AdElement::Close) s += " close";
    return s;
}

void AdLayout::draw(std::vector<UiDraw>& out) const {
    Pen pen(out, points_);
    size_t banner = 0;
    for (const AdElement& e : elements_) {
        switch (e.part) {
            case AdElement::Banner: {
                // The counter moves only on banner elements, keeping it in step with sizes_, which
                // has no entries for the full-screen parts.
                const ads::BannerSize size = sizes_[banner++];
                if (size == ads::BannerSize::MediumRectangle)
                    box(pen, e);
                else
                    strip(pen, e, size);
                break;
            }
            case AdElement::FullScreen:
                screen(pen, e);
                if (countdownLength_) {
                    // The count in a pill at the top left, and a bar along the top that runs
                    // out with it.
                    const float pad = pen.pt(16), h = pen.pt(40);
                    pen.quad(pad, pad, pen.pt(190), h, {0, 0, 0, 0.55f}, h / 2);
                    pen.label(pad, pad, pen.pt(190), h, countdown(), pen.pt(18), kScreenText);
                    pen.quad(0, 0, e.w, pen.pt(4), {1, 1, 1, 0.15f});
                    // Shrinks from the right over the faint full-width track: with a quarter of
                    // the time gone, three quarters remain.
                    pen.quad(0, 0, e.w * (1 - countdownDone_), pen.pt(4), kAdFlag);
                }
                break;
            case AdElement::Close:
                pen.quad(e.x, e.y, e.w, e.h, kCloseFill, e.h * 0.2f);
                pen.label(e.x, e.y, e.w, e.h, "\u2715", e.h * 0.45f, kScreenText);
                break;
        }
    }
}

bool AdPointer::press(const AdLayout& ads, float x, float y) {
    const AdElement* e = ads.at(x, y);
    // The press is held for the ads even when it is not on the close button, so its release is not
    // left to the game.
    held_ = e != nullptr;
    closing_ = e && e->part == AdElement::Close ? e->ad : 0;
    return held_;
}

AdPointer::Release AdPointer::release(const ads::Network& network, const AdLayout& ads, float x,
                                      float y) {
    // A press that began outside the ads stays the game's, even if it is let go over one.
    if (!held_) return NotTheAds;
    held_ = false;
    const AdElement* e = ads.at(x, y);
    // Closing needs press and release on the button of the same ad, and that ad still on screen.
    // If another ad has replaced it in between, the numbers differ and the release is merely
    // taken.
    const bool close = closing_ && e && e->part == AdElement::Close && e->ad == closing_ &&
                       network.onScreen() == closing_;
    closing_ = 0;
    return close ? Close : Taken;
}

}  // namespace coal
