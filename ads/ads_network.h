// The game's one ad manager: survives every scene load, starts the ad network once, keeps the
// standard and the medium-rectangle banner at their wanted status, three interstitial slots
// and one rewarded ad.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/eng.h"

namespace coal::game {

enum class BannerStatus : int32_t { Show = 0, Hide = 1 };
inline const EnumInfo kBannerStatus{{{0, "Show"}, {1, "Hide"}}};

enum class AdSizes : int32_t { Banner = 0, SmartBanner = 1 };
inline const EnumInfo kAdSizes{{{0, "Banner"}, {1, "SmartBanner"}}};

// The network's screen positions, by the network's own order.
inline const EnumInfo kAdPosition{{{0, "Top"},
                                   {1, "Bottom"},
                                   {2, "TopLeft"},
                                   {3, "TopRight"},
                                   {4, "BottomLeft"},
                                   {5, "BottomRight"},
                                   {6, "Center"}}};

// The ad network's public test units: the defaults of the scene values below. Production units
// are scene values.
inline constexpr const char* kTestBannerUnit = "ca-app-pub-3940256099942544/6300978111";
inline constexpr const char* kTestInterstitialUnit = "ca-app-pub-3940256099942544/1033173712";
inline constexpr const char* kTestRewardedUnit = "ca-app-pub-3940256099942544/5224354917";

class AdsNetwork : public Behaviour {
    COAL_BEHAVIOUR(AdsNetwork)
  public:
    using Action = std::function<void()>;

    static inline Ref<AdsNetwork> instance;

  private:
    ads::AdId interstitial1 = 0;
    ads::AdId interstitial2 = 0;
    ads::AdId interstitial3 = 0;
    ads::BannerId bannerView = 0;
    ads::BannerId customBannerView = 0;
    ads::AdId rewardedAd = 0;

  public:
    std::string PackageName;
    AdSizes _bannerType = AdSizes::Banner;
    ads::Position _bannerPosition = ads::Position::Top;
    BannerStatus statusOfBanner = BannerStatus::Show;
    std::string AdUnit_Banner = kTestBannerUnit;
    ads::Position _customBannerPosition = ads::Position::Top;
    BannerStatus statusOfCustomBanner = BannerStatus::Show;
    std::string AdUnit_Custom_Banner = kTestBannerUnit;
    std::string AdUnit_Interstitial1 = kTestInterstitialUnit;
    std::string AdUnit_Interstitial2 = kTestInterstitialUnit;
    std::string AdUnit_Interstitial3 = kTestInterstitialUnit;
    std::string AdUnit_Rewarded = kTestRewardedUnit;
    bool initialized = false;

  private:
    bool isRewardedAdLoaded = false;

  public:
    Action successAction;
    Action failAction;

    void onCreate() override;
    void onStart() override;

    // Called by the rest of the game, always on `instance`.
    void ShowBanner();
    void HideBanner();
    void ShowCustomBanner();
    void HideCustomBanner();
    void RemoveBanner();
    void ShowInterstitial();
    void ShowRewardedAd(Action Success, Action Fail);
    void ShowRewardedAd();
    void RateUs();

    // Start-up and requests.
    void InitializeAds();
    void InitComplete(const ads::InitStatus& status);
    void RequestBanner();
    void BannerAdLoaded();
    void RequestCustomBanner();
    void CustomBannerAdLoaded();
    void RequestInterstitial1();
    void RequestInterstitial2();
    void RequestInterstitial3();
    void CreateAndLoadRewardedAd();

    // For tests and tools: what is held now.
    ads::AdId slot(int n) const {
        return n == 1 ? interstitial1 : n == 2 ? interstitial2 : interstitial3;
    }
    ads::AdId heldRewardedAd() const { return rewardedAd; }
    ads::BannerId heldBanner() const { return bannerView; }
    ads::BannerId heldCustomBanner() const { return customBannerView; }
    bool rewardedLoaded() const { return isRewardedAdLoaded; }

  private:
    void requestInterstitial(int n, ads::AdId& slotRef, const std::string& unit);
    void requestBanner(ads::BannerId& view, const std::string& unit, ads::BannerSize size,
                       ads::Position at, const char* loadedOp, void (AdsNetwork::*loaded)());
    void showBanner(ads::BannerId view, BannerStatus& status, void (AdsNetwork::*request)());
    void hideBanner(ads::BannerId view, BannerStatus& status);
};

}  // namespace coal::game
