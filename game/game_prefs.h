// What the game keeps between runs: the typed accessors of the stored settings, and the three
// global setting flags that every sound-playing operation consults.
#pragma once

#include <cstdint>
#include <string>

#include "platform/eng.h"

namespace coal::game {

// Stateless accessors, one pair per key. Gets return 0 (0.0 for the float) when the key is
// absent. Keys are case-sensitive and reserved even where nothing calls the pair.
class _GamePrefs {
  public:
    static void SetLevelNumber(int32_t x);
    static int32_t GetLevelNumber();
    static void SetCurrentLevelNumber(int32_t x);
    static int32_t GetCurrentLevelNumber();
    static void SetCoins(int32_t x);
    static int32_t GetCoins();
    static void SetMode(int32_t x);
    static int32_t GetMode();
    static void SetPolicy(int32_t x);
    static int32_t GetPolicy();
    static void SetRateUs(int32_t x);
    static int32_t GetRateUs();
    static void SetWeapon(int32_t x);
    static int32_t GetWeapon();
    static void SetVibration(int32_t x);
    static int32_t GetVibration();
    static void SetSound(int32_t x);
    static int32_t GetSound();
    static void SetMusic(int32_t x);
    static int32_t GetMusic();
    static void SetAreaNumber(int32_t x);
    static int32_t GetAreaNumber();
    static void SetCurrentAreaNumber(int32_t x);
    static int32_t GetCurrentAreaNumber();
    static void SetTutorial(int32_t x);
    static int32_t GetTutorial();
    static void SetMusicVolume(float x);
    static float GetMusicVolume();
    static void SetCar1(int32_t x);
    static int32_t GetCar1();
    static void SetCar2(int32_t x);
    static int32_t GetCar2();
    static void SetCar3(int32_t x);
    static int32_t GetCar3();
    static void SetCar4(int32_t x);
    static int32_t GetCar4();
    static void SetMissile1(int32_t x);
    static int32_t GetMissile1();
    static void SetMissile2(int32_t x);
    static int32_t GetMissile2();
    static void SetMissile3(int32_t x);
    static int32_t GetMissile3();
    static void SetMissile4(int32_t x);
    static int32_t GetMissile4();
    static void SetMortal1(int32_t x);
    static int32_t GetMortal1();
    static void SetMortal2(int32_t x);
    static int32_t GetMortal2();
    static void SetMortal3(int32_t x);
    static int32_t GetMortal3();
    static void SetMortal4(int32_t x);
    static int32_t GetMortal4();
    static void SetAds(int32_t x);
    static int32_t GetAds();
    static void SetUnlockCars(int32_t x);
    static int32_t GetUnlockCars();
    static void SetUnlockLevels(int32_t x);
    static int32_t GetUnlockLevels();
    static void SetUnlockAll(int32_t x);
    static int32_t GetUnlockAll();
    // The picture's quality (kQuality...): the player's choice, and what auto settled on.
    static void SetQuality(int32_t x);
    static int32_t GetQuality();
    static void SetMeasuredQuality(int32_t x);
    static int32_t GetMeasuredQuality();
};

// The three-state encoding of "Vibration", "Sound" and "Music".
inline constexpr int32_t kSettingNeverChosen = 0;
inline constexpr int32_t kSettingOff = 1;
inline constexpr int32_t kSettingOn = 2;

// The picture's quality as the player chose it, "Quality": auto (also when never chosen, and for
// a value the game does not know), low or high. Auto draws high until the first frames of a
// world under the sun show the device is too slow for it; what it settled on is kept as
// "QualityMeasured" (0 not measured yet, else low or high), so later starts need not measure
// again. Choosing again forgets the measured value.
inline constexpr const char* kQualityKey = "Quality";
inline constexpr const char* kMeasuredQualityKey = "QualityMeasured";
inline constexpr int32_t kQualityAuto = 0;
inline constexpr int32_t kQualityLow = 1;
inline constexpr int32_t kQualityHigh = 2;
inline constexpr int32_t kQualityNotMeasured = 0;

// The level progress key, read directly (it has no accessor pair).
inline constexpr const char* kLevelUnlockedKey = "LevelUnlocked";
inline constexpr int32_t kLastLevelIndex = 12;

// The stored "LevelUnlocked" as the level selection and the unlock rule use it. Level 0 is
// always open, so a value below 0 reads as 0 and one above the last level as the last level; a
// float reads as its whole part; anything else (text) as 0. Each of these is said once per run
// in a warning; the stored value itself is left as it is.
int32_t unlockedLevel();
// The unlock rule: raises "LevelUnlocked" by one when `completed` is the highest open level.
void raiseUnlockedAfter(int32_t completed);

// Carries the global setting flags. They belong to the class, start true in every run and are
// brought in line with the store by the main menu.
class MANAGER : public Behaviour {
    COAL_BEHAVIOUR(MANAGER)
  public:
    static inline Ref<MANAGER> instance;
    static inline bool isVibrate = true;
    static inline bool isSound = true;
    static inline bool isMusic = true;

    void onStart() override;
};

}  // namespace coal::game
