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
    if (!measuring_ || display.choosingQuality()) return;
    // Auto keeps watching each new scene while it draws at High, so what it found is kept
    // each time it settles: High so far, or Low, which is for good.
    const int32_t found =
        display.quality() == Quality::Low ? game::kQualityLow : game::kQualityHigh;
    if (found == game::kQualityLow) measuring_ = false;
    if (found == measured_) return;
    measured_ = found;
    store_->setInt(game::kMeasuredQualityKey, found);
    seen_ = store_->changes();
}

void QualityKeeper::follow(Display& display) {
    measuring_ = false;
    if (!store_) {
        display.setQuality(Quality::Auto);
        return;
    }
    seen_ = store_->changes();
    choice_ = store_->getInt(game::kQualityKey);
    measured_ = store_->getInt(game::kMeasuredQualityKey);
    if (lowOrHigh(choice_)) {
        display.setQuality(storedAs(choice_));
    } else if (measured_ == game::kQualityLow) {
        // Found too slow for High once: not measured again until the player chooses anew.
        display.setQuality(Quality::Low);
    } else {
        // Never measured, or High so far: auto starts at High and times the first frames of
        // each scene it has not seen in this run, as a scene heavier than those before may
        // need Low.
        display.setQuality(Quality::Auto);
        measuring_ = true;
    }
}

}  // namespace coal::app
