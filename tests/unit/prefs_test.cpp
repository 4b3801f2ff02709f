// Settings and progress when the store misbehaves: a store that cannot keep anything, and
// stored progress the game did not write itself.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/runner.h"
#include "fixture_scenes.h"
#include "game/game_prefs.h"
#include "scenes/scenes.h"

namespace coal {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

size_t countKind(const std::vector<std::string>& trace, const std::string& kind) {
    return static_cast<size_t>(std::count_if(trace.begin(), trace.end(), [&](const std::string& l) {
        const size_t sp = l.find(' ');
        return sp != std::string::npos && l.compare(sp + 1, kind.size() + 1, kind + " ") == 0;
    }));
}

// The first run's defaults hold for the run even when nothing can be written: the main menu
// finds sound, music and vibration on, the audio is not paused, and one warning says the
// settings will not be kept.
TEST(PrefsWithoutAStore, FirstRunDefaultsHoldForTheRun) {
    const fs::path dir =
        fs::temp_directory_path() / ("coal-prefs-test-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "settings.db");  // a folder where the file should be
    for (const fs::path& store : {fs::path("/dev/null/x/settings.db"), dir / "settings.db"}) {
        SCOPED_TRACE(store.string());
        std::ostringstream out, err;
        app::RunOptions options;
        options.storePath = store;
        options.err = &err;
        options.quiet = {"ad", "log", "sound"};
        const int status = app::runScenario("t.scn", R"(start
until scene 1 within 5
frames 1
show MANAGER.isSound
show MANAGER.isMusic
show MANAGER.isVibrate
show audio-pause
show object "BG MANAGER".sound
show store Sound
call MainMenu.HandleSound
load 1
frames 2
show MANAGER.isSound
)",
                                            game::sceneTable(), options, out);
        ASSERT_EQ(status, 0) << err.str() << out.str();
        const std::vector<std::string> trace = lines(out.str());
        auto has = [&](const std::string& l) {
            return std::find(trace.begin(), trace.end(), l) != trace.end();
        };
        EXPECT_TRUE(has("183 show MANAGER.isSound = true")) << out.str();
        EXPECT_TRUE(has("183 show MANAGER.isMusic = true"));
        EXPECT_TRUE(has("183 show MANAGER.isVibrate = true"));
        EXPECT_TRUE(has("183 show audio-pause = off"));
        EXPECT_TRUE(has("183 show store Sound = 2"));
        EXPECT_NE(out.str().find("183 show object \"BG MANAGER\".sound = active playing=true "
                                 "volume=0.8"),
                  std::string::npos);
        // The toggle holds too: the menu's next visit finds sound off.
        EXPECT_NE(trace.back().find("show MANAGER.isSound = false"), std::string::npos)
            << trace.back();
        EXPECT_EQ(countKind(trace, "warning"), 1u) << out.str();
        EXPECT_NE(out.str().find("will not be kept"), std::string::npos);
        EXPECT_EQ(countKind(trace, "store"), 0u);  // nothing reached a file
    }
    fs::remove_all(dir);
}

class PrefsProgress : public ::testing::Test {
  protected:
    struct Warnings : TraceSink {
        std::vector<std::string> lines;
        void line(uint64_t, std::string_view kind, std::string_view text) override {
            if (kind == "warning") lines.emplace_back(text);
        }
    };
    void SetUp() override {
        path_ = fs::temp_directory_path() /
                ("coal-prefs-progress-" + std::to_string(::getpid()) + ".db");
        fs::remove(path_);
        EngineConfig c;
        c.storePath = path_;
        c.trace = &warnings_;
        engine_ = std::make_unique<Engine>(fixture::scenes(), c);
        engine_->launch();
    }
    void TearDown() override {
        engine_.reset();
        for (auto suffix : {"", "-wal", "-shm"})
            fs::remove(path_.string() + suffix);
    }
    fs::path path_;
    Warnings warnings_;
    std::unique_ptr<Engine> engine_;
};

// What each stored value reads as, and that reading never rewrites it.
TEST_F(PrefsProgress, OddValuesReadAsTheNearestUsableLevelAndAreSaidOnce) {
    struct Case {
        StoredValue stored;
        int32_t reads;
        bool odd;
    };
    const std::vector<Case> cases = {
        {int32_t{0}, 0, false},
        {int32_t{12}, 12, false},
        {int32_t{-5}, 0, true},
        {int32_t{-2147483647 - 1}, 0, true},
        {int32_t{13}, 12, true},
        {5.7f, 5, true},
        {-0.5f, 0, true},
        {1e30f, 12, true},
        {std::string("abc"), 0, true},
    };
    SettingsStore& store = *engine_->store();
    for (const Case& c : cases) {
        SCOPED_TRACE(SettingsStore::format(c.stored));
        warnings_.lines.clear();
        ASSERT_TRUE(store.set(game::kLevelUnlockedKey, c.stored));
        EXPECT_EQ(game::unlockedLevel(), c.reads);
        EXPECT_EQ(game::unlockedLevel(), c.reads);
        EXPECT_EQ(warnings_.lines.size(), c.odd ? 1u : 0u);
        EXPECT_EQ(*store.find(game::kLevelUnlockedKey), c.stored);
    }
    // Absent: level 0, nothing to say.
    warnings_.lines.clear();
    store.remove(game::kLevelUnlockedKey);
    EXPECT_EQ(game::unlockedLevel(), 0);
    EXPECT_TRUE(warnings_.lines.empty());
}

// A store holding a negative value does not lock the player out: completing level 0 raises it.
TEST_F(PrefsProgress, CompletingTheFirstLevelRaisesANegativeProgress) {
    SettingsStore& store = *engine_->store();
    ASSERT_TRUE(store.setInt(game::kLevelUnlockedKey, -5));
    game::raiseUnlockedAfter(3);  // an older level than the open one changes nothing
    EXPECT_EQ(store.getInt(game::kLevelUnlockedKey), -5);
    game::raiseUnlockedAfter(0);
    EXPECT_EQ(store.getInt(game::kLevelUnlockedKey), 1);
}

}  // namespace
}  // namespace coal
