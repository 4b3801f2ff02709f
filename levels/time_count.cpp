/*
 * Counts down from 30 by frame time, shows the rounded number and grants the reward when that
 * number reaches zero.
 */
#include "levels/time_count.h"

#include <cmath>
#include <cstdio>

#include "levels/level12_timer_manager.h"

namespace coal::game {

COAL_DESCRIBE(TimeCount,
              (std::vector<FieldInfo>{
                  COAL_STATIC(TimeCount, instance), COAL_FIELD(TimeCount, timeRemaining),
                  COAL_FIELD(TimeCount, timerIsRunning), COAL_FIELD(TimeCount, AdTimerText)}),
              (std::vector<OpInfo>{}));

void TimeCount::onStart() {
    instance = this;
    timerIsRunning = true;
    timeRemaining = 30;
}

void TimeCount::onFrame() {
    if (!timerIsRunning || !(timeRemaining > 0)) return;
    timeRemaining -= eng::deltaTime();
    // Halves go to the even number (the default rounding mode).
    const long shown = std::lrint(std::nearbyint(timeRemaining));
    // Room for the longest 64-bit long, 20 characters with its sign, and the terminator.
    char digits[24];
    std::snprintf(digits, sizeof digits, "%02ld", shown);
    AdTimerText->set(digits);
    // The rounded number decides: at 0.5 left the tie goes to 0 and the count ends. Clearing the
    // flag first keeps later frames from granting again.
    if (shown == 0) {
        timerIsRunning = false;
        Level12TimerManager::instance->RewardGranted();
    }
}

}  // namespace coal::game
