// The simulated advertising network: banner views, interstitial and rewarded ads with load
// results, close and reward notifications, start-up with a completion notification and a
// main-thread executor. Outcomes, latencies and the notifying thread are configurable so that
// every path of the game's ad manager can be played deterministically.
//
// Timing: a notification is due when pump(realNow) is given realNow >= request time + latency,
// where the request time is the realNow of the last pump (0 before the first). pump raises its
// due notifications in due order, ties in request order. Notifications scheduled while a pump is
// raising (by a handler) wait for the next pump, even with latency 0, so a handler that reloads
// cannot starve the frame.
//
// Threads: with sdkThread off, everything is raised on the caller of pump / grantReward /
// closeFullScreen. With it on, each notification (its trace text and its handler) is raised on
// the network's own worker thread and the caller blocks until the handler has returned; an
// exception thrown there is rethrown to the caller. Handlers may call back into the network from
// the worker (the caller is blocked meanwhile), but must not call pump. The Trace and Post
// callbacks may be called from the worker, so they must be thread-safe.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace coal::ads {

enum class Kind : uint8_t { Banner, Custom, Interstitial, Rewarded };
// Standard is 320x50, Smart spans the screen, MediumRectangle is 300x250 (the "custom" view).
enum class BannerSize : uint8_t { Standard, Smart, MediumRectangle };
enum class Position : uint8_t { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

struct Request {};  // an empty ad request: no keywords, no extras
struct InitStatus {};
struct LoadError {
    std::string message;
};

using BannerId = uint32_t;  // 0 = none
using AdId = uint32_t;      // the network's own #N for a full-screen ad, from 1; 0 = none

struct Config {
    bool fill[4] = {true, true, true, true};  // by Kind
    double latency = 0.5;                     // real seconds from a load request to its result
    double initLatency = 0.5;                 // real seconds from start-up to its completion
    bool sdkThread = false;                   // raise notifications on the network's own thread
    bool online = true;                       // the device's reachability: offline, loads fail
};

// What the player sees of one banner view: drawn while it is loaded, shown and not destroyed.
struct BannerView {
    Kind kind = Kind::Banner;
    BannerSize size = BannerSize::Standard;
    Position position = Position::Top;
    bool loaded = false;
    bool shown = true;  // a view shows itself once it has loaded, unless it was hidden
    bool destroyed = false;
    bool drawn() const { return loaded && shown && !destroyed; }
};

// The full-screen ad on screen, if any.
struct FullScreenView {
    AdId ad = 0;  // 0: none
    Kind kind = Kind::Interstitial;
    bool rewarded = false;  // its reward has been granted
    double shownAt = 0;     // real time it was shown, on the clock of pump()
};

class Network {
  public:
    using Action = std::function<void()>;
    using Trace = std::function<void(std::string_view)>;  // one `ad` trace text
    using Post = std::function<void(Action)>;             // hand an action to the main thread

    Network(Trace trace, Post postToMainThread);
    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    Config& config() { return config_; }
    const Config& config() const { return config_; }
    // Real time, advanced by the engine each frame; due notifications are raised by pump().
    // Pumped twice a frame and seldom with anything due: the due time of the first pending
    // notification (they are kept in due order) says so without a call.
    void pump(double realNow) {
        now_ = realNow;
        if (!pending_.empty() && pending_.front().due <= realNow + kDueSlack) raiseDue(realNow);
    }
    // Forget every view, ad and pending notification (a new run of the app): view ids and ad
    // numbers start again from 1. The config stays, and so does the clock until the next pump.
    void reset();

    // Start-up; `done` is raised once, initLatency later.
    void initialize(std::function<void(const InitStatus&)> done);
    // Runs the action on the main thread during the next frame update.
    void runOnMainThread(Action action);

    // Banner views. The view's kind (banner or custom) follows from its size.
    BannerId createBanner(std::string_view adUnit, BannerSize size, Position position);
    void onBannerLoaded(BannerId view, Action handler);
    void loadBanner(BannerId view, const Request& request);
    void showBanner(BannerId view);
    void hideBanner(BannerId view);
    void destroyBanner(BannerId view);

    // Full-screen ads. `done` receives the ad, or 0 and the error.
    using LoadDone = std::function<void(AdId ad, const LoadError* error)>;
    void loadInterstitial(std::string_view adUnit, const Request& request, LoadDone done);
    void loadRewarded(std::string_view adUnit, const Request& request, LoadDone done);
    bool canShow(AdId ad) const;  // loaded, not yet shown, not destroyed, nothing else on screen
    void onClosed(AdId ad, Action handler);
    // Each overload shows only its own kind of ad; anything that cannot be shown is ignored.
    void show(AdId ad);                         // interstitial
    void show(AdId ad, Action onRewardEarned);  // rewarded
    void destroy(AdId ad);  // also takes it off screen (without a closed notification)

    // The player, on the full-screen ad now on screen. Return false when there is none (or it is
    // not a rewarded ad or was already rewarded, for grantReward).
    bool grantReward();
    bool closeFullScreen();
    AdId onScreen() const { return onScreen_; }

    // What there is to draw, read between frames on the main thread.
    size_t bannerCount() const { return banners_.size(); }
    const BannerView& banner(size_t index) const { return banners_[index].view; }  // by id - 1
    FullScreenView fullScreen() const;
    double now() const { return now_; }

  private:
    struct Pending {
        double due;
        uint64_t order;
        Action action;
    };
    struct Banner {
        BannerView view;
        Action loaded;
    };
    struct FullScreen {
        Kind kind = Kind::Banner;
        bool loaded = false, shown = false, rewarded = false, destroyed = false;
        double shownAt = 0;
        Action closed, reward;
    };
    // A notification due within this of a pump's time is due at it: float sums such as
    // 0.1 + 0.2 must still be due at 0.3.
    static constexpr double kDueSlack = 1e-9;
    void raiseDue(double realNow);
    void schedule(double delay, Action action);
    void raise(const Action& action);  // on the configured thread, waiting until it finishes
    void trace(std::string_view text);
    void traceAd(AdId ad, const char* verb);  // "<kind> <verb> #N"
    void load(Kind kind, std::string_view adUnit, LoadDone done);
    void showAd(AdId ad, Kind kind, Action onRewardEarned);
    const char* bannerWord(BannerId view) const;
    Banner* liveBanner(BannerId view);
    FullScreen* liveAd(AdId ad);
    const FullScreen* liveAd(AdId ad) const;
    void workerLoop();

    Trace trace_;
    Post post_;
    Config config_;
    double now_ = 0;
    uint64_t order_ = 0;  // never rewound, not even by reset: it also fences a running pump
    std::vector<Pending> pending_;
    std::vector<Banner> banners_;  // by BannerId - 1
    std::vector<FullScreen> ads_;  // by AdId - 1
    AdId onScreen_ = 0;

    // The network's own thread, used when config_.sdkThread is set.
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable cv_;
    const Action* job_ = nullptr;
    bool jobDone_ = false, stop_ = false;
    std::exception_ptr jobError_;
};

}  // namespace coal::ads
