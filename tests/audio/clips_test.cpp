// Every clip the directors name exists in the generated audio folder and is a usable WAV.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "audio/main_menu_sound.h"
#include "audio/sound_on_off.h"
#include "sound_fixture.h"

namespace audiotest {
namespace {

// An empty error means the header was read and the data is all there; the other fields then hold
// what it says.
struct WavInfo {
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    double seconds = 0;
    std::string error;
};

WavInfo ReadWav(const std::filesystem::path& file) {
    WavInfo w;
    std::ifstream in(file, std::ios::binary);
    if (!in) { w.error = "missing"; return w; }
    // 44 bytes hold the plain layout: 12 of RIFF header, 24 of fmt chunk and 8 that open data. A
    // file with another chunk in between fails the tag test at 36.
    unsigned char h[44];
    if (!in.read(reinterpret_cast<char*>(h), 44)) { w.error = "short header"; return w; }
    if (std::memcmp(h, "RIFF", 4) || std::memcmp(h + 8, "WAVEfmt ", 8) || std::memcmp(h + 36, "data", 4)) {
        w.error = "not a plain PCM WAV";
        return w;
    }
    auto u16 = [&](int o) { return uint16_t(h[o] | h[o + 1] << 8); };
    // Built byte by byte from little-endian data, so the host's byte order does not matter: 44 AC
    // 00 00 gives 0xAC44, which is 44100. The top byte is widened before its shift to stay clear
    // of the sign bit.
    auto u32 = [&](int o) { return uint32_t(h[o] | h[o + 1] << 8 | h[o + 2] << 16 | uint32_t(h[o + 3]) << 24); };
    w.format = u16(20);
    w.channels = u16(22);
    w.rate = u32(24);
    w.bits = u16(34);
    uint32_t data = u32(40);
    // Only a shortfall is refused; bytes after the data are allowed.
    if (std::filesystem::file_size(file) < 44u + data) w.error = "data shorter than its header says";
    // Two bytes per sample: 176400 bytes of mono at 44100 last 2 seconds, in stereo 1.
    if (w.channels) w.seconds = double(data) / (w.rate * w.channels * 2.0);
    return w;
}

// Clips of every source the game's builders set up.
std::set<std::string> ScenesClips(platform::Scene& scene) {
    audio::AddSoundDirectors(scene);
    audio::AddMainMenuSound(scene);
    scene.Instantiate([](platform::GameObject& root) { audio::AddBattleIntro(root); }, {});
    std::set<std::string> clips;
    for (auto* s : scene.FindObjectsOfType<platform::AudioSource>(true)) clips.insert(s->clip);
    return clips;
}

TEST_F(SoundScene, EveryReferencedClipIsAGeneratedWavOfSensibleLength) {
    Build();
    std::set<std::string> clips = ScenesClips(*scene);
    auto listed = audio::ReferencedClips();
    EXPECT_EQ(clips, std::set<std::string>(listed.begin(), listed.end()));
    // Catches a clip that vanished from the scene and the list together, which comparing the two
    // cannot see.
    EXPECT_EQ(clips.size(), 47u);

    const std::filesystem::path folder = ML_AUDIO_DIR;
    for (const auto& clip : clips) {
        SCOPED_TRACE(clip);
        WavInfo w = ReadWav(folder / (clip + ".wav"));
        ASSERT_EQ(w.error, "");
        EXPECT_EQ(w.format, 1);
        EXPECT_EQ(w.bits, 16);
        EXPECT_EQ(w.rate, 44100u);
        EXPECT_FLOAT_EQ(float(platform::WavLengthSeconds(folder / (clip + ".wav"))), float(w.seconds));
        // Range for short effects, replaced below for the music by name.
        double lo = 0.1, hi = 2.0;
        if (clip.rfind("music/map_", 0) == 0) { lo = 60; hi = 90; }
        else if (clip.rfind("music/battle_", 0) == 0) { lo = 45; hi = 70; }
        else if (clip == "music/victory" || clip == "music/defeat") { lo = 12; hi = 20; }
        EXPECT_EQ(w.channels, clip.rfind("music/", 0) == 0 ? 2 : 1);
        EXPECT_GE(w.seconds, lo);
        EXPECT_LE(w.seconds, hi);
    }
}

}  // namespace
}  // namespace audiotest
