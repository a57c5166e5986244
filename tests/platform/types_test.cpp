/*
 * Table test of hex colour parsing: a leading # with six or eight hex digits parses, and the other
 * inputs tried, null among them, give white with the flag false.
 */
#include <gtest/gtest.h>

#include "platform/types.h"

namespace platform {
namespace {

TEST(Color, FromHexAcceptsSixOrEightDigitsOnly) {
    struct Case { const char* hex; bool ok; Color c; };
    const Case cases[] = {
        {"#ff0000", true, {1, 0, 0, 1}},
        {"#00FF0080", true, {0, 1, 0, 128 / 255.0f}},
        {"ff0000", false, Color::White()},
        {"#ff00", false, Color::White()},
        {"#gg0000", false, Color::White()},
        {"#ff0000ff00", false, Color::White()},
        {nullptr, false, Color::White()},
    };
    for (const auto& k : cases) {
        // Starts opposite to the expected result, so a parser that leaves the flag unwritten
        // fails.
        bool ok = !k.ok;
        Color c = Color::FromHex(k.hex, &ok);
        EXPECT_EQ(ok, k.ok) << (k.hex ? k.hex : "null");
        EXPECT_EQ(c, k.c) << (k.hex ? k.hex : "null");
    }
}

}  // namespace
}  // namespace platform
