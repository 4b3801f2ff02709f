#include "app/interrupt.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/portable.h"

namespace coal::app {

namespace {

volatile std::sig_atomic_t caught = 0;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
constexpr int kCount = sizeof kSignals / sizeof kSignals[0];
struct sigaction previous[kCount];

// Async-signal-safe: one store to a sig_atomic_t. A repeated signal changes nothing: `timeout`
// and a terminal's process group can deliver the same request twice.
void onSignal(int sig) {
    if (!caught) caught = sig;
}

}  // namespace

InterruptGuard::InterruptGuard() {
    caught = 0;
    struct sigaction sa {};
    sa.sa_handler = &onSignal;
    sigemptyset(&sa.sa_mask);
    // No SA_RESTART: a blocking call the signal lands in returns, and its caller looks.
    for (int i = 0; i < kCount; ++i)
        sigaction(kSignals[i], &sa, &previous[i]);
}

InterruptGuard::~InterruptGuard() {
    for (int i = 0; i < kCount; ++i)
        sigaction(kSignals[i], &previous[i], nullptr);
}

int interruptSignal() {
    return caught;
}

const char* interruptName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        case SIGPIPE:
            return "SIGPIPE";
        default:
            return "a signal";
    }
}

bool readAll(int fd, std::string& text, std::string& why) {
    text.clear();
    why.clear();
    char buf[65536];
    for (;;) {
        if (interruptSignal()) return false;
        // A signal that lands just before the wait is seen within the wait's timeout.
        const int ready = portable::pollReadable(fd, 100);
        if (ready < 0 && errno != EINTR) {
            why = std::strerror(errno);
            return false;
        }
        if (ready <= 0) continue;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            text.append(buf, static_cast<size_t>(n));
        } else if (n == 0) {
            return true;
        } else if (errno != EINTR && errno != EAGAIN) {
            why = std::strerror(errno);
            return false;
        }
    }
}

}  // namespace coal::app
