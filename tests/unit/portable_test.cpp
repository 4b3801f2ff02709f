// The fallbacks of platform/portable.h, which the web build uses, held to the desktop's own
// standard library: a recording or a stored float reads the same from either build.
#include "platform/portable.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>

namespace coal {
namespace {

// The yardstick: to_chars without a precision gives the shortest text that reads back to the same
// value of type T. It writes no closing zero, so the string ends at res.ptr.
template <class T>
std::string real(T v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

TEST(Portable, ShortestByPrintfIsToChars) {
    // Both zeros, both infinities, the smallest and largest doubles, and values on either side of
    // the switch between plain and exponent notation.
    const double edges[] = {0.0,
                            -0.0,
                            1.0,
                            -1.5,
                            0.1,
                            0.0001,
                            0.001,
                            123456.0,
                            1e21,
                            1e22,
                            1e-7,
                            5e-324,
                            1.7976931348623157e308,
                            100.0,
                            1e15,
                            1e16,
                            123e-20,
                            0.3,
                            2.5e-5,
                            1234567890123.0,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
    for (double d : edges) {
        // 17 significant digits are enough to restore any double and 9 any float, so these are the
        // upper limits of the search.
        EXPECT_EQ(portable::shortestByPrintf(d, 17, false), real(d)) << d;
        const float f = static_cast<float>(d);
        // The flag asks for the shortest text that restores the float: 0.1f is "0.1", though the
        // same value as a double needs 0.10000000149011612.
        EXPECT_EQ(portable::shortestByPrintf(f, 9, true), real(f)) << d;
    }
    // Random bit patterns over the whole range, and the short decimals game settings hold.
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        // NaN is left out, and with it the rest of this round.
        if (std::isnan(d)) continue;
        ASSERT_EQ(portable::shortestByPrintf(d, 17, false), real(d)) << bits;
        uint32_t fbits = static_cast<uint32_t>(bits);
        float f;
        std::memcpy(&f, &fbits, sizeof f);
        if (std::isnan(f)) continue;
        ASSERT_EQ(portable::shortestByPrintf(f, 9, true), real(f)) << fbits;
        // Gives -10 to 10 in steps of 0.001: a remainder of 12345 becomes 2345 and then 2.345.
        const float tenths = static_cast<float>(static_cast<int>(bits % 20001) - 10000) / 1000.0f;
        ASSERT_EQ(portable::shortestByPrintf(tenths, 9, true), real(tenths)) << tenths;
    }
}

TEST(Portable, GeneralIsPrintfG) {
    EXPECT_EQ(portable::general(0.5, 6), "0.5");
    EXPECT_EQ(portable::general(1.0 / 3, 6), "0.333333");
    // The exponent 6 reaches the precision of 6, so %g turns to exponent notation and rounds to
    // six digits.
    EXPECT_EQ(portable::general(1234567.0, 6), "1.23457e+06");
    EXPECT_EQ(portable::general(-0.0, 6), "-0");
}

TEST(Portable, RenameNeverReplaces) {
    const auto dir = std::filesystem::temp_directory_path() / "coal_portable_rename";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string a = (dir / "a").string(), b = (dir / "b").string();
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // rename.
    std::ofstream(a) << "a";
    std::ofstream(b) << "b";
    // The error number is the return value itself, and the source stays where it was.
    EXPECT_EQ(portable::renameNoReplace(a, b), EEXIST);
    EXPECT_TRUE(std::filesystem::exists(a));
    // With the target gone, the very same call succeeds.
    std::filesystem::remove(b);
    EXPECT_EQ(portable::renameNoReplace(a, b), 0);
    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_EQ(portable::renameNoReplace((dir / "none").string(), (dir / "c").string()), ENOENT);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace coal
