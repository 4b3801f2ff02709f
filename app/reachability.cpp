/*
 * Scans the system's interface list for a usable address, first in the watch's constructor, then
 * on its thread, which publishes each answer through an atomic until the destructor stops it.
 */
#include "app/reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace coal::app {

bool reachableThrough(const ifaddrs* interfaces) {
    for (const ifaddrs* i = interfaces; i; i = i->ifa_next) {
        if (!i->ifa_addr || !(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
        // An address to send from: the link-layer entries (AF_PACKET) carry none.
        if (i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6) return true;
    }
    return false;
}

bool reachableNow() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    const bool up = reachableThrough(list);
    freeifaddrs(list);
    return up;
}

ReachabilityWatch::ReachabilityWatch(std::chrono::milliseconds interval) : online_(reachableNow()) {
    thread_ = std::thread([this, interval] {
        std::unique_lock lock(mutex_);
        while (!wake_.wait_for(lock, interval, [this] { return stop_; })) {
            // Unlocked during the look, so the destructor can set stop_ without waiting for the
            // listing to finish.
            lock.unlock();
            online_.store(reachableNow(), std::memory_order_relaxed);
            lock.lock();
        }
    });
}

ReachabilityWatch::~ReachabilityWatch() {
    {
        // Under the lock, stop_ cannot change between the thread's check and its sleep, which
        // would miss the notify and delay the join by up to an interval.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

}  // namespace coal::app
