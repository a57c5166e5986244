#pragma once
// Writes small PCM WAV files for the sound tests (the SDL tests use it too).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace platform::test {

// 16-bit PCM; `leadChunk` bytes of a chunk before fmt when non-zero (an odd size is padded to even).
inline std::vector<uint8_t> WavBytes(int rate, int channels, uint32_t frames, uint32_t leadChunk = 0) {
    std::vector<uint8_t> b;
    auto s = [&](const char* t) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i])); };
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
    uint32_t data = frames * uint32_t(channels) * 2;
    uint32_t lead = leadChunk ? 8 + leadChunk + (leadChunk & 1) : 0;
    s("RIFF");
    u32(36 + data + lead);
    s("WAVE");
    if (leadChunk) {
        s("LIST");
        u32(leadChunk);
        b.resize(b.size() + leadChunk + (leadChunk & 1), 'x');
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
    for (uint32_t i = 0; i < frames * uint32_t(channels); ++i) u16(uint16_t((i * 37) & 0x3fff));
    return b;
}

inline void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& b) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

inline void WriteWav(const std::filesystem::path& file, int rate, int channels, uint32_t frames) {
    WriteBytes(file, WavBytes(rate, channels, frames));
}

}  // namespace platform::test
