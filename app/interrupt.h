// Ctrl-C (SIGINT) and SIGTERM end a run cleanly. The handler only records the signal; the frame
// loops look at the record and unwind, so the run says where it stopped and every temporary
// store is removed on the way out.
#pragma once

namespace coal::app {

// Installs the handlers for its lifetime and puts back whatever was there before.
class InterruptGuard {
  public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;
};

// 0, or the signal that asked the run to stop.
int interruptSignal();
// "SIGINT", "SIGTERM", else "signal N".
const char* interruptName(int signal);

}  // namespace coal::app
