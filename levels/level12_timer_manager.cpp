#include "levels/level12_timer_manager.h"

#include "ads/ads_network.h"
#include "game/game_prefs.h"
#include "levels/game_controller.h"
#include "levels/game_manager.h"
#include "levels/level_unlock.h"
#include "levels/time_count.h"

namespace coal::game {

COAL_DESCRIBE(
    Level12TimerManager,
    (std::vector<FieldInfo>{
        COAL_FIELD(Level12TimerManager, networkErrorPopUp), COAL_FIELD(Level12TimerManager, timer),
        COAL_FIELD(Level12TimerManager, report), COAL_STATIC(Level12TimerManager, instance),
        COAL_FIELD(Level12TimerManager, level12), COAL_FIELD(Level12TimerManager, reportGranted)}),
    (std::vector<OpInfo>{
        COAL_OP(Level12TimerManager, OnClick_WatchAd), COAL_OP(Level12TimerManager, Skip),
        COAL_OP(Level12TimerManager, RewardGranted),
        COAL_OP(Level12TimerManager, FailedToGetReward), COAL_OP(Level12TimerManager, PopUpOff),
        COAL_OP(Level12TimerManager, LevelCompelte), COAL_OP(Level12TimerManager, AdDelay)}));

namespace {

// The ad's actions may be raised on the network's own thread and may arrive after the level
// scene is gone: they run the operation on the main thread, and only while its pop-up lives.
AdsNetwork::Action onMainThread(Level12TimerManager& m, const char* opName) {
    const OpInfo* op = Level12TimerManager::info().op(opName);
    Ref<Level12TimerManager> target(&m);
    return [target, op] {
        auto run = [target, op] {
            if (Level12TimerManager* live = target.get()) eng::call(*live, *op);
        };
        if (eng::onMainThread())
            run();
        else
            eng::post(run);
    };
}

}  // namespace

void Level12TimerManager::onStart() {
    if (MANAGER::isSound) eng::setAudioPause(true);
    level12->setActive(false);
    instance = this;
}

void Level12TimerManager::OnClick_WatchAd() {
    AdsNetwork::instance->ShowRewardedAd(onMainThread(*this, "RewardGranted"),
                                         onMainThread(*this, "FailedToGetReward"));
}

void Level12TimerManager::Skip() {
    timer->setActive(true);
}

// The report comes once: the first reward ends a running countdown, and a later reward (the
// countdown's time over, or a second ad) changes nothing, so the level completes once.
void Level12TimerManager::RewardGranted() {
    if (reportGranted) return;
    reportGranted = true;
    if (TimeCount* countdown = TimeCount::instance.get()) countdown->timerIsRunning = false;
    report->setActive(true);
    invoke<&Level12TimerManager::LevelCompelte>(5);
}

void Level12TimerManager::FailedToGetReward() {
    networkErrorPopUp->setActive(true);
    invoke<&Level12TimerManager::PopUpOff>(3);
}

void Level12TimerManager::PopUpOff() {
    networkErrorPopUp->setActive(false);
}

void Level12TimerManager::LevelCompelte() {
    AdsNetwork::instance->HideBanner();
    startSequence<&Level12TimerManager::AdDelay>();
}

Sequence Level12TimerManager::AdDelay() {
    GameManager::instance->pauseBtn->setActive(false);
    GameManager::instance->levelCompletePopUp->setActive(true);
    GameManager::instance->hintBtn->setActive(false);
    GameManager::instance->hintText.needObject().setActive(false);
    if (MANAGER::isSound) {
        GameController::instance->levelComplete->ignorePause = true;
        GameController::instance->levelComplete->play();
    }
    raiseUnlockedLevel();
    co_await waitSeconds(1);
    AdsNetwork::instance->ShowInterstitial();
    AdsNetwork::instance->ShowCustomBanner();
}

}  // namespace coal::game
