/*
 * Puts named accessors over the key-value store and turns the stored level progress into a usable
 * index. The _GamePrefs methods are plain pairs, a setter and a getter sharing one key, with no
 * checking or caching here, so a getter asks the store at each call. unlockedLevel is the
 * exception: it accepts whatever kind of value it finds, reports an odd one and returns a level
 * within range. raiseUnlockedAfter builds on it to move progress forward. MANAGER holds the live
 * sound, music and vibration flags, which the main menu sets from these stored values.
 */
#include "game/game_prefs.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace coal::game {

COAL_DESCRIBE(MANAGER,
              (std::vector<FieldInfo>{
                  COAL_STATIC(MANAGER, instance), COAL_STATIC(MANAGER, isVibrate, true),
                  COAL_STATIC(MANAGER, isSound, true), COAL_STATIC(MANAGER, isMusic, true)}),
              (std::vector<OpInfo>{}));

// The flags are static and start as true, so they can be read before this object starts.
void MANAGER::onStart() {
    instance = this;
}

// Returns an index from 0 to kLastLevelIndex whatever the store holds, so callers can use it
// without a range check. It only reads: an odd value stays in the store until something writes the
// key.
int32_t unlockedLevel() {
    const StoredValue* v = eng::storedValue(kLevelUnlockedKey);
    if (!v) return 0;
    // A locked-out player cannot mend the store from inside the game: read what can be used,
    // and say what was found so the odd value can be looked into.
    auto odd = [&](const std::string& found, int32_t readAs) {
        // The first argument identifies the warning and includes the value found, so the same odd
        // value is not reported at each read while a different one is.
        eng::warnOnce(std::string(kLevelUnlockedKey) + " " + found,
                      std::string("stored \"") + kLevelUnlockedKey + "\" is " + found +
                          "; the game reads it as " + std::to_string(readAs) +
                          " and leaves the stored value as it is");
        return readAs;
    };
    // Clamping happens in double, before the cast, because casting a double that does not fit in
    // int32_t is undefined. A stored -3 becomes 0, and anything above the last level becomes the
    // last level.
    auto nearest = [](double d) {
        return static_cast<int32_t>(std::clamp(d, 0.0, static_cast<double>(kLastLevelIndex)));
    };
    if (const int32_t* i = std::get_if<int32_t>(v)) {
        // The ordinary case, and the one path for a stored value that gives no warning.
        if (*i >= 0 && *i <= kLastLevelIndex) return *i;
        return odd(std::to_string(*i) + ", outside 0 to " + std::to_string(kLastLevelIndex),
                   nearest(*i));
    }
    if (const float* f = std::get_if<float>(v)) {
        // Must come before nearest(): clamp passes NaN through, and casting it to an integer is
        // undefined.
        if (std::isnan(*f)) return odd("not a number", 0);
        // The fraction is dropped, not rounded: 2.7 reads as 2. Infinities end up at the nearest
        // limit.
        return odd(eng::storedText(*v) + ", not a whole number", nearest(std::trunc(*f)));
    }
    // What remains is text. It is not parsed, so even the text "5" reads as 0.
    return odd("text (" + eng::storedText(*v) + "), not a level number", 0);
}

// Raises progress by one, and only when the level just completed is the newest one open. With 4
// stored, completing 4 stores 5, while replaying 2 changes nothing. Progress therefore cannot go
// down or skip a level here.
void raiseUnlockedAfter(int32_t completed) {
    const int32_t unlocked = unlockedLevel();
    if (unlocked == completed) eng::storeInt(kLevelUnlockedKey, unlocked + 1);
}

void _GamePrefs::SetQuality(int32_t x) {
    eng::storeInt(kQualityKey, x);
}
int32_t _GamePrefs::GetQuality() {
    return eng::storedInt(kQualityKey);
}
// Kept under its own key, apart from the player's choice, so the menu can reset the measurement
// without touching that choice.
void _GamePrefs::SetMeasuredQuality(int32_t x) {
    eng::storeInt(kMeasuredQualityKey, x);
}
int32_t _GamePrefs::GetMeasuredQuality() {
    return eng::storedInt(kMeasuredQualityKey);
}

void _GamePrefs::SetLevelNumber(int32_t x) {
    eng::storeInt("Level", x);
}
int32_t _GamePrefs::GetLevelNumber() {
    return eng::storedInt("Level");
}
// The key differs from the method's name, as several below do. The key is what finds the saved
// value, so renaming it would lose what players have already stored.
void _GamePrefs::SetCurrentLevelNumber(int32_t x) {
    eng::storeInt("levelConditions", x);
}
int32_t _GamePrefs::GetCurrentLevelNumber() {
    return eng::storedInt("levelConditions");
}
void _GamePrefs::SetCoins(int32_t x) {
    eng::storeInt("Coins", x);
}
int32_t _GamePrefs::GetCoins() {
    return eng::storedInt("Coins");
}
void _GamePrefs::SetMode(int32_t x) {
    eng::storeInt("Mode", x);
}
int32_t _GamePrefs::GetMode() {
    return eng::storedInt("Mode");
}
// Separate from the StartPolicy and ConsentSet keys that the privacy panel writes; setting this
// one does not affect the panel.
void _GamePrefs::SetPolicy(int32_t x) {
    eng::storeInt("Policy", x);
}
int32_t _GamePrefs::GetPolicy() {
    return eng::storedInt("Policy");
}
void _GamePrefs::SetRateUs(int32_t x) {
    eng::storeInt("Rate", x);
}
int32_t _GamePrefs::GetRateUs() {
    return eng::storedInt("Rate");
}
void _GamePrefs::SetWeapon(int32_t x) {
    eng::storeInt("Weapon", x);
}
int32_t _GamePrefs::GetWeapon() {
    return eng::storedInt("Weapon");
}
// Vibration, sound and music hold the kSetting values, not true or false. Off and never chosen are
// different states, and the main menu turns the second into on.
void _GamePrefs::SetVibration(int32_t x) {
    eng::storeInt("Vibration", x);
}
int32_t _GamePrefs::GetVibration() {
    return eng::storedInt("Vibration");
}
void _GamePrefs::SetSound(int32_t x) {
    eng::storeInt("Sound", x);
}
int32_t _GamePrefs::GetSound() {
    return eng::storedInt("Sound");
}
void _GamePrefs::SetMusic(int32_t x) {
    eng::storeInt("Music", x);
}
int32_t _GamePrefs::GetMusic() {
    return eng::storedInt("Music");
}
void _GamePrefs::SetAreaNumber(int32_t x) {
    eng::storeInt("Area", x);
}
int32_t _GamePrefs::GetAreaNumber() {
    return eng::storedInt("Area");
}
void _GamePrefs::SetCurrentAreaNumber(int32_t x) {
    eng::storeInt("AreaConditions", x);
}
int32_t _GamePrefs::GetCurrentAreaNumber() {
    return eng::storedInt("AreaConditions");
}
void _GamePrefs::SetTutorial(int32_t x) {
    eng::storeInt("Tutorial", x);
}
int32_t _GamePrefs::GetTutorial() {
    return eng::storedInt("Tutorial");
}
// Stored as a float, so it must be read back with storedFloat. The main menu does not use it: its
// music volume comes from the Music setting and a constant.
void _GamePrefs::SetMusicVolume(float x) {
    eng::storeFloat("Volume", x);
}
float _GamePrefs::GetMusicVolume() {
    return eng::storedFloat("Volume");
}
void _GamePrefs::SetCar1(int32_t x) {
    eng::storeInt("Car1", x);
}
int32_t _GamePrefs::GetCar1() {
    return eng::storedInt("Car1");
}
void _GamePrefs::SetCar2(int32_t x) {
    eng::storeInt("Car2", x);
}
int32_t _GamePrefs::GetCar2() {
    return eng::storedInt("Car2");
}
void _GamePrefs::SetCar3(int32_t x) {
    eng::storeInt("Car3", x);
}
int32_t _GamePrefs::GetCar3() {
    return eng::storedInt("Car3");
}
void _GamePrefs::SetCar4(int32_t x) {
    eng::storeInt("Car4", x);
}
int32_t _GamePrefs::GetCar4() {
    return eng::storedInt("Car4");
}
void _GamePrefs::SetMissile1(int32_t x) {
    eng::storeInt("MissileC1", x);
}
int32_t _GamePrefs::GetMissile1() {
    return eng::storedInt("MissileC1");
}
void _GamePrefs::SetMissile2(int32_t x) {
    eng::storeInt("MissileC2", x);
}
int32_t _GamePrefs::GetMissile2() {
    return eng::storedInt("MissileC2");
}
void _GamePrefs::SetMissile3(int32_t x) {
    eng::storeInt("MissileC3", x);
}
int32_t _GamePrefs::GetMissile3() {
    return eng::storedInt("MissileC3");
}
void _GamePrefs::SetMissile4(int32_t x) {
    eng::storeInt("MissileC4", x);
}
int32_t _GamePrefs::GetMissile4() {
    return eng::storedInt("MissileC4");
}
void _GamePrefs::SetMortal1(int32_t x) {
    eng::storeInt("MortalC1", x);
}
int32_t _GamePrefs::GetMortal1() {
    return eng::storedInt("MortalC1");
}
void _GamePrefs::SetMortal2(int32_t x) {
    eng::storeInt("MortalC2", x);
}
int32_t _GamePrefs::GetMortal2() {
    return eng::storedInt("MortalC2");
}
void _GamePrefs::SetMortal3(int32_t x) {
    eng::storeInt("MortalC3", x);
}
int32_t _GamePrefs::GetMortal3() {
    return eng::storedInt("MortalC3");
}
void _GamePrefs::SetMortal4(int32_t x) {
    eng::storeInt("MortalC4", x);
}
int32_t _GamePrefs::GetMortal4() {
    return eng::storedInt("MortalC4");
}
// The key says AdsRemoved, so read the value in that sense and not as "ads on".
void _GamePrefs::SetAds(int32_t x) {
    eng::storeInt("AdsRemoved", x);
}
int32_t _GamePrefs::GetAds() {
    return eng::storedInt("AdsRemoved");
}
void _GamePrefs::SetUnlockCars(int32_t x) {
    eng::storeInt("UnlockCars", x);
}
int32_t _GamePrefs::GetUnlockCars() {
    return eng::storedInt("UnlockCars");
}
// Independent of the level progress: unlockedLevel() does not look at this key.
void _GamePrefs::SetUnlockLevels(int32_t x) {
    eng::storeInt("UnlockLevels", x);
}
int32_t _GamePrefs::GetUnlockLevels() {
    return eng::storedInt("UnlockLevels");
}
// Writes its own key alone; UnlockCars and UnlockLevels keep their values, so code that asks for
// those does not see this one.
void _GamePrefs::SetUnlockAll(int32_t x) {
    eng::storeInt("UnlockAll", x);
}
int32_t _GamePrefs::GetUnlockAll() {
    return eng::storedInt("UnlockAll");
}

}  // namespace coal::game
