#include "platform/ad_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/draw_list.h"
#include "platform/layout.h"

namespace coal {

namespace {

constexpr Colour kBannerFill{0.95f, 0.95f, 0.92f, 1};
constexpr Colour kBannerText{0.22f, 0.22f, 0.26f, 1};
constexpr Colour kScreenFill{0.07f, 0.08f, 0.11f, 1};
constexpr Colour kScreenText{0.92f, 0.92f, 0.95f, 1};
constexpr Colour kCloseFill{0.30f, 0.30f, 0.34f, 1};

// The SDK's sizes in points; a smart banner spans the screen at the height the SDK picks for
// the screen's height.
Vec2 bannerPoints(ads::BannerSize size, Vec2 screen) {
    switch (size) {
        case ads::BannerSize::Standard:
            return {320, 50};
        case ads::BannerSize::Smart:
            return {screen.x, screen.y <= 400 ? 32.0f : screen.y <= 720 ? 50.0f : 90.0f};
        case ads::BannerSize::MediumRectangle:
            return {300, 250};
    }
    return {320, 50};
}

// The top-left corner of a view of `size` at `position` on a screen of `screen`, in points.
Vec2 placed(ads::Position position, Vec2 size, Vec2 screen) {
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

std::string_view bannerLabel(ads::BannerSize size) {
    switch (size) {
        case ads::BannerSize::Standard:
            return "Test ad 320x50";
        case ads::BannerSize::Smart:
            return "Test ad";
        case ads::BannerSize::MediumRectangle:
            return "Test ad 300x250";
    }
    return "Test ad";
}

}  // namespace

void AdLayout::update(const ads::Network& network, Vec2 window) {
    elements_.clear();
    sizes_.clear();
    countdownLength_ = 0;
    points_ = std::min(window.x / kPointsAt1.x, window.y / kPointsAt1.y);
    if (!(points_ > 0)) points_ = 1;
    const float p = points_;
    const Vec2 screen{window.x / p, window.y / p};

    for (size_t i = 0; i < network.bannerCount(); ++i) {
        const ads::BannerView& v = network.banner(i);
        if (!v.drawn()) continue;
        const Vec2 size = bannerPoints(v.size, screen);
        const Vec2 at = placed(v.position, size, screen);
        elements_.push_back(
            {AdElement::Banner, v.kind, 0, at.x * p, at.y * p, size.x * p, size.y * p});
        sizes_.push_back(v.size);
    }

    const ads::FullScreenView f = network.fullScreen();
    if (!f.ad) return;
    elements_.push_back({AdElement::FullScreen, f.kind, f.ad, 0, 0, window.x, window.y});
    const PixelRect c = closeButton(window);
    elements_.push_back({AdElement::Close, f.kind, f.ad, static_cast<float>(c.x),
                         static_cast<float>(c.y), static_cast<float>(c.w),
                         static_cast<float>(c.h)});
    if (f.kind != ads::Kind::Rewarded) return;
    int n;
    if (f.rewarded) {
        n = std::snprintf(countdown_, sizeof countdown_, "Reward earned");
    } else {
        const double left = std::max(0.0, f.shownAt + kRewardSeconds - network.now());
        n = std::snprintf(countdown_, sizeof countdown_, "Reward in %d s",
                          static_cast<int>(std::ceil(left - 1e-9)));
    }
    countdownLength_ = n > 0 ? std::min(static_cast<size_t>(n), sizeof countdown_ - 1) : 0;
}

PixelRect AdLayout::closeButton(Vec2 window) {
    const int side = static_cast<int>(std::lround(window.y * 0.1f));
    const int margin = side / 4;
    return {static_cast<int>(window.x) - side - margin, margin, side, side};
}

bool AdLayout::rewardDue(const ads::Network& network) {
    const ads::FullScreenView f = network.fullScreen();
    // The same slack as the network's own due times: sums of frame times land a hair short.
    return f.ad && f.kind == ads::Kind::Rewarded && !f.rewarded &&
           network.now() + 1e-9 >= f.shownAt + kRewardSeconds;
}

const AdElement* AdLayout::at(float x, float y) const {
    for (size_t i = elements_.size(); i-- > 0;) {
        const AdElement& e = elements_[i];
        if (x >= e.x && x < e.x + e.w && y >= e.y && y < e.y + e.h) return &e;
    }
    return nullptr;
}

std::string AdLayout::name(const AdElement& e) {
    std::string s = std::string("ad ") + kindWord(e.kind);
    if (e.part == AdElement::Banner) return s;
    s += " #" + std::to_string(e.ad);
    if (e.part == AdElement::Close) s += " close";
    return s;
}

void AdLayout::draw(std::vector<UiDraw>& out) const {
    const float p = points_;
    auto quad = [&](const AdElement& e, Colour c) {
        UiDraw q;
        q.kind = UiDraw::Quad;
        q.x = e.x, q.y = e.y, q.w = e.w, q.h = e.h;
        q.colour = c;
        out.push_back(q);
    };
    auto label = [&](float x, float y, float w, float h, std::string_view text, float height,
                     Colour c, TextAlign align) {
        UiDraw t;
        t.kind = UiDraw::Label;
        t.x = x, t.y = y, t.w = w, t.h = h;
        t.text = text;
        t.textHeight = height;
        t.colour = c;
        t.align = align;
        out.push_back(t);
    };
    size_t banner = 0;
    for (const AdElement& e : elements_) {
        switch (e.part) {
            case AdElement::Banner:
                quad(e, kBannerFill);
                label(e.x, e.y, e.w, e.h, bannerLabel(sizes_[banner++]),
                      std::min(e.h * 0.4f, 22 * p), kBannerText, TextAlign::Center);
                break;
            case AdElement::FullScreen:
                quad(e, kScreenFill);
                label(e.x, e.y, e.w, e.h,
                      e.kind == ads::Kind::Rewarded ? "Test rewarded ad" : "Test interstitial ad",
                      40 * p, kScreenText, TextAlign::Center);
                if (countdownLength_)
                    label(16 * p, 16 * p, 400 * p, 48 * p, countdown(), 26 * p, kScreenText,
                          TextAlign::Left);
                break;
            case AdElement::Close:
                quad(e, kCloseFill);
                label(e.x, e.y, e.w, e.h, "X", e.h * 0.45f, kScreenText, TextAlign::Center);
                break;
        }
    }
}

bool AdPointer::press(const AdLayout& ads, float x, float y) {
    const AdElement* e = ads.at(x, y);
    held_ = e != nullptr;
    closing_ = e && e->part == AdElement::Close ? e->ad : 0;
    return held_;
}

AdPointer::Release AdPointer::release(const ads::Network& network, const AdLayout& ads, float x,
                                      float y) {
    if (!held_) return NotTheAds;
    held_ = false;
    const AdElement* e = ads.at(x, y);
    const bool close = closing_ && e && e->part == AdElement::Close && e->ad == closing_ &&
                       network.onScreen() == closing_;
    closing_ = 0;
    return close ? Close : Taken;
}

}  // namespace coal
