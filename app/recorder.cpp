#include "app/recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <ostream>

#include "app/cli.h"
#include "app/script.h"
#include "platform/portable.h"

namespace coal::app {

namespace {

// A stored float must keep its dot, or the script would read it back as a whole number; an
// infinity is written as the word the script reads. A string goes in quotes, its line breaks
// escaped, so it stays on its line.
std::string storedText(const StoredValue& v) {
    if (const int32_t* i = std::get_if<int32_t>(&v)) return std::to_string(*i);
    if (const float* f = std::get_if<float>(&v)) {
        if (std::isinf(*f)) return *f > 0 ? "inf" : "-inf";
        std::string s = portable::shortest(*f);
        if (s.find('.') == std::string::npos) {
            size_t e = s.find('e');
            s.insert(e == std::string::npos ? s.size() : e, ".0");
        }
        return s;
    }
    return quoteLine(std::get<std::string>(v));
}

// A key as the script reads it: bare when it is one plain word, else quoted.
std::string storedKey(std::string_view key) {
    bool plain = !key.empty();
    for (char c : key)
        plain = plain && c > ' ' && c != '=' && c != '"' && c != '#' && c != 0x7f;
    return plain ? std::string(key) : quoteLine(key);
}

// A window's size as the script takes it.
int pixels(float v) {
    const long n = std::lround(v);
    return static_cast<int>(std::clamp(n, long{kMinWindow}, long{kMaxWindow}));
}
int pixels(int v) {
    return std::clamp(v, kMinWindow, kMaxWindow);
}

// Text for a comment line: whatever it holds, it stays one line.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = '?';
    return text;
}

// Key names with a blank go in quotes.
std::string keyWord(input::Key k) {
    std::string name = input::keyName(k);
    return name.find(' ') == std::string::npos ? name : quote(name);
}

}  // namespace

std::map<std::string, StoredValue, std::less<>> storedBeforeLaunch(
    const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return {};
    // What the store says when it opens (a damaged file moved aside) the game says again when
    // it opens the store itself.
    auto s = SettingsStore::open(file, [](std::string_view) {});
    return s ? s->values() : std::map<std::string, StoredValue, std::less<>>{};
}

LaunchConditions launchOf(const EngineConfig& config, Vec2 window) {
    LaunchConditions l;
    l.fps = config.fps;
    l.window = window;
    l.store = storedBeforeLaunch(config.storePath.empty() ? SettingsStore::defaultPath()
                                                          : config.storePath);
    l.ads = config.ads;
    l.online = config.online;
    return l;
}

Recorder::~Recorder() {
    if (fd_ >= 0) ::close(fd_);
}

bool Recorder::open(const std::filesystem::path& file, std::string& why) {
    file_ = file;
    if (file.empty()) {
        why = "--record needs a file name, e.g. --record play.scn";
        return false;
    }
    // Opened without waiting: a FIFO nobody reads would hold the open up where no signal is
    // seen; it is refused instead (ENXIO).
    fd_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        why = "the recording " + file.string() + " cannot be written: " + std::strerror(errno);
        return false;
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    line_.reserve(512);
    written_ = 0;
    return true;
}

void Recorder::write(const char* format, ...) {
    if (fd_ < 0) return;
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    const int n = std::vsnprintf(line_.data(), line_.capacity() + 1, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return;
    }
    if (static_cast<size_t>(n) > line_.capacity()) line_.reserve(static_cast<size_t>(n));
    line_.resize(static_cast<size_t>(n));
    std::vsnprintf(line_.data(), line_.size() + 1, format, again);
    va_end(again);
    line_ += '\n';
    put(line_);
}

void Recorder::put(std::string_view line) {
    // One write a line: a process killed at any moment leaves whole lines behind. A write the
    // disk takes only part of is cut off again, so a full disk leaves whole lines too.
    size_t done = 0;
    const int err = portable::writeAll(fd_, line, &done);
    if (done == line.size()) {
        written_ += done;
        return;
    }
    const bool cut = done == 0 || ::ftruncate(fd_, static_cast<off_t>(written_)) == 0;
    err_ << "coalhaul: the recording " << file_.string() << " stopped: " << std::strerror(err)
         << (cut ? "; it holds whole lines up to here" : "; its last line is cut short")
         << " and the game goes on without it\n";
    err_.flush();
    ::close(fd_);
    fd_ = -1;
}

void Recorder::begin(const LaunchConditions& l, uint64_t frame) {
    char date[64] = "an unknown date";
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    if (gmtime_r(&now, &utc)) std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S UTC", &utc);
    const int w = pixels(l.window.x), h = pixels(l.window.y);
    write("# coalhaul %s, a recorded play: window %dx%d, %d fps, recorded %s", kVersion, w, h,
          l.fps, date);
    write("# replay: coalhaul scenario --fps %d %s (add --window --size %dx%d to watch it)", l.fps,
          oneLine(file_.string()).c_str(), w, h);
    write("store clear");
    // Written whole, whatever their length: a key or a text may hold a NUL, which %s would stop
    // at.
    for (const auto& [key, value] : l.store)
        put("store " + storedKey(key) + "=" + storedText(value) + "\n");
    static const char* kinds[] = {"banner", "custom", "interstitial", "rewarded"};
    write("ads %s=%s %s=%s %s=%s %s=%s", kinds[0], l.ads.fill[0] ? "fill" : "fail", kinds[1],
          l.ads.fill[1] ? "fill" : "fail", kinds[2], l.ads.fill[2] ? "fill" : "fail", kinds[3],
          l.ads.fill[3] ? "fill" : "fail");
    write("ads latency=%s init=%s thread=%s", portable::shortest(l.ads.latency).c_str(),
          portable::shortest(l.ads.initLatency).c_str(), l.ads.sdkThread ? "sdk" : "main");
    write("%s", l.online ? "online" : "offline");
    write("size %d %d", w, h);
    write("start");
    at_ = frame;
    period_ = static_cast<uint64_t>(l.fps > 0 ? l.fps : 60) * kQuietSeconds;
}

void Recorder::reach(uint64_t frame) {
    if (frame <= at_) return;
    write("frames %llu", static_cast<unsigned long long>(frame - at_));
    at_ = frame;
}

void Recorder::flushPending() {
    if (!pending_.active) return;
    pending_.active = false;
    const input::Event& d = pending_.down;
    reach(pending_.frame);
    write("pointer %d down %d %d", d.pointer, d.x, d.y);
    if (pending_.moved) write("pointer %d move %d %d", d.pointer, pending_.mx, pending_.my);
}

void Recorder::received(const input::Event& e, uint64_t frame) {
    using input::Event;
    if (pending_.active) {
        const bool same = e.pointer == pending_.down.pointer && frame == pending_.frame;
        if (same && e.kind == Event::PointerMove && !pending_.moved) {
            pending_.moved = true;
            pending_.mx = e.x;
            pending_.my = e.y;
            return;
        }
        if (same && e.kind == Event::PointerUp) {
            const Event& d = pending_.down;
            if (!pending_.moved && e.x == d.x && e.y == d.y) {
                pending_.active = false;
                reach(frame);
                write("tap %d %d", e.x, e.y);
                return;
            }
            if (pending_.moved && e.x == pending_.mx && e.y == pending_.my) {
                pending_.active = false;
                reach(frame);
                write("drag %d %d %d %d 0", d.x, d.y, e.x, e.y);
                return;
            }
        }
        flushPending();
    }
    if (e.kind == Event::PointerDown) {
        pending_ = {true, false, e, frame, 0, 0};
        return;
    }
    reach(frame);
    event(e);
}

void Recorder::event(const input::Event& e) {
    using input::Event;
    switch (e.kind) {
        case Event::PointerDown:
        case Event::PointerMove:
        case Event::PointerUp:
            write("pointer %d %s %d %d", e.pointer,
                  e.kind == Event::PointerDown   ? "down"
                  : e.kind == Event::PointerMove ? "move"
                                                 : "up",
                  e.x, e.y);
            return;
        case Event::KeyDown:
        case Event::KeyUp:
            write("key %s %s", keyWord(e.key).c_str(), e.kind == Event::KeyDown ? "down" : "up");
            return;
        case Event::AxisMove:
            write("axis %s %.3f", input::axisName(e.axis), static_cast<double>(e.value));
            return;
        case Event::Resize:
            // A window dragged smaller or larger than a script's `size` takes is recorded at
            // the nearest size it takes.
            write("size %d %d", pixels(e.x), pixels(e.y));
            return;
        case Event::AdClose:
            write("ad close");
            return;
        case Event::AdReward:
            write("ad reward");
            return;
    }
}

void Recorder::frameStarts(uint64_t) {
    flushPending();
}

void Recorder::frameRan(uint64_t frame) {
    if (frame - at_ >= period_) reach(frame);
    const uint64_t fault = faultFrame_.load(std::memory_order_relaxed);
    if (fault && !faultTold_) {
        faultTold_ = true;
        reach(frame);
        err_ << "coalhaul: a fault was traced at frame " << fault - 1
             << "; this play is recorded in " << file_.string() << " (coalhaul scenario "
             << file_.string() << " replays it): attach it to the bug report\n";
        err_.flush();
    }
}

void Recorder::onlineChanged(bool online, uint64_t frame) {
    if (!recording()) return;
    flushPending();
    reach(frame);
    write("%s", online ? "online" : "offline");
}

void Recorder::finish(uint64_t frame) {
    flushPending();
    reach(frame);
}

}  // namespace coal::app
