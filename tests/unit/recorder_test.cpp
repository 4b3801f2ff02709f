// A recording always replays what it recorded: the launch's stored settings of any shape, a
// window of any size, and a disk that fills up part way through a line.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "app/recorder.h"
#include "app/script.h"

namespace coal::app {
namespace {

namespace fs = std::filesystem;

class RecorderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        file_ = fs::temp_directory_path() /
                ("coal-recorder-test-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".scn");
    }
    void TearDown() override { fs::remove(file_); }
    std::string text() const {
        std::ifstream in(file_, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The script the recording holds, parsed; no errors allowed.
    std::vector<Command> parsed() const {
        std::vector<ScriptError> errors;
        std::vector<Command> commands = parseScript(text(), errors);
        for (const ScriptError& e : errors)
            ADD_FAILURE() << "line " << e.line << ": " << e.message;
        return commands;
    }
    fs::path file_;
    std::ostringstream err_;
};

TEST_F(RecorderTest, StoredSettingsOfAnyShapeReadBackExactly) {
    LaunchConditions l;
    l.store = {
        {"LevelUnlocked", int32_t{12}},
        {"Min", std::numeric_limits<int32_t>::min()},
        {"long", std::string(2000, 'x') + "end"},  // past any line buffer
        {"with blank", 1},
        {"hash#key", 2},
        {"quote\"key\\", 3},
        {"a=b", 4},
        {"", 5},
        {"lines", std::string("one\ntwo\r\n\"three\" \\ # four")},
        {"nul", std::string("a\0b", 3)},
        {"far", std::numeric_limits<float>::infinity()},
        {"near", -std::numeric_limits<float>::infinity()},
        {"big", std::numeric_limits<float>::max()},
        {"tiny", std::numeric_limits<float>::denorm_min()},
        {"whole", 3.0f},
    };
    Recorder r(err_);
    std::string why;
    ASSERT_TRUE(r.open(file_, why)) << why;
    r.begin(l, 0);
    r.finish(0);
    std::map<std::string, StoredValue, std::less<>> back;
    for (const Command& c : parsed())
        for (const StoreItem& item : c.store)
            back.insert_or_assign(item.key, item.value);
    EXPECT_EQ(back, l.store);
    EXPECT_EQ(err_.str(), "");
}

// A window dragged smaller or larger than a script's `size` takes, and one that started so.
TEST_F(RecorderTest, WindowSizesAreHeldToTheRangeTheScriptTakes) {
    using input::Event;
    LaunchConditions l;
    l.window = {20, 30000};
    Recorder r(err_);
    std::string why;
    ASSERT_TRUE(r.open(file_, why)) << why;
    r.begin(l, 0);
    r.received(Event::resized(10, 10), 3);
    r.received(Event::resized(100000, 700), 4);
    r.finish(5);
    std::vector<std::pair<int, int>> sizes;
    for (const Command& c : parsed())
        if (c.cmd == Cmd::Size) sizes.emplace_back(c.x, c.y);
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{
                         {kMinWindow, kMaxWindow}, {kMinWindow, kMinWindow}, {kMaxWindow, 700}}));
    // The comment's replay command asks for a size --size takes too.
    EXPECT_NE(text().find("--size 64x16384"), std::string::npos) << text();
}

// A disk that fills up takes part of a line: the part is cut off again, so the recording ends
// with its last whole line, says so, and replays. The file-size limit stands in for a full disk.
TEST_F(RecorderTest, AFullDiskLeavesWholeLinesThatReplay) {
    for (rlim_t limit : {rlim_t{333}, rlim_t{4096 + 17}}) {
        SCOPED_TRACE(limit);
        fs::remove(file_);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            std::ostringstream err;
            Recorder r(err);
            std::string why;
            if (!r.open(file_, why)) ::_exit(2);
            const rlimit rl{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &rl);
            LaunchConditions l;
            l.store = {{"name", std::string(150, 'n')}};
            r.begin(l, 0);
            for (uint64_t f = 1; f < 2000 && r.recording(); ++f)
                r.received(input::Event::keyed(f % 2 ? input::Event::KeyDown : input::Event::KeyUp,
                                               input::Key::W),
                           f);
            const std::string said = err.str();
            ::_exit(r.recording() ? 3 : said.find("stopped") == std::string::npos ? 4 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "2: not opened, 3: never stopped, 4: said nothing";
        const std::string t = text();
        ASSERT_FALSE(t.empty());
        EXPECT_LE(t.size(), limit);
        EXPECT_EQ(t.back(), '\n') << t.substr(t.size() > 80 ? t.size() - 80 : 0);
        parsed();
    }
}

// A FIFO nobody reads is refused at once, where opening it to write would wait for a reader.
TEST_F(RecorderTest, AFifoNobodyReadsIsRefusedNotWaitedOn) {
    ASSERT_EQ(::mkfifo(file_.c_str(), 0644), 0);
    Recorder r(err_);
    std::string why;
    EXPECT_FALSE(r.open(file_, why));
    EXPECT_NE(why.find("cannot be written"), std::string::npos) << why;
}

}  // namespace
}  // namespace coal::app
