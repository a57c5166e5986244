#include <gtest/gtest.h>

#include "platform/sdl/draw_math.h"

namespace platform::sdl {
namespace {

TEST(View, MapsWorldToPixelsByScreenHeight) {
    // 19.5:9 phone, 4:3 tablet: the vertical extent is what the camera fixes.
    for (Vec2 screen : {Vec2{2340, 1080}, Vec2{2048, 1536}}) {
        View v{{10, 5}, 4, screen};
        EXPECT_FLOAT_EQ(v.PixelsPerUnit(), screen.y / 8);
        EXPECT_EQ(v.ToScreen({10, 5}), (Vec2{screen.x / 2, screen.y / 2}));
        EXPECT_FLOAT_EQ(v.ToScreen({10, 9}).y, 0);         // top edge
        EXPECT_FLOAT_EQ(v.ToScreen({10, 1}).y, screen.y);  // bottom edge
    }
}

TEST(WrapPieces, SplitTheScrolledTexture) {
    auto one = WrapPieces({3, -2});  // whole offsets show the texture as it is
    ASSERT_EQ(one.size(), 1u);
    EXPECT_FLOAT_EQ(one[0].src.w, 1);

    auto two = WrapPieces({0.25f, 0});
    ASSERT_EQ(two.size(), 2u);
    // The quad starts a quarter into the texture and wraps to its start.
    EXPECT_FLOAT_EQ(two[0].src.x, 0.25f);
    EXPECT_FLOAT_EQ(two[0].dst.x, 0);
    EXPECT_FLOAT_EQ(two[0].dst.w, 0.75f);
    EXPECT_FLOAT_EQ(two[1].src.x, 0);
    EXPECT_FLOAT_EQ(two[1].dst.x, 0.75f);
    EXPECT_FLOAT_EQ(WrapPieces({-0.25f, 0})[0].src.x, 0.75f);  // negative offsets wrap too

    auto four = WrapPieces({0.5f, 0.25f});
    ASSERT_EQ(four.size(), 4u);
    float area = 0;
    for (const WrapPiece& p : four) area += p.dst.w * p.dst.h;
    EXPECT_FLOAT_EQ(area, 1);
    // Upward art offset: texture rows run down, so the first row shown is 0.75.
    EXPECT_FLOAT_EQ(four[0].src.y, 0.75f);
}

TEST(LineTiles, RepeatAlongTheLineScrolledByTheOffset) {
    auto t = LineTiles(2.5f, 0);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_FLOAT_EQ(t[2].s0, 2);
    EXPECT_FLOAT_EQ(t[2].u1, 0.5f);

    auto s = LineTiles(1.0f, 0.75f);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_FLOAT_EQ(s[0].u0, 0.75f);
    EXPECT_FLOAT_EQ(s[0].s1, 0.25f);
    EXPECT_FLOAT_EQ(s[1].u0, 0);
    EXPECT_FLOAT_EQ(s[1].u1, 0.75f);

    EXPECT_TRUE(LineTiles(0, 0).empty());
    EXPECT_TRUE(LineTiles(NAN, 0).empty());
    auto capped = LineTiles(1e6f, 0.5f, 100);  // a runaway length stays bounded
    EXPECT_LE(capped.size(), 102u);
    EXPECT_NEAR(capped.back().s1, 1e6f, 1e6f * 1e-4f);
}

}  // namespace
}  // namespace platform::sdl
