// Long clips load on the device's worker thread: a Play never waits for them, and the voice
// sounds once Update takes the data in. Runs on the dummy sound driver.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sdl/log.h"
#include "platform/sdl/sdl_audio.h"
#include "../platform/wav_writer.h"

namespace platform::sdl {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kLongFrames = 300000;  // 44.1 kHz stereo: 1.2 MB, about 6.8 s

class AudioLoader : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        dir = fs::temp_directory_path() / ("ml_sdl_loader_" + std::to_string(getpid()));
        test::WriteWav(dir / "music" / "map_0.wav", 44100, 2, kLongFrames);
        test::WriteWav(dir / "music" / "battle_0.wav", 44100, 2, kLongFrames);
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

TEST_F(AudioLoader, LongClipPlaysAtOnceAndSoundsWhenItsDataArrives) {
    // Nothing is taken in before an Update, so this voice is pending whatever the worker did.
    uint64_t music = dev->Play("music/map_0", 0.45f, 1, true);
    ASSERT_NE(music, 0u);
    EXPECT_TRUE(dev->IsLoading(music));
    EXPECT_TRUE(dev->IsPlaying(music)) << "the music rotation must not move on";
    dev->SetVolume(music, 0.2f);
    // A pitched long voice: its copy is made when the original arrives.
    uint64_t battle = dev->Play("music/battle_0", 0.4f, 1, false);
    dev->SetPitch(battle, 1.5f);
    EXPECT_TRUE(dev->IsLoading(battle));
    // Short clips still load at once.
    uint64_t hit = dev->Play("sfx/hit", 1, 1, false);
    ASSERT_NE(hit, 0u);
    EXPECT_FALSE(dev->IsLoading(hit));
    EXPECT_TRUE(dev->IsCached("sfx/hit"));

    ASSERT_TRUE(UpdateUntil([&] { return !dev->IsLoading(music) && !dev->IsLoading(battle); }));
    EXPECT_TRUE(dev->IsPlaying(music));
    EXPECT_TRUE(dev->IsPlaying(battle));
    EXPECT_TRUE(dev->IsCached("music/map_0"));
    EXPECT_TRUE(dev->IsCached("music/battle_0"));
    size_t original = size_t(kLongFrames) * 4;
    EXPECT_GT(dev->CachedBytes(), 2 * original) << "battle_0's pitched copy is cached too";
    EXPECT_GE(Mix_Playing(-1), 2);
    // Volume reaches the channel (0.2 of 128, master 1).
    int musicVolume = 0;
    for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
        if (Mix_Playing(ch) && Mix_Volume(ch, -1) == 26) ++musicVolume;
    EXPECT_EQ(musicVolume, 1);
}

TEST_F(AudioLoader, StopBeforeTheDataArrivesCancelsTheVoice) {
    uint64_t music = dev->Play("music/map_0", 1, 1, true);
    ASSERT_TRUE(dev->IsPlaying(music));
    dev->Stop(music);
    EXPECT_FALSE(dev->IsPlaying(music));
    EXPECT_FALSE(dev->IsLoading(music));
    ASSERT_TRUE(UpdateUntil([&] { return dev->IsCached("music/map_0"); }));
    dev->Update();
    EXPECT_EQ(Mix_Playing(-1), 0) << "a stopped pending voice never sounds";
    // Once cached the clip plays at once.
    uint64_t again = dev->Play("music/map_0", 1, 1, false);
    EXPECT_FALSE(dev->IsLoading(again));
    EXPECT_TRUE(dev->IsPlaying(again));
}

TEST_F(AudioLoader, EveryMusicClipIsReadWithoutBeingPlayed) {
    ASSERT_TRUE(UpdateUntil([&] { return dev->IsCached("music/map_0") && dev->IsCached("music/battle_0"); }));
    EXPECT_FALSE(dev->IsCached("sfx/hit")) << "only music is read ahead";
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(AudioLoader, UnreadableLongClipEndsItsVoiceAndNamesTheFile) {
    // A fresh name each run: errors are logged once per line.
    static int run = 0;
    std::string name = "broken_" + std::to_string(++run);
    test::WriteBytes(dir / "music" / (name + ".wav"), std::vector<uint8_t>(kLongFrames * 4, 0x5a));
    std::vector<std::string> log;
    SetLogSink([&](const std::string& l) { log.push_back(l); });
    uint64_t v = dev->Play("music/" + name, 1, 1, true);
    ASSERT_NE(v, 0u);
    EXPECT_TRUE(dev->IsPlaying(v));
    bool ended = UpdateUntil([&] { return !dev->IsPlaying(v); });
    SetLogSink({});
    ASSERT_TRUE(ended);
    bool named = false;
    for (const std::string& l : log) named |= l.find(name + ".wav") != std::string::npos;
    EXPECT_TRUE(named);
    EXPECT_FALSE(dev->IsCached("music/" + name));
}

}  // namespace
}  // namespace platform::sdl
