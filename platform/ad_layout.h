// Where the ad network's views stand on screen, over the game, as the SDK would put them: the
// banner views at their position (the standard strip, the 300x250 medium rectangle), and the
// full-screen ad on screen covering the whole window with its close button (and, for a
// rewarded ad, its countdown to the reward). Headless, so a script can ask what is drawn at a
// pixel and tap the close button without a window.
//
// Sizes are the SDK's, in device-independent points: one point is one window pixel at
// 1280x720, and scales with the window as the interface does (the smaller of the two ratios),
// so an ad keeps its share of the window at any size.
//
// A view that would cover what the game marks as keep-clear (a pop-up's title, a screen's logo)
// is put beside it instead: to its right, else its left, below or above, wherever it fits on
// screen clear of every such mark; where none of those fits it stays where the SDK put it.
//
// Every ad takes the pointer where it lies: a banner the presses on it, a full-screen ad all of
// them, so the game under a full-screen ad gets no input until it closes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adsdk.h"
#include "platform/math.h"

namespace coal {

struct UiDraw;
struct PixelRect;  // platform/layout.h

// A rectangle of the game's interface that no ad view may cover, in window pixels.
struct AdKeepClear {
    float x = 0, y = 0, w = 0, h = 0;
};

struct AdElement {
    enum Part : uint8_t { Banner, FullScreen, Close } part = Banner;
    ads::Kind kind = ads::Kind::Banner;
    ads::AdId ad = 0;                  // FullScreen, Close: the SDK's number of the ad
    float x = 0, y = 0, w = 0, h = 0;  // window pixels, origin top left
};

class AdLayout {
  public:
    static constexpr Vec2 kPointsAt1{1280, 720};  // the window size where a point is a pixel
    // Real seconds a rewarded ad plays before the person has watched it to its end and earns
    // the reward (in the window; scripts and the bot grant it themselves).
    static constexpr double kRewardSeconds = 15;

    // The close button of a full-screen ad: a square at the window's top left corner, a tenth
    // of the window's height on a side, a quarter of a side in from both edges (clear of the
    // game's pause button in the other corner, which a quick second tap would otherwise hit).
    static PixelRect closeButton(Vec2 window);
    // True when the rewarded ad on screen has played its kRewardSeconds and has not yet granted
    // its reward: the person watched it to its end.
    static bool rewardDue(const ads::Network& network);

    // Room for every view the game ever shows at once, so that an ad coming on screen does not
    // make a frame allocate.
    AdLayout() {
        elements_.reserve(8);
        sizes_.reserve(8);
    }

    // Lays out what the network shows now. Reuses its storage: a steady frame allocates nothing.
    void update(const ads::Network& network, Vec2 window,
                const std::vector<AdKeepClear>* keepClear = nullptr);

    // In drawing order: the banners in the order they were created, then the full-screen ad and
    // its close button.
    const std::vector<AdElement>& elements() const { return elements_; }
    // The top ad element at window pixel (x, y), or null.
    const AdElement* at(float x, float y) const;
    float points() const { return points_; }  // window pixels per point

    // How `show at` names it: `ad banner`, `ad custom`, `ad rewarded #4`, `ad rewarded #4 close`.
    static std::string name(const AdElement& e);
    // The rewarded ad's line over its picture: the seconds left until the reward (0 once they
    // have run out, until the reward comes), then that it is earned; empty for anything else.
    std::string_view countdown() const { return {countdown_, countdownLength_}; }

    // Appends the quads and labels that draw the ads over the interface.
    void draw(std::vector<UiDraw>& out) const;

  private:
    // Moves a banner that covers a keep-clear rectangle beside it, where it fits.
    void beside(AdElement& ad, const std::vector<AdKeepClear>& keepClear, Vec2 window) const;

    std::vector<AdElement> elements_;
    std::vector<ads::BannerSize> sizes_;  // of each banner element, for its label
    float points_ = 1;
    char countdown_[40] = {};
    size_t countdownLength_ = 0;
    float countdownDone_ = 0;  // the share of the rewarded ad's seconds played, 0..1
};

// One pointer on the ads. A press the ads take is not the game's, nor is its release; a press
// and a release both on the close button of the full-screen ad on screen close it (the caller
// closes it, through the same call as a script's `ad close`).
class AdPointer {
  public:
    enum Release : uint8_t { NotTheAds, Taken, Close };
    // True when the ads take this press.
    bool press(const AdLayout& ads, float x, float y);
    Release release(const ads::Network& network, const AdLayout& ads, float x, float y);

  private:
    bool held_ = false;
    ads::AdId closing_ = 0;  // the ad whose close button the press began on
};

}  // namespace coal
