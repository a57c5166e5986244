/*
 * Checks WAV header parsing on buffers and files, and the clip names and cached lengths built on
 * it. Broken headers are made by changing a few bytes of a valid file, so each case aims at one
 * check. Tests that need files write them to a temporary folder and remove it at the end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clip_lengths.h"
#include "platform/wav_info.h"
#include "wav_writer.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using test::WavBytes;
using test::WriteBytes;

// The test's name keeps tests from sharing a folder. Call it only from a running test, since
// current_test_info() is null elsewhere.
fs::path TempDir() {
    auto d = fs::temp_directory_path() / ("ml_wav_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                          "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(d);
    return d;
}

TEST(WavHeader, GivesTheLengthPastOtherChunks) {
    // Five is odd, so a pad byte follows the leading chunk and has to be skipped too. 4000 frames
    // at 8000 per second last 0.5 s, whatever the channel count.
    auto info = ParseWavHeader(WavBytes(8000, 2, 4000, /*leadChunk=*/5));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->channels, 2);
    EXPECT_EQ(info->sampleRate, 8000);
    EXPECT_EQ(info->bitsPerSample, 16);
    EXPECT_FLOAT_EQ(info->Seconds(), 0.5f);
}

TEST(WavHeader, RejectsBrokenHeadersSayingWhy) {
    // Offsets used by the edits, with no leading chunk: fmt id at 12, its size at 16, channels at
    // 22, rate at 24, block align at 32, data id at 36.
    auto edit = [](auto change) {
        auto b = WavBytes(8000, 1, 10);
        change(b);
        return b;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* why;
    };
    // Cutting at 30 leaves 10 of the 16 fmt bytes, which start at 20, hence "truncated". A huge
    // fmt size leaves those fields readable, so only the search for the data chunk fails.
    const Case cases[] = {
        {"empty", {}, "not a RIFF/WAVE file"},
        {"not WAVE", edit([](auto& b) { b[8] = 'X'; }), "not a RIFF/WAVE file"},
        {"cut in fmt", edit([](auto& b) { b.resize(30); }), "truncated fmt chunk"},
        {"short fmt", edit([](auto& b) { b[16] = 8; }), "truncated fmt chunk"},
        {"zero block align", edit([](auto& b) { b[32] = b[33] = 0; }), "bad format values"},
        {"zero rate", edit([](auto& b) { b[24] = b[25] = b[26] = b[27] = 0; }), "bad format values"},
        {"zero channels", edit([](auto& b) { b[22] = b[23] = 0; }), "bad format values"},
        {"fmt runs past the end", edit([](auto& b) { b[16] = b[17] = b[18] = b[19] = 0xff; }), "no data chunk"},
        {"data before fmt", edit([](auto& b) { std::copy_n("data", 4, b.begin() + 12); }), "data chunk before fmt chunk"},
        {"no fmt", edit([](auto& b) { std::copy_n("junk", 4, b.begin() + 12); std::copy_n("junk", 4, b.begin() + 36); }),
         "no fmt chunk"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(ParseWavHeader(c.bytes, &why)) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
    }
}

TEST(WavHeader, FilesSeekPastLargeChunksAndErrorsNameTheFile) {
    fs::path dir = TempDir();
    WriteBytes(dir / "long.wav", WavBytes(1000, 1, 250, /*leadChunk=*/100001));  // a leading chunk past 64 KiB
    // Forty bytes keep the data id but not its size, which counts as having no data chunk.
    WriteBytes(dir / "cut.wav", [] { auto b = WavBytes(1000, 1, 10); b.resize(40); return b; }());
    std::string why;
    EXPECT_FLOAT_EQ(WavLengthSeconds(dir / "long.wav", &why), 0.25f) << why;
    // A negative length marks failure, as zero could be a real length.
    EXPECT_LT(WavLengthSeconds(dir / "cut.wav", &why), 0);
    EXPECT_EQ(why, (dir / "cut.wav").string() + ": no data chunk");
    EXPECT_FALSE(ReadWavHeader(dir / "none.wav", &why));
    EXPECT_EQ(why, (dir / "none.wav").string() + ": cannot open");
    fs::remove_all(dir);
}

TEST(ClipPath, StaysInsideTheAudioFolder) {
    EXPECT_EQ(*ClipPath("/a", "music/map_0"), fs::path("/a/music/map_0.wav"));
    // Refused are an empty name, an absolute path, climbing out even from within a subfolder, and
    // backslashes.
    for (const char* bad : {"", "/etc/passwd", "../x", "sfx/../../x", "sfx\\x"})
        EXPECT_FALSE(ClipPath("/a", bad)) << bad;
}

TEST(ClipLengths, CachesAndReportsEachBadClipOnce) {
    fs::path dir = TempDir();
    WriteBytes(dir / "sfx" / "hit.wav", WavBytes(1000, 1, 500));
    WriteBytes(dir / "sfx" / "bad.wav", {'R', 'I', 'F', 'F'});
    std::vector<std::string> said;
    ClipLengths lengths(dir, [&](const std::string& l) { said.push_back(l); });
    EXPECT_FLOAT_EQ(lengths.Get("sfx/hit"), 0.5f);
    fs::remove(dir / "sfx" / "hit.wav");
    EXPECT_FLOAT_EQ(lengths.Get("sfx/hit"), 0.5f);  // read once
    // Two rounds ask for two bad clips, yet only one report per name is expected, so failures are
    // cached as well.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(lengths.Get("sfx/bad"), 0);
        EXPECT_EQ(lengths.Get("../up"), 0);
    }
    ASSERT_EQ(said.size(), 2u);
    EXPECT_NE(said[0].find("bad.wav: not a RIFF/WAVE file"), std::string::npos);
    EXPECT_EQ(said[1], "bad clip name \"../up\"");
    // A length set by hand replaces the cached failure.
    lengths.Set("sfx/bad", 2);
    EXPECT_EQ(lengths.Get("sfx/bad"), 2);
    EXPECT_EQ(ClipLengths({}).Get("sfx/hit"), 0);  // no folder: only Set lengths are known
    fs::remove_all(dir);
}

}  // namespace
}  // namespace platform
