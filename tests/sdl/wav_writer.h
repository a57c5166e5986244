/*
 * Builds 16-bit PCM WAV data in memory from a fixed sample pattern, and can store it as a file,
 * creating the folders first.
 */
#pragma once
// Writes small PCM WAV files for the sound tests.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace platform::sdl::test {

inline std::vector<uint8_t> WavBytes(int rate, int channels, uint32_t frames, bool listChunk = false) {
    std::vector<uint8_t> b;
    auto s = [&](const char* t) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i])); };
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
    uint32_t data = frames * uint32_t(channels) * 2;
    s("RIFF");
    // Counts all that follows this field: 4 for WAVE, 24 for fmt and 8 for the data header. 100
    // stereo frames give 400 data bytes and 436 here.
    u32(36 + data + (listChunk ? 14 : 0));
    s("WAVE");
    if (listChunk) {  // an odd-sized chunk before fmt, padded to even
        s("LIST");
        // The stated size leaves out the padding byte, so six bytes follow.
        u32(5);
        for (int i = 0; i < 6; ++i) b.push_back('x');
    }
    s("fmt ");
    u32(16);
    u16(1);
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    u32(uint32_t(rate * channels * 2));
    u16(uint16_t(channels * 2));
    u16(16);
    s("data");
    u32(data);
    // A rising ramp that wraps below 16384, so no sample is negative: index 443 gives 16391,
    // stored as 7.
    for (uint32_t i = 0; i < frames * uint32_t(channels); ++i) u16(uint16_t((i * 37) & 0x3fff));
    return b;
}

inline void WriteWav(const std::filesystem::path& file, int rate, int channels, uint32_t frames) {
    std::filesystem::create_directories(file.parent_path());
    auto b = WavBytes(rate, channels, frames);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

}  // namespace platform::sdl::test
