#include <gtest/gtest.h>

#include <filesystem>

#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/voice_table.h"
#include "platform/sdl/wav.h"
#include "wav_writer.h"

namespace platform::sdl {
namespace {

namespace fs = std::filesystem;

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

TEST(Wav, HeaderGivesTheLengthAndRejectsJunk) {
    auto info = ParseWavHeader(test::WavBytes(8000, 2, 4000, /*listChunk=*/true));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->channels, 2);
    EXPECT_EQ(info->sampleRate, 8000);
    EXPECT_FLOAT_EQ(info->Seconds(), 0.5f);

    std::string why;
    EXPECT_FALSE(ParseWavHeader({}, &why));
    EXPECT_EQ(why, "not a RIFF/WAVE file");
    auto b = test::WavBytes(8000, 1, 10);
    b.resize(30);  // cut inside the fmt chunk
    EXPECT_FALSE(ParseWavHeader(b, &why));
    EXPECT_EQ(why, "truncated fmt chunk");
    b = test::WavBytes(8000, 1, 10);
    b[34] = b[35] = 0;  // bits per sample stays, block align zeroed
    b[32] = b[33] = 0;
    EXPECT_FALSE(ParseWavHeader(b, &why));
    EXPECT_EQ(why, "bad format values");
    b = test::WavBytes(8000, 1, 10);
    b[16] = b[17] = b[18] = b[19] = 0xff;  // fmt size runs past the end
    EXPECT_FALSE(ParseWavHeader(b, &why));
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

TEST(ClipPath, StaysInsideTheAudioFolder) {
    EXPECT_EQ(*ClipPath("/a", "music/map_0"), fs::path("/a/music/map_0.wav"));
    EXPECT_FALSE(ClipPath("/a", ""));
    EXPECT_FALSE(ClipPath("/a", "/etc/passwd"));
    EXPECT_FALSE(ClipPath("/a", "../x"));
    EXPECT_FALSE(ClipPath("/a", "sfx/../../x"));
}

class SilentDevice : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ml_sdl_silent_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            "_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        test::WriteWav(dir_ / "sfx" / "hit.wav", 1000, 1, 500);  // 0.5 s
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
    double now_ = 0;
};

TEST_F(SilentDevice, CountsClipTimeWithPitchAndLoops) {
    SilentAudioDevice dev(dir_, [this] { return now_; });
    EXPECT_FLOAT_EQ(dev.ClipLength("sfx/hit"), 0.5f);
    EXPECT_EQ(dev.ClipLength("sfx/none"), 0);
    EXPECT_EQ(dev.Play("sfx/none", 1, 1, false), 0u);

    uint64_t once = dev.Play("sfx/hit", 1, 1, false);
    uint64_t fast = dev.Play("sfx/hit", 1, 2, false);
    uint64_t loop = dev.Play("sfx/hit", 1, 1, true);
    ASSERT_NE(once, 0u);
    now_ = 0.3;
    EXPECT_TRUE(dev.IsPlaying(once));
    EXPECT_FALSE(dev.IsPlaying(fast));  // 0.3 s at double speed is past 0.5 s of clip
    dev.SetPitch(once, 0.5f);           // 0.3 s played; the other 0.2 s now takes 0.4 s
    now_ = 0.65;
    EXPECT_TRUE(dev.IsPlaying(once));
    now_ = 0.71;
    EXPECT_FALSE(dev.IsPlaying(once));
    EXPECT_TRUE(dev.IsPlaying(loop));
    dev.Stop(loop);
    EXPECT_FALSE(dev.IsPlaying(loop));
    dev.SetMasterVolume(3);
    EXPECT_FLOAT_EQ(dev.MasterVolume(), 1);
}

}  // namespace
}  // namespace platform::sdl
