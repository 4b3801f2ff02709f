#include "platform/adsdk.h"

#include <cstdio>
#include <iterator>
#include <utility>

#include "platform/portable.h"

namespace coal::ads {

namespace {

const char* sizeWord(BannerSize size) {
    switch (size) {
        case BannerSize::Standard:
            return "320x50";
        case BannerSize::Smart:
            return "smart";
        case BannerSize::MediumRectangle:
            return "300x250";
    }
    return "?";
}

const char* positionWord(Position position) {
    switch (position) {
        case Position::Top:
            return "top";
        case Position::Bottom:
            return "bottom";
        case Position::TopLeft:
            return "top-left";
        case Position::TopRight:
            return "top-right";
        case Position::BottomLeft:
            return "bottom-left";
        case Position::BottomRight:
            return "bottom-right";
        case Position::Center:
            return "center";
    }
    return "?";
}

const char* kindWord(Kind kind) {
    switch (kind) {
        case Kind::Banner:
            return "banner";
        case Kind::Custom:
            return "custom";
        case Kind::Interstitial:
            return "interstitial";
        case Kind::Rewarded:
            return "rewarded";
    }
    return "?";
}

}  // namespace

Network::Network(Trace trace, Post postToMainThread)
    : trace_(std::move(trace)), post_(std::move(postToMainThread)) {}

Network::~Network() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    cv_.notify_all();
    worker_.join();
}

void Network::raiseDue(double realNow) {
    // Only what was scheduled before this pump began; see the header for why.
    const uint64_t fence = order_;
    for (;;) {
        // pending_ is sorted by (due, order), and a handler may have changed it since the last
        // round, so look again each time.
        auto next = pending_.end();
        for (auto it = pending_.begin(); it != pending_.end() && it->due <= realNow + kDueSlack;
             ++it) {
            if (it->order < fence) {
                next = it;
                break;
            }
        }
        if (next == pending_.end()) return;
        // Out of the queue before it runs: the handler may reset the network or schedule more,
        // and if it throws, the rest stays queued for the next pump.
        Action action = std::move(next->action);
        pending_.erase(next);
        raise(action);
    }
}

void Network::reset() {
    pending_.clear();
    banners_.clear();
    ads_.clear();
    onScreen_ = 0;
}

void Network::initialize(std::function<void(const InitStatus&)> done) {
    trace("init");
    schedule(config_.initLatency, [this, done = std::move(done)] {
        trace("init-complete");
        if (done) done(InitStatus{});
    });
}

void Network::runOnMainThread(Action action) {
    post_(std::move(action));
}

BannerId Network::createBanner(std::string_view /*adUnit*/, BannerSize size, Position position) {
    const Kind kind = size == BannerSize::MediumRectangle ? Kind::Custom : Kind::Banner;
    BannerView& view = banners_.emplace_back().view;
    view.kind = kind;
    view.size = size;
    view.position = position;
    char line[64];
    std::snprintf(line, sizeof line, "%s create %s %s", kindWord(kind), sizeWord(size),
                  positionWord(position));
    trace(line);
    return static_cast<BannerId>(banners_.size());
}

void Network::onBannerLoaded(BannerId view, Action handler) {
    if (Banner* banner = liveBanner(view)) banner->loaded = std::move(handler);
}

void Network::loadBanner(BannerId view, const Request& /*request*/) {
    Banner* banner = liveBanner(view);
    if (!banner) return;
    const bool fill = config_.online && config_.fill[static_cast<int>(banner->view.kind)];
    char line[32];
    std::snprintf(line, sizeof line, "%s load", bannerWord(view));
    trace(line);
    schedule(config_.latency, [this, view, fill] {
        Banner* target = liveBanner(view);
        if (!target) return;  // destroyed meanwhile: nobody is listening any more
        char done[32];
        std::snprintf(done, sizeof done, "%s %s", bannerWord(view), fill ? "loaded" : "failed");
        trace(done);
        if (!fill) return;
        target->view.loaded = true;
        if (!target->loaded) return;
        // A copy: the handler may replace itself or create views (which moves banners_).
        Action handler = target->loaded;
        handler();
    });
}

void Network::showBanner(BannerId view) {
    Banner* banner = liveBanner(view);
    if (!banner) return;
    banner->view.shown = true;
    char line[32];
    std::snprintf(line, sizeof line, "%s show", bannerWord(view));
    trace(line);
}

void Network::hideBanner(BannerId view) {
    Banner* banner = liveBanner(view);
    if (!banner) return;
    banner->view.shown = false;
    char line[32];
    std::snprintf(line, sizeof line, "%s hide", bannerWord(view));
    trace(line);
}

void Network::destroyBanner(BannerId view) {
    Banner* banner = liveBanner(view);
    if (!banner) return;
    char line[32];
    std::snprintf(line, sizeof line, "%s destroy", bannerWord(view));
    trace(line);
    banner->view.destroyed = true;
    banner->loaded = nullptr;
}

void Network::loadInterstitial(std::string_view adUnit, const Request& /*request*/, LoadDone done) {
    load(Kind::Interstitial, adUnit, std::move(done));
}

void Network::loadRewarded(std::string_view adUnit, const Request& /*request*/, LoadDone done) {
    load(Kind::Rewarded, adUnit, std::move(done));
}

void Network::load(Kind kind, std::string_view /*adUnit*/, LoadDone done) {
    // A failed load is numbered too, so the trace can tell the attempts apart.
    ads_.emplace_back().kind = kind;
    const AdId ad = static_cast<AdId>(ads_.size());
    const bool fill = config_.online && config_.fill[static_cast<int>(kind)];
    const bool online = config_.online;
    traceAd(ad, "load");
    schedule(config_.latency, [this, ad, fill, online, done = std::move(done)] {
        FullScreen* target = liveAd(ad);
        if (!target) return;  // destroyed before its result came in
        if (fill) {
            target->loaded = true;
            traceAd(ad, "loaded");
            if (done) done(ad, nullptr);
        } else {
            // Stays unloaded, so it can never be shown; its owner only ever saw ad 0.
            traceAd(ad, "failed");
            const LoadError error{online ? "No fill." : "Network error: the device is offline."};
            if (done) done(0, &error);
        }
    });
}

bool Network::canShow(AdId ad) const {
    const FullScreen* target = liveAd(ad);
    return target && target->loaded && !target->shown && onScreen_ == 0;
}

void Network::onClosed(AdId ad, Action handler) {
    if (FullScreen* target = liveAd(ad)) target->closed = std::move(handler);
}

void Network::show(AdId ad) {
    showAd(ad, Kind::Interstitial, nullptr);
}

void Network::show(AdId ad, Action onRewardEarned) {
    showAd(ad, Kind::Rewarded, std::move(onRewardEarned));
}

void Network::showAd(AdId ad, Kind kind, Action onRewardEarned) {
    if (!canShow(ad) || ads_[ad - 1].kind != kind) return;
    FullScreen& target = ads_[ad - 1];
    target.shown = true;
    target.reward = std::move(onRewardEarned);
    target.shownAt = now_;
    onScreen_ = ad;
    traceAd(ad, "show");
}

void Network::destroy(AdId ad) {
    FullScreen* target = liveAd(ad);
    if (!target) return;
    traceAd(ad, "destroy");
    target->destroyed = true;
    target->closed = nullptr;
    target->reward = nullptr;
    if (onScreen_ == ad) onScreen_ = 0;
}

bool Network::grantReward() {
    if (onScreen_ == 0) return false;
    const AdId ad = onScreen_;
    FullScreen& target = ads_[ad - 1];
    if (target.kind != Kind::Rewarded || target.rewarded) return false;
    target.rewarded = true;
    // Copied out: the handler may destroy the ad or reset the network.
    Action handler = target.reward;
    raise([&] {
        traceAd(ad, "reward");
        if (handler) handler();
    });
    return true;
}

FullScreenView Network::fullScreen() const {
    if (onScreen_ == 0) return {};
    const FullScreen& a = ads_[onScreen_ - 1];
    return {onScreen_, a.kind, a.rewarded, a.shownAt};
}

bool Network::closeFullScreen() {
    if (onScreen_ == 0) return false;
    const AdId ad = onScreen_;
    onScreen_ = 0;  // before the handler, so it may show the next ad at once
    Action handler = ads_[ad - 1].closed;
    raise([&] {
        traceAd(ad, "closed");
        if (handler) handler();
    });
    return true;
}

void Network::schedule(double delay, Action action) {
    Pending item{now_ + delay, order_++, std::move(action)};
    // Keep pending_ sorted by due time; a tie goes behind the earlier request.
    auto at = pending_.end();
    while (at != pending_.begin() && std::prev(at)->due > item.due)
        --at;
    pending_.insert(at, std::move(item));
}

void Network::raise(const Action& action) {
    // On the worker already (a handler calling back in): waiting for ourselves would hang. Where
    // the program has no threads (the web), the caller stands in for the network's thread: the
    // caller waits for each notification either way, so the order of events is the same.
    if (!config_.sdkThread || !portable::kThreads ||
        std::this_thread::get_id() == worker_.get_id()) {
        action();
        return;
    }
    if (!worker_.joinable()) worker_ = std::thread([this] { workerLoop(); });
    std::exception_ptr error;
    {
        std::unique_lock lock(mutex_);
        job_ = &action;
        jobDone_ = false;
        cv_.notify_all();
        cv_.wait(lock, [this] { return jobDone_; });
        error = std::exchange(jobError_, nullptr);
    }
    if (error) std::rethrow_exception(error);
}

void Network::workerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        cv_.wait(lock, [this] { return job_ != nullptr || stop_; });
        if (!job_) return;
        const Action* job = job_;
        lock.unlock();
        std::exception_ptr error;
        // Never let a handler's exception end the process: hand it to the waiting caller.
        try {
            (*job)();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        job_ = nullptr;
        jobError_ = error;
        jobDone_ = true;
        cv_.notify_all();
    }
}

void Network::trace(std::string_view text) {
    if (trace_) trace_(text);
}

void Network::traceAd(AdId ad, const char* verb) {
    char line[48];
    std::snprintf(line, sizeof line, "%s %s #%u", kindWord(ads_[ad - 1].kind), verb,
                  static_cast<unsigned>(ad));
    trace(line);
}

const char* Network::bannerWord(BannerId view) const {
    return kindWord(banners_[view - 1].view.kind);
}

Network::Banner* Network::liveBanner(BannerId view) {
    if (view == 0 || view > banners_.size() || banners_[view - 1].view.destroyed) return nullptr;
    return &banners_[view - 1];
}

Network::FullScreen* Network::liveAd(AdId ad) {
    if (ad == 0 || ad > ads_.size() || ads_[ad - 1].destroyed) return nullptr;
    return &ads_[ad - 1];
}

const Network::FullScreen* Network::liveAd(AdId ad) const {
    if (ad == 0 || ad > ads_.size() || ads_[ad - 1].destroyed) return nullptr;
    return &ads_[ad - 1];
}

}  // namespace coal::ads
