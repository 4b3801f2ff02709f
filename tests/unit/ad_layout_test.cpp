// The ads as the player sees them, headless: where each banner view stands for its size and
// position at several window sizes, which views are drawn at all, the full-screen ad with its
// close button and the rewarded ad's countdown, and the pointer on them.
#include "platform/ad_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/draw_list.h"
#include "platform/layout.h"

namespace coal {

// Found by argument lookup, so in the type's own namespace.
static bool operator==(const PixelRect& a, const PixelRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
[[maybe_unused]] static void PrintTo(const PixelRect& r, std::ostream* os) {
    *os << "x=" << r.x << " y=" << r.y << " w=" << r.w << " h=" << r.h;
}

namespace {

using ads::BannerSize;
using ads::Position;

class AdLayoutTest : public ::testing::Test {
  protected:
    AdLayoutTest() { net.config().latency = 0; }

    // A banner view that has loaded (and, unless `fill` is false, filled).
    ads::BannerId loadedBanner(BannerSize size, Position position, bool fill = true) {
        net.config().fill[static_cast<int>(
            size == BannerSize::MediumRectangle ? ads::Kind::Custom : ads::Kind::Banner)] = fill;
        const ads::BannerId id = net.createBanner("unit", size, position);
        net.loadBanner(id, {});
        pump();
        return id;
    }
    // A full-screen ad of that kind, loaded and shown.
    ads::AdId shown(ads::Kind kind) {
        ads::AdId got = 0;
        auto done = [&](ads::AdId ad, const ads::LoadError*) { got = ad; };
        if (kind == ads::Kind::Rewarded)
            net.loadRewarded("unit", {}, done);
        else
            net.loadInterstitial("unit", {}, done);
        pump();
        if (kind == ads::Kind::Rewarded)
            net.show(got, [] {});
        else
            net.show(got);
        return got;
    }
    void pump(double seconds = 0) {
        now += seconds;
        net.pump(now);
    }
    std::string at(float x, float y) {
        const AdElement* e = layout.at(x, y);
        return e ? AdLayout::name(*e) : "nothing";
    }
    static PixelRect rect(const AdElement& e) {
        return {static_cast<int>(e.x), static_cast<int>(e.y), static_cast<int>(e.w),
                static_cast<int>(e.h)};
    }

    std::vector<std::string> lines;
    ads::Network net{[this](std::string_view t) { lines.emplace_back(t); },
                     [](ads::Network::Action a) { a(); }};
    AdLayout layout;
    double now = 0;
};

TEST_F(AdLayoutTest, BannersStandWhereTheirPositionPutsThemAtTheirSize) {
    struct Case {
        BannerSize size;
        Position position;
        Vec2 window;
        PixelRect expected;
    };
    const Case cases[] = {
        // The standard strip at the top centre: 320x50 points, a point a pixel at 1280x720.
        {BannerSize::Standard, Position::Top, {1280, 720}, {480, 0, 320, 50}},
        {BannerSize::Standard, Position::Bottom, {1280, 720}, {480, 670, 320, 50}},
        {BannerSize::Standard, Position::TopRight, {1280, 720}, {960, 0, 320, 50}},
        {BannerSize::Standard, Position::BottomLeft, {1280, 720}, {0, 670, 320, 50}},
        // Twice the window, twice the pixels; the smaller ratio rules a window of another shape.
        {BannerSize::Standard, Position::Top, {2560, 1440}, {960, 0, 640, 100}},
        {BannerSize::Standard, Position::BottomRight, {1280, 360}, {1120, 335, 160, 25}},
        // The medium rectangle, 300x250.
        {BannerSize::MediumRectangle, Position::Top, {1280, 720}, {490, 0, 300, 250}},
        {BannerSize::MediumRectangle, Position::Center, {1280, 720}, {490, 235, 300, 250}},
        {BannerSize::MediumRectangle, Position::TopLeft, {640, 360}, {0, 0, 150, 125}},
        // A smart banner spans the window at the height the SDK picks for the screen.
        {BannerSize::Smart, Position::Top, {1280, 720}, {0, 0, 1280, 50}},
        {BannerSize::Smart, Position::Bottom, {1920, 720}, {0, 670, 1920, 50}},
    };
    for (const Case& c : cases) {
        ads::Network fresh{nullptr, [](ads::Network::Action a) { a(); }};
        fresh.config().latency = 0;
        const ads::BannerId id = fresh.createBanner("unit", c.size, c.position);
        fresh.loadBanner(id, {});
        fresh.pump(0);
        layout.update(fresh, c.window);
        ASSERT_EQ(layout.elements().size(), 1u);
        EXPECT_EQ(rect(layout.elements()[0]), c.expected)
            << static_cast<int>(c.size) << " at " << static_cast<int>(c.position) << " in "
            << c.window.x << "x" << c.window.y;
    }
}

// Drawn only while loaded, shown and alive: a view waiting for its ad, one that failed, one
// hidden and one destroyed show nothing; showing a hidden one again brings it back, and the
// later view lies over the earlier one.
TEST_F(AdLayoutTest, OnlyLoadedShownLiveViewsAreDrawn) {
    net.config().latency = 5;
    const ads::BannerId waiting = net.createBanner("unit", BannerSize::Standard, Position::Top);
    net.loadBanner(waiting, {});
    layout.update(net, {1280, 720});
    EXPECT_TRUE(layout.elements().empty()) << "drawn before its ad loaded";

    net.config().latency = 0;
    const ads::BannerId strip = loadedBanner(BannerSize::Standard, Position::Top);
    loadedBanner(BannerSize::Standard, Position::Bottom, false);
    const ads::BannerId square = loadedBanner(BannerSize::MediumRectangle, Position::Top);
    layout.update(net, {1280, 720});
    EXPECT_EQ(layout.elements().size(), 2u) << "the failed view is drawn";
    EXPECT_EQ(at(640, 20), "ad custom") << "the later view is not on top";
    EXPECT_EQ(at(500, 200), "ad custom");
    EXPECT_EQ(at(640, 700), "nothing");

    net.hideBanner(square);
    layout.update(net, {1280, 720});
    EXPECT_EQ(at(640, 20), "ad banner");
    EXPECT_EQ(at(500, 200), "nothing");
    net.showBanner(square);
    net.destroyBanner(strip);
    layout.update(net, {1280, 720});
    EXPECT_EQ(layout.elements().size(), 1u);
    EXPECT_EQ(at(640, 20), "ad custom");
}

TEST_F(AdLayoutTest, AFullScreenAdCoversEverythingWithItsCloseButtonTopLeft) {
    loadedBanner(BannerSize::Standard, Position::Top);
    const ads::AdId ad = shown(ads::Kind::Interstitial);
    layout.update(net, {1280, 720});
    EXPECT_EQ(at(640, 20), "ad interstitial #" + std::to_string(ad)) << "a banner over it";
    EXPECT_EQ(at(5, 715), "ad interstitial #" + std::to_string(ad));
    // A tenth of the window's height on a side, a quarter side in from the corner: the top
    // left, so the game's pause button in the top right is not where a second tap lands.
    const PixelRect close = AdLayout::closeButton({1280, 720});
    EXPECT_EQ(close, (PixelRect{18, 18, 72, 72}));
    EXPECT_EQ(at(18, 18), "ad interstitial #" + std::to_string(ad) + " close");
    EXPECT_EQ(at(89, 89), "ad interstitial #" + std::to_string(ad) + " close");
    EXPECT_EQ(at(91, 50), "ad interstitial #" + std::to_string(ad));
    EXPECT_EQ(at(1213, 67), "ad interstitial #" + std::to_string(ad)) << "the pause button's spot";
    EXPECT_EQ(layout.countdown(), "") << "an interstitial has no countdown";

    net.closeFullScreen();
    layout.update(net, {1280, 720});
    EXPECT_EQ(at(640, 20), "ad banner");
    EXPECT_EQ(at(640, 360), "nothing");
}

// The countdown runs on the network's clock: whole seconds left, rounded up, then 0 until the
// reward comes, then that it is earned. It is due exactly when its seconds have run.
TEST_F(AdLayoutTest, TheRewardedAdCountsDownToItsReward) {
    const ads::AdId ad = shown(ads::Kind::Rewarded);
    const double length = AdLayout::kRewardSeconds;
    struct Step {
        double at;
        const char* text;
        bool due;
    };
    const Step steps[] = {
        {0, "Reward in 15 s", false},    {0.25, "Reward in 15 s", false},
        {1, "Reward in 14 s", false},    {length - 0.01, "Reward in 1 s", false},
        {length, "Reward in 0 s", true}, {length + 3, "Reward in 0 s", true},
    };
    for (const Step& s : steps) {
        net.pump(now + s.at);
        layout.update(net, {1280, 720});
        EXPECT_EQ(layout.countdown(), s.text) << s.at << " s after the show";
        EXPECT_EQ(AdLayout::rewardDue(net), s.due) << s.at << " s after the show";
    }
    ASSERT_TRUE(net.grantReward());
    layout.update(net, {1280, 720});
    EXPECT_EQ(layout.countdown(), "Reward earned");
    EXPECT_FALSE(AdLayout::rewardDue(net)) << "due again once rewarded";
    EXPECT_EQ(at(640, 360), "ad rewarded #" + std::to_string(ad)) << "gone before it closed";
}

// A press on the ads is theirs and so is its release; only a press and a release both on the
// close button close the ad. A press beside the ads is the game's.
TEST_F(AdLayoutTest, ThePointerClosesTheAdOnlyByATapOnItsCloseButton) {
    using R = AdPointer::Release;
    loadedBanner(BannerSize::Standard, Position::Bottom);
    AdPointer pointer;
    layout.update(net, {1280, 720});
    EXPECT_FALSE(pointer.press(layout, 640, 360));
    EXPECT_EQ(pointer.release(net, layout, 640, 360), R::NotTheAds);
    EXPECT_TRUE(pointer.press(layout, 640, 700)) << "the banner let the press through";
    EXPECT_EQ(pointer.release(net, layout, 640, 360), R::Taken);

    shown(ads::Kind::Interstitial);
    layout.update(net, {1280, 720});
    EXPECT_TRUE(pointer.press(layout, 60, 50));
    EXPECT_EQ(pointer.release(net, layout, 640, 360), R::Taken) << "slid off the button";
    EXPECT_TRUE(pointer.press(layout, 640, 360));
    EXPECT_EQ(pointer.release(net, layout, 60, 50), R::Taken) << "slid onto the button";
    EXPECT_TRUE(pointer.press(layout, 60, 50));
    EXPECT_EQ(pointer.release(net, layout, 70, 60), R::Close);
}

// The ads come last in the frame's interface, over everything the game draws, and cost no
// draw of their own: quads and labels in the one interface batch.
TEST_F(AdLayoutTest, AdsAreDrawnAsInterfaceQuadsAfterEverythingElse) {
    loadedBanner(BannerSize::Standard, Position::Top);
    shown(ads::Kind::Rewarded);
    layout.update(net, {1280, 720});
    std::vector<UiDraw> out(1);  // what the game drew before
    layout.draw(out);
    ASSERT_GE(out.size(), 7u);
    // First the banner's paper, where the layout put it.
    EXPECT_EQ(out[1].kind, UiDraw::Quad);
    EXPECT_EQ(out[1].x, 480);
    EXPECT_EQ(out[1].y, 0);
    EXPECT_EQ(out[1].w, 320);
    EXPECT_EQ(out[1].h, 50);
    // The words in drawing order: the banner's before the full-screen ad's, the close button's
    // cross last of all.
    std::vector<std::string> labels;
    for (const UiDraw& d : out)
        if (d.kind == UiDraw::Label) labels.emplace_back(d.text);
    auto where = [&](std::string_view text) {
        return std::find(labels.begin(), labels.end(), text) - labels.begin();
    };
    const long n = static_cast<long>(labels.size());
    ASSERT_LT(where("Test Ad"), n);
    ASSERT_LT(where("Test rewarded ad"), n);
    ASSERT_LT(where("Reward in 15 s"), n);
    EXPECT_LT(where("Test Ad"), where("Test rewarded ad"));
    EXPECT_LT(where("Test rewarded ad"), where("Reward in 15 s"));
    EXPECT_EQ(labels.back(), "\u2715");
    // The full-screen quad covers the window after the banner.
    auto full = std::find_if(out.begin() + 2, out.end(), [](const UiDraw& d) {
        return d.kind == UiDraw::Quad && d.w == 1280 && d.h == 720;
    });
    ASSERT_NE(full, out.end());
    EXPECT_EQ(full->x, 0);
    EXPECT_EQ(full->y, 0);
}

}  // namespace
// A banner view over a keep-clear rectangle of the game stands beside it: on its right, else its
// left, below or above, clear of every keep-clear rectangle; with no room anywhere it stays.
TEST_F(AdLayoutTest, AViewThatWouldCoverAKeepClearRectangleStandsBesideIt) {
    loadedBanner(BannerSize::MediumRectangle, Position::Top);
    struct Case {
        const char* what;
        std::vector<AdKeepClear> keep;
        PixelRect want;
    };
    const Case cases[] = {
        {"nothing to keep clear", {}, {490, 0, 300, 250}},
        {"clear of it already", {{100, 400, 200, 200}}, {490, 0, 300, 250}},
        {"a title under it: to its right", {{420, 100, 440, 180}}, {872, 100, 300, 250}},
        {"no room on the right: to its left", {{400, 100, 700, 180}}, {88, 100, 300, 250}},
        {"a wide band: below it", {{0, 100, 1280, 100}}, {490, 212, 300, 250}},
        {"right of it is kept clear too",
         {{420, 100, 440, 180}, {870, 0, 400, 720}},
         {108, 100, 300, 250}},
        {"no room anywhere: where the SDK put it", {{0, 0, 1280, 720}}, {490, 0, 300, 250}},
    };
    for (const Case& c : cases) {
        layout.update(net, {1280, 720}, &c.keep);
        ASSERT_EQ(layout.elements().size(), 1u) << c.what;
        EXPECT_EQ(rect(layout.elements()[0]), c.want) << c.what;
    }
}

}  // namespace coal
