// SettingsStore: values, types, validation on open, durability, the observer.
#include "platform/store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace coal {
namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

fs::path withSuffix(const fs::path& p, const char* suffix) {
    return fs::path(p.string() + suffix);
}

// Runs SQL on the file through a connection of its own (not the store's).
void rawExec(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    const std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << msg;
}

// The first column of the first row, as text.
std::string rawQuery(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string out = "<error>";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            const auto* t = sqlite3_column_text(st, 0);
            out = t ? reinterpret_cast<const char*>(t) : "<null>";
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        // One folder per test; a parameterised test's name has a '/' in it.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        dir_ = fs::temp_directory_path() / ("coal_store_test_" + std::to_string(::getpid()) + "_" +
                                            std::to_string(counter++) + "_" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "settings.db";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::unique_ptr<SettingsStore> open() {
        return SettingsStore::open(file_,
                                   [this](std::string_view w) { warnings_.emplace_back(w); });
    }

    // Opens a store expected to be valid: no warning.
    std::unique_ptr<SettingsStore> openClean() {
        auto s = open();
        EXPECT_NE(s, nullptr);
        EXPECT_TRUE(warnings_.empty()) << warnings_.front();
        return s;
    }

    // A bad file was moved aside to `<file>.bad-<n>` with its bytes, one warning said so, and
    // the fresh store works and persists.
    void expectMovedAside(
        std::unique_ptr<SettingsStore> s, const std::string& original, int n,
        const std::vector<std::pair<const char*, std::optional<std::string>>>& companions) {
        const fs::path aside = file_.string() + ".bad-" + std::to_string(n);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(warnings_.size(), 1u);
        const std::string& w = warnings_[0];
        EXPECT_NE(w.find(file_.string() + " is not a valid store"), std::string::npos) << w;
        EXPECT_NE(w.find("moved it to " + aside.string()), std::string::npos) << w;
        EXPECT_NE(w.find("started with defaults"), std::string::npos) << w;
        EXPECT_EQ(w.find('\n'), std::string::npos) << w;
        EXPECT_EQ(readBytes(aside), original);
        // Each companion went along; the -shm is SQLite's index of the WAL, rebuilt from it when
        // a connection looks, so only its presence is checked.
        for (const auto& [suffix, bytes] : companions) {
            EXPECT_TRUE(fs::exists(withSuffix(aside, suffix))) << suffix;
            if (bytes) {
                EXPECT_EQ(readBytes(withSuffix(aside, suffix)), *bytes) << suffix;
            }
            EXPECT_NE(w.find(suffix), std::string::npos) << w;
        }
        // Usable, on defaults, and it persists.
        EXPECT_FALSE(s->has("audio.volume"));
        EXPECT_EQ(s->getInt("audio.volume", 7), 7);
        EXPECT_TRUE(s->setInt("audio.volume", 3));
        s.reset();
        warnings_.clear();
        auto again = openClean();
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->getInt("audio.volume"), 3);
        EXPECT_EQ(readBytes(aside), original);  // still untouched
    }

    fs::path dir_;
    fs::path file_;
    std::vector<std::string> warnings_;
};

TEST_F(StoreTest, RoundTripsEveryTypeAcrossReopen) {
    {
        auto s = openClean();
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->setInt("video.fps", 144));
        EXPECT_TRUE(s->setInt("neg", -2147483647 - 1));
        EXPECT_TRUE(s->setFloat("audio.volume", 0.35f));
        EXPECT_TRUE(s->setString("player.name", "Pit \"shift\" \\ Hauler"));
        EXPECT_TRUE(s->setString("empty", ""));
        EXPECT_TRUE(s->set("via.set", StoredValue(2.5f)));
        EXPECT_EQ(s->getInt("video.fps"), 144);
        EXPECT_EQ(s->path(), file_);
    }
    auto s = openClean();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getInt("video.fps"), 144);
    EXPECT_EQ(s->getInt("neg"), -2147483647 - 1);
    EXPECT_EQ(s->getFloat("audio.volume"), 0.35f);  // exact: a float survives as a real
    EXPECT_EQ(s->getString("player.name"), "Pit \"shift\" \\ Hauler");
    EXPECT_TRUE(s->has("empty"));
    EXPECT_EQ(s->getString("empty", "fallback"), "");
    EXPECT_EQ(s->getFloat("via.set"), 2.5f);
}

TEST_F(StoreTest, KeysAreExactBytes) {
    const std::string withNul("a\0b", 3);
    {
        auto s = openClean();
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->setInt(std::string_view(), 1));  // the empty key, from a null view
        EXPECT_TRUE(s->setInt(withNul, 2));
        EXPECT_TRUE(s->setInt("a", 3));
        EXPECT_TRUE(s->setString("long", std::string(100000, 'z')));
    }
    auto s = openClean();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getInt(""), 1);
    EXPECT_EQ(s->getInt(withNul), 2);
    EXPECT_EQ(s->getInt("a"), 3);
    EXPECT_EQ(s->getString("long").size(), 100000u);
}

TEST_F(StoreTest, FileIsWalWithAStrictWithoutRowidTable) {
    {
        auto s = openClean();
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->setInt("a", 1));
    }
    // WAL is persistent in the file: a new connection sees it without asking for it.
    EXPECT_EQ(rawQuery(file_, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(rawQuery(file_,
                       "SELECT ncol || ',' || wr || ',' || strict FROM pragma_table_list "
                       "WHERE name = 'settings'"),
              "2,1,1");
    EXPECT_EQ(rawQuery(file_, "SELECT typeof(value) FROM settings WHERE key = 'a'"), "integer");
}

TEST_F(StoreTest, PresenceAndFallbacks) {
    auto s = openClean();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->has("missing"));
    EXPECT_EQ(s->find("missing"), nullptr);
    EXPECT_EQ(s->getInt("missing"), 0);
    EXPECT_EQ(s->getInt("missing", -5), -5);
    EXPECT_EQ(s->getFloat("missing"), 0.0f);
    EXPECT_EQ(s->getFloat("missing", 1.5f), 1.5f);
    EXPECT_EQ(s->getString("missing"), "");
    EXPECT_EQ(s->getString("missing", "dflt"), "dflt");

    ASSERT_TRUE(s->setInt("present", 0));
    EXPECT_TRUE(s->has("present"));
    ASSERT_NE(s->find("present"), nullptr);
    EXPECT_EQ(s->getInt("present", 9), 0);
    // A key is matched exactly.
    EXPECT_FALSE(s->has("presen"));
    EXPECT_FALSE(s->has("present "));
    EXPECT_FALSE(s->has("PRESENT"));
}

TEST_F(StoreTest, TypesAreKeptNotConverted) {
    {
        auto s = openClean();
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->setFloat("f", 3.0f));
        ASSERT_TRUE(s->setInt("i", 2));
        ASSERT_TRUE(s->setString("s", "12"));
    }
    auto s = openClean();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->find("f"), nullptr);
    EXPECT_TRUE(std::holds_alternative<float>(*s->find("f")));  // 3.0 stays a float
    EXPECT_TRUE(std::holds_alternative<int32_t>(*s->find("i")));
    EXPECT_TRUE(std::holds_alternative<std::string>(*s->find("s")));
    EXPECT_EQ(s->getFloat("f"), 3.0f);
    EXPECT_EQ(s->getInt("f", -1), -1);
    EXPECT_EQ(s->getString("f", "x"), "x");
    EXPECT_EQ(s->getFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(s->getInt("s", -1), -1);
    EXPECT_EQ(s->getFloat("s", -1.0f), -1.0f);
    EXPECT_EQ(rawQuery(file_, "SELECT typeof(value) FROM settings WHERE key = 'f'"), "real");
    EXPECT_EQ(rawQuery(file_, "SELECT typeof(value) FROM settings WHERE key = 's'"), "text");

    // A key may change type by being written again.
    ASSERT_TRUE(s->setString("i", "two"));
    EXPECT_EQ(s->getInt("i", -1), -1);
    EXPECT_EQ(s->getString("i"), "two");
}

TEST_F(StoreTest, RemoveAndClearPersist) {
    int calls = 0;
    {
        auto s = openClean();
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->setInt("a", 1));
        ASSERT_TRUE(s->setInt("b", 2));
        ASSERT_TRUE(s->setInt("c", 3));
        s->setObserver([&](std::string_view, std::string_view) { ++calls; });
        EXPECT_TRUE(s->remove("a"));
        EXPECT_TRUE(s->remove("never-set"));
        EXPECT_FALSE(s->has("a"));
    }
    {
        auto s = openClean();
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(s->has("a"));
        EXPECT_EQ(s->getInt("b"), 2);
        s->setObserver([&](std::string_view, std::string_view) { ++calls; });
        EXPECT_TRUE(s->clear());
        EXPECT_FALSE(s->has("b"));
        EXPECT_FALSE(s->has("c"));
    }
    auto s = openClean();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->has("b"));
    EXPECT_FALSE(s->has("c"));
    EXPECT_EQ(calls, 0);  // remove and clear do not call the observer
}

TEST_F(StoreTest, GarbageFileIsMovedAsideWithItsCompanions) {
    const std::string garbage = "this is not a database, just some text\n" + std::string(600, 'x');
    writeBytes(file_, garbage);
    writeBytes(withSuffix(file_, "-wal"), "wal garbage");
    writeBytes(withSuffix(file_, "-shm"), "shm garbage");
    expectMovedAside(open(), garbage, 1, {{"-wal", "wal garbage"}, {"-shm", std::nullopt}});
}

TEST_F(StoreTest, GarbageWarningSaysWhatHappened) {
    writeBytes(file_, std::string(4096, '\x7f'));
    auto s = open();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_EQ(warnings_[0], "settings store " + file_.string() +
                                " is not a valid store (file is not a database); moved it to " +
                                file_.string() + ".bad-1 and started with defaults");
}

// A real store, cut short: at half its size, at a page boundary, in the middle of a page, and
// inside the header.
class TruncatedTest : public StoreTest, public ::testing::WithParamInterface<int> {};

TEST_P(TruncatedTest, IsMovedAside) {
    {
        auto s = openClean();
        ASSERT_NE(s, nullptr);
        for (int i = 0; i < 300; ++i) {
            ASSERT_TRUE(s->setString("key." + std::to_string(i), std::string(60, 'a' + i % 26)));
        }
    }  // a clean close checkpoints everything into the file
    ASSERT_FALSE(fs::exists(withSuffix(file_, "-wal")));
    std::string bytes = readBytes(file_);
    ASSERT_GE(bytes.size(), 4u * 4096u);  // several pages, so that cutting it loses some
    const int cut = GetParam();
    bytes.resize(cut == 0 ? bytes.size() / 2 : cut > 0 ? cut : bytes.size() + cut);
    writeBytes(file_, bytes);
    expectMovedAside(open(), bytes, 1, {});
}

INSTANTIATE_TEST_SUITE_P(Cuts, TruncatedTest, ::testing::Values(0, 4096, -1500, 200, 60));

// A database of the right kind whose table is not ours. Each is moved aside, not altered.
class ForeignShapeTest : public StoreTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ForeignShapeTest, IsMovedAside) {
    rawExec(file_, GetParam());
    rawExec(file_, "PRAGMA journal_mode=DELETE");  // no companions; the bytes are all in the file
    const std::string original = readBytes(file_);
    ASSERT_FALSE(original.empty());
    expectMovedAside(open(), original, 1, {});
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ForeignShapeTest,
    ::testing::Values(
        // Not STRICT, not WITHOUT ROWID, another value type.
        "CREATE TABLE settings(key TEXT, value INTEGER); INSERT INTO settings VALUES('a', 1);",
        // Right columns but with a rowid.
        "CREATE TABLE settings(key TEXT PRIMARY KEY, value ANY) STRICT;",
        // A third column.
        "CREATE TABLE settings(key TEXT PRIMARY KEY, value ANY, extra INT) STRICT, WITHOUT ROWID;",
        // Other column names.
        "CREATE TABLE settings(name TEXT PRIMARY KEY, data ANY) STRICT, WITHOUT ROWID;",
        // A view, not a table.
        "CREATE TABLE t(key TEXT, value ANY); CREATE VIEW settings AS SELECT * FROM t;",
        // Someone else's database with no settings table at all.
        "CREATE TABLE highscores(name TEXT, score INT); INSERT INTO highscores VALUES('x', 1);"));

// A real store whose header SQLite reads but cannot use: a schema format or a file format
// version from the future, one it may read but not write among them. Such a file is not a
// store this game can keep settings in, so it goes aside like any other bad file; kept in place
// it would leave every later run unsaved.
struct HeaderPatch {
    size_t offset;
    unsigned char value;
};
class UnusableHeaderTest : public StoreTest, public ::testing::WithParamInterface<HeaderPatch> {};

TEST_P(UnusableHeaderTest, IsMovedAside) {
    {
        auto s = openClean();
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->setInt("LevelUnlocked", 4));
    }
    rawExec(file_, "PRAGMA journal_mode=DELETE");
    std::string bytes = readBytes(file_);
    ASSERT_GT(bytes.size(), GetParam().offset);
    bytes[GetParam().offset] = static_cast<char>(GetParam().value);
    writeBytes(file_, bytes);
    expectMovedAside(open(), bytes, 1, {});
}

INSTANTIATE_TEST_SUITE_P(Patches, UnusableHeaderTest,
                         ::testing::Values(HeaderPatch{47, 99},   // schema format number
                                           HeaderPatch{18, 3},    // file format write version
                                           HeaderPatch{19, 3}));  // and read version

TEST_F(StoreTest, ForeignShapeInWalModeMovesCompanions) {
    // Killed mid-life: the foreign file's WAL still holds its data. Nothing of it may be lost.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open(file_.c_str(), &db) != SQLITE_OK) ::_exit(2);
        if (sqlite3_exec(db,
                         "PRAGMA journal_mode=WAL; CREATE TABLE settings(key TEXT, value INT);"
                         "INSERT INTO settings VALUES('a', 1);",
                         nullptr, nullptr, nullptr) != SQLITE_OK) {
            ::_exit(3);
        }
        ::kill(::getpid(), SIGKILL);
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    const std::string db = readBytes(file_);
    const std::string wal = readBytes(withSuffix(file_, "-wal"));
    ASSERT_FALSE(wal.empty());
    auto s = open();
    // The WAL was not checkpointed into the file before it was moved: every byte is as it was.
    expectMovedAside(std::move(s), db, 1, {{"-wal", wal}, {"-shm", std::nullopt}});
    const fs::path aside = file_.string() + ".bad-1";
    // The copy still opens as the database it was, with its WAL.
    EXPECT_EQ(rawQuery(aside, "SELECT value FROM settings WHERE key = 'a'"), "1");
}

TEST_F(StoreTest, MovedAsideNeverOverwrites) {
    const fs::path bad1 = file_.string() + ".bad-1";
    const fs::path bad2wal = file_.string() + ".bad-2-wal";
    writeBytes(bad1, "older bad copy");
    writeBytes(bad2wal, "older wal");  // .bad-2 is taken by a companion alone
    writeBytes(file_, "garbage garbage garbage");
    auto s = open();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find(file_.string() + ".bad-3"), std::string::npos) << warnings_[0];
    EXPECT_EQ(readBytes(bad1), "older bad copy");
    EXPECT_EQ(readBytes(bad2wal), "older wal");
    EXPECT_FALSE(fs::exists(file_.string() + ".bad-2"));
    EXPECT_EQ(readBytes(file_.string() + ".bad-3"), "garbage garbage garbage");
}

TEST_F(StoreTest, ZeroLengthFileIsAValidEmptyStore) {
    writeBytes(file_, "");
    ASSERT_TRUE(fs::exists(file_));
    {
        auto s = openClean();
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(s->has("anything"));
        EXPECT_TRUE(s->setInt("a", 5));
    }
    EXPECT_FALSE(fs::exists(file_.string() + ".bad-1"));
    auto s = openClean();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getInt("a"), 5);
}

TEST_F(StoreTest, CreatesMissingFolders) {
    file_ = dir_ / "deep" / "er" / "settings.db";
    {
        auto s = openClean();
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->setInt("a", 1));
    }
    EXPECT_TRUE(fs::is_regular_file(file_));
    auto s = openClean();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getInt("a"), 1);
}

// Without a file it can use, the store still holds what is written for as long as it is open,
// says once that nothing will be kept, and leaves whatever is in the way alone.
TEST_F(StoreTest, WithoutAUsableFileWritesHoldInMemoryAndOneWarningSaysSo) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* says;
    };
    sqlite3* holder = nullptr;
    const std::vector<Case> cases = {
        {"a directory at the path", [this] { fs::create_directories(file_); }, "is a directory"},
        {"no folder can be made", [this] { file_ = "/dev/null/x/settings.db"; },
         "cannot create its folder"},
        {"locked by another program",
         [this, &holder] {
             openClean()->setInt("a", 1);
             ASSERT_EQ(sqlite3_open(file_.c_str(), &holder), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
         },
         "cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        file_ = dir_ / "settings.db";
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        warnings_.clear();
        c.arrange();
        warnings_.clear();
        auto s = open();
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(s->keeps());
        ASSERT_EQ(warnings_.size(), 1u);
        EXPECT_NE(warnings_[0].find(c.says), std::string::npos) << warnings_[0];
        EXPECT_NE(warnings_[0].find("will not be kept"), std::string::npos) << warnings_[0];
        int calls = 0;
        s->setObserver([&](std::string_view, std::string_view) { ++calls; });
        EXPECT_FALSE(s->setInt("Sound", 2));  // not kept...
        EXPECT_FALSE(s->setString("name", "x"));
        EXPECT_EQ(s->getInt("Sound"), 2);  // ...but held
        EXPECT_EQ(s->getString("name"), "x");
        EXPECT_FALSE(s->remove("name"));
        EXPECT_FALSE(s->has("name"));
        EXPECT_EQ(calls, 0);              // nothing reached a file
        EXPECT_EQ(warnings_.size(), 1u);  // said once, at open
        s.reset();
        if (holder) {
            sqlite3_close(holder);
            holder = nullptr;
            warnings_.clear();
            EXPECT_EQ(openClean()->getInt("a"), 1);  // the other program's file is untouched
        }
    }
    EXPECT_TRUE(fs::is_directory(dir_));
}

TEST_F(StoreTest, AWriteThatReturnedSurvivesAKilledProcess) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // No gtest in the child: exit codes say what went wrong.
            auto s = SettingsStore::open(file_, nullptr);
            if (!s) ::_exit(2);
            if (!s->setInt("durable.int", 40 + round)) ::_exit(3);
            if (!s->setString("durable.str", "round " + std::to_string(round))) ::_exit(4);
            ::kill(::getpid(), SIGKILL);  // right after the write returned; no close, no flush
            ::_exit(5);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
        ASSERT_EQ(WTERMSIG(status), SIGKILL);
        EXPECT_TRUE(fs::exists(withSuffix(file_, "-wal")));  // not checkpointed: a kill, no close
        auto s = openClean();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getInt("durable.int"), 40 + round);
        EXPECT_EQ(s->getString("durable.str"), "round " + std::to_string(round));
    }
}

TEST_F(StoreTest, ObserverGetsEachSuccessfulWriteFormatted) {
    auto s = openClean();
    ASSERT_NE(s, nullptr);
    std::vector<std::pair<std::string, std::string>> seen;
    s->setObserver([&](std::string_view k, std::string_view v) {
        // By the time the observer runs, the value is readable.
        EXPECT_TRUE(s->has(k));
        seen.emplace_back(k, v);
    });
    ASSERT_TRUE(s->setInt("video.fps", 2));
    ASSERT_TRUE(s->setFloat("audio.volume", 0.5f));
    ASSERT_TRUE(s->setFloat("ui.scale", 3.0f));
    ASSERT_TRUE(s->setString("player.name", "a \"b\" \\c"));
    ASSERT_TRUE(s->set("video.fps", StoredValue(int32_t{3})));
    ASSERT_TRUE(s->setInt("video.fps", 3));  // the same value again is still a write
    const std::vector<std::pair<std::string, std::string>> want = {
        {"video.fps", "2"}, {"audio.volume", "0.5"},
        {"ui.scale", "3"},  {"player.name", R"("a \"b\" \\c")"},
        {"video.fps", "3"}, {"video.fps", "3"},
    };
    EXPECT_EQ(seen, want);
}

TEST_F(StoreTest, AFailedWriteHoldsForTheRunWarnsOnceAndIsNotKept) {
    auto s = openClean();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->setInt("a", 1));
    int calls = 0;
    s->setObserver([&](std::string_view, std::string_view) { ++calls; });

    // Another connection holds the write lock, so the store's write fails (after its timeout).
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(s->setInt("a", 2));
    EXPECT_FALSE(s->setString("b", "new"));
    EXPECT_FALSE(s->setString("c", "gone"));
    EXPECT_FALSE(s->remove("c"));
    EXPECT_EQ(s->getInt("a"), 2);  // the run goes on with what it wrote
    EXPECT_EQ(s->getString("b"), "new");
    EXPECT_FALSE(s->has("c"));
    EXPECT_EQ(calls, 0);  // none of it is in the file
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find("could not save \"a\""), std::string::npos) << warnings_[0];
    EXPECT_NE(warnings_[0].find("locked"), std::string::npos) << warnings_[0];
    EXPECT_NE(warnings_[0].find("will not be kept"), std::string::npos) << warnings_[0];
    EXPECT_EQ(warnings_[0].find('\n'), std::string::npos) << warnings_[0];
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // Once the lock is gone, writing works again, and a new failure would be said again.
    EXPECT_TRUE(s->setInt("a", 3));
    EXPECT_EQ(calls, 1);
    s.reset();
    warnings_.clear();
    auto again = openClean();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getInt("a"), 3);
    EXPECT_FALSE(again->has("b"));
}

TEST_F(StoreTest, NotANumberIsRefused) {
    auto s = openClean();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->setFloat("f", 1.0f));
    EXPECT_FALSE(s->setFloat("f", std::nanf("")));
    EXPECT_EQ(s->getFloat("f"), 1.0f);
    EXPECT_EQ(warnings_.size(), 1u);
    EXPECT_TRUE(s->setFloat("inf", INFINITY));  // infinity is a float SQLite keeps
    s.reset();
    auto again = open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getFloat("inf"), INFINITY);
}

TEST_F(StoreTest, ValuesItCannotHoldAreSkippedWithAWarning) {
    {
        auto s = openClean();
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->setInt("ok", 1));
    }
    rawExec(file_,
            "INSERT INTO settings VALUES('big', 5000000000), ('blob', x'0102'), "
            "('null', NULL), ('huge', 1e300)");
    auto s = open();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find("4 value(s)"), std::string::npos) << warnings_[0];
    EXPECT_EQ(s->getInt("ok"), 1);
    EXPECT_FALSE(s->has("big"));
    EXPECT_FALSE(s->has("blob"));
    EXPECT_FALSE(s->has("null"));
    EXPECT_FALSE(s->has("huge"));
}

// Runs `body` in a child process that cannot write to `dir`, and returns what `body` found
// wrong (empty: nothing). Permission bits are enough for a normal user; root writes through
// them, so root makes `dir` a read-only bind mount in a mount namespace of its own, else drops
// to the user nobody. Sets `skip` when neither can be done here.
std::string inReadOnlyFolder(const fs::path& dir, const std::function<std::string()>& body,
                             std::string& skip) {
    int pipeFd[2];
    if (::pipe(pipeFd) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        ::close(pipeFd[0]);
        auto report = [&](const std::string& text, int code) {
            ssize_t n = ::write(pipeFd[1], text.data(), text.size());
            (void)n;
            ::_exit(code);
        };
        std::string how;
        if (::geteuid() == 0) {
            if (::unshare(CLONE_NEWNS) == 0 &&
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                ::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) ==
                    0) {
                how = "read-only bind mount";
            } else {
                const std::string mountWhy = std::strerror(errno);
                ::chmod(dir.c_str(), 0555);
                if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                    report("no read-only mount (" + mountWhy + ") and cannot become nobody (" +
                               std::strerror(errno) + ")",
                           77);
                how = "user nobody";
            }
        } else {
            ::chmod(dir.c_str(), 0555);
            how = "permission bits";
        }
        const fs::path probe = dir / "probe";
        if (int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY, 0644); fd >= 0) {
            ::close(fd);
            report("the folder stayed writable (" + how + ")", 77);
        }
        const std::string wrong = body();
        report(wrong, wrong.empty() ? 0 : 1);
    }
    ::close(pipeFd[1]);
    std::string text;
    char buf[512];
    for (ssize_t n; (n = ::read(pipeFd[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<size_t>(n));
    ::close(pipeFd[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::chmod(dir.c_str(), 0755);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
        skip = text;
        return {};
    }
    if (!WIFEXITED(status)) return "the child died: " + text;
    return text;
}

// An intact store in a folder that cannot take SQLite's -shm (read-only media): its settings
// are loaded, one warning says changes will not be kept, and writes hold for the run only.
TEST_F(StoreTest, AStoreInAReadOnlyFolderLoadsAndHoldsWritesInMemory) {
    {
        auto s = openClean();
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->setInt("LevelUnlocked", 7));
        ASSERT_TRUE(s->setString("name", "kept"));
    }
    ASSERT_FALSE(fs::exists(withSuffix(file_, "-shm")));  // a clean close leaves none
    const std::string before = readBytes(file_);
    std::string skip;
    const std::string wrong = inReadOnlyFolder(
        dir_,
        [&]() -> std::string {
            std::vector<std::string> warnings;
            auto s =
                SettingsStore::open(file_, [&](std::string_view w) { warnings.emplace_back(w); });
            if (!s) return "no store";
            if (s->getInt("LevelUnlocked") != 7 || s->getString("name") != "kept")
                return "the stored values were not loaded";
            if (s->keeps()) return "it claims to keep writes";
            if (warnings.size() != 1 || warnings[0].find("read-only") == std::string::npos ||
                warnings[0].find("will not be kept") == std::string::npos)
                return "expected one warning about read-only, got " +
                       std::to_string(warnings.size()) +
                       (warnings.empty() ? "" : ": " + warnings[0]);
            if (s->setInt("LevelUnlocked", 8) || s->getInt("LevelUnlocked") != 8)
                return "a write did not hold in memory, or claimed to be kept";
            if (warnings.size() != 1) return "a write warned again: " + warnings.back();
            return {};
        },
        skip);
    if (!skip.empty()) GTEST_SKIP() << skip;
    EXPECT_EQ(wrong, "");
    EXPECT_EQ(readBytes(file_), before);  // not touched
    EXPECT_EQ(openClean()->getInt("LevelUnlocked"), 7);
}

// Two copies of the game on one file: the first owns it; the second reads what it holds, says
// so in one warning and keeps its own changes in memory, so neither writes over the other's
// progress. Once the owner has closed, the next copy owns the file again.
TEST_F(StoreTest, TwoCopiesOnOneFileTheFirstOwnsItAndTheSecondOnlyReads) {
    auto owner = openClean();
    ASSERT_TRUE(owner->setInt("LevelUnlocked", 5));
    // The other copy is another process: flock() ownership is per open file, so one in the
    // same process meets it as well, but a real second copy is what matters.
    std::string skip;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::vector<std::string> warnings;
        auto other =
            SettingsStore::open(file_, [&](std::string_view w) { warnings.emplace_back(w); });
        int code = 0;
        if (other->keeps()) code = 1;
        if (other->getInt("LevelUnlocked") != 5) code = 2;
        if (warnings.size() != 1 ||
            warnings[0].find("another copy of the game") == std::string::npos)
            code = 3;
        if (other->setInt("LevelUnlocked", 1) || other->getInt("LevelUnlocked") != 1) code = 4;
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: it keeps writes, 2: it did not read the file, 3: "
                                         "no warning about the other copy, 4: a write did not "
                                         "hold in memory";
    EXPECT_EQ(rawQuery(file_, "SELECT value FROM settings WHERE key = 'LevelUnlocked'"), "5");

    // A second store in this process meets the owner the same way.
    auto second = open();
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find("is in use by another copy of the game; its settings are loaded"),
              std::string::npos)
        << warnings_[0];
    EXPECT_FALSE(second->keeps());
    EXPECT_EQ(second->getInt("LevelUnlocked"), 5);
    EXPECT_FALSE(second->setInt("LevelUnlocked", 1));
    ASSERT_TRUE(owner->setInt("LevelUnlocked", 12));
    second.reset();
    owner.reset();
    warnings_.clear();
    auto next = openClean();
    EXPECT_TRUE(next->keeps());
    EXPECT_EQ(next->getInt("LevelUnlocked"), 12);
}

// A FIFO, or a device, where the file should be is no store: the open says so at once and the
// game runs on defaults, where SQLite's open would wait for a writer for ever.
TEST_F(StoreTest, OnlyARegularFileIsAStore) {
    ASSERT_EQ(::mkfifo(file_.c_str(), 0644), 0);
    auto opening = std::async(std::launch::async, [this] { return open(); });
    if (opening.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Let the stuck open go, so the test can end.
        const int fd = ::open(file_.c_str(), O_WRONLY | O_NONBLOCK);
        ADD_FAILURE() << "opening a FIFO as the store blocked";
        opening.wait();
        ::close(fd);
        return;
    }
    auto s = opening.get();
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find("is not a regular file"), std::string::npos) << warnings_[0];
    EXPECT_FALSE(s->keeps());
    EXPECT_FALSE(s->setInt("LevelUnlocked", 3));
    EXPECT_EQ(s->getInt("LevelUnlocked"), 3);  // held for the run

    const fs::path device = dir_ / "device.db";
    fs::create_symlink("/dev/null", device);
    warnings_.clear();
    auto d = SettingsStore::open(device, [this](std::string_view w) { warnings_.emplace_back(w); });
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find("is not a regular file"), std::string::npos) << warnings_[0];
    EXPECT_FALSE(d->keeps());
}

// A store on a disk with no room for SQLite's -shm says the disk is full, not that the file is
// read-only (it is not), and loads what it holds. Needs root, for a small tmpfs of its own.
TEST_F(StoreTest, AFullDiskSaysSoNotReadOnly) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=256k") != 0)
            ::_exit(77);
        {
            auto s = SettingsStore::open(file_, [](std::string_view) {});
            if (!s->keeps() || !s->setInt("LevelUnlocked", 6)) ::_exit(2);
        }
        // Fill the disk up to its last block.
        const int fd = ::open((dir_ / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
        const std::string block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        while (::write(fd, block.data(), 1) > 0) {
        }
        ::close(fd);
        std::vector<std::string> warnings;
        auto s = SettingsStore::open(file_, [&](std::string_view w) { warnings.emplace_back(w); });
        if (s->getInt("LevelUnlocked") != 6) ::_exit(3);
        if (warnings.size() != 1) ::_exit(4);
        if (warnings[0].find("the disk is full") == std::string::npos ||
            warnings[0].find("read-only") != std::string::npos) {
            std::fprintf(stderr, "%s\n", warnings[0].c_str());
            ::_exit(5);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "needs root to mount a small tmpfs";
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "2: no store to fill, 3: its values were not loaded, 4: not one warning, 5: the "
           "warning does not say the disk is full";
}

TEST(StoreFormat, FormatsEachType) {
    EXPECT_EQ(SettingsStore::format(int32_t{2}), "2");
    EXPECT_EQ(SettingsStore::format(int32_t{-17}), "-17");
    EXPECT_EQ(SettingsStore::format(int32_t{0}), "0");
    EXPECT_EQ(SettingsStore::format(0.5f), "0.5");
    EXPECT_EQ(SettingsStore::format(3.0f), "3");
    EXPECT_EQ(SettingsStore::format(-0.25f), "-0.25");
    EXPECT_EQ(SettingsStore::format(0.1f), "0.1");
    EXPECT_EQ(SettingsStore::format(1234567.0f), "1.23457e+06");
    EXPECT_EQ(SettingsStore::format(1e-7f), "1e-07");
    EXPECT_EQ(SettingsStore::format(std::string("x")), "\"x\"");
    EXPECT_EQ(SettingsStore::format(std::string()), "\"\"");
    EXPECT_EQ(SettingsStore::format(std::string(R"(say "hi" \o/)")), R"("say \"hi\" \\o/")");
}

class EnvGuard {
  public:
    explicit EnvGuard(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~EnvGuard() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(StoreDefaultPath, UsesXdgDataHomeThenHome) {
    EnvGuard xdg("XDG_DATA_HOME");
    EnvGuard home("HOME");
    ::setenv("HOME", "/home/miner", 1);
    ::setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(SettingsStore::defaultPath(), fs::path("/data/xdg/coalhaul/settings.db"));
    ::setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(SettingsStore::defaultPath(),
              fs::path("/home/miner/.local/share/coalhaul/settings.db"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(SettingsStore::defaultPath(),
              fs::path("/home/miner/.local/share/coalhaul/settings.db"));
    // XDG base directories must be absolute: a relative one is ignored.
    ::setenv("XDG_DATA_HOME", "relative/dir", 1);
    EXPECT_EQ(SettingsStore::defaultPath(),
              fs::path("/home/miner/.local/share/coalhaul/settings.db"));
}

}  // namespace
}  // namespace coal
