#include "app/window_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "platform/display.h"

namespace coal::app {

namespace {

constexpr const char* kModule = "coalhaul-window.so";

// The folder of the running program (a symbolic link to it followed), or empty.
std::string programFolder() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    const std::string path(buf, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

struct Loaded {
    const WindowEntry* entry = nullptr;
    std::string why;  // when there is no entry
};

// Beside the program first (a build), then in the program's own library folder (an install:
// COAL_MODULE_FOLDER is that folder relative to the program's).
Loaded load() {
    const std::string folder = programFolder();
    if (folder.empty())
        return {nullptr, std::string("the window cannot be loaded: the program cannot find its own "
                                     "folder (/proc/self/exe); is /proc mounted?")};
    const std::string places[] = {
        (std::filesystem::path(folder) / kModule).string(),
        (std::filesystem::path(folder) / COAL_MODULE_FOLDER / kModule).lexically_normal().string()};
    for (const std::string& path : places) {
        if (::access(path.c_str(), F_OK) != 0) continue;
        // Every symbol is bound now, so a module from another build is refused here, whole,
        // rather than failing part way through a frame.
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* e = ::dlerror();
            return {nullptr, "the window cannot be loaded from " + path + " (" +
                                 (e ? e : "unknown error") +
                                 "); build the game again (make build) or reinstall it"};
        }
        using Entry = const WindowEntry* (*)();
        auto entry = reinterpret_cast<Entry>(::dlsym(module, "coalhaul_window_entry"));
        if (!entry || !entry())
            return {nullptr, path +
                                 " is not this game's window module (it has no "
                                 "coalhaul_window_entry); build the game again (make build) "
                                 "or reinstall it"};
        return {entry(), {}};
    }
    return {nullptr, std::string("the window cannot be loaded: ") + kModule + " is in neither " +
                         places[0] + " nor " + places[1] +
                         "; build the game again (make build) or reinstall it"};
}

// Loaded once, at the first window asked for; never unloaded (the GL driver it brought in
// keeps threads and allocations of its own until the process ends).
const Loaded& module() {
    static const Loaded loaded = load();
    return loaded;
}

bool available(std::string& why) {
    if (module().entry) return true;
    why = module().why;
    return false;
}

std::unique_ptr<Display> openDisplay(const DisplayRequest& request, std::string& why) {
    if (!available(why)) return nullptr;
    return module().entry->display(request, why);
}

std::unique_ptr<Sound> openSound(bool mute) {
    const WindowEntry* entry = module().entry;
    return entry && entry->sound ? entry->sound(mute) : nullptr;
}

}  // namespace

Backends windowModule() {
    Backends b;
    b.display = &openDisplay;
    b.sound = &openSound;
    b.available = &available;
    return b;
}

}  // namespace coal::app
