#include <gtest/gtest.h>

#include <cmath>

#include "platform/sdl/voice_table.h"
#include "platform/sdl/wav.h"

namespace platform::sdl {
namespace {

TEST(VoiceTable, ReusedChannelMakesOldIdsStale) {
    VoiceTable t(4);
    uint64_t a = t.Start(2);
    EXPECT_GT(a, 0u);
    EXPECT_EQ(t.SlotOf(a), 2);
    uint64_t b = t.Start(2);  // the channel is taken by a new sound
    EXPECT_NE(a, b);
    EXPECT_EQ(t.SlotOf(a), -1);  // a late Stop(a) must not cut b
    EXPECT_EQ(t.SlotOf(b), 2);
    t.End(2);
    EXPECT_EQ(t.SlotOf(b), -1);  // finished reads as not playing
    EXPECT_EQ(t.SlotOf(0), -1);
    EXPECT_EQ(t.Start(4), 0u);  // no such channel
    EXPECT_EQ(t.Start(-1), 0u);
    uint64_t c = t.Start(3);
    t.Resize(2);  // channels shrank: ids of dropped ones are unknown
    EXPECT_EQ(t.SlotOf(c), -1);
    // Ids differ across channels too, so no id is ever handed out twice.
    t.Resize(8);
    EXPECT_NE(t.Start(0), t.Start(1));
}

TEST(Wav, ResampleAndPitchRounding) {
    const int16_t in[] = {0, 100, 1000, 1100, 2000, 2100, 3000, 3100};  // 4 stereo frames
    auto up = ResampleS16(in, 4, 2, 2.0f);
    EXPECT_EQ(up, (std::vector<int16_t>{0, 100, 2000, 2100}));
    auto down = ResampleS16(in, 4, 2, 0.5f);
    ASSERT_EQ(down.size(), 16u);
    EXPECT_EQ(down[2], 500);   // halfway between frames 0 and 1, left channel
    EXPECT_EQ(down[3], 600);
    EXPECT_EQ(down[14], 3000);  // past the end holds the last frame
    EXPECT_TRUE(ResampleS16(in, 4, 2, 0).empty());
    EXPECT_TRUE(ResampleS16(nullptr, 4, 2, 1).empty());

    EXPECT_FLOAT_EQ(RoundPitch(1.074f), 1.07f);
    EXPECT_FLOAT_EQ(RoundPitch(0), 0.05f);
    EXPECT_FLOAT_EQ(RoundPitch(100), 8.0f);
    EXPECT_FLOAT_EQ(RoundPitch(NAN), 1.0f);
}

}  // namespace
}  // namespace platform::sdl
