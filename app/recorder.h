// `--record FILE`: while the game runs, the scenario script that replays the play is written
// beside it, so a player can hand back the exact run that went wrong and it becomes a test.
//
// The script starts with a comment (the version, the window size, the frame rate, the date and
// the command that replays it) and the launch conditions (the stored settings as they were,
// the ad network's answers and latencies, online or offline, the window size), then `start`.
// After that comes every input that reached the game, at its frame, with `frames N` between:
// `tap X Y` for a pointer put down and lifted in one frame, `drag X1 Y1 X2 Y2 0` for one that
// also moved in that frame, otherwise `pointer ID down|move|up X Y` as it happens; `key NAME
// down|up`, `axis NAME VALUE`, `size W H`, `ad close`, `ad reward`. A hold, a held key or a
// drag is written as it happens rather than once it ends, so a killed run keeps it.
//
// Every stored setting is written whole, key and value quoted where they need it (a line break
// as `\n`, an infinity as `inf`), and a size the window took outside the range a script's `size`
// takes is written as the nearest it takes, so a recording always parses.
//
// Each line is one write to the file, made as it happens; a write the disk takes only part of
// is cut back off, so a full disk leaves whole lines too; when no input arrives a `frames`
// line is written every kQuietSeconds of frames (and at once when a fault is traced), so a
// crash or a killed process leaves whole lines that replay to within that much of where it
// stopped, and a frame without input costs no write. Nothing here allocates once open.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>

#include "platform/adsdk.h"
#include "platform/engine.h"
#include "platform/player_input.h"
#include "platform/store.h"

namespace coal::app {

// How the game was launched, as the recording's first commands say it.
struct LaunchConditions {
    int fps = 60;
    Vec2 window{1280, 720};
    std::map<std::string, StoredValue, std::less<>> store;
    ads::Config ads;
    bool online = true;
};

// The stored settings in the file the game is about to open, read before it opens them (the
// game may write some as it starts). Empty when there is no such file yet.
std::map<std::string, StoredValue, std::less<>> storedBeforeLaunch(
    const std::filesystem::path& file);

// The launch conditions of an engine about to launch with `config` in a window of that size.
LaunchConditions launchOf(const EngineConfig& config, Vec2 window);

class Recorder final : public input::Observer {
  public:
    static constexpr int kQuietSeconds = 10;

    // `err` gets the one line that says where the recording is once a fault is traced, and the
    // one line that says why recording stopped when the file cannot be written.
    explicit Recorder(std::ostream& err) : err_(err) {}
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Creates (or empties) the file; false with the reason when it cannot.
    bool open(const std::filesystem::path& file, std::string& why);
    bool recording() const { return fd_ >= 0; }
    const std::filesystem::path& file() const { return file_; }

    // The comment and the launch conditions, up to `start`; `frame` is the frame the launch
    // ran in.
    void begin(const LaunchConditions& launch, uint64_t frame);
    void received(const input::Event& event, uint64_t frame) override;
    void frameStarts(uint64_t next) override;
    // After each frame.
    void frameRan(uint64_t frame);
    // The machine went online or offline after `frame`, before the next one.
    void onlineChanged(bool online, uint64_t frame);
    // The game ends after `frame`: the frames since the last input.
    void finish(uint64_t frame);
    // A `fault` trace line was written (from any thread): the next frameRan writes the
    // recording up to it and says where the recording is.
    void faultTraced(uint64_t frame) {
        uint64_t none = 0;
        faultFrame_.compare_exchange_strong(none, frame + 1, std::memory_order_relaxed);
    }

  private:
    struct Pending {  // a pointer put down in this frame, whose tap or drag may still follow
        bool active = false, moved = false;
        input::Event down;
        uint64_t frame = 0;
        int mx = 0, my = 0;
    };
    void write(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void put(std::string_view line);  // one whole line, or nothing of it
    void reach(uint64_t frame);       // `frames N` up to `frame`
    void flushPending();
    void event(const input::Event& e);

    std::ostream& err_;
    std::filesystem::path file_;
    int fd_ = -1;
    uint64_t written_ = 0;  // bytes of whole lines in the file
    std::string line_;      // the line being written, reused
    uint64_t at_ = 0;       // the frame the script has reached
    uint64_t period_ = 600;
    Pending pending_;
    std::atomic<uint64_t> faultFrame_{0};  // the first fault's frame + 1; 0: none yet
    bool faultTold_ = false;
};

// Hands every trace line on, and tells the recorder of faults.
class FaultTrail final : public TraceSink {
  public:
    FaultTrail(TraceSink& inner, Recorder& recorder) : inner_(inner), recorder_(recorder) {}
    void line(uint64_t frame, std::string_view kind, std::string_view text) override {
        if (kind == "fault") recorder_.faultTraced(frame);
        inner_.line(frame, kind, text);
    }

  private:
    TraceSink& inner_;
    Recorder& recorder_;
};

}  // namespace coal::app
