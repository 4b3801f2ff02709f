// The game's clips, made by code at start-up: nothing is read from asset files. Each clip is
// mono, at clips::kSampleRate, exactly as long as the clip table says.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace coal::audio {

// The samples of clip `id` (an index of clips::table()), as signed 16-bit mono. Looping clips
// join without a step: the last sample runs on into the first as any two neighbours do.
std::vector<int16_t> synthesize(int id);

// Every clip of the table, made once; the mixer reads them from any thread.
class ClipBank {
  public:
    ClipBank();
    // Clips given by hand, by id (tests, benchmarks).
    explicit ClipBank(std::vector<std::vector<int16_t>> clips) : clips_(std::move(clips)) {}
    const std::vector<int16_t>& samples(int id) const { return clips_[id]; }
    int count() const { return static_cast<int>(clips_.size()); }

  private:
    std::vector<std::vector<int16_t>> clips_;
};

}  // namespace coal::audio
