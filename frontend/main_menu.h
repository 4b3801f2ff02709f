// The main menu: applies the stored music, sound and vibration settings at every visit, lets the
// player change them, reopens the privacy panel, opens the store page and leads to the level
// selection.
#pragma once

#include "platform/eng.h"

namespace coal::game {

class MainMenu : public Behaviour {
    COAL_BEHAVIOUR(MainMenu)
  public:
    ObjRef settingPanel;
    ImageRef btnMusicOff;  // off marks: an enabled mark means the setting is off
    ImageRef btnSoundOff;
    ImageRef btnVibrationOff;
    bool isVibrate = false;  // true while the matching off mark shows (the setting is off)
    bool isSound = false;
    bool isMusic = false;
    TextRef qualityWord;  // the picture's quality as chosen: AUTO, LOW or HIGH
    ObjRef privacyPanel;
    SoundRef playBtn;
    SoundRef normalBtn;

    static constexpr double kSoundDelaySeconds = 0.7;
    static constexpr float kMusicOnVolume = 0.8f;

    void onCreate() override;
    void onStart() override;

    void OnClick_PlayBtn();
    void OnClick_PrivacyBtn();
    void OnClick_RateUs();
    void OnClick_settingBtn();
    void OnClick_settingClose();
    void HandleVibration();
    void HandleSound();
    void HandleMusic();
    void HandleQuality();
    void SoundDelay();
    void CheckAtStart();

  private:
    void click(SoundRef& source);
    void setMusicVolume(float volume);
    void showQuality();
};

}  // namespace coal::game
