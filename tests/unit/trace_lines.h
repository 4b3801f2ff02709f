// What the tests read of the trace: a sink that keeps each line, "FRAME KIND TEXT", or "KIND
// TEXT" for tests that do not care on which frame a line came.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine.h"

namespace coal::test {

inline std::string traceLine(bool withFrame, uint64_t frame, std::string_view kind,
                             std::string_view text) {
    std::string l = withFrame ? std::to_string(frame) + " " : std::string();
    l.append(kind).append(" ").append(text);
    return l;
}

struct TraceLines : TraceSink {
    enum Frames { WithFrames, WithoutFrames };
    explicit TraceLines(Frames frames = WithFrames) : withFrame(frames == WithFrames) {}

    bool withFrame;
    std::vector<std::string> all;

    void line(uint64_t frame, std::string_view kind, std::string_view text) override {
        all.push_back(traceLine(withFrame, frame, kind, text));
    }
    // The lines that are exactly `whole`.
    int exactly(std::string_view whole) const {
        return static_cast<int>(std::count(all.begin(), all.end(), whole));
    }
    bool has(std::string_view whole) const { return exactly(whole) > 0; }
    // The lines that hold `part` anywhere.
    int count(std::string_view part) const {
        return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const std::string& l) {
            return l.find(part) != std::string::npos;
        }));
    }
};

// For traces written from the ad network's thread as well: each line taken under a lock, and
// only the kinds asked for (all when none are named). Lines are "KIND TEXT".
class LockedTraceLines : public TraceSink {
  public:
    LockedTraceLines() = default;
    LockedTraceLines(std::initializer_list<std::string_view> kinds) : kinds_(kinds) {}

    void line(uint64_t frame, std::string_view kind, std::string_view text) override {
        if (!kinds_.empty() && std::find(kinds_.begin(), kinds_.end(), kind) == kinds_.end())
            return;
        std::lock_guard lock(mutex_);
        lines_.push_back(traceLine(false, frame, kind, text));
    }
    // What came since the last take.
    std::vector<std::string> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(lines_, {});
    }

  private:
    std::vector<std::string_view> kinds_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace coal::test
