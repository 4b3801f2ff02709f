// The audio device through SDL's disk driver, which writes what the device would play to a
// file in real time: the menu music must reach it, and no device must leave the game silent
// with one warning.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/sdl_output.h"
#include "platform/engine.h"
#include "platform/sound_list.h"
#include "scenes/scenes.h"

namespace coal {
namespace {

namespace fs = std::filesystem;

struct Warnings : TraceSink {
    std::vector<std::string> lines;
    void line(uint64_t, std::string_view kind, std::string_view text) override {
        if (kind == "warning") lines.emplace_back(text);
    }
};

class OutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("coal_sdl_audio_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        fs::remove_all(dir_);
    }
    std::unique_ptr<Engine> menuEngine() {
        EngineConfig config;
        config.storePath = dir_ / "settings.db";
        config.trace = &warnings_;
        auto e = std::make_unique<Engine>(game::sceneTable(), config);
        e->launch();
        return e;
    }
    fs::path dir_;
    Warnings warnings_;
};

TEST_F(OutputTest, TheMenuMusicReachesTheDevice) {
    const fs::path file = dir_ / "out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    auto engine = menuEngine();
    audio::ClipBank bank;
    bank.waitAll();
    audio::Mixer mixer(bank);
    SoundList list;
    {
        audio::SdlOutput out(
            mixer, {.mute = false, .warn = [&](const std::string& w) { engine->warning(w); }});
        ASSERT_TRUE(out.open()) << (warnings_.lines.empty() ? "" : warnings_.lines[0]);
        EXPECT_EQ(out.driver(), "disk");
        // The game's first frames at their own pace: the music starts with the first scene.
        for (int i = 0; i < 60; ++i) {
            engine->runFrame();
            buildSoundList(*engine, list);
            mixer.publish(list);
            SDL_Delay(16);
        }
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<int16_t> samples((fs::file_size(file)) / 2);
    in.read(reinterpret_cast<char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * 2));
    ASSERT_GT(samples.size(), 48000u);  // at least half a second of stereo
    double sum = 0;
    for (int16_t s : samples)
        sum += static_cast<double>(s) * s;
    EXPECT_GT(std::sqrt(sum / static_cast<double>(samples.size())), 500.0);
    EXPECT_TRUE(warnings_.lines.empty());
}

// A driver that has no device to give: one warning in the engine's log, and the game goes on.
// Muted, no device is asked for and nothing is said.
TEST_F(OutputTest, NoDeviceRunsSilentAndSaysSoOnce) {
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    auto engine = menuEngine();
    audio::ClipBank bank(std::vector<std::vector<int16_t>>{});
    audio::Mixer mixer(bank);
    const auto warn = [&](const std::string& w) { engine->warning(w); };
    {
        audio::SdlOutput out(mixer, {.mute = false, .warn = warn});
        EXPECT_FALSE(out.open());
        out.pause(true);
        engine->runFrame();
        SoundList list;
        buildSoundList(*engine, list);
        mixer.publish(list);
    }
    ASSERT_EQ(warnings_.lines.size(), 1u);
    EXPECT_NE(warnings_.lines[0].find("no audio device"), std::string::npos);

    audio::SdlOutput muted(mixer, {.mute = true, .warn = warn});
    EXPECT_FALSE(muted.open());
    EXPECT_EQ(warnings_.lines.size(), 1u);
}

}  // namespace
}  // namespace coal
