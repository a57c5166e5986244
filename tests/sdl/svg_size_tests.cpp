#include <gtest/gtest.h>

#include <cmath>

#include "platform/sdl/svg_size.h"

namespace platform::sdl {
namespace {

TEST(SvgIntrinsicSize, ReadsTheRootOnly) {
    struct Case {
        const char* svg;
        std::optional<Vec2> size;
    };
    const Case cases[] = {
        {R"(<svg width="64" height="32">)", Vec2{64, 32}},
        {R"(<svg width='10px' height = '20px' viewBox="0 0 1 1">)", Vec2{10, 20}},
        {R"(<svg viewBox="0 0 200 100">)", Vec2{200, 100}},
        {R"(<svg viewBox="0,0,200,100" width="50">)", Vec2{50, 25}},   // height from the aspect
        {R"(<svg viewBox="0 0 200 100" height="10">)", Vec2{20, 10}},
        {R"(<svg width="72pt" height="1in">)", Vec2{96, 96}},
        {R"(<svg width="100%" height="100%" viewBox="0 0 8 4">)", Vec2{8, 4}},  // % falls to the viewBox
        {R"(<?xml version="1.0"?><!-- <svg width="1" height="1"> --><svg width="5" height="6">)", Vec2{5, 6}},
        // "stroke-width" is not "width"; the inner rect's sizes are not the root's.
        {R"(<svg stroke-width="3" viewBox="0 0 4 4"><rect width="9" height="9"/></svg>)", Vec2{4, 4}},
        {R"(<svg width="-5" height="5">)", std::nullopt},
        {R"(<svg viewBox="0 0 0 10">)", std::nullopt},
        {R"(<svg>)", std::nullopt},
        {R"(<html></html>)", std::nullopt},
        {R"(<svg width="5")", std::nullopt},  // unterminated tag
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        auto got = SvgIntrinsicSize(c.svg);
        ASSERT_EQ(got.has_value(), c.size.has_value()) << c.svg;
        if (got) {
            EXPECT_NEAR(got->x, c.size->x, 1e-3) << c.svg;
            EXPECT_NEAR(got->y, c.size->y, 1e-3) << c.svg;
        }
    }
}

TEST(SizeBuckets, StepByAnEighthAndCoverTheDrawnSize) {
    EXPECT_EQ(SizeBucket(1), 0);
    EXPECT_EQ(SizeBucket(kBucketStep), 1);  // exactly a step: no needless jump
    EXPECT_EQ(SizeBucket(kBucketStep * 1.01f), 2);
    EXPECT_EQ(SizeBucket(1 / kBucketStep), -1);
    EXPECT_EQ(SizeBucket(0), kMinBucket);
    EXPECT_EQ(SizeBucket(NAN), kMinBucket);
    EXPECT_EQ(SizeBucket(1e30f), kMaxBucket);
    // Never smaller than drawn (no blur), at most a step larger (no waste beyond it).
    for (float s : {0.05f, 0.3f, 0.99f, 1.7f, 3.3f, 17.0f}) {
        EXPECT_GE(BucketScale(SizeBucket(s)) * 1.001f, s) << s;
        EXPECT_LE(BucketScale(SizeBucket(s)), s * kBucketStep * 1.001f) << s;
    }

    // A 64x32 art drawn 100x10 px: the wider need decides; the aspect of the art is kept.
    RasterChoice c = ChooseRaster({64, 32}, {100, 10}, 4096);
    EXPECT_GE(c.width, 100);
    EXPECT_LT(c.width, 112 + 2);
    EXPECT_NEAR(c.width, 2 * c.height, 1);  // each side rounded on its own
    // The side cap keeps the aspect and folds every bigger bucket into one.
    RasterChoice big = ChooseRaster({100, 50}, {50000, 25000}, 2048);
    EXPECT_EQ(big.width, 2048);
    EXPECT_EQ(big.height, 1024);
    EXPECT_EQ(ChooseRaster({100, 50}, {90000, 45000}, 2048).bucket, big.bucket);
    // Mirrored (negative) sizes raster like positive ones.
    EXPECT_EQ(ChooseRaster({10, 10}, {-40, -40}, 4096).bucket, ChooseRaster({10, 10}, {40, 40}, 4096).bucket);
}

TEST(SizeBuckets, StandInIsTheNearestPreferringLarger) {
    EXPECT_EQ(NearestBucket({}, 3), 3);
    EXPECT_EQ(NearestBucket({1, 5}, 3), 5);   // tie: shrink rather than blow up
    EXPECT_EQ(NearestBucket({2, 12}, 3), 2);  // far larger loses to one step smaller
    EXPECT_EQ(NearestBucket({-4, 0, 7}, 3), 0);
    EXPECT_EQ(NearestBucket({3, 4}, 3), 3);
}

}  // namespace
}  // namespace platform::sdl
