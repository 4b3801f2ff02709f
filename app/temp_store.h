// A fresh folder for the stored settings of one run, removed with everything in it (the
// store's -wal and -shm files, and any file it moved aside) when the run ends, also when
// SIGINT or SIGTERM ends it: those only set a flag (app/interrupt.h), the run unwinds, and this
// destructor runs as on any other end.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

namespace coal::app {

class TempStore {
  public:
    TempStore() = default;
    TempStore(const TempStore&) = delete;
    TempStore& operator=(const TempStore&) = delete;
    ~TempStore() {
        if (dir_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // `prefix` names the folder (e.g. "coalhaul-play"). The store is thrown away at the end, so
    // it lives in memory where the system offers it: every write is synced to its file, which
    // costs a real disk more than the rest of a level. COALHAUL_TMPDIR, when set, names the
    // folder to make it in instead.
    bool make(std::string_view prefix, std::string& why) {
        std::error_code ec;
        std::filesystem::path base = "/dev/shm";
        if (const char* chosen = std::getenv("COALHAUL_TMPDIR"); chosen && *chosen) {
            base = chosen;
        } else if (!std::filesystem::is_directory(base, ec) || ::access(base.c_str(), W_OK) != 0) {
            base = std::filesystem::temp_directory_path(ec);
            if (ec) base = "/tmp";
        }
        std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) {
            why = "cannot create a temporary folder for the store in " + base.string() + ": " +
                  std::strerror(errno) + "; pass --store PATH";
            return false;
        }
        dir_ = pattern;
        return true;
    }
    std::filesystem::path file() const { return dir_ / "settings.db"; }

  private:
    std::filesystem::path dir_;
};

}  // namespace coal::app
