/*
 * Turns numbers into text and wraps a few system calls that differ between platforms. Both
 * overloads of shortest go through one template, which settles at compile time between
 * std::to_chars and the search in shortestByPrintf. The write and rename helpers hand back an
 * errno value, while pollReadable leaves its error in errno itself. Nothing is kept between calls
 * here, though keepHeapTop changes the allocator for the whole process.
 */
#include "platform/portable.h"

#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <poll.h>
#include <stdio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace coal::portable {

namespace {

#if defined(__cpp_lib_to_chars) || (defined(__GLIBCXX__) && _GLIBCXX_RELEASE >= 11)
constexpr bool kFloatToChars = true;
#else
constexpr bool kFloatToChars = false;
#endif

template <class T>
std::string viaToChars(T v) {
    // The branch not taken is never instantiated, so a library without the floating-point overload
    // still compiles this.
    if constexpr (kFloatToChars) {
        std::array<char, 64> buf{};
        auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v);
        return std::string(buf.data(), res.ptr);
    } else {
        // 9 significant digits are enough to read back any float, 17 any double.
        return shortestByPrintf(static_cast<double>(v), std::is_same_v<T, float> ? 9 : 17,
                                std::is_same_v<T, float>);
    }
}

}  // namespace

std::string shortest(float v) {
    return viaToChars(v);
}

std::string shortest(double v) {
    return viaToChars(v);
}

std::string general(double v, int precision) {
    // Emscripten's and glibc's printf both format in the C locale unless told otherwise, and
    // the game never sets LC_NUMERIC.
    std::array<char, 64> buf{};
    const int n = std::snprintf(buf.data(), buf.size(), "%.*g", precision, v);
    return std::string(buf.data(), n > 0 ? static_cast<size_t>(n) : 0);
}

std::string shortestByPrintf(double v, int maxDigits, bool isFloat) {
    // NaN equals nothing, itself included, so the search below could not match it.
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    std::string sign = std::signbit(v) ? "-" : "";
    if (v == 0) return sign + "0";
    // The fewest significant digits that read back as the same number.
    std::array<char, 64> buf{};
    int n = 0;
    // %e counts the digits after the point, hence p - 1. A float is compared after narrowing, so
    // 0.1f stops at one digit instead of spelling out its double value.
    for (int p = 1; p <= maxDigits; ++p) {
        n = std::snprintf(buf.data(), buf.size(), "%.*e", p - 1, std::fabs(v));
        const double back = std::strtod(buf.data(), nullptr);
        if (isFloat ? static_cast<float>(back) == static_cast<float>(std::fabs(v))
                    : back == std::fabs(v))
            break;
    }
    // buf is D[.DDD]e±XX: the digits and the decimal exponent of the first.
    const std::string text(buf.data(), static_cast<size_t>(n));
    const size_t e = text.find('e');
    // With one digit there is no point and the e sits at index 1, as in 5e-07.
    std::string digits = text.substr(0, 1) + (e > 2 ? text.substr(2, e - 2) : "");
    const int exp = std::atoi(text.c_str() + e + 1);
    const int nd = static_cast<int>(digits.size());

    std::string sci = digits.substr(0, 1);
    if (nd > 1) sci += "." + digits.substr(1);
    const int ax = exp < 0 ? -exp : exp;
    sci += exp < 0 ? "e-" : "e+";
    // The exponent has at least two digits: 1e+05, but 1e+100.
    if (ax < 10) sci += '0';
    sci += std::to_string(ax);

    std::string fixed;
    if (exp >= 0) {
        // 1500 has digits 15 and exponent 3, so no fraction remains. The largest double needs 309
        // digits, which fits.
        if (nd <= exp + 1) {
            // A whole number is written with all its digits, exact (as %.0f), not padded.
            std::array<char, 400> whole{};
            const int w = std::snprintf(whole.data(), whole.size(), "%.0f", std::fabs(v));
            fixed.assign(whole.data(), static_cast<size_t>(w));
        } else {
            // 12.5 has digits 125 and exponent 1: two digits go before the point.
            fixed = digits.substr(0, static_cast<size_t>(exp + 1)) + "." +
                    digits.substr(static_cast<size_t>(exp + 1));
        }
    } else {
        // 0.00123 has exponent -3, giving two zeros before 123.
        fixed = "0." + std::string(static_cast<size_t>(-exp - 1), '0') + digits;
    }
    // A tie goes to fixed: 10000 stays as it is, while 100000 becomes 1e+05.
    return sign + (sci.size() < fixed.size() ? sci : fixed);
}

int writeAll(int fd, std::string_view bytes, size_t* written) {
    size_t done = 0;
    int err = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // A write that returns 0 sets no errno, and trying again might never end.
            err = n < 0 ? errno : ENOSPC;
            break;
        }
    }
    // Set on failure too, so the caller can tell how much got through.
    if (written) *written = done;
    return err;
}

int pollReadable(int fd, int timeoutMs) {
#ifdef __EMSCRIPTEN__
    (void)fd, (void)timeoutMs;
    return 1;
#else
    pollfd p{fd, POLLIN, 0};
    // A signal ends the wait with -1 and EINTR; it is not retried as in writeAll.
    return ::poll(&p, 1, timeoutMs);
#endif
}

void keepHeapTop(int trim, int pad) {
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, trim);
    mallopt(M_TOP_PAD, pad);
#else
    (void)trim, (void)pad;
#endif
}

int renameNoReplace(const std::string& from, const std::string& to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // These two mean the flag or the call is unsupported; any other error, EEXIST included, is the
    // answer.
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    // The file system cannot rename atomically without replacing: check, then rename.
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link at the target still counts as
    // existing.
    if (std::filesystem::exists(std::filesystem::symlink_status(to, ec))) return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace coal::portable
