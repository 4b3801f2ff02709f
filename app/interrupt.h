// Ctrl-C (SIGINT), SIGTERM, a terminal that hangs up (SIGHUP) and a reader that goes away
// (SIGPIPE, as `| head` does) end a run cleanly. The handler only records the signal; the frame
// loops and every wait look at the record and unwind, so the run says where it stopped, every
// temporary store is removed on the way out, and the status is 128 + the signal.
#pragma once

#include <string>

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
// "SIGINT", "SIGTERM", "SIGHUP", "SIGPIPE", else "a signal".
const char* interruptName(int signal);

// Reads `fd` to its end into `text`. A writer that stalls (a FIFO, a pipe) holds it up only
// until a signal asks the run to stop: then it returns false with `why` empty. False with `why`
// when reading fails.
bool readAll(int fd, std::string& text, std::string& why);

}  // namespace coal::app
