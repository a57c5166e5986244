/*
 * Feeds the same texts to std::from_chars and to FloatFromCharsC and requires the same error code,
 * stopping point and value from both.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>

#include "platform/float_chars.h"

namespace platform {
namespace {

// The browser build parses floats through the C library; it must read what std::from_chars reads.
TEST(FloatChars, TheCLibraryPathReadsAsStdFromChars) {
    const char* cases[] = {"1.5", "-0.25", "7", "1e3", "2.5E-2", ".5", "5.", "1.5x", "3;4", "-",   "",
                           "+1",  " 1",    "abc", "0x10", "-0x1p3", "1e999", "1e", "inf", "-nan", "1e-50"};
    for (const char* text : cases) {
        const char* last = text + std::strlen(text);
        float want = -7, got = -7;
        const auto a = std::from_chars(text, last, want);
        const auto b = FloatFromCharsC(text, last, got);
        EXPECT_EQ(b.ec, a.ec) << '"' << text << '"';
        EXPECT_EQ(b.ptr - text, a.ptr - text) << '"' << text << '"';
        // A NaN differs from itself, so want == want skips it, as equality could not hold; after
        // an error only the code and position count.
        if (a.ec == std::errc() && want == want) {
            EXPECT_EQ(got, want) << '"' << text << '"';
        }
    }
}

}  // namespace
}  // namespace platform
