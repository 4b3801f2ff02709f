/*
 * Drives the simulated ad network directly, with no engine around it. A test sets the config,
 * issues requests, then moves the clock by passing an absolute time to pump, which raises the
 * results that have come due. Outcomes are read from two records: the trace lines, and the load
 * results gathered by the handlers that record() makes. Order matters, because fill and latency
 * are taken at the moment of a request, so the config has to be set before it. Reading the trace
 * also empties it, so tests call take() to drop the lines of their set-up steps. The last fixtures
 * move the handlers to the network's own worker thread and check that callers still wait for them.
 */
#include "platform/adsdk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace coal::ads;
using Lines = std::vector<std::string>;

// What a full-screen load reported: the ad, or 0 and the error's message.
struct Result {
    AdId ad;
    std::string error;
    // Lets a whole vector of results be compared in one EXPECT_EQ, which checks their number and
    // order as well as their values.
    bool operator==(const Result&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Result.
void PrintTo(const Result& r, std::ostream* os) {
    *os << "{" << r.ad << ", \"" << r.error << "\"}";
}

// GoogleTest builds a new fixture for each test, so ad and view numbers start at 1 again and no
// pump has happened yet.
class AdNetwork : public ::testing::Test {
  protected:
    // Trace may be called from the network's worker thread.
    Lines take() {
        std::lock_guard lock(linesMutex_);
        // The exchange leaves an empty list behind, so each call returns just the lines since the
        // previous one. The return value is built before the lock is released.
        return std::exchange(lines_, {});
    }
    // The handler stores a null error as an empty string, so {1, ""} means that ad 1 loaded. It
    // captures the fixture and writes results without a lock, which works because the tests read
    // results after pump has returned.
    Network::LoadDone record() {
        return [this](AdId ad, const LoadError* error) {
            results.push_back({ad, error ? error->message : std::string()});
        };
    }
    // Loads one interstitial and one rewarded ad (#1, #2) and raises their results.
    void loadBoth() {
        // With latency 0 both results are due at once, so pump(0) raises them. The value stays 0
        // afterwards, so a test that needs a pending load must set the latency again. The numbers
        // #1 and #2 hold only if no full-screen ad was requested earlier.
        net.config().latency = 0;
        net.loadInterstitial("i", {}, record());
        net.loadRewarded("r", {}, record());
        net.pump(0);
        take();
    }

    // Members are destroyed in reverse order, so net, declared last, goes first while the mutex
    // and lists its callbacks use still exist.
    std::mutex linesMutex_;
    Lines lines_;
    // Posted actions are kept here and not run, so a test can tell posting from running.
    std::vector<Network::Action> posted;
    std::vector<Result> results;
    Network net{[this](std::string_view text) {
                    std::lock_guard lock(linesMutex_);
                    // Copies the text, since a string_view owns nothing and must not be kept past
                    // the call.
                    lines_.emplace_back(text);
                },
                [this](Network::Action action) { posted.push_back(std::move(action)); }};
};

// Interstitial and rewarded loads share one counter, so the third request is #3 whatever its kind.
// Flipping fill between requests gives each pair one success and one failure.
TEST_F(AdNetwork, NumbersFullScreenAdsInRequestOrderAndReadsFillAtRequest) {
    net.config().latency = 0;
    net.loadInterstitial("i", {}, record());
    net.config().fill[int(Kind::Interstitial)] = false;
    net.loadInterstitial("i", {}, record());
    net.loadRewarded("r", {}, record());
    net.config().fill[int(Kind::Rewarded)] = false;
    net.loadRewarded("r", {}, record());
    // Too late to change the outcome of the loads already requested.
    net.config().fill[int(Kind::Interstitial)] = true;
    net.config().fill[int(Kind::Rewarded)] = true;
    net.pump(0);

    EXPECT_EQ(take(), (Lines{"interstitial load #1", "interstitial load #2", "rewarded load #3",
                             "rewarded load #4", "interstitial loaded #1", "interstitial failed #2",
                             "rewarded loaded #3", "rewarded failed #4"}));
    // A failed load keeps its number in the trace ("failed #2"), but its handler receives ad 0.
    EXPECT_EQ(results, (std::vector<Result>{{1, ""}, {0, "No fill."}, {3, ""}, {0, "No fill."}}));
}

// One row switches off a single kind and lists the five result lines in request order.
struct FillCase {
    Kind unfilled;
    Lines outcomes;
};

void PrintTo(const FillCase& c, std::ostream* os) {
    *os << "no fill for kind " << int(c.unfilled);
}

class AdNetworkFill : public AdNetwork, public ::testing::WithParamInterface<FillCase> {};

// The kind follows the banner's size: Standard and Smart use the Banner fill, MediumRectangle uses
// Custom. That is why the Kind::Banner row expects two failures. Views and full-screen ads are
// numbered apart, so the interstitial is still #1 after three views.
TEST_P(AdNetworkFill, OnlyTheUnfilledKindFails) {
    net.config().fill[int(GetParam().unfilled)] = false;
    net.config().latency = 0;
    const BannerId standard = net.createBanner("b", BannerSize::Standard, Position::Top);
    const BannerId smart = net.createBanner("b", BannerSize::Smart, Position::Bottom);
    const BannerId custom = net.createBanner("c", BannerSize::MediumRectangle, Position::Center);
    for (BannerId view : {standard, smart, custom})
        net.loadBanner(view, {});
    net.loadInterstitial("i", {}, record());
    net.loadRewarded("r", {}, record());
    take();
    net.pump(0);
    EXPECT_EQ(take(), GetParam().outcomes);
}

INSTANTIATE_TEST_SUITE_P(
    PerKind, AdNetworkFill,
    ::testing::Values(FillCase{Kind::Banner,
                               {"banner failed", "banner failed", "custom loaded",
                                "interstitial loaded #1", "rewarded loaded #2"}},
                      FillCase{Kind::Custom,
                               {"banner loaded", "banner loaded", "custom failed",
                                "interstitial loaded #1", "rewarded loaded #2"}},
                      FillCase{Kind::Interstitial,
                               {"banner loaded", "banner loaded", "custom loaded",
                                "interstitial failed #1", "rewarded loaded #2"}},
                      FillCase{Kind::Rewarded,
                               {"banner loaded", "banner loaded", "custom loaded",
                                "interstitial loaded #1", "rewarded failed #2"}}));

// latency is a span; the other three are absolute times for pump, in rising order.
struct LatencyCase {
    double latency, requestAt, justBefore, dueAt;
};

void PrintTo(const LatencyCase& c, std::ostream* os) {
    *os << "latency " << c.latency << " requested at " << c.requestAt << " due at " << c.dueAt;
}

class AdNetworkLatency : public AdNetwork, public ::testing::WithParamInterface<LatencyCase> {};

TEST_P(AdNetworkLatency, ResultComesExactlyAtTheDueTime) {
    const LatencyCase c = GetParam();
    net.config().latency = c.latency;
    // Sets the clock that the request counts from, so it must come before the load: requested at
    // 0.25 with latency 1.0, the result is due at 1.25.
    net.pump(c.requestAt);
    net.loadInterstitial("i", {}, record());
    net.pump(c.justBefore);
    EXPECT_TRUE(results.empty()) << "load result raised before request time + latency";
    net.pump(c.dueAt);
    EXPECT_EQ(results, (std::vector<Result>{{1, ""}})) << "load result not raised when due";
}

// The due time needs a small tolerance. In the third row 0.1 + 0.2 is slightly more than 0.3, so a
// plain comparison would miss pump(0.3). The tolerance must stay under 0.0001, because
// pump(0.2999) may not raise it.
INSTANTIATE_TEST_SUITE_P(Cases, AdNetworkLatency,
                         ::testing::Values(LatencyCase{0.5, 0.0, 0.49, 0.5},
                                           LatencyCase{1.0, 0.25, 1.2499, 1.25},
                                           // 0.1 + 0.2 is a hair above 0.3 in doubles.
                                           LatencyCase{0.2, 0.1, 0.2999, 0.3},
                                           // and 0.1 + 0.7 a hair below 0.8.
                                           LatencyCase{0.7, 0.1, 0.7999, 0.8}));

TEST_F(AdNetwork, RequestTimeIsZeroBeforeTheFirstPump) {
    net.config().latency = 0.5;
    net.loadInterstitial("i", {}, record());
    net.pump(0.5);
    EXPECT_EQ(results.size(), 1u) << "a load before any pump must count from time 0";
}

// The latency changes between requests, so request order and due order differ: #2 is due at 0.5,
// ahead of #1 at 1.0. The three results due at 1.0 keep the order in which they were requested.
TEST_F(AdNetwork, RaisesInDueOrderWithTiesInRequestOrder) {
    net.config().latency = 1.0;
    net.loadInterstitial("i", {}, record());  // due 1.0
    net.config().latency = 0.5;
    net.loadRewarded("r", {}, record());  // due 0.5
    net.config().initLatency = 1.0;
    // A null completion handler is accepted, and the completion is still traced.
    net.initialize(nullptr);  // due 1.0, after #1
    net.config().latency = 1.0;
    const BannerId view = net.createBanner("b", BannerSize::Standard, Position::Top);
    net.loadBanner(view, {});  // due 1.0, after the start-up
    take();

    net.pump(0.4);
    EXPECT_EQ(take(), Lines{});
    net.pump(3.0);  // everything due at once
    EXPECT_EQ(take(), (Lines{"rewarded loaded #2", "interstitial loaded #1", "init-complete",
                             "banner loaded"}));
}

// A pump raises what was scheduled before it began. Otherwise a handler that reloads with latency
// 0 could keep one pump going for ever. The new request is traced at once, so "load #2" already
// appears after the first pump.
TEST_F(AdNetwork, WhatAHandlerSchedulesWaitsForTheNextPump) {
    net.config().latency = 0;
    net.loadInterstitial(
        "i", {}, [this](AdId, const LoadError*) { net.loadInterstitial("i", {}, record()); });
    net.pump(0);
    EXPECT_EQ(take(),
              (Lines{"interstitial load #1", "interstitial loaded #1", "interstitial load #2"}));
    EXPECT_TRUE(results.empty()) << "a reload from a handler was raised in the same pump";
    net.pump(0);
    EXPECT_EQ(take(), Lines{"interstitial loaded #2"});
}

TEST_F(AdNetwork, InitializeCompletesOnceAfterItsOwnLatency) {
    net.config().initLatency = 1.0;
    // Much shorter than initLatency, so a start-up that used the wrong latency would already have
    // completed at 0.9.
    net.config().latency = 0.1;
    int completions = 0;
    net.initialize([&](const InitStatus&) { ++completions; });
    EXPECT_EQ(take(), Lines{"init"});
    net.pump(0.9);
    EXPECT_EQ(completions, 0) << "start-up completed before initLatency";
    net.pump(1.0);
    net.pump(5.0);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(take(), Lines{"init-complete"});
}

// The first trace word comes from the size: MediumRectangle is traced as "custom", the other sizes
// as "banner". View numbers run on from 1 across both words.
TEST_F(AdNetwork, BannerTraceWordsFollowSizeAndPosition) {
    const std::pair<BannerSize, Position> views[] = {
        {BannerSize::Standard, Position::Top},
        {BannerSize::Smart, Position::Bottom},
        {BannerSize::MediumRectangle, Position::TopLeft},
        {BannerSize::Standard, Position::TopRight},
        {BannerSize::Smart, Position::BottomLeft},
        {BannerSize::Standard, Position::BottomRight},
        {BannerSize::MediumRectangle, Position::Center}};
    BannerId expected = 1;
    for (auto [size, position] : views)
        EXPECT_EQ(net.createBanner("u", size, position), expected++);
    EXPECT_EQ(take(), (Lines{"banner create 320x50 top", "banner create smart bottom",
                             "custom create 300x250 top-left", "banner create 320x50 top-right",
                             "banner create smart bottom-left", "banner create 320x50 bottom-right",
                             "custom create 300x250 center"}));

    // View 1 is a Standard banner and view 3 a MediumRectangle, so the same calls must give
    // "banner" lines and then "custom" lines.
    net.showBanner(1);
    net.hideBanner(1);
    net.destroyBanner(1);
    net.loadBanner(3, {});
    net.showBanner(3);
    net.hideBanner(3);
    net.destroyBanner(3);
    EXPECT_EQ(take(), (Lines{"banner show", "banner hide", "banner destroy", "custom load",
                             "custom show", "custom hide", "custom destroy"}));
}

// Covers a view that was destroyed, the number 0 and a number that was never handed out. Each call
// must do nothing and leave no trace line.
TEST_F(AdNetwork, DestroyedAndUnknownViewsIgnoreEveryCall) {
    const BannerId view = net.createBanner("b", BannerSize::Standard, Position::Top);
    net.destroyBanner(view);
    take();
    int loaded = 0;
    for (BannerId id : {view, BannerId{0}, BannerId{42}}) {
        net.onBannerLoaded(id, [&] { ++loaded; });
        net.loadBanner(id, {});
        net.showBanner(id);
        net.hideBanner(id);
        net.destroyBanner(id);
    }
    net.pump(10);
    EXPECT_EQ(take(), Lines{});
    EXPECT_EQ(loaded, 0);
}

TEST_F(AdNetwork, BannerHandlerRunsOnlyOnFillAndOnlyTheLatest) {
    net.config().latency = 0;
    const BannerId view = net.createBanner("b", BannerSize::Standard, Position::Bottom);
    int first = 0, latest = 0;
    net.onBannerLoaded(view, [&] { ++first; });
    // Setting a handler replaces the earlier one; it does not add a second.
    net.onBannerLoaded(view, [&] { ++latest; });
    net.loadBanner(view, {});
    net.pump(0);
    EXPECT_EQ(first, 0) << "a replaced banner handler still ran";
    EXPECT_EQ(latest, 1);

    net.config().fill[int(Kind::Banner)] = false;
    // The same view can be loaded again, and its handler stays set, so the unchanged count shows
    // that a failure does not run it.
    net.loadBanner(view, {});
    take();
    net.pump(0);
    EXPECT_EQ(take(), Lines{"banner failed"});
    EXPECT_EQ(latest, 1) << "the banner handler ran for a failed load";
}

TEST_F(AdNetwork, DestroyedViewDropsItsPendingResult) {
    const BannerId gone = net.createBanner("b", BannerSize::Standard, Position::Top);
    // This view is the control: its "custom loaded" line proves the pump went past the due time,
    // so the other view's silence comes from its destruction.
    const BannerId kept = net.createBanner("c", BannerSize::MediumRectangle, Position::Center);
    int goneLoaded = 0, keptLoaded = 0;
    net.onBannerLoaded(gone, [&] { ++goneLoaded; });
    net.onBannerLoaded(kept, [&] { ++keptLoaded; });
    net.loadBanner(gone, {});
    net.loadBanner(kept, {});
    net.destroyBanner(gone);
    take();
    net.pump(10);
    EXPECT_EQ(take(), Lines{"custom loaded"});
    EXPECT_EQ(goneLoaded, 0);
    EXPECT_EQ(keptLoaded, 1);
}

TEST_F(AdNetwork, OneFullScreenAdOnScreenAtATime) {
    loadBoth();
    net.config().latency = 1;
    // The clock stands at 0 and this is due at 1. No pump follows, so #3 stays in the loading
    // state for the whole test.
    net.loadInterstitial("i", {}, record());  // #3, still loading
    take();
    EXPECT_TRUE(net.canShow(1));
    EXPECT_TRUE(net.canShow(2));
    EXPECT_FALSE(net.canShow(3)) << "an ad still loading is showable";
    EXPECT_FALSE(net.canShow(0));
    EXPECT_FALSE(net.canShow(99));

    // show has one overload for each kind. A call with the wrong overload, or for an ad that has
    // not loaded, is ignored without a trace line.
    net.show(2);      // rewarded ads need the rewarded overload
    net.show(3);      // not loaded
    net.show(1, {});  // interstitials need the interstitial overload
    EXPECT_EQ(take(), Lines{});
    EXPECT_EQ(net.onScreen(), 0u);

    net.show(1);
    EXPECT_EQ(net.onScreen(), 1u);
    EXPECT_FALSE(net.canShow(2)) << "a second ad is showable while one is on screen";
    net.show(2, {});
    EXPECT_EQ(net.onScreen(), 1u);
    EXPECT_EQ(take(), Lines{"interstitial show #1"});

    ASSERT_TRUE(net.closeFullScreen());
    EXPECT_FALSE(net.canShow(1)) << "an ad can be shown only once";
    net.show(1);
    // The refused attempts above did not use up #2, so it can still be shown once the screen is
    // free.
    net.show(2, {});
    EXPECT_EQ(take(), (Lines{"interstitial closed #1", "rewarded show #2"}));
    EXPECT_EQ(net.onScreen(), 2u);
}

// A grant needs a rewarded ad on screen that has not paid out yet. Refused grants return false and
// leave no trace line. Granting does not close the ad, so the close is a separate step.
TEST_F(AdNetwork, RewardIsGrantedOnceAndOnlyForRewardedAds) {
    loadBoth();
    int rewards = 0;
    EXPECT_FALSE(net.grantReward()) << "reward granted with nothing on screen";

    net.show(1);
    EXPECT_FALSE(net.grantReward()) << "reward granted for an interstitial";
    net.closeFullScreen();

    net.show(2, [&] { ++rewards; });
    EXPECT_TRUE(net.grantReward());
    EXPECT_FALSE(net.grantReward()) << "the same rewarded ad paid out twice";
    net.closeFullScreen();
    EXPECT_FALSE(net.grantReward());
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(take(), (Lines{"interstitial show #1", "interstitial closed #1", "rewarded show #2",
                             "rewarded reward #2", "rewarded closed #2"}));
}

TEST_F(AdNetwork, CloseClearsTheScreenBeforeItsHandler) {
    loadBoth();
    EXPECT_FALSE(net.closeFullScreen()) << "closed something with nothing on screen";
    int closes = 0;
    // The handler runs inside closeFullScreen. The screen has to be free by then, or a handler
    // that shows the next ad would be refused.
    net.onClosed(1, [&] {
        ++closes;
        EXPECT_EQ(net.onScreen(), 0u);
        EXPECT_TRUE(net.canShow(2)) << "the close handler cannot show the next ad";
    });
    net.show(1);
    EXPECT_TRUE(net.closeFullScreen());
    EXPECT_FALSE(net.closeFullScreen());
    EXPECT_EQ(closes, 1);
}

// Destroying the ad on screen frees the screen for #2 but does not run the close handler. Repeated
// or unknown numbers are ignored, so just one destroy line is traced.
TEST_F(AdNetwork, DestroyTakesAnAdOffScreenWithoutAClose) {
    loadBoth();
    int closes = 0;
    net.onClosed(1, [&] { ++closes; });
    net.show(1);
    net.destroy(1);
    EXPECT_EQ(net.onScreen(), 0u);
    EXPECT_FALSE(net.closeFullScreen());
    net.destroy(1);  // twice
    net.destroy(0);
    net.destroy(77);
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(take(), (Lines{"interstitial show #1", "interstitial destroy #1"}));
    EXPECT_TRUE(net.canShow(2));
}

TEST_F(AdNetwork, DestroyDropsAPendingLoadResult) {
    net.config().latency = 1;
    net.loadRewarded("r", {}, record());
    net.destroy(1);
    net.pump(5);
    EXPECT_EQ(take(), (Lines{"rewarded load #1", "rewarded destroy #1"}));
    EXPECT_TRUE(results.empty()) << "a destroyed ad still reported its load";
}

TEST_F(AdNetwork, RunOnMainThreadOnlyPosts) {
    bool ran = false;
    net.runOnMainThread([&] { ran = true; });
    EXPECT_FALSE(ran) << "runOnMainThread ran the action itself";
    ASSERT_EQ(posted.size(), 1u);
    // Runs the posted action by hand, in the place of a main loop that would drain the queue.
    posted[0]();
    EXPECT_TRUE(ran);
}

TEST_F(AdNetwork, ResetForgetsEverythingButTheConfig) {
    net.config().latency = 1;
    // A marker that the config survives: the "custom failed" line at the end depends on it.
    net.config().fill[int(Kind::Custom)] = false;
    int inits = 0;
    net.initialize([&](const InitStatus&) { ++inits; });
    net.createBanner("b", BannerSize::Standard, Position::Top);
    net.loadBanner(1, {});
    loadBoth();  // sets latency 0
    net.show(1);
    net.config().latency = 1;
    net.loadInterstitial("i", {}, record());  // #3, pending
    // Drops the two results from loadBoth, so an entry found after the reset can come only from a
    // load that should have been forgotten.
    results.clear();

    net.reset();
    EXPECT_EQ(net.onScreen(), 0u);
    EXPECT_FALSE(net.canShow(2)) << "an ad survived reset";
    net.pump(10);
    EXPECT_EQ(inits, 0);
    EXPECT_TRUE(results.empty());
    take();

    // View and ad numbers both start at 1 again after a reset.
    EXPECT_EQ(net.createBanner("c", BannerSize::MediumRectangle, Position::Center), 1u);
    net.loadBanner(1, {});
    net.loadRewarded("r", {}, record());
    // The clock stands at 10 and the latency of 1 was kept, so both loads are due at 11.
    net.pump(11);
    EXPECT_EQ(take(), (Lines{"custom create 300x250 center", "custom load", "rewarded load #1",
                             "custom failed", "rewarded loaded #1"}));
}

// --- notifications on the network's own thread ---

class AdNetworkThread : public AdNetwork {
  protected:
    // Runs before the test body, so the setting is in place before the first notification.
    void SetUp() override { net.config().sdkThread = true; }
};

// The count follows the handlers: 1 after start-up, 3 after the banner and rewarded loads, 4 after
// the reward and 5 after the close. Checking it right after each call shows that the call waited
// for its handlers.
TEST_F(AdNetworkThread, HandlersRunOnOneWorkerAndCallersWaitForThem) {
    using namespace std::chrono_literals;
    std::mutex idsMutex;
    std::set<std::thread::id> ids;
    std::atomic<int> finished{0};
    // Slow on purpose: the caller must still see it finished when it gets control back.
    auto handler = [&] {
        std::this_thread::sleep_for(20ms);
        {
            std::lock_guard lock(idsMutex);
            ids.insert(std::this_thread::get_id());
        }
        ++finished;
    };
    net.config().latency = 0;
    net.config().initLatency = 0;
    net.initialize([&](const InitStatus&) { handler(); });
    net.pump(0);
    EXPECT_EQ(finished, 1) << "pump returned before the start-up handler finished";

    const BannerId view = net.createBanner("b", BannerSize::Smart, Position::Bottom);
    net.onBannerLoaded(view, handler);
    net.loadBanner(view, {});
    net.loadRewarded("r", {}, [&](AdId, const LoadError*) { handler(); });
    net.pump(1);
    EXPECT_EQ(finished, 3) << "pump returned before the load handlers finished";

    // This 1 is the rewarded ad, the first full-screen request; the banner view has its own
    // numbering.
    net.onClosed(1, handler);
    net.show(1, handler);
    EXPECT_TRUE(net.grantReward());
    EXPECT_EQ(finished, 4) << "grantReward returned before the reward handler finished";
    EXPECT_TRUE(net.closeFullScreen());
    EXPECT_EQ(finished, 5) << "closeFullScreen returned before the close handler finished";

    std::lock_guard lock(idsMutex);
    EXPECT_EQ(ids.size(), 1u) << "handlers ran on more than one thread";
    EXPECT_EQ(ids.count(std::this_thread::get_id()), 0u) << "handler ran on the caller's thread";
}

class AdNetworkThrow : public AdNetwork, public ::testing::WithParamInterface<bool> {};

// The parameter is sdkThread, so with true the exception has to cross from the worker back to the
// thread that called pump.
TEST_P(AdNetworkThrow, HandlerExceptionReachesThePumpCaller) {
    net.config().sdkThread = GetParam();
    net.config().latency = 0;
    net.loadInterstitial(
        "i", {}, [](AdId, const LoadError*) { throw std::runtime_error("handler failed"); });
    net.loadInterstitial("i", {}, record());
    try {
        net.pump(0);
        ADD_FAILURE() << "the handler's exception did not reach the caller of pump";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "handler failed");
    }
    // #2 was due in the same pump, but the throw from #1 ended that pump before its turn.
    EXPECT_TRUE(results.empty());
    // #1 must not be raised again: its handler would throw once more, and nothing here would catch
    // it.
    net.pump(0);  // the network keeps working; the rest is raised next time
    EXPECT_EQ(results, (std::vector<Result>{{2, ""}}));
}

// The lambda supplies readable instance names. GoogleTest requires them to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(BothThreads, AdNetworkThrow, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "Worker" : "Caller"; });

}  // namespace
