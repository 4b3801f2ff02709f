/*
 * Keeps the copies of each on/off setting in step: the stored value, the MANAGER flag, and the off
 * mark with its member flag. CheckAtStart fills them from the store when the menu starts, and the
 * Handle methods flip them and write them back at a tap. The member flags mean "off" while the
 * MANAGER flags of the same name mean "on", so the two must stay opposites. Play leads through a
 * short delay to the loading screen, which learns its destination from static fields.
 */
#include "frontend/main_menu.h"

#include <string>

#include "ads/ads_network.h"
#include "frontend/loading_screen.h"
#include "game/app_settings.h"
#include "game/game_prefs.h"

namespace coal::game {

COAL_DESCRIBE(
    MainMenu,
    (std::vector<FieldInfo>{COAL_FIELD(MainMenu, settingPanel), COAL_FIELD(MainMenu, btnMusicOff),
                            COAL_FIELD(MainMenu, btnSoundOff),
                            COAL_FIELD(MainMenu, btnVibrationOff), COAL_FIELD(MainMenu, isVibrate),
                            COAL_FIELD(MainMenu, isSound), COAL_FIELD(MainMenu, isMusic),
                            COAL_FIELD(MainMenu, qualityWord), COAL_FIELD(MainMenu, privacyPanel),
                            COAL_FIELD(MainMenu, playBtn), COAL_FIELD(MainMenu, normalBtn)}),
    (std::vector<OpInfo>{COAL_OP(MainMenu, OnClick_PlayBtn), COAL_OP(MainMenu, OnClick_PrivacyBtn),
                         COAL_OP(MainMenu, OnClick_RateUs), COAL_OP(MainMenu, OnClick_settingBtn),
                         COAL_OP(MainMenu, OnClick_settingClose),
                         COAL_OP(MainMenu, HandleVibration), COAL_OP(MainMenu, HandleSound),
                         COAL_OP(MainMenu, HandleMusic), COAL_OP(MainMenu, HandleQuality),
                         COAL_OP(MainMenu, SoundDelay), COAL_OP(MainMenu, CheckAtStart)}));

void MainMenu::onCreate() {
    eng::setMultiTouch(false);
}

void MainMenu::onStart() {
    AdsNetwork::instance->ShowBanner();
    CheckAtStart();
    setMusicVolume(MANAGER::isMusic ? kMusicOnVolume : 0.0f);
    showQuality();
}

// The defaults are written before the settings are applied, so the three blocks below see a
// definite choice and the store holds it from then on.
void MainMenu::CheckAtStart() {
    // A setting never chosen counts as on: a fresh install starts with everything on.
    if (_GamePrefs::GetVibration() == kSettingNeverChosen) _GamePrefs::SetVibration(kSettingOn);
    if (_GamePrefs::GetSound() == kSettingNeverChosen) _GamePrefs::SetSound(kSettingOn);
    if (_GamePrefs::GetMusic() == kSettingNeverChosen) _GamePrefs::SetMusic(kSettingOn);

    // Anything but "on" (1 and unknown values alike) reads as off.
    if (_GamePrefs::GetVibration() == kSettingOn) {
        MANAGER::isVibrate = true;
        btnVibrationOff->enabled = false;
        isVibrate = false;
    } else {
        MANAGER::isVibrate = false;
        btnVibrationOff->enabled = true;
        isVibrate = true;
    }

    // The sound setting pauses audio, while the music setting only changes one source's volume, so
    // neither block has to know the other's result.
    if (_GamePrefs::GetSound() == kSettingOn) {
        MANAGER::isSound = true;
        btnSoundOff->enabled = false;
        isSound = false;
        eng::setAudioPause(false);
    } else {
        MANAGER::isSound = false;
        btnSoundOff->enabled = true;
        isSound = true;
        eng::setAudioPause(true);
    }

    if (_GamePrefs::GetMusic() == kSettingOn) {
        MANAGER::isMusic = true;
        btnMusicOff->enabled = false;
        isMusic = false;
        setMusicVolume(kMusicOnVolume);
    } else {
        MANAGER::isMusic = false;
        btnMusicOff->enabled = true;
        isMusic = true;
        setMusicVolume(0.0f);
    }
}

// Tests the MANAGER flag, not the member isSound, whose meaning is reversed.
void MainMenu::click(SoundRef& source) {
    if (MANAGER::isSound) source->play();
}

// The music player lives in the first scene; without it there is nothing to set.
void MainMenu::setMusicVolume(float volume) {
    if (SceneObject* bg = eng::findObject("BG MANAGER")) bg->needSound().volume = volume;
}

void MainMenu::OnClick_PlayBtn() {
    click(playBtn);
    invoke<&MainMenu::SoundDelay>(kSoundDelaySeconds);
}

// adCheck is cleared so this load shows no custom banner or interstitial. Scene 2 holds the
// loading screen, which goes on to scene 3. It reads count when its bar is full or its button is
// pressed, so setting count after the loadScene call is still in time.
void MainMenu::SoundDelay() {
    LoadingScreen::adCheck = false;
    eng::loadScene(2);
    LoadingScreen::count = 3;
}

void MainMenu::OnClick_settingBtn() {
    click(normalBtn);
    settingPanel->setActive(true);
    // Time stays at 0 until OnClick_settingClose sets it back to 1, so the panel must be closed
    // through that method.
    eng::setTimeScale(0);
}

void MainMenu::OnClick_settingClose() {
    click(normalBtn);
    settingPanel->setActive(false);
    eng::setTimeScale(1);
}

void MainMenu::OnClick_PrivacyBtn() {
    click(normalBtn);
    privacyPanel->setActive(true);
}

void MainMenu::OnClick_RateUs() {
    click(normalBtn);
    eng::openUrl(std::string("https://") + app_settings::kStoreHost +
                 "/store/apps/details?id=" + eng::packageId());
}

void MainMenu::HandleVibration() {
    click(normalBtn);
    // True means vibration is off at this moment, so this branch switches it on.
    if (isVibrate) {
        isVibrate = false;
        btnVibrationOff->enabled = false;
        MANAGER::isVibrate = true;
        _GamePrefs::SetVibration(kSettingOn);
        eng::hapticSuccess();
    } else {
        isVibrate = true;
        btnVibrationOff->enabled = true;
        MANAGER::isVibrate = false;
        _GamePrefs::SetVibration(kSettingOff);
    }
}

// The click comes before the flag changes: switching sound off still clicks, switching it on
// stays silent.
void MainMenu::HandleSound() {
    click(normalBtn);
    // From here the member holds the new state. Switching off turns it from false to true: the
    // mark shows, MANAGER::isSound becomes false, kSettingOff is stored and audio pauses.
    isSound = !isSound;
    btnSoundOff->enabled = isSound;
    MANAGER::isSound = !isSound;
    _GamePrefs::SetSound(isSound ? kSettingOff : kSettingOn);
    eng::setAudioPause(isSound);
}

// Follows the pattern of HandleSound but acts through the music source's volume, 0.8 or 0. Audio
// is not paused, so clicks still depend on the sound setting alone.
void MainMenu::HandleMusic() {
    click(normalBtn);
    isMusic = !isMusic;
    btnMusicOff->enabled = isMusic;
    MANAGER::isMusic = !isMusic;
    _GamePrefs::SetMusic(isMusic ? kSettingOff : kSettingOn);
    setMusicVolume(isMusic ? 0.0f : kMusicOnVolume);
}

// The picture's quality goes round auto, low, high. Each choice forgets what auto measured, so
// auto chosen again measures again; the window takes the new choice at its next frame.
void MainMenu::HandleQuality() {
    click(normalBtn);
    const int32_t now = _GamePrefs::GetQuality();
    // The last branch takes high and any unknown value, so an odd stored number returns to auto.
    _GamePrefs::SetQuality(now == kQualityAuto  ? kQualityLow
                           : now == kQualityLow ? kQualityHigh
                                                : kQualityAuto);
    // Skips a store write when there is no measurement to forget.
    if (_GamePrefs::GetMeasuredQuality() != kQualityNotMeasured)
        _GamePrefs::SetMeasuredQuality(kQualityNotMeasured);
    showQuality();
}

void MainMenu::showQuality() {
    // The label is optional: without it the choice is still stored, just not shown.
    if (!qualityWord) return;
    const int32_t q = _GamePrefs::GetQuality();
    qualityWord->set(q == kQualityLow ? "LOW" : q == kQualityHigh ? "HIGH" : "AUTO");
}

}  // namespace coal::game
