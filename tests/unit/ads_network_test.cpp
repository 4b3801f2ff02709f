// The ad manager against the simulated network, on a small scene table: start-up, wanted
// banner status, interstitial slots and the rewarded ad.
#include "ads/ads_network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "scenes/scene_parts.h"
#include "tests/unit/trace_lines.h"

namespace {

using namespace coal;
using coal::game::AdsNetwork;
using coal::game::BannerStatus;
using Lines = std::vector<std::string>;

// Scene 0 and scene 1 both hold an ad manager, as the first scene does when it loads again.
void managerScene(Engine& e) {
    game::addAdsNetwork(e);
}

class AdsManager : public ::testing::Test {
  protected:
    void SetUp() override {
        store_ = std::filesystem::temp_directory_path() /
                 ("coal_ads_test_" + std::to_string(::getpid()) + ".db");
        std::filesystem::remove(store_);
    }
    void TearDown() override {
        engine_.reset();
        std::filesystem::remove(store_);
    }
    // Launches with the given network set-up and runs until the start-up requests are out.
    void launch(bool sdkThread = false, bool fillInterstitial = true) {
        EngineConfig config;
        config.storePath = store_;
        config.trace = &rec;
        config.ads.sdkThread = sdkThread;
        config.ads.fill[int(ads::Kind::Interstitial)] = fillInterstitial;
        engine_ = std::make_unique<Engine>(
            std::vector<SceneDef>{{"First", &managerScene}, {"Again", &managerScene}}, config);
        engine_->launch();
        frames(30);  // init-complete at 0.5 s, requests in the same frame
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine_->runFrame();
    }
    AdsNetwork& mgr() {
        AdsNetwork* m = AdsNetwork::instance.get();
        EXPECT_NE(m, nullptr);
        return *m;
    }
    static bool has(const Lines& lines, const std::string& l) {
        return std::find(lines.begin(), lines.end(), l) != lines.end();
    }
    // Runs an operation the way a scene event would.
    void call(void (AdsNetwork::*f)()) {
        engine_->dispatch(&mgr(), "test", [&] { (mgr().*f)(); });
    }

    test::LockedTraceLines rec{"ad", "log", "error", "fault", "url"};
    std::filesystem::path store_;
    std::unique_ptr<Engine> engine_;
};

TEST_F(AdsManager, StartUpRequestsEverythingInOrderAndShowsBothBannersOnLoad) {
    launch();
    EXPECT_EQ(rec.take(),
              (Lines{"ad init", "ad init-complete", "ad banner create 320x50 top", "ad banner load",
                     "ad custom create 300x250 top", "ad custom load", "ad interstitial load #1",
                     "ad interstitial load #2", "ad interstitial load #3", "ad rewarded load #4"}));
    EXPECT_TRUE(mgr().initialized);
    frames(30);
    Lines loaded = rec.take();
    EXPECT_EQ(std::vector<std::string>(loaded.begin(), loaded.begin() + 4),
              (Lines{"ad banner loaded", "ad banner show", "ad custom loaded", "ad custom show"}));
    EXPECT_TRUE(has(loaded, "log Interstitial ad3 loaded with response : "));
    EXPECT_TRUE(has(loaded, "log Rewarded ad loaded with response : "));
    EXPECT_EQ(mgr().slot(1), 1u);
    EXPECT_EQ(mgr().slot(3), 3u);
    EXPECT_TRUE(mgr().rewardedLoaded());
}

// The wanted status is applied when the banner loads, on whichever thread the network raises.
class AdsManagerThreads : public AdsManager, public ::testing::WithParamInterface<bool> {};

TEST_P(AdsManagerThreads, HideBeforeLoadHoldsAndBannersAreIndependent) {
    launch(GetParam());
    rec.take();
    call(&AdsNetwork::ShowBanner);  // show, then hide, then the load: hidden
    call(&AdsNetwork::HideBanner);
    call(&AdsNetwork::ShowCustomBanner);
    EXPECT_EQ(rec.take(), (Lines{"ad banner show", "ad banner hide", "ad custom show"}));
    frames(30);
    Lines after = rec.take();
    EXPECT_TRUE(has(after, "ad banner hide"));
    EXPECT_FALSE(has(after, "ad banner show"));
    EXPECT_TRUE(has(after, "ad custom show"));
    EXPECT_EQ(mgr().statusOfBanner, BannerStatus::Hide);
    EXPECT_EQ(mgr().statusOfCustomBanner, BannerStatus::Show);
}

INSTANTIATE_TEST_SUITE_P(MainAndSdkThread, AdsManagerThreads, ::testing::Bool());

TEST_F(AdsManager, ShowBannerBeforeStartUpIsReplacedAtStartUpWithTheWantedStatus) {
    EngineConfig config;
    config.storePath = store_;
    config.trace = &rec;
    engine_ = std::make_unique<Engine>(std::vector<SceneDef>{{"First", &managerScene}}, config);
    engine_->launch();
    frames(1);
    call(&AdsNetwork::ShowBanner);
    call(&AdsNetwork::HideBanner);
    frames(29);
    Lines lines = rec.take();
    // The early view (1) is destroyed at start-up and the new one (2) obeys Hide when it loads.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
              (Lines{"ad init", "ad banner create 320x50 top", "ad banner load", "ad banner hide",
                     "ad init-complete", "ad banner destroy"}));
    frames(30);
    lines = rec.take();
    EXPECT_TRUE(has(lines, "ad banner hide"));
    EXPECT_FALSE(has(lines, "ad banner show"));
}

// A scene whose standard banner spans the screen.
void smartBannerScene(Engine& e) {
    game::addAdsNetwork(e)->find<AdsNetwork>()->_bannerType = game::AdSizes::SmartBanner;
}

TEST_F(AdsManager, AFailedBannerIsOnlyRequestedAgainAfterRemoveBanner) {
    EngineConfig config;
    config.storePath = store_;
    config.trace = &rec;
    config.ads.fill[int(ads::Kind::Banner)] = false;
    engine_ = std::make_unique<Engine>(std::vector<SceneDef>{{"First", &smartBannerScene}}, config);
    engine_->launch();
    frames(60);
    Lines lines = rec.take();
    EXPECT_TRUE(has(lines, "ad banner create smart top"));
    EXPECT_TRUE(has(lines, "ad banner failed"));
    // The empty view stays held: show and hide reach it and request nothing.
    call(&AdsNetwork::ShowBanner);
    call(&AdsNetwork::HideBanner);
    call(&AdsNetwork::ShowBanner);
    frames(60);
    EXPECT_EQ(rec.take(), (Lines{"ad banner show", "ad banner hide", "ad banner show"}));
    call(&AdsNetwork::RemoveBanner);
    EXPECT_EQ(mgr().heldBanner(), 0u);
    call(&AdsNetwork::ShowBanner);
    EXPECT_EQ(rec.take(),
              (Lines{"ad banner destroy", "ad banner create smart top", "ad banner load"}));
}

TEST_F(AdsManager, RewardedWithoutActionsShowsOrRequestsAndLeavesTheActionsAlone) {
    launch();
    rec.take();
    int fails = 0, successes = 0;
    engine_->dispatch(&mgr(), "test",
                      [&] { mgr().ShowRewardedAd([&] { ++successes; }, [&] { ++fails; }); });
    ASSERT_EQ(fails, 1);
    rec.take();
    // The reload is still running: nothing to show, so it is requested once more.
    call(&AdsNetwork::ShowRewardedAd);
    EXPECT_EQ(rec.take(), (Lines{"ad rewarded load #6"}));
    EXPECT_FALSE(mgr().rewardedLoaded());
    frames(30);
    ASSERT_TRUE(mgr().rewardedLoaded());
    rec.take();
    call(&AdsNetwork::ShowRewardedAd);
    ASSERT_TRUE(engine_->ads().grantReward());
    frames(2);
    EXPECT_EQ(fails, 1);
    EXPECT_EQ(successes, 0);  // the stored action belongs to the earlier call
    Lines lines = rec.take();
    EXPECT_TRUE(has(lines, "ad rewarded show #6"));
    EXPECT_TRUE(has(lines, "ad rewarded reward #6"));
    EXPECT_FALSE(has(lines, "fault"));
}

TEST_F(AdsManager, InterstitialSlotsAreTriedInOrderOneTwoThree) {
    launch();
    frames(30);
    rec.take();
    call(&AdsNetwork::ShowInterstitial);
    EXPECT_EQ(rec.take(), (Lines{"ad interstitial show #1"}));
    ASSERT_TRUE(engine_->ads().closeFullScreen());
    // Only slot 1 reloads; while it does, slot 2 serves, then slot 3.
    EXPECT_EQ(rec.take(), (Lines{"ad interstitial closed #1",
                                 "log Interstitial ad1 full screen content closed.",
                                 "ad interstitial destroy #1", "ad interstitial load #5"}));
    call(&AdsNetwork::ShowInterstitial);
    ASSERT_TRUE(engine_->ads().closeFullScreen());
    call(&AdsNetwork::ShowInterstitial);
    Lines lines = rec.take();
    EXPECT_EQ(lines.front(), "ad interstitial show #2");
    EXPECT_TRUE(has(lines, "ad interstitial show #3"));
    frames(30);  // slot 1 is back: it is used again first
    engine_->ads().closeFullScreen();
    rec.take();
    call(&AdsNetwork::ShowInterstitial);
    EXPECT_EQ(rec.take(), (Lines{"ad interstitial show #5"}));
}

TEST_F(AdsManager, NoSlotReadyRequestsAllThreeAndAReplacedAdIsDestroyed) {
    launch();
    rec.take();
    call(&AdsNetwork::ShowInterstitial);  // the first loads are still running: nothing is shown
    EXPECT_EQ(rec.take(), (Lines{"ad interstitial load #5", "ad interstitial load #6",
                                 "ad interstitial load #7"}));
    frames(30);
    Lines lines = rec.take();
    // #1..#3 fill the slots first; #5..#7 complete later and take their place.
    EXPECT_TRUE(has(lines, "ad interstitial destroy #1"));
    EXPECT_TRUE(has(lines, "ad interstitial destroy #2"));
    EXPECT_TRUE(has(lines, "ad interstitial destroy #3"));
    EXPECT_EQ(mgr().slot(1), 5u);
    EXPECT_EQ(mgr().slot(2), 6u);
    EXPECT_EQ(mgr().slot(3), 7u);
}

TEST_F(AdsManager, FailedLoadsLogTheErrorAndLeaveTheSlotsEmpty) {
    launch(false, /*fillInterstitial=*/false);
    frames(30);
    Lines lines = rec.take();
    EXPECT_TRUE(has(lines, "error interstitial ad1 failed to load an ad with error : No fill."));
    EXPECT_TRUE(has(lines, "error interstitial ad3 failed to load an ad with error : No fill."));
    EXPECT_EQ(mgr().slot(1), 0u);
    call(&AdsNetwork::ShowInterstitial);
    EXPECT_EQ(rec.take(), (Lines{"ad interstitial load #5", "ad interstitial load #6",
                                 "ad interstitial load #7"}));
}

TEST_F(AdsManager, RewardedFailRunsAtOnceWhenNotLoaded) {
    launch();
    rec.take();
    int fails = 0, successes = 0;
    engine_->dispatch(&mgr(), "test",
                      [&] { mgr().ShowRewardedAd([&] { ++successes; }, [&] { ++fails; }); });
    EXPECT_EQ(fails, 1);  // before the call returned
    EXPECT_EQ(rec.take(), (Lines{"ad rewarded load #5"}));
    frames(60);
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(fails, 1);
}

TEST_F(AdsManager, RewardFromTheSdkThreadRunsTheLatestSuccessOnTheMainThread) {
    launch(/*sdkThread=*/true);
    frames(30);
    rec.take();
    std::atomic<int> first{0}, second{0};
    std::atomic<bool> onMain{false};
    const std::thread::id mainId = std::this_thread::get_id();
    engine_->dispatch(&mgr(), "test", [&] {
        mgr().ShowRewardedAd([&] { ++first; }, [] {});
        // A second call before the reward: its actions are the ones that count.
        mgr().ShowRewardedAd(
            [&] {
                ++second;
                onMain = std::this_thread::get_id() == mainId;
            },
            [] {});
    });
    ASSERT_TRUE(engine_->ads().grantReward());
    EXPECT_EQ(second, 0);  // not on the network's thread: it waits for the frame
    frames(1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(onMain);
    ASSERT_TRUE(engine_->ads().closeFullScreen());
    Lines lines = rec.take();
    EXPECT_TRUE(has(lines, "ad rewarded destroy #4"));
    EXPECT_TRUE(has(lines, "ad rewarded load #5"));
    EXPECT_TRUE(has(lines, "log Rewarded ad full screen content closed."));
    EXPECT_TRUE(mgr().rewardedLoaded());  // stays set while the reload runs
}

TEST_F(AdsManager, ClosingARewardedAdBeforeTheRewardRunsNothing) {
    launch();
    frames(30);
    int runs = 0;
    engine_->dispatch(&mgr(), "test",
                      [&] { mgr().ShowRewardedAd([&] { ++runs; }, [&] { ++runs; }); });
    ASSERT_TRUE(engine_->ads().closeFullScreen());
    frames(2);
    EXPECT_EQ(runs, 0);
}

TEST_F(AdsManager, TheFirstSceneLoadedAgainKeepsTheFirstManager) {
    launch();
    frames(30);
    AdsNetwork* first = &mgr();
    call(&AdsNetwork::HideBanner);
    rec.take();
    engine_->requestScene(1);
    frames(60);
    EXPECT_EQ(AdsNetwork::instance.get(), first);
    EXPECT_EQ(first->statusOfBanner, BannerStatus::Hide);
    EXPECT_EQ(first->slot(1), 1u);
    EXPECT_FALSE(has(rec.take(), "ad init"));
    int managers = 0;
    engine_->forEachBehaviour(
        [&](Behaviour& b) { managers += dynamic_cast<AdsNetwork*>(&b) != nullptr; });
    EXPECT_EQ(managers, 1);
}

TEST_F(AdsManager, RateUsOpensTheStorePageOfThePackage) {
    launch();
    rec.take();
    call(&AdsNetwork::RateUs);
    EXPECT_EQ(rec.take(), (Lines{"url market://details?id=com.coalhaul.game"}));
}

}  // namespace
