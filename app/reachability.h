// Whether the machine can reach the internet, as a phone's reachability would say: it can while
// one of its network interfaces is up, is not the loopback and has an address. Nothing is sent
// anywhere to find out.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

struct ifaddrs;

namespace coal::app {

// The rule, over a list as getifaddrs gives it.
bool reachableThrough(const ifaddrs* interfaces);
// The machine's interfaces now. False when they cannot be listed.
bool reachableNow();

// Looks again every `interval` on a thread of its own, so that a frame never waits for (or
// allocates for) the look; online() is the latest answer.
class ReachabilityWatch {
  public:
    explicit ReachabilityWatch(std::chrono::milliseconds interval = std::chrono::seconds(2));
    ~ReachabilityWatch();
    ReachabilityWatch(const ReachabilityWatch&) = delete;
    ReachabilityWatch& operator=(const ReachabilityWatch&) = delete;
    bool online() const { return online_.load(std::memory_order_relaxed); }

  private:
    std::atomic<bool> online_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace coal::app
