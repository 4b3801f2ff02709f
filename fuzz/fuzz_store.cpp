// The store opening whatever bytes a file holds, in a folder it may write to. It never crashes
// or leaks (ASan's leak check runs at exit), and:
// - it always ends with a store that keeps its writes: a bad file is moved aside, never used;
// - a file moved aside keeps exactly the bytes it had: the player's data is never destroyed;
// - a value written is read back, and is still there when the store opens its file again,
//   which it then takes as a valid store.
// The folder is made in memory where the system offers it (as scenario runs do), since every
// write is synced; it is emptied after each input and removed at exit.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "app/temp_store.h"
#include "platform/store.h"

namespace fs = std::filesystem;

namespace {

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static coal::app::TempStore folder;
    static const fs::path file = [] {
        std::string why;
        if (!folder.make("coal-fuzz-store", why)) std::abort();
        return folder.file();
    }();
    const fs::path dir = file.parent_path();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    {
        auto store = coal::SettingsStore::open(file, [](std::string_view) {});
        if (!store || !store->keeps()) std::abort();
        for (const char* key : {"Sound", "Music", "Volume", "LevelUnlocked"})
            (void)store->find(key);
        if (!store->setInt("LevelUnlocked", 3) || store->getInt("LevelUnlocked") != 3) std::abort();
    }
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("settings.db.bad-", 0) == 0 && name.find('-', 16) == std::string::npos &&
            bytesOf(entry.path()) != bytes)
            std::abort();
    }
    {
        // A value of a type it does not use may still be reported; the file itself is sound.
        bool refused = false;
        auto again = coal::SettingsStore::open(file, [&](std::string_view w) {
            refused = refused || w.find("not a valid store") != std::string_view::npos;
        });
        if (refused || !again->keeps() || again->getInt("LevelUnlocked") != 3) std::abort();
    }
    for (const auto& entry : fs::directory_iterator(dir, ec))
        fs::remove_all(entry.path(), ec);
    return 0;
}
