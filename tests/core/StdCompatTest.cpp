#include "engine/core/StdCompat.h"

#include <gtest/gtest.h>

#include <cmath>

namespace horde {
namespace {

// The stand-in for a library without from_chars for doubles must read exactly what the standard one reads:
// the same accepted prefix, the same error, the same value.
TEST(StdCompatTest, TheFromCharsStandInReadsWhatTheStandardOneReads) {
    const char* const inputs[] = {"1",     "-2.5",  "0.25e2",  "1E-3", "1e",     "1e+", ".5",        "5.",
                                  "-",     "",      "+1",      " 1",   "0x10",   "inf", "-Infinity", "nan",
                                  "1e999", "12abc", "3.14.15", "-0",   "007.50", ".",   "e5",        "2e-2x"};
    for (const char* input : inputs) {
        SCOPED_TRACE(std::string("'") + input + "'");
        const char* last = input + std::strlen(input);
        double expected = -7.0, got = -7.0;
        const auto want = std::from_chars(input, last, expected);
        const auto have = FromCharsDoubleFallback(input, last, got);
        EXPECT_EQ(have.ec, want.ec);
        EXPECT_EQ(have.ptr - input, want.ptr - input);
        if (want.ec == std::errc{}) {
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(got));
            else
                EXPECT_EQ(got, expected);
            EXPECT_EQ(std::signbit(got), std::signbit(expected));
        }
    }
}

TEST(StdCompatTest, BitCastKeepsTheBits) {
    EXPECT_EQ(std::bit_cast<uint32_t>(1.0f), 0x3f800000u);
    EXPECT_EQ(std::bit_cast<float>(0xbf800000u), -1.0f);
}

}  // namespace
}  // namespace horde
