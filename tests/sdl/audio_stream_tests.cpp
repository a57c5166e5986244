// Long clips are streamed from their files: a stream is fed on a reader thread and drained by
// the mixer. The stream itself is driven by hand here; the device runs on the dummy sound driver.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sdl/log.h"
#include "platform/sdl/music_stream.h"
#include "platform/sdl/sdl_audio.h"
#include "../platform/wav_writer.h"

namespace platform::sdl {
namespace {

namespace fs = std::filesystem;

// Sample i of a test WAV (see WavBytes).
int16_t Written(uint32_t i) { return static_cast<int16_t>((i * 37) & 0x3fff); }

fs::path TempDir(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("ml_sdl_stream_" + name + "_" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
}

// Feeds and drains `frames` stereo frames; stops early when the stream ends.
std::vector<int16_t> Drain(ClipStream& s, size_t frames, size_t step = 1024) {
    std::vector<int16_t> out;
    std::vector<int16_t> buf(step * 2);
    while (out.size() < frames * 2 && !s.Ended()) {
        s.Feed();
        s.Fill(reinterpret_cast<uint8_t*>(buf.data()), static_cast<int>(buf.size() * sizeof(int16_t)));
        out.insert(out.end(), buf.begin(), buf.end());
    }
    return out;
}

TEST(ClipStream, PlaysTheFileThenEndsOrLoops) {
    const fs::path dir = TempDir("plain");
    const uint32_t frames = 50000;  // longer than the buffer
    test::WriteWav(dir / "a.wav", 44100, 2, frames);
    {
        ClipStream once(dir / "a.wav", false, 44100, 2);
        EXPECT_FALSE(once.Started());
        std::vector<int16_t> got = Drain(once, 100000);
        EXPECT_TRUE(once.Started());
        EXPECT_TRUE(once.Ended());
        ASSERT_GE(got.size(), frames * 2);
        size_t wrong = 0;
        for (uint32_t i = 0; i < frames * 2; ++i) wrong += got[i] != Written(i);
        EXPECT_EQ(wrong, 0u) << "the file's samples, in order";
        for (size_t i = frames * 2; i < got.size(); ++i) ASSERT_EQ(got[i], 0) << "silence after the end";
        EXPECT_FALSE(once.Feed()) << "read out: no more feeding";
    }
    {
        ClipStream loop(dir / "a.wav", true, 44100, 2);
        std::vector<int16_t> got = Drain(loop, 2 * frames + 10);
        EXPECT_FALSE(loop.Ended());
        size_t wrong = 0;
        for (uint32_t i = 0; i < 2 * frames * 2; ++i) wrong += got[i] != Written(i % (frames * 2));
        EXPECT_EQ(wrong, 0u) << "a loop starts again seamlessly";
        loop.Cancel();
        EXPECT_FALSE(loop.Feed());
    }
    fs::remove_all(dir);
}

TEST(ClipStream, ConvertsToTheMixerFormatAndFollowsThePitch) {
    const fs::path dir = TempDir("convert");
    test::WriteWav(dir / "mono.wav", 22050, 1, 22050);  // 1 s at half the rate, one channel
    test::WriteWav(dir / "same.wav", 44100, 2, 44100);  // 1 s
    struct Case {
        const char* file;
        float pitch;
        double seconds;  // how long it plays
    };
    for (const Case& c : {Case{"mono.wav", 1, 1.0}, Case{"same.wav", 2, 0.5}, Case{"same.wav", 0.5f, 2.0}}) {
        ClipStream s(dir / c.file, false, 44100, 2);
        s.SetPitch(c.pitch);
        std::vector<int16_t> got = Drain(s, 44100 * 4, 256);
        ASSERT_TRUE(s.Ended()) << c.file << " at " << c.pitch;
        size_t last = 0;  // last frame with sound (the test signal is never silent for long)
        for (size_t f = 0; f < got.size() / 2; ++f)
            if (got[f * 2] != 0 || got[f * 2 + 1] != 0) last = f;
        // The rate converter may keep back a few milliseconds of the very end.
        EXPECT_NEAR(static_cast<double>(last) / 44100, c.seconds, 0.03) << c.file << " at " << c.pitch;
        if (std::string(c.file) == "mono.wav") {
            for (size_t f = 0; f < 1000; ++f) ASSERT_EQ(got[f * 2], got[f * 2 + 1]) << "one channel on both sides";
        }
    }
    fs::remove_all(dir);
}

TEST(ClipStream, BrokenFilesFailNamingTheFile) {
    const fs::path dir = TempDir("broken");
    test::WriteBytes(dir / "noise.wav", std::vector<uint8_t>(4096, 0x5a));
    std::vector<uint8_t> cut = test::WavBytes(44100, 2, 44100);
    cut.resize(cut.size() / 2);  // the header promises more data than there is
    test::WriteBytes(dir / "cut.wav", cut);
    for (const char* name : {"noise.wav", "cut.wav", "absent.wav"}) {
        ClipStream s(dir / name, true, 44100, 2);
        Drain(s, 44100 * 2);
        EXPECT_TRUE(s.Failed()) << name;
        EXPECT_NE(s.Error().find(name), std::string::npos) << s.Error();
        EXPECT_FALSE(s.Feed());
    }
    fs::remove_all(dir);
}

class AudioStreaming : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        dir = TempDir("device");
        // 30 s each: streamed, and long enough to be still playing when a loaded machine gets
        // round to the checks.
        test::WriteWav(dir / "music" / "map_0.wav", 44100, 2, 30 * 44100);
        test::WriteWav(dir / "music" / "battle_0.wav", 44100, 2, 30 * 44100);
        test::WriteWav(dir / "sfx" / "hit.wav", 44100, 1, 4410);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        std::string why;
        dev = SdlAudioDevice::Open(dir, &why);
        ASSERT_NE(dev, nullptr) << why;
    }
    void TearDown() override {
        dev.reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        fs::remove_all(dir);
    }
    // Frames until `done` holds, at most a few seconds' worth; false when it never does.
    template <class F>
    bool UpdateUntil(F done) {
        for (int i = 0; i < 5000; ++i) {
            if (done()) return true;
            dev->Update();
            SDL_Delay(1);
        }
        return done();
    }

    fs::path dir;
    std::unique_ptr<SdlAudioDevice> dev;
};

TEST_F(AudioStreaming, TwoTracksCrossFadeWithoutEitherLoadedWhole) {
    uint64_t music = dev->Play("music/map_0", 0.45f, 1, true);
    uint64_t battle = dev->Play("music/battle_0", 0.4f, 1, false);
    ASSERT_NE(music, 0u);
    ASSERT_NE(battle, 0u);
    EXPECT_TRUE(dev->IsStreamed(music));
    EXPECT_TRUE(dev->IsPlaying(music)) << "playing from the Play on, data or not";
    dev->SetVolume(music, 0.2f);
    dev->SetPitch(battle, 1.5f);  // resampled as it streams: no copy, no restart
    uint64_t hit = dev->Play("sfx/hit", 1, 1, false);
    ASSERT_NE(hit, 0u);
    EXPECT_FALSE(dev->IsStreamed(hit)) << "short clips stay whole";
    EXPECT_TRUE(dev->IsCached("sfx/hit"));

    ASSERT_TRUE(UpdateUntil([&] { return !dev->IsLoading(music) && !dev->IsLoading(battle); }));
    EXPECT_TRUE(dev->IsPlaying(music));
    EXPECT_TRUE(dev->IsPlaying(battle));
    EXPECT_FALSE(dev->IsCached("music/map_0"));
    EXPECT_LT(dev->CachedBytes(), 100000u) << "nothing of the long clips is cached";
    // Volume reaches the stream's channel (0.2 of 128, master 1).
    int musicVolume = 0;
    for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
        if (Mix_Playing(ch) && Mix_Volume(ch, -1) == 26) ++musicVolume;
    EXPECT_EQ(musicVolume, 1);
    // One side of the cross-fade stops; the other plays on. The short hit ends first, so the
    // channel count changes by the stop alone.
    ASSERT_TRUE(UpdateUntil([&] { return !dev->IsPlaying(hit); }));
    const int before = Mix_Playing(-1);
    dev->Stop(battle);
    EXPECT_FALSE(dev->IsPlaying(battle));
    EXPECT_EQ(Mix_Playing(-1), before - 1);
    EXPECT_TRUE(dev->IsPlaying(music));
}

TEST_F(AudioStreaming, AStreamedOneShotEndsAndFreesItsChannel) {
    dev->SetLongClipBytes(0);  // stream everything
    test::WriteWav(dir / "sfx" / "short.wav", 44100, 2, 4410);  // 0.1 s
    uint64_t v = dev->Play("sfx/short", 1, 1, false);
    ASSERT_NE(v, 0u);
    EXPECT_TRUE(dev->IsStreamed(v));
    ASSERT_TRUE(UpdateUntil([&] { return !dev->IsPlaying(v); }));
    dev->Update();
    EXPECT_EQ(Mix_Playing(-1), 0);
    uint64_t loop = dev->Play("sfx/short", 1, 1, true);
    SDL_Delay(300);
    dev->Update();
    EXPECT_TRUE(dev->IsPlaying(loop)) << "a loop never ends by itself";
}

TEST_F(AudioStreaming, UnreadableLongClipEndsItsVoiceAndNamesTheFile) {
    // A fresh name each run: errors are logged once per line.
    static int run = 0;
    std::string name = "broken_" + std::to_string(++run);
    test::WriteBytes(dir / "music" / (name + ".wav"), std::vector<uint8_t>(300000 * 4, 0x5a));
    std::vector<std::string> log;
    SetLogSink([&](const std::string& l) { log.push_back(l); });
    uint64_t v = dev->Play("music/" + name, 1, 1, true);
    ASSERT_NE(v, 0u);
    bool ended = UpdateUntil([&] { return !dev->IsPlaying(v); });
    dev->Update();
    SetLogSink({});
    ASSERT_TRUE(ended);
    bool named = false;
    for (const std::string& l : log) named |= l.find(name + ".wav") != std::string::npos;
    EXPECT_TRUE(named);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

}  // namespace
}  // namespace platform::sdl
