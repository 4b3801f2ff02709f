/*
 * Keeps the game's ads loaded and shows them on request, from one manager that outlives scene
 * changes. onCreate settles which object is the manager, onStart starts the network, and
 * InitComplete sends the first request for both banners, the interstitial slots and the rewarded
 * ad. Interstitial and rewarded loads report back through guarded callbacks that store the ad's id
 * in its member, and closing such an ad requests its successor. An id of 0 means nothing is held;
 * the banner show methods and ShowInterstitial turn to a request when they have nothing to show.
 */
#include "ads/ads_network.h"

#include <exception>
#include <string>

#include "game/app_settings.h"

namespace coal::game {

// Enum fields also pass their name table from the header, so a stored 1 in statusOfBanner stands
// for Hide.
COAL_DESCRIBE(
    AdsNetwork,
    (std::vector<FieldInfo>{
        COAL_STATIC(AdsNetwork, instance),
        COAL_FIELD(AdsNetwork, interstitial1),
        COAL_FIELD(AdsNetwork, interstitial2),
        COAL_FIELD(AdsNetwork, interstitial3),
        COAL_FIELD(AdsNetwork, bannerView),
        COAL_FIELD(AdsNetwork, customBannerView),
        COAL_FIELD(AdsNetwork, rewardedAd),
        COAL_FIELD(AdsNetwork, PackageName),
        COAL_FIELD(AdsNetwork, _bannerType, &kAdSizes),
        COAL_FIELD(AdsNetwork, _bannerPosition, &kAdPosition),
        COAL_FIELD(AdsNetwork, statusOfBanner, &kBannerStatus),
        COAL_FIELD(AdsNetwork, AdUnit_Banner),
        COAL_FIELD(AdsNetwork, _customBannerPosition, &kAdPosition),
        COAL_FIELD(AdsNetwork, statusOfCustomBanner, &kBannerStatus),
        COAL_FIELD(AdsNetwork, AdUnit_Custom_Banner),
        COAL_FIELD(AdsNetwork, AdUnit_Interstitial1),
        COAL_FIELD(AdsNetwork, AdUnit_Interstitial2),
        COAL_FIELD(AdsNetwork, AdUnit_Interstitial3),
        COAL_FIELD(AdsNetwork, AdUnit_Rewarded),
        COAL_FIELD(AdsNetwork, initialized),
        COAL_FIELD(AdsNetwork, isRewardedAdLoaded),
        COAL_FIELD(AdsNetwork, successAction),
        COAL_FIELD(AdsNetwork, failAction),
    }),
    (std::vector<OpInfo>{
        COAL_OP(AdsNetwork, ShowBanner),
        COAL_OP(AdsNetwork, HideBanner),
        COAL_OP(AdsNetwork, ShowCustomBanner),
        COAL_OP(AdsNetwork, HideCustomBanner),
        COAL_OP(AdsNetwork, RemoveBanner),
        COAL_OP(AdsNetwork, ShowInterstitial),
        // Overloaded: this is the form without callbacks, which buttons and scripts call.
        // call.
        op<static_cast<void (AdsNetwork::*)()>(&AdsNetwork::ShowRewardedAd)>("ShowRewardedAd"),
        COAL_OP(AdsNetwork, RateUs),
        COAL_OP(AdsNetwork, InitializeAds),
        COAL_OP(AdsNetwork, RequestBanner),
        COAL_OP(AdsNetwork, BannerAdLoaded),
        COAL_OP(AdsNetwork, RequestCustomBanner),
        COAL_OP(AdsNetwork, CustomBannerAdLoaded),
        COAL_OP(AdsNetwork, RequestInterstitial1),
        COAL_OP(AdsNetwork, RequestInterstitial2),
        COAL_OP(AdsNetwork, RequestInterstitial3),
        COAL_OP(AdsNetwork, CreateAndLoadRewardedAd),
    }));

namespace {

// The texts of one interstitial slot. `request` doubles as the operation name under which both the
// load and the close callbacks are dispatched.
struct SlotText {
    const char* request;
    const char* failed;
    const char* loaded;
    const char* closed;
};
// Indexed by slot number minus one: slot 2 reads kSlotText[1].
const SlotText kSlotText[3] = {
    {"RequestInterstitial1", "interstitial ad1 failed to load an ad with error : ",
     "Interstitial ad1 loaded with response : ", "Interstitial ad1 full screen content closed."},
    {"RequestInterstitial2", "interstitial ad2 failed to load an ad with error : ",
     "Interstitial ad2 loaded with response : ", "Interstitial ad2 full screen content closed."},
    {"RequestInterstitial3", "interstitial ad3 failed to load an ad with error : ",
     "Interstitial ad3 loaded with response : ", "Interstitial ad3 full screen content closed."},
};

// Every notification of the network comes back through here: the manager may be gone (a new
// run of the app), and a fault in a handler is reported by the engine instead of being thrown
// into the network.
template <class F>
auto guarded(Ref<AdsNetwork> self, const char* op, F f) {
    // The callback holds a Ref, not a bare pointer, so it can be kept by the network after the
    // manager is gone. `op` is kept as a plain pointer and must outlive the callback, which string
    // literals do.
    return [self, op, f = std::move(f)](auto&&... args) {
        AdsNetwork* s = self.get();
        if (!s) return;
        // The arguments reach the handler as lvalues, so a handler takes them by value or by const
        // reference.
        eng::dispatch(s, op, [&] { f(*s, args...); });
    };
}

// The guard of ShowInterstitial and ShowRewardedAd: a failure is logged and ends the call.
template <class F>
void logFailures(F&& f) {
    try {
        // Both handlers below only log, so the caller carries on as if the call had returned. An
        // exception of any other type still passes through.
        f();
    } catch (const ConfigFault& fault) {
        eng::log(fault.what());
    } catch (const std::exception& ex) {
        eng::log(ex.what());
    }
}

}  // namespace

// The first manager to get here becomes `instance`; a later one destroys itself and leaves
// `instance` as it was.
void AdsNetwork::onCreate() {
    eng::keepAlive(object());
    if (instance && instance.get() != this) {
        // The first scene loaded again: the manager of the first visit keeps everything.
        eng::destroy(object());
        return;
    }
    instance = this;
}

void AdsNetwork::onStart() {
    if (instance.get() != this) return;  // a copy on its way out must not start the network
    InitializeAds();
}

// Does nothing once start-up has completed. The flag is raised in InitComplete, on the main
// thread, not here.
void AdsNetwork::InitializeAds() {
    if (initialized) return;
    eng::ads().initialize(
        guarded(Ref<AdsNetwork>(this), "InitComplete",
                [](AdsNetwork& s, const ads::InitStatus& status) { s.InitComplete(status); }));
}

// The status is not examined: the requests go out whatever it says, and each load reports its own
// failure.
void AdsNetwork::InitComplete(const ads::InitStatus&) {
    // The start-up may complete on the network's thread; the requests go out on the main one.
    eng::ads().runOnMainThread(guarded(Ref<AdsNetwork>(this), "InitComplete", [](AdsNetwork& s) {
        s.initialized = true;
        s.RequestBanner();
        s.RequestCustomBanner();
        s.RequestInterstitial1();
        s.RequestInterstitial2();
        s.RequestInterstitial3();
        s.CreateAndLoadRewardedAd();
    }));
}

// -- banners -----------------------------------------------------------------------------------

// The banner and the custom banner (a medium rectangle) go the same way, each in its own view
// with its own wanted state: a new request replaces the view, and once loaded it shows or hides
// as last asked; asked to show with no view, it is requested first.

void AdsNetwork::requestBanner(ads::BannerId& view, const std::string& unit, ads::BannerSize size,
                               ads::Position at, const char* loadedOp,
                               void (AdsNetwork::*loaded)()) {
    // `view` is a reference to the manager's member, so the new id is visible to ShowBanner and
    // HideBanner as soon as it is assigned here.
    ads::Network& net = eng::ads();
    // The old view goes before the new one is created, so each kind of banner holds at most one
    // view.
    if (view) {
        net.destroyBanner(view);
        view = 0;
    }
    view = net.createBanner(unit, size, at);
    // The handler is set before the load starts, so that a quick answer cannot arrive with nobody
    // listening.
    net.onBannerLoaded(
        view, guarded(Ref<AdsNetwork>(this), loadedOp, [loaded](AdsNetwork& s) { (s.*loaded)(); }));
    net.loadBanner(view, ads::Request{});
}

// Takes the view id by value, since it only needs to know whether one exists. With view 0,
// ShowBanner stores Show and calls RequestBanner; when the load ends, BannerAdLoaded reads Show
// and calls ShowBanner again, which now finds a view and shows it.
void AdsNetwork::showBanner(ads::BannerId view, BannerStatus& status,
                            void (AdsNetwork::*request)()) {
    // Stored before anything else, because the loaded handler decides from this value whether to
    // show or hide.
    status = BannerStatus::Show;
    if (view)
        eng::ads().showBanner(view);
    else
        (this->*request)();
}

// Without a view only the wish is recorded and nothing is requested. A banner still loading has a
// view already, and BannerAdLoaded applies the wish again when it arrives.
void AdsNetwork::hideBanner(ads::BannerId view, BannerStatus& status) {
    status = BannerStatus::Hide;
    if (view) eng::ads().hideBanner(view);
}

void AdsNetwork::RequestBanner() {
    // Any type other than Banner gives the smart size.
    const ads::BannerSize size =
        _bannerType != AdSizes::Banner ? ads::BannerSize::Smart : ads::BannerSize::Standard;
    requestBanner(bannerView, AdUnit_Banner, size, _bannerPosition, "BannerAdLoaded",
                  &AdsNetwork::BannerAdLoaded);
}

// Goes through the public methods, which store the same status again and then act on the view that
// has just loaded.
void AdsNetwork::BannerAdLoaded() {
    if (statusOfBanner == BannerStatus::Hide)
        HideBanner();
    else
        ShowBanner();
}

void AdsNetwork::ShowBanner() {
    showBanner(bannerView, statusOfBanner, &AdsNetwork::RequestBanner);
}

void AdsNetwork::HideBanner() {
    hideBanner(bannerView, statusOfBanner);
}

// Removes the standard banner only. statusOfBanner keeps its value, so a later ShowBanner finds no
// view and requests a new one, while HideBanner only records the wish.
void AdsNetwork::RemoveBanner() {
    logFailures([&] {
        if (bannerView) {
            eng::ads().destroyBanner(bannerView);
            bannerView = 0;
        }
    });
}

// The size is fixed here; _bannerType has no effect on this banner.
void AdsNetwork::RequestCustomBanner() {
    requestBanner(customBannerView, AdUnit_Custom_Banner, ads::BannerSize::MediumRectangle,
                  _customBannerPosition, "CustomBannerAdLoaded", &AdsNetwork::CustomBannerAdLoaded);
}

void AdsNetwork::CustomBannerAdLoaded() {
    if (statusOfCustomBanner == BannerStatus::Hide)
        HideCustomBanner();
    else
        ShowCustomBanner();
}

void AdsNetwork::ShowCustomBanner() {
    showBanner(customBannerView, statusOfCustomBanner, &AdsNetwork::RequestCustomBanner);
}

void AdsNetwork::HideCustomBanner() {
    hideBanner(customBannerView, statusOfCustomBanner);
}

// -- interstitials -------------------------------------------------------------------------------

void AdsNetwork::RequestInterstitial1() {
    // The number, the member and the unit must belong together: the load callback finds the slot
    // again from the number alone.
    requestInterstitial(1, interstitial1, AdUnit_Interstitial1);
}
void AdsNetwork::RequestInterstitial2() {
    requestInterstitial(2, interstitial2, AdUnit_Interstitial2);
}
void AdsNetwork::RequestInterstitial3() {
    requestInterstitial(3, interstitial3, AdUnit_Interstitial3);
}

// Empties the slot and starts a load for it. Until the load succeeds the slot holds 0, and
// ShowInterstitial passes over it.
void AdsNetwork::requestInterstitial(int n, ads::AdId& slotRef, const std::string& unit) {
    ads::Network& net = eng::ads();
    if (slotRef) {
        net.destroy(slotRef);
        slotRef = 0;
    }
    const SlotText& text = kSlotText[n - 1];
    // The callback captures the number instead of slotRef, as a reference into the manager would
    // dangle if the manager were gone by the time the network answers.
    net.loadInterstitial(
        unit, ads::Request{},
        guarded(Ref<AdsNetwork>(this), text.request,
                [n](AdsNetwork& s, ads::AdId ad, const ads::LoadError* error) {
                    const SlotText& t = kSlotText[n - 1];
                    // On failure the slot stays as it is and no retry is started here; the next
                    // ShowInterstitial that finds nothing to show requests all the slots again.
                    if (ad == 0 || error) {
                        std::string line = t.failed;
                        if (error) line += error->message;
                        eng::error(line);
                        return;
                    }
                    eng::log(t.loaded);
                    ads::AdId& held = n == 1   ? s.interstitial1
                                      : n == 2 ? s.interstitial2
                                               : s.interstitial3;
                    // Two loads of one slot ran at once: the later result takes the slot, and
                    // the ad it replaces is given back to the network instead of leaking.
                    if (held && held != ad) eng::ads().destroy(held);
                    held = ad;
                    // Closing the ad runs the slot's request again, which destroys the closed ad,
                    // still held in the slot, and loads the next one.
                    eng::ads().onClosed(ad,
                                        guarded(Ref<AdsNetwork>(&s), t.request, [n](AdsNetwork& c) {
                                            eng::log(kSlotText[n - 1].closed);
                                            if (n == 1)
                                                c.RequestInterstitial1();
                                            else if (n == 2)
                                                c.RequestInterstitial2();
                                            else
                                                c.RequestInterstitial3();
                                        }));
                }));
}

// Shows the first ad that is ready, in slot order: with slot 1 empty and slots 2 and 3 ready, it
// shows slot 2 and leaves 3 for later.
void AdsNetwork::ShowInterstitial() {
    logFailures([&] {
        ads::Network& net = eng::ads();
        for (ads::AdId ad : {interstitial1, interstitial2, interstitial3}) {
            if (ad && net.canShow(ad)) {
                net.show(ad);
                return;
            }
        }
        // Nothing was ready, so this call shows nothing. Each slot is requested afresh, and an ad
        // that is held but can no longer be shown is replaced on the way.
        RequestInterstitial1();
        RequestInterstitial2();
        RequestInterstitial3();
    });
}

// -- rewarded ----------------------------------------------------------------------------------

void AdsNetwork::CreateAndLoadRewardedAd() {
    ads::Network& net = eng::ads();
    if (rewardedAd) {
        net.destroy(rewardedAd);
        rewardedAd = 0;
    }
    net.loadRewarded(
        AdUnit_Rewarded, ads::Request{},
        guarded(Ref<AdsNetwork>(this), "CreateAndLoadRewardedAd",
                [](AdsNetwork& s, ads::AdId ad, const ads::LoadError* error) {
                    // The flag is what ShowRewardedAd with callbacks looks at first, so after a
                    // failed load its next call runs the fail action and tries a new load.
                    if (ad == 0 || error) {
                        std::string line = "Rewarded ad failed to load an ad with error : ";
                        if (error) line += error->message;
                        eng::error(line);
                        s.isRewardedAdLoaded = false;
                        return;
                    }
                    eng::log("Rewarded ad loaded with response : ");
                    // As with the interstitials, when two loads overlap the later result is kept
                    // and the earlier ad is destroyed.
                    if (s.rewardedAd && s.rewardedAd != ad) eng::ads().destroy(s.rewardedAd);
                    s.rewardedAd = ad;
                    s.isRewardedAdLoaded = true;
                    // Closing the ad loads the next one, whether or not the reward was earned.
                    eng::ads().onClosed(ad, guarded(Ref<AdsNetwork>(&s), "CreateAndLoadRewardedAd",
                                                    [](AdsNetwork& c) {
                                                        c.CreateAndLoadRewardedAd();
                                                        eng::log(
                                                            "Rewarded ad full screen content "
                                                            "closed.");
                                                    }));
                }));
}

// Each call replaces both stored actions, even when no ad can be shown.
void AdsNetwork::ShowRewardedAd(Action Success, Action Fail) {
    successAction = std::move(Success);
    failAction = std::move(Fail);
    logFailures([&] {
        ads::Network& net = eng::ads();
        if (!isRewardedAdLoaded) {
            // A copy: the fail action may itself ask for another rewarded ad.
            Action fail = failAction;
            if (fail) fail();
            CreateAndLoadRewardedAd();
        } else if (rewardedAd && net.canShow(rewardedAd)) {
            net.show(rewardedAd,
                     guarded(Ref<AdsNetwork>(this), "ShowRewardedAd", [](AdsNetwork& s) {
                         // The reward may come on the network's thread, and the success action
                         // touches scene objects: it runs on the main thread, as stored now.
                         Action success = s.successAction;
                         Ref<AdsNetwork> self(&s);
                         // The posted task holds its own copy of the action, so a later
                         // ShowRewardedAd that stores another one does not change what this reward
                         // runs. The manager is looked up again inside, as it may go between the
                         // post and the run.
                         eng::post([self, success] {
                             AdsNetwork* m = self.get();
                             if (!m || !success) return;
                             eng::dispatch(m, "ShowRewardedAd", [&] { success(); });
                         });
                     }));
        }
    });
}

// Decides by the held ad itself, not by isRewardedAdLoaded. The reward handler is empty: an ad
// shown this way runs neither stored action.
void AdsNetwork::ShowRewardedAd() {
    ads::Network& net = eng::ads();
    if (!rewardedAd || !net.canShow(rewardedAd))
        CreateAndLoadRewardedAd();
    else
        net.show(rewardedAd, [] {});
}

// The store page is the common address followed by PackageName, which is a scene value.
void AdsNetwork::RateUs() {
    eng::openUrl(app_settings::kStoreAppDetails + PackageName);
}

}  // namespace coal::game
