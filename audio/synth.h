// The game's clips, made by code: nothing is read from asset files. Each clip is mono, at
// clips::kSampleRate, exactly as long as the clip table says.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace coal::audio {

// The samples of clip `id` (an index of clips::table()), as signed 16-bit mono. Looping clips
// join without a step: the last sample runs on into the first as any two neighbours do.
std::vector<int16_t> synthesize(int id);

// Every clip of the table. They are made off the calling thread, by a few threads of their own,
// so a window opens and draws while its music is still being made (a music track takes a few
// tenths of a second); a clip is heard from the moment it is ready.
class ClipBank {
  public:
    // Starts making every clip of clips::table() and returns at once.
    ClipBank();
    // Clips given by hand, by id, ready at once (tests, benchmarks, a muted window's none).
    explicit ClipBank(std::vector<std::vector<int16_t>> clips);
    // Waits for the clips still being made.
    ~ClipBank();
    ClipBank(const ClipBank&) = delete;
    ClipBank& operator=(const ClipBank&) = delete;

    int count() const { return static_cast<int>(clips_.size()); }
    // Whether clip `id` is made; any thread, without waiting (the audio callback asks this).
    bool ready(int id) const { return ready_[id].load(std::memory_order_acquire); }
    // Clip `id`'s samples once ready(id).
    const std::vector<int16_t>& samples(int id) const { return clips_[id]; }
    // Waits until every clip is made.
    void waitAll() const;

  private:
    void make();  // a maker thread: the next clip not taken, until none is left

    std::vector<std::vector<int16_t>> clips_;
    std::unique_ptr<std::atomic<bool>[]> ready_;
    mutable std::mutex mutex_;
    mutable std::condition_variable made_;
    int pending_ = 0;                  // clips not made yet; under mutex_
    std::vector<int> order_;           // the order they are made in
    std::atomic<size_t> next_{0};      // the next of order_ to take
    std::vector<std::thread> makers_;  // last: joined before the clips go
};

}  // namespace coal::audio
