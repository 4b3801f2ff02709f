// Stored settings on SQLite. See store.h for the contract; the notes here are about how.
//
// The file holds one table, `settings(key TEXT PRIMARY KEY, value ANY) STRICT, WITHOUT ROWID`.
// ANY in a STRICT table keeps every value exactly as bound (no type affinity), so an integer comes
// back as an integer, a float as a real and a string as text.
//
// Opening validates before trusting: SQLite opens anything, so the store runs `PRAGMA
// quick_check` and checks the table's shape. A file that fails is moved aside beside itself with
// its -wal/-shm (-journal) companions (`settings.db.bad-N`, never overwriting) and a fresh store
// is created. Errors that say nothing about the file's content (locked, I/O error, permissions)
// do not move it. A file that cannot be written is opened read-only instead: a WAL file needs
// its -shm beside it even to be read, which a read-only folder cannot take, so the last try is
// `immutable=1`, which reads the main file as it stands. What was read then lives in memory
// and the connection closes. When nothing can be read, the store starts empty in memory.
//
// Writes that cannot reach the file still go to the map: a game that wrote its first-run
// defaults must find them when it reads them back, or it would start with everything off.
//
// Threading: a store is used from one thread. Reads come from the in-memory map and are not
// synchronised with writes. One store owns the file, by an flock() on it held while it is open
// (SQLite's own locks are byte ranges taken with fcntl(), which never meet an flock()); a store
// that finds it owned reads it once through a read-only connection, which sees the owner's WAL,
// and holds its own writes in memory.
#include "platform/store.h"

#include <sqlite3.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/portable.h"

namespace coal {

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value ANY) STRICT, WITHOUT ROWID";
constexpr const char* kUpsert =
    "INSERT INTO settings(key, value) VALUES(?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* kDelete = "DELETE FROM settings WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM settings";
// How long a write or the open waits for another connection's lock before it fails.
constexpr int kBusyTimeoutMs = 250;
// The companions SQLite keeps beside a database file; they move aside with it.
constexpr std::array<const char*, 3> kCompanions = {"-wal", "-shm", "-journal"};

// What an attempt to open the file found.
enum class Verdict {
    Ok,        // a valid store, opened
    NotStore,  // the file's content is not a valid store: move it aside
    Failed,    // could not use the file for another reason (locked, I/O, permissions): keep it
};

// How a connection opens the file.
enum class Access {
    ReadWrite,  // the normal case; creates the file
    ReadOnly,   // `mode=ro`: reads, shares the WAL with writers
    Immutable,  // `immutable=1`: reads the main file as it stands, no -shm, no locks
};

// Failures that a read-only open may get past: the file or its folder refuses writes.
bool isAccessError(int rc) {
    switch (rc & 0xff) {
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
        case SQLITE_IOERR:
            return true;
        default:
            return false;
    }
}

// A file: URI for the path, with the characters URIs give meaning to escaped.
std::string fileUri(const std::filesystem::path& file, bool immutable) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : file.string()) {
        if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7f) {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        } else {
            uri += static_cast<char>(c);
        }
    }
    uri += immutable ? "?immutable=1" : "?mode=ro";
    return uri;
}

bool isContentError(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// What to do about a failed write, by its result code.
const char* advice(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "another program holds the file locked; close other copies of the game";
        case SQLITE_FULL:
            return "free some disk space";
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
        case SQLITE_AUTH:
            return "make the file and its folder writable";
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return "the file is damaged; restart the game to move it aside";
        default:
            return "check the disk and that the file is writable";
    }
}

// Finalizes on scope exit; for the statements used only while opening.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt() = default;
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt() { sqlite3_finalize(s); }
};

std::string quote(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

std::string withSuffix(const std::filesystem::path& p, std::string_view suffix) {
    std::string s = p.string();
    s += suffix;
    return s;
}

bool exists(const std::string& p) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

// Whether the system lets this process write the file and create files beside it (SQLite's
// journal and WAL).
bool writable(const std::filesystem::path& file) {
    const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
    return ::access(file.c_str(), W_OK) == 0 && ::access(dir.c_str(), W_OK) == 0;
}

// Binds text the statement only borrows: it must outlive the step. An empty view may have no
// data pointer, which SQLite would bind as NULL.
int bindText(sqlite3_stmt* st, int index, std::string_view text) {
    return sqlite3_bind_text64(st, index, text.empty() ? "" : text.data(), text.size(),
                               SQLITE_STATIC, SQLITE_UTF8);
}

// Whether the file system holding `file` has too little room left for SQLite's -shm and -wal.
bool diskFull(const std::filesystem::path& file, int err) {
    if (err == ENOSPC || err == EDQUOT) return true;
    struct statvfs fs {};
    const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
    return ::statvfs(dir.c_str(), &fs) == 0 &&
           static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < 64 * 1024;
}

// Every warning is one line: a line break inside (SQLite's integrity report has them) becomes
// "; ".
void emit(const SettingsStore::Warn& warn, std::string line) {
    if (!warn) return;
    for (size_t at = 0; (at = line.find_first_of("\r\n", at)) != std::string::npos;) {
        const size_t end = line.find_first_not_of("\r\n", at);
        line.replace(at, (end == std::string::npos ? line.size() : end) - at, "; ");
    }
    warn(line);
}

}  // namespace

struct SettingsStore::Impl {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* eraseAll = nullptr;
    std::string lastError;
    int lastCode = SQLITE_OK;  // the result code of the last failure while opening
    int lastErrno = 0;         // and the system's error behind it, if any

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() { close(); }

    void close() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(erase);
        sqlite3_finalize(eraseAll);
        upsert = erase = eraseAll = nullptr;
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }

    std::string error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    Verdict fail(int rc, std::string& why) {
        lastCode = rc;
        lastErrno = db ? sqlite3_system_errno(db) : 0;
        why = error();
        if (why.empty() || why == "not an error") why = sqlite3_errstr(rc);
        return isContentError(rc) ? Verdict::NotStore : Verdict::Failed;
    }

    // A failure while reading what the file holds, by statements that are known to be right.
    // A plain SQLITE_ERROR there comes from the file, not from the machine: SQLite says so for
    // a header it cannot use ("unsupported file format"). Kept in place, such a file would
    // leave every later run without saved settings.
    Verdict readFail(int rc, std::string& why) {
        const Verdict v = fail(rc, why);
        return (rc & 0xff) == SQLITE_ERROR ? Verdict::NotStore : v;
    }

    // Runs a statement that returns at most one row of interest; `text` receives its first
    // column. Returns the SQLite result code of the first failing call, or SQLITE_OK.
    int single(const char* sql, std::string* text = nullptr) {
        Stmt st;
        int rc = sqlite3_prepare_v2(db, sql, -1, &st.s, nullptr);
        if (rc != SQLITE_OK) return rc;
        rc = sqlite3_step(st.s);
        if (rc == SQLITE_ROW) {
            if (text) {
                const auto* t = sqlite3_column_text(st.s, 0);
                text->assign(t ? reinterpret_cast<const char*>(t) : "");
            }
            while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
            }
        }
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // Checks the settings table's shape. Returns Ok (it is ours, or absent in an otherwise
    // empty file: `missing` is set), NotStore (with `why`) or Failed.
    Verdict checkSchema(std::string& why, bool& missing) {
        Stmt list;
        int rc = sqlite3_prepare_v2(db,
                                    "SELECT type, ncol, wr, strict FROM pragma_table_list "
                                    "WHERE schema = 'main' AND name = 'settings'",
                                    -1, &list.s, nullptr);
        if (rc != SQLITE_OK) return fail(rc, why);
        rc = sqlite3_step(list.s);
        if (rc == SQLITE_DONE) {
            // No settings table: fine for an empty file, but a file holding other tables belongs
            // to something else.
            Stmt other;
            rc = sqlite3_prepare_v2(db,
                                    "SELECT name FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%' "
                                    "LIMIT 1",
                                    -1, &other.s, nullptr);
            if (rc != SQLITE_OK) return fail(rc, why);
            rc = sqlite3_step(other.s);
            if (rc == SQLITE_ROW) {
                why = "it has no settings table but holds other data (";
                why += reinterpret_cast<const char*>(sqlite3_column_text(other.s, 0));
                why += ")";
                return Verdict::NotStore;
            }
            if (rc != SQLITE_DONE) return fail(rc, why);
            missing = true;
            return Verdict::Ok;
        }
        if (rc != SQLITE_ROW) return fail(rc, why);
        const std::string_view type = reinterpret_cast<const char*>(sqlite3_column_text(list.s, 0));
        const bool tableOk = type == "table" && sqlite3_column_int(list.s, 1) == 2 &&
                             sqlite3_column_int(list.s, 2) == 1 &&
                             sqlite3_column_int(list.s, 3) == 1;
        bool columnsOk = tableOk;
        if (tableOk) {
            Stmt cols;
            rc =
                sqlite3_prepare_v2(db,
                                   "SELECT name, upper(type), pk FROM pragma_table_info('settings')"
                                   " ORDER BY cid",
                                   -1, &cols.s, nullptr);
            if (rc != SQLITE_OK) return fail(rc, why);
            constexpr std::array<std::array<std::string_view, 2>, 2> want = {
                {{"key", "TEXT"}, {"value", "ANY"}}};
            for (int i = 0; i < 2 && columnsOk; ++i) {
                rc = sqlite3_step(cols.s);
                if (rc == SQLITE_DONE) {
                    columnsOk = false;
                    break;
                }
                if (rc != SQLITE_ROW) return fail(rc, why);
                const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(cols.s, 0));
                const auto* decl = reinterpret_cast<const char*>(sqlite3_column_text(cols.s, 1));
                columnsOk = name && decl && want[i][0] == name && want[i][1] == decl &&
                            sqlite3_column_int(cols.s, 2) == (i == 0 ? 1 : 0);
            }
        }
        if (!columnsOk) {
            why = "its settings table has another shape";
            return Verdict::NotStore;
        }
        return Verdict::Ok;
    }

    // Opens and validates the file, sets it up and loads every row into `values`. With `access`
    // other than ReadWrite the file is only read; `readOnly` tells whether writes can work.
    Verdict connect(const std::filesystem::path& file, Access access,
                    std::map<std::string, StoredValue, std::less<>>& values, std::string& why,
                    std::string& note, bool& readOnly) {
        int rc;
        if (access == Access::ReadWrite) {
            rc = sqlite3_open_v2(file.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX |
                                     SQLITE_OPEN_EXRESCODE,
                                 nullptr);
        } else {
            const std::string uri = fileUri(file, access == Access::Immutable);
            rc = sqlite3_open_v2(uri.c_str(), &db,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX |
                                     SQLITE_OPEN_EXRESCODE,
                                 nullptr);
        }
        if (rc != SQLITE_OK) return fail(rc, why);
        // Until the file is known to be ours, closing must not checkpoint a WAL into it: a file
        // that is moved aside keeps its original bytes.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);

        std::string check;
        rc = single("PRAGMA quick_check(1)", &check);
        if (rc != SQLITE_OK) return readFail(rc, why);
        if (check != "ok") {
            constexpr std::string_view header = "*** in database main ***\n";
            if (std::string_view(check).substr(0, header.size()) == header) {
                check.erase(0, header.size());
            }
            why = "integrity check failed: " + check;
            return Verdict::NotStore;
        }
        bool missing = false;
        if (Verdict v = checkSchema(why, missing); v != Verdict::Ok) return v;

        readOnly = sqlite3_db_readonly(db, "main") == 1;
        if (readOnly && access == Access::ReadWrite && writable(file)) {
            // The system would let it be written; the file's own header forbids it (a format
            // version from the future). Used read-only, no setting would ever be kept.
            why = "its file format cannot be written by this game";
            return Verdict::NotStore;
        }
        if (readOnly) {
            // Nothing to load from a file without the table; journal mode is the writer's call.
            if (missing) return Verdict::Ok;
        } else {
            std::string mode;
            rc = single("PRAGMA journal_mode=WAL", &mode);
            if (rc != SQLITE_OK) return fail(rc, why);
            if (mode != "wal") {
                why = "could not switch it to WAL journal mode (it stays in " + mode + " mode)";
                return Verdict::Failed;
            }
            // FULL: the WAL is synced at every commit, so a write that returned is on disk.
            if ((rc = single("PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc, why);
            if (missing && (rc = single(kCreateTable)) != SQLITE_OK) return fail(rc, why);
        }

        if (readOnly) return load(values, why, note);
        for (auto [sql, stmt] : {std::pair{kUpsert, &upsert}, std::pair{kDelete, &erase},
                                 std::pair{kDeleteAll, &eraseAll}}) {
            rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
            if (rc != SQLITE_OK) return fail(rc, why);
        }
        if (Verdict v = load(values, why, note); v != Verdict::Ok) return v;

        // The file is ours: a clean close may checkpoint the WAL back into it again.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return Verdict::Ok;
    }

    Verdict load(std::map<std::string, StoredValue, std::less<>>& values, std::string& why,
                 std::string& note) {
        Stmt st;
        int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &st.s, nullptr);
        if (rc != SQLITE_OK) return fail(rc, why);
        int skipped = 0;
        while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
            const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 0));
            std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(st.s, 0)));
            switch (sqlite3_column_type(st.s, 1)) {
                case SQLITE_INTEGER: {
                    const sqlite3_int64 i = sqlite3_column_int64(st.s, 1);
                    if (i < std::numeric_limits<int32_t>::min() ||
                        i > std::numeric_limits<int32_t>::max()) {
                        ++skipped;
                        continue;
                    }
                    values.insert_or_assign(std::move(key), static_cast<int32_t>(i));
                    break;
                }
                case SQLITE_FLOAT: {
                    const double d = sqlite3_column_double(st.s, 1);
                    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) {
                        ++skipped;
                        continue;
                    }
                    values.insert_or_assign(std::move(key), static_cast<float>(d));
                    break;
                }
                case SQLITE_TEXT: {
                    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 1));
                    values.insert_or_assign(
                        std::move(key),
                        std::string(t ? t : "",
                                    static_cast<size_t>(sqlite3_column_bytes(st.s, 1))));
                    break;
                }
                default:  // NULL or BLOB: not something this store writes
                    ++skipped;
                    break;
            }
        }
        if (rc != SQLITE_DONE) {
            values.clear();
            return fail(rc, why);
        }
        if (skipped > 0) {
            if (!note.empty()) note += "; it also ";
            note += "holds " + std::to_string(skipped) +
                    " value(s) that are not 32-bit integers, floats or text; those keys read as "
                    "defaults until set again";
        }
        return Verdict::Ok;
    }

    // A bind failed (too big): leaves the statement clean and says why.
    int unbind(sqlite3_stmt* st, int rc) {
        lastError = sqlite3_errstr(rc);
        sqlite3_clear_bindings(st);
        return rc;
    }

    // Runs one write statement (bound by the caller) as its own transaction.
    // On failure, `lastError` holds SQLite's message.
    int run(sqlite3_stmt* st) {
        int rc = sqlite3_step(st);
        if (rc != SQLITE_DONE) lastError = sqlite3_errmsg(db);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (rc != SQLITE_DONE && !sqlite3_get_autocommit(db)) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // Moves the file and its companions aside. Returns the one warning line.
    static std::string moveAside(const std::filesystem::path& file, const std::string& why,
                                 bool& moved) {
        moved = false;
        const std::string head =
            "settings store " + file.string() + " is not a valid store (" + why + ")";
        for (int n = 1; n < 10000; ++n) {
            const std::string base = withSuffix(file, ".bad-" + std::to_string(n));
            bool taken = exists(base);
            for (const char* c : kCompanions) {
                taken = taken || exists(base + c);
            }
            if (taken) continue;
            // Companions first: should the process die between the renames, the file left
            // behind is checked again on the next open, and no stray WAL is left to be replayed
            // into a fresh store.
            std::string kept, lost;
            int err = 0;
            for (const char* c : kCompanions) {
                const std::string from = withSuffix(file, c);
                if (!exists(from)) continue;
                err = portable::renameNoReplace(from, base + c);
                std::string& list = err == 0 ? kept : lost;
                if (!list.empty()) list += ", ";
                list += c;
                if (err != 0) list += std::string(" (") + std::strerror(err) + ")";
            }
            if (!lost.empty()) {
                // A fresh store beside a stale WAL could replay it: keep the file where it is.
                return head + " and its " + lost + " file(s) could not be moved aside to " + base +
                       "; move or delete " + file.string() + "* by hand";
            }
            err = portable::renameNoReplace(file.string(), base);
            if (err != 0) {
                return head + " and could not be moved aside to " + base + " (" +
                       std::strerror(err) + "); move or delete it by hand";
            }
            moved = true;
            std::string msg = head + "; moved it to " + base;
            if (!kept.empty()) msg += " (with its " + kept + " file(s))";
            return msg + " and started with defaults";
        }
        return head + " and every name " + file.string() +
               ".bad-N is taken; move or delete old copies by hand";
    }
};

SettingsStore::~SettingsStore() {
    // SQLite's own locks go with its connection; the ownership goes last, once it is closed.
    impl_.reset();
    release();
}

void SettingsStore::release() {
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
}

SettingsStore::Claim SettingsStore::claim(const std::filesystem::path& file) {
    release();
    // Non-blocking, so a FIFO put there since the check cannot hold the open up.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Claim::NoFile;  // SQLite will say why
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Claim::NotRegular;
    }
    // flock() locks are apart from the byte-range locks SQLite takes, so they never meet.
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        return Claim::Taken;
    }
    lockFd_ = fd;  // a file system without flock() leaves the file unowned, as before
    return Claim::Owned;
}

std::unique_ptr<SettingsStore> SettingsStore::open(const std::filesystem::path& file, Warn warn) {
    std::unique_ptr<SettingsStore> store(new SettingsStore());
    store->path_ = file;
    store->warn_ = std::move(warn);
    const std::string head = "settings store " + file.string() + " ";
    // No file to keep settings in: the store holds them in memory for as long as it is open.
    auto inMemory = [&](const std::string& what) {
        store->impl_.reset();
        store->release();
        store->values_.clear();
        emit(store->warn_, head + what +
                               "; the game runs on defaults and settings changed now will not be "
                               "kept");
        return std::move(store);
    };

    std::error_code ec;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) {
            return inMemory("cannot create its folder (" + ec.message() +
                            "); check permissions of " + file.parent_path().string());
        }
    }
    if (std::filesystem::is_directory(file, ec)) {
        return inMemory("is a directory, not a file; rename or remove it");
    }
    // Only a regular file is a store: SQLite would wait for ever to open a FIFO, and a device
    // or a socket holds no settings.
    const auto notRegular = [&] {
        return inMemory(
            "is not a regular file (a FIFO, a device or a socket); rename or remove it");
    };
    if (std::filesystem::exists(std::filesystem::status(file, ec)) &&
        !std::filesystem::is_regular_file(file, ec))
        return notRegular();

    std::string why, note;
    bool readOnly = false, full = false, taken = false;
    for (int attempt = 0;; ++attempt) {
        // One copy of the game owns the file; another one only reads it (see store.h).
        const Claim claim = store->claim(file);
        if (claim == Claim::NotRegular) return notRegular();
        if (claim == Claim::Taken) {
            taken = true;
            store->impl_ = std::make_unique<Impl>();
            store->values_.clear();
            why.clear();
            note.clear();
            const Verdict v =
                store->impl_->connect(file, Access::ReadOnly, store->values_, why, note, readOnly);
            store->impl_.reset();
            if (v != Verdict::Ok) {
                // Never moved aside: the file is the other copy's.
                return inMemory("is in use by another copy of the game and cannot be read (" + why +
                                "); close the other copy");
            }
            break;
        }
        store->impl_ = std::make_unique<Impl>();
        store->values_.clear();
        why.clear();
        note.clear();
        Verdict v =
            store->impl_->connect(file, Access::ReadWrite, store->values_, why, note, readOnly);
        if (v == Verdict::Failed && isAccessError(store->impl_->lastCode)) {
            full = diskFull(file, store->impl_->lastErrno);
            // The file or its folder refuses writes; what it holds can still be read.
            const std::string writeWhy = why;
            for (Access a : {Access::ReadOnly, Access::Immutable}) {
                store->impl_ = std::make_unique<Impl>();
                store->values_.clear();
                why.clear();
                note.clear();
                v = store->impl_->connect(file, a, store->values_, why, note, readOnly);
                if (v == Verdict::Ok) break;
            }
            if (v != Verdict::Ok) {
                why = writeWhy;
                v = Verdict::Failed;
            }
            readOnly = true;
        }
        if (v == Verdict::Ok) break;
        store->impl_.reset();  // closed before anything is moved
        store->values_.clear();
        if (v == Verdict::NotStore && attempt == 0) {
            store->release();
            bool moved = false;
            const std::string msg = Impl::moveAside(file, why, moved);
            if (!moved) {
                return inMemory(msg.substr(head.size()));
            }
            emit(store->warn_, msg);
            continue;
        }
        store->release();
        return inMemory("cannot be opened (" + why + "); check the file and its folder");
    }
    if (taken) {
        // Writes would only fight the other copy's, which keeps its own progress: they live
        // in memory, and the values stay those the file held when this copy started.
        std::string line = head +
                           "is in use by another copy of the game; its settings are loaded, but "
                           "settings changed now will not be kept: close the other copy and "
                           "start this one again to keep them";
        if (!note.empty()) line += "; it also " + note;
        emit(store->warn_, line);
        return store;
    }
    if (readOnly && full) {
        store->impl_.reset();
        std::string line = head +
                           "has no room to grow: the disk is full; its settings are loaded, but "
                           "settings changed now will not be kept: free some disk space";
        if (!note.empty()) line += "; it also " + note;
        emit(store->warn_, line);
        return store;
    }
    if (readOnly) {
        // Read once; writes would only fail, so they live in memory from here on.
        store->impl_.reset();
        std::string line = head +
                           "is read-only; its settings are loaded, but settings changed now will "
                           "not be kept: make the file and its folder writable";
        if (!note.empty()) line += "; it also " + note;
        emit(store->warn_, line);
        return store;
    }
    if (!note.empty()) emit(store->warn_, head + note);
    return store;
}

void SettingsStore::warnOnce(std::string_view topic, std::string_view line) {
    for (const std::string& t : warned_)
        if (t == topic) return;
    warned_.emplace_back(topic);
    emit(warn_, std::string(line));
}

// --- Reads: from memory only, no SQLite and no allocation (transparent lookup).
// Types are kept, not converted: getInt on a key holding a float or a string returns the
// fallback, and likewise for getFloat and getString. Use find() to see what a key holds.

bool SettingsStore::has(std::string_view key) const {
    return values_.find(key) != values_.end();
}

const StoredValue* SettingsStore::find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

int32_t SettingsStore::getInt(std::string_view key, int32_t fallback) const {
    const StoredValue* v = find(key);
    const int32_t* i = v ? std::get_if<int32_t>(v) : nullptr;
    return i ? *i : fallback;
}

float SettingsStore::getFloat(std::string_view key, float fallback) const {
    const StoredValue* v = find(key);
    const float* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : fallback;
}

// The view points into the store and stays valid until the key is next written or removed.
std::string_view SettingsStore::getString(std::string_view key, std::string_view fallback) const {
    const StoredValue* v = find(key);
    const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? std::string_view(*s) : fallback;
}

// --- Writes: one statement each, in its own (autocommit) transaction; the observer follows only
// once it has committed. The map follows either way, so the run goes on with what it wrote.

bool SettingsStore::setInt(std::string_view key, int32_t v) {
    return set(key, StoredValue(v));
}
bool SettingsStore::setFloat(std::string_view key, float v) {
    return set(key, StoredValue(v));
}
bool SettingsStore::setString(std::string_view key, std::string_view v) {
    return set(key, StoredValue(std::string(v)));
}

void SettingsStore::hold(std::string_view key, const StoredValue& v) {
    ++changes_;
    if (auto it = values_.find(key); it != values_.end()) {
        it->second = v;
    } else {
        values_.emplace(std::string(key), v);
    }
}

// The first write that does not reach the file says so; the rest of a failing streak is quiet,
// as it would only repeat the same advice.
void SettingsStore::notKept(const std::string& what, int rc) {
    if (failing_) return;
    failing_ = true;
    emit(warn_, "settings store " + path_.string() + " " + what + " (" + impl_->lastError +
                    "); settings changed now hold until the game closes but will not be kept; " +
                    advice(rc));
}

bool SettingsStore::set(std::string_view key, const StoredValue& v) {
    if (const float* f = std::get_if<float>(&v); f && std::isnan(*f)) {
        // SQLite stores NaN as NULL, which would not read back as a float.
        emit(warn_, "settings store " + path_.string() + " did not save " + quote(key) +
                        ": the value is not a number; the previous value is kept");
        return false;
    }
    if (!impl_) {
        hold(key, v);
        return false;
    }
    sqlite3_stmt* st = impl_->upsert;
    int rc = bindText(st, 1, key);
    if (rc == SQLITE_OK) {
        if (const int32_t* i = std::get_if<int32_t>(&v)) {
            rc = sqlite3_bind_int(st, 2, *i);
        } else if (const float* f = std::get_if<float>(&v)) {
            rc = sqlite3_bind_double(st, 2, static_cast<double>(*f));
        } else {
            rc = bindText(st, 2, std::get<std::string>(v));
        }
    }
    rc = rc == SQLITE_OK ? impl_->run(st) : impl_->unbind(st, rc);
    hold(key, v);
    if (rc != SQLITE_OK) {
        notKept("could not save " + quote(key), rc);
        return false;
    }
    failing_ = false;
    if (observer_) observer_(key, format(v));
    return true;
}

// remove() and clear() change the file and the map but do not call the observer: it reports
// values written, and a removed key has none.
bool SettingsStore::remove(std::string_view key) {
    ++changes_;
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
    if (!impl_) return false;
    sqlite3_stmt* st = impl_->erase;
    int rc = bindText(st, 1, key);
    rc = rc == SQLITE_OK ? impl_->run(st) : impl_->unbind(st, rc);
    if (rc != SQLITE_OK) {
        notKept("could not remove " + quote(key), rc);
        return false;
    }
    failing_ = false;
    return true;
}

// Deletes every row in one transaction. The observer is not called, neither per key nor once.
bool SettingsStore::clear() {
    ++changes_;
    values_.clear();
    if (!impl_) return false;
    if (const int rc = impl_->run(impl_->eraseAll); rc != SQLITE_OK) {
        notKept("could not clear its settings", rc);
        return false;
    }
    failing_ = false;
    return true;
}

std::filesystem::path SettingsStore::defaultPath() {
    // XDG: a relative XDG_DATA_HOME is invalid and ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        return std::filesystem::path(xdg) / "coalhaul" / "settings.db";
    }
    std::filesystem::path home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) {
        home = pw->pw_dir;
    } else {
        home = ".";
    }
    return home / ".local" / "share" / "coalhaul" / "settings.db";
}

std::string SettingsStore::format(const StoredValue& v) {
    if (const int32_t* i = std::get_if<int32_t>(&v)) return std::to_string(*i);
    if (const float* f = std::get_if<float>(&v)) {
        return portable::general(static_cast<double>(*f), 6);
    }
    return quote(std::get<std::string>(v));
}

}  // namespace coal
