// Stored settings: integers, floats and strings by key, kept in one SQLite file (WAL).
// Reads are served from memory; a write returns once the value is durable in the file. A store
// whose file cannot take writes still holds what the game writes for as long as it is open, so
// a run behaves the same whether or not its settings reach the disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/stored_value.h"

namespace coal {

class SettingsStore {
  public:
    using Warn = std::function<void(std::string_view)>;
    // Called after a write is durable, with the key and the value as text ("2", "0.5", "\"x\"").
    using WriteObserver = std::function<void(std::string_view key, std::string_view value)>;

    // Opens or creates the store file (and its folder). A file that is not a valid store is moved
    // aside beside it (never deleted) with a warning, and a fresh empty store is created. A valid
    // file that cannot be written (read-only file, folder or media) is read and kept in memory.
    // When no file can be used at all (no folder, a directory, a FIFO or a device in the way,
    // locked by another program), the store starts empty in memory. Either way one warning says
    // that changes will not be kept, and `keeps()` is false. Never null.
    //
    // One store owns its file at a time (an flock() held while it is open): a second copy of
    // the game on the same file reads what the file holds and keeps its own changes in memory
    // only, with one warning that says so; so neither copy writes over the other's progress.
    static std::unique_ptr<SettingsStore> open(const std::filesystem::path& file, Warn warn);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    bool has(std::string_view key) const;
    int32_t getInt(std::string_view key, int32_t fallback = 0) const;
    float getFloat(std::string_view key, float fallback = 0.0f) const;
    std::string_view getString(std::string_view key, std::string_view fallback = {}) const;
    const StoredValue* find(std::string_view key) const;
    // Every stored setting, by key.
    const std::map<std::string, StoredValue, std::less<>>& values() const { return values_; }

    // Each write is one transaction; the observer runs after it has committed. A write that
    // does not reach the file returns false and still holds in memory until the store closes;
    // the first such write says so in one warning (again only after a write has succeeded).
    // A NaN is refused outright and leaves the value unchanged.
    bool setInt(std::string_view key, int32_t v);
    bool setFloat(std::string_view key, float v);
    bool setString(std::string_view key, std::string_view v);
    bool set(std::string_view key, const StoredValue& v);
    bool remove(std::string_view key);
    bool clear();

    // Whether writes reach a file (false: they only hold in memory; the warning at open said why).
    bool keeps() const { return impl_ != nullptr; }
    // A caller that finds a stored value it cannot use says so once per open store, by `topic`.
    void warnOnce(std::string_view topic, std::string_view line);

    void setObserver(WriteObserver o) { observer_ = std::move(o); }
    // Goes up with every change of a value (set, remove, clear), so a reader that keeps what
    // it read can tell at a glance whether to read again.
    uint64_t changes() const { return changes_; }
    const std::filesystem::path& path() const { return path_; }
    // The default file: $XDG_DATA_HOME/coalhaul/settings.db, else
    // ~/.local/share/coalhaul/settings.db.
    static std::filesystem::path defaultPath();
    // How a value is written in the trace: integers plainly, floats by %.6g, strings quoted.
    static std::string format(const StoredValue& v);

  private:
    SettingsStore() = default;
    void hold(std::string_view key, const StoredValue& v);
    void notKept(const std::string& what, int rc);
    enum class Claim { Owned, Taken, NotRegular, NoFile };
    Claim claim(const std::filesystem::path& file);  // takes the file's ownership
    void release();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::map<std::string, StoredValue, std::less<>> values_;
    std::filesystem::path path_;
    Warn warn_;
    WriteObserver observer_;
    bool failing_ = false;  // the last write failed and said so
    uint64_t changes_ = 0;
    int lockFd_ = -1;  // holds the file's ownership while open
    std::vector<std::string> warned_;
};

}  // namespace coal
