// The monkey player: the same seed plays the same game, the commands it gave replay the run as
// a scenario, and a broken invariant stops it with the frame and the script up to there.
#include "app/monkey.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/runner.h"
#include "platform/store.h"
#include "scenes/scenes.h"

namespace coal::app {
namespace {

namespace fs = std::filesystem;

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}

TEST(Monkey, ASeedPlaysTheSameGameAndItsScriptReplaysIt) {
    MonkeyOptions o;
    o.seed = 7;
    o.frames = 3000;
    std::ostringstream first, second;
    MonkeyResult a = playMonkey(o, &first);
    MonkeyResult b = playMonkey(o, &second);
    ASSERT_EQ(a.violation, "");
    EXPECT_EQ(a.frames, 3000u);
    EXPECT_EQ(a.script, b.script);
    EXPECT_EQ(first.str(), second.str());
    EXPECT_NE(a.script.size(), 0u);

    // The script it wrote is a scenario that plays the very same trace.
    std::ostringstream replayed, err;
    RunOptions r;
    r.err = &err;
    EXPECT_EQ(runScenario("monkey.scn", joined(a.script), game::sceneTable(), r, replayed), 0)
        << err.str();
    EXPECT_EQ(replayed.str(), first.str());
}

TEST(Monkey, AViolationNamesTheFrameAndPrintsTheReplay) {
    const fs::path dir = fs::temp_directory_path() / ("coal-monkey-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    MonkeyOptions o;
    o.storePath = dir / "settings.db";
    o.frames = 2000;
    SettingsStore::open(o.storePath, nullptr)->setInt("LevelUnlocked", 40);
    std::ostringstream out;
    EXPECT_EQ(runMonkey(o, out), 1);
    const std::string text = out.str();
    EXPECT_EQ(text.rfind("monkey: seed 1: violation at frame 0: \"LevelUnlocked\" is 40, outside 0 "
                         "to 12\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("\n# monkey seed 1, violation at frame 0"), std::string::npos);
    EXPECT_NE(text.find("\nstart\n"), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace coal::app
