// Front-end mechanisms that the trace cannot show: the exact key of every stored-settings
// accessor, the music player staying single when the scene that holds it loads again, and the
// menu and the player on scenes that lack what they use.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "ads/ads_network.h"
#include "frontend/bg_sound_controller.h"
#include "frontend/main_menu.h"
#include "game/game_prefs.h"
#include "scenes/scene_parts.h"
#include "scenes/scenes.h"

namespace coal::game {
namespace {

namespace fs = std::filesystem;

// Keeps the fault lines of the trace.
struct Faults : TraceSink {
    std::vector<std::string> lines;
    void line(uint64_t, std::string_view kind, std::string_view text) override {
        if (kind == "fault") lines.emplace_back(text);
    }
};

class FrontendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("coal_frontend_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        launch(sceneTable());
    }
    void launch(std::vector<SceneDef> scenes) {
        engine_.reset();
        EngineConfig config;
        config.storePath = dir_ / "settings.db";
        config.trace = &faults_;
        engine_ = std::make_unique<Engine>(std::move(scenes), config);
        engine_->launch();
    }
    void TearDown() override {
        engine_.reset();
        fs::remove_all(dir_);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine_->runFrame();
    }
    int liveMusicPlayers() const {
        int n = 0;
        engine_->forEachBehaviour(
            [&](Behaviour& b) { n += dynamic_cast<BgSoundController*>(&b) != nullptr; });
        return n;
    }

    Faults faults_;
    fs::path dir_;
    std::unique_ptr<Engine> engine_;
};

// Each pair writes and reads its own key, letter for letter (the keys are case-sensitive and
// two of them differ only by case or a prefix from keys the game uses).
TEST_F(FrontendTest, EveryAccessorUsesItsOwnKey) {
    struct Pair {
        const char* key;
        void (*set)(int32_t);
        int32_t (*get)();
    };
    const Pair pairs[] = {
        {"Level", _GamePrefs::SetLevelNumber, _GamePrefs::GetLevelNumber},
        {"levelConditions", _GamePrefs::SetCurrentLevelNumber, _GamePrefs::GetCurrentLevelNumber},
        {"Coins", _GamePrefs::SetCoins, _GamePrefs::GetCoins},
        {"Mode", _GamePrefs::SetMode, _GamePrefs::GetMode},
        {"Policy", _GamePrefs::SetPolicy, _GamePrefs::GetPolicy},
        {"Rate", _GamePrefs::SetRateUs, _GamePrefs::GetRateUs},
        {"Weapon", _GamePrefs::SetWeapon, _GamePrefs::GetWeapon},
        {"Vibration", _GamePrefs::SetVibration, _GamePrefs::GetVibration},
        {"Sound", _GamePrefs::SetSound, _GamePrefs::GetSound},
        {"Music", _GamePrefs::SetMusic, _GamePrefs::GetMusic},
        {"Area", _GamePrefs::SetAreaNumber, _GamePrefs::GetAreaNumber},
        {"AreaConditions", _GamePrefs::SetCurrentAreaNumber, _GamePrefs::GetCurrentAreaNumber},
        {"Tutorial", _GamePrefs::SetTutorial, _GamePrefs::GetTutorial},
        {"Car1", _GamePrefs::SetCar1, _GamePrefs::GetCar1},
        {"Car2", _GamePrefs::SetCar2, _GamePrefs::GetCar2},
        {"Car3", _GamePrefs::SetCar3, _GamePrefs::GetCar3},
        {"Car4", _GamePrefs::SetCar4, _GamePrefs::GetCar4},
        {"MissileC1", _GamePrefs::SetMissile1, _GamePrefs::GetMissile1},
        {"MissileC2", _GamePrefs::SetMissile2, _GamePrefs::GetMissile2},
        {"MissileC3", _GamePrefs::SetMissile3, _GamePrefs::GetMissile3},
        {"MissileC4", _GamePrefs::SetMissile4, _GamePrefs::GetMissile4},
        {"MortalC1", _GamePrefs::SetMortal1, _GamePrefs::GetMortal1},
        {"MortalC2", _GamePrefs::SetMortal2, _GamePrefs::GetMortal2},
        {"MortalC3", _GamePrefs::SetMortal3, _GamePrefs::GetMortal3},
        {"MortalC4", _GamePrefs::SetMortal4, _GamePrefs::GetMortal4},
        {"AdsRemoved", _GamePrefs::SetAds, _GamePrefs::GetAds},
        {"UnlockCars", _GamePrefs::SetUnlockCars, _GamePrefs::GetUnlockCars},
        {"UnlockLevels", _GamePrefs::SetUnlockLevels, _GamePrefs::GetUnlockLevels},
        {"UnlockAll", _GamePrefs::SetUnlockAll, _GamePrefs::GetUnlockAll},
    };
    int32_t v = 10;
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.key);
        EXPECT_FALSE(eng::storedHas(p.key));
        EXPECT_EQ(p.get(), 0);  // absent reads as 0
        p.set(++v);
        EXPECT_EQ(eng::storedInt(p.key), v);
        EXPECT_EQ(p.get(), v);
    }
    EXPECT_FALSE(eng::storedHas("LevelUnlocked"));  // "Level" is a key of its own

    EXPECT_EQ(_GamePrefs::GetMusicVolume(), 0.0f);
    _GamePrefs::SetMusicVolume(0.25f);
    EXPECT_EQ(eng::storedFloat("Volume"), 0.25f);
    EXPECT_EQ(_GamePrefs::GetMusicVolume(), 0.25f);
}

// The first scene loading again (a load aimed at build index 0) brings a second player, which
// must go at once and leave the first one playing with the volume the menu gave it.
TEST_F(FrontendTest, MusicPlayerStaysSingleAcrossReloads) {
    frames(185);  // splash, then the main menu has started
    ASSERT_EQ(engine_->activeSceneIndex(), 1);
    ASSERT_EQ(liveMusicPlayers(), 1);
    BgSoundController* first = BgSoundController::instance.get();
    ASSERT_NE(first, nullptr);
    first->audioSource->volume = 0.3f;

    for (int visit = 0; visit < 2; ++visit) {
        engine_->requestScene(0);
        frames(3);
        ASSERT_EQ(engine_->activeSceneIndex(), 0);
        EXPECT_EQ(liveMusicPlayers(), 1);
        EXPECT_EQ(BgSoundController::instance.get(), first);
        EXPECT_TRUE(first->audioSource->playing);
        EXPECT_EQ(first->audioSource->volume, 0.3f);
        EXPECT_EQ(eng::findObject("BG MANAGER"), &first->object());
    }
}

// A menu scene with no music player in the run (the player lives in the first scene): the
// settings still apply, and only the volume steps have nothing to do.
TEST_F(FrontendTest, MenuWithoutMusicPlayerAppliesTheSettings) {
    launch({{"Menu only", [](Engine& e) {
                 addAdsNetwork(e);
                 buildMainMenuScene(e);
             }}});
    eng::storeInt("Music", 1);
    frames(2);
    ASSERT_EQ(eng::findObject("BG MANAGER"), nullptr);
    EXPECT_EQ(faults_.lines, std::vector<std::string>{});
    EXPECT_EQ(eng::storedInt("Sound"), 2);
    EXPECT_FALSE(MANAGER::isMusic);
    EXPECT_TRUE(MANAGER::isSound);

    MainMenu* menu = nullptr;
    engine_->forEachBehaviour([&](Behaviour& b) {
        if (auto* m = dynamic_cast<MainMenu*>(&b)) menu = m;
    });
    ASSERT_NE(menu, nullptr);
    engine_->dispatch(menu, "HandleMusic", [&] { menu->HandleMusic(); });
    EXPECT_EQ(faults_.lines, std::vector<std::string>{});
    EXPECT_TRUE(MANAGER::isMusic);
    EXPECT_EQ(eng::storedInt("Music"), 2);
}

// A player given fewer than three clips is a scene fault: the track that is not there faults by
// name and leaves the source as it was.
TEST_F(FrontendTest, MissingGameplayClipFaultsAndLeavesTheMusicAlone) {
    frames(2);
    BgSoundController* player = BgSoundController::instance.get();
    ASSERT_NE(player, nullptr);
    player->clips.resize(2);
    const std::string before = player->audioSource->clip.name;

    engine_->dispatch(player, "GamplayBGMusic", [&] { player->GamplayBGMusic(); });
    EXPECT_EQ(faults_.lines,
              std::vector<std::string>{
                  "BgSoundController.GamplayBGMusic: BgSoundController.clips[2] is out of range"});
    EXPECT_EQ(player->audioSource->clip.name, before);
    EXPECT_NE(player->audioSource->volume, 0.33f);
}

}  // namespace
}  // namespace coal::game
