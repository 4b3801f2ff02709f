// What the standard libraries and systems the game is built for do not all offer, written once:
// the desktop (glibc, libstdc++) has it all; the web build (Emscripten's libc, libc++ 13) has no
// floating-point std::to_chars, no renameat2 and no threads.
#pragma once

#include <string>
#include <string_view>

namespace coal::portable {

// Whether the program may start threads of its own. The web build runs on the page's one
// thread (a threaded page would need cross-origin isolation, which a plain static host lacks).
#ifdef __EMSCRIPTEN__
inline constexpr bool kThreads = false;
#else
inline constexpr bool kThreads = true;
#endif

// A number as the shortest text that reads back as the same number, in std::to_chars' plain
// format (fixed or scientific, whichever is shorter; "inf", "nan").
std::string shortest(float v);
std::string shortest(double v);
// As printf "%.{precision}g" in the C locale, whatever the process locale is.
std::string general(double v, int precision);

// The same as `shortest`, worked out from printf's digits; what `shortest` is where the
// standard library has no floating-point to_chars. Here so the desktop's tests can hold it to
// the real one.
std::string shortestByPrintf(double v, int maxDigits, bool isFloat);

// Waits at most `timeoutMs` for `fd` to have something to read (or its end), as poll(): 1 when
// it has, 0 when the time ran out, -1 with errno on failure. The web build's files (in the
// page's memory, or node's disk) never keep a reader waiting, and cannot be polled: always 1.
int pollReadable(int fd, int timeoutMs);

// Writes the whole of `bytes` to `fd`, going on after a signal: 0, or the errno value of the
// failure (ENOSPC for a disk that took nothing more). `written`, when given, says how much went.
int writeAll(int fd, std::string_view bytes, size_t* written = nullptr);

// Asks the heap to keep up to `trim` bytes free at its top and grow in steps of `pad` (glibc's
// mallopt). Elsewhere (the web's allocator) there is no such knob, and this does nothing.
void keepHeapTop(int trim, int pad);

// Renames without ever replacing an existing target. Returns 0 or an errno value. Atomic where
// the system can (renameat2); elsewhere the target is checked first.
int renameNoReplace(const std::string& from, const std::string& to);

}  // namespace coal::portable
