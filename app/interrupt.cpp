#include "app/interrupt.h"

#include <csignal>

namespace coal::app {

namespace {

volatile std::sig_atomic_t caught = 0;
struct sigaction previous[2];
constexpr int kSignals[2] = {SIGINT, SIGTERM};

// Async-signal-safe: one store to a sig_atomic_t. A repeated signal changes nothing: `timeout`
// and a terminal's process group can deliver the same request twice.
void onSignal(int sig) {
    caught = sig;
}

}  // namespace

InterruptGuard::InterruptGuard() {
    caught = 0;
    struct sigaction sa {};
    sa.sa_handler = &onSignal;
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < 2; ++i)
        sigaction(kSignals[i], &sa, &previous[i]);
}

InterruptGuard::~InterruptGuard() {
    for (int i = 0; i < 2; ++i)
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
        default:
            return "a signal";
    }
}

}  // namespace coal::app
