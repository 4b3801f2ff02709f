#include "app/quality_keeper.h"

#include "game/game_prefs.h"
#include "platform/store.h"

namespace coal::app {

namespace {

Quality storedAs(int32_t v) {
    return v == game::kQualityLow ? Quality::Low : Quality::High;
}

bool lowOrHigh(int32_t v) {
    return v == game::kQualityLow || v == game::kQualityHigh;
}

}  // namespace

void QualityKeeper::start(bool given, Quality flag, SettingsStore* store, Display& display) {
    store_ = store;
    if (given) {
        // For this run only: what auto finds now is not kept, and the stored choice is left
        // as it is until the player makes a new one.
        display.setQuality(flag);
        if (store_) {
            seen_ = store_->changes();
            choice_ = store_->getInt(game::kQualityKey);
        }
        return;
    }
    follow(display);
}

void QualityKeeper::turn(Display& display) {
    if (!store_) return;
    if (store_->changes() != seen_) {
        seen_ = store_->changes();
        if (store_->getInt(game::kQualityKey) != choice_) follow(display);
    }
    if (!measuring_) return;
    if (display.choosingQuality()) {
        timing_ = true;
    } else if (timing_) {
        measuring_ = timing_ = false;
        store_->setInt(game::kMeasuredQualityKey,
                       display.quality() == Quality::Low ? game::kQualityLow : game::kQualityHigh);
        seen_ = store_->changes();
    }
}

void QualityKeeper::follow(Display& display) {
    measuring_ = timing_ = false;
    if (!store_) {
        display.setQuality(Quality::Auto);
        return;
    }
    seen_ = store_->changes();
    choice_ = store_->getInt(game::kQualityKey);
    const int32_t measured = store_->getInt(game::kMeasuredQualityKey);
    if (lowOrHigh(choice_)) {
        display.setQuality(storedAs(choice_));
    } else if (lowOrHigh(measured)) {
        display.setQuality(storedAs(measured));
    } else {
        display.setQuality(Quality::Auto);
        measuring_ = true;
    }
}

}  // namespace coal::app
