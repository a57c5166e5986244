#pragma once
// Small pure pieces of sound handling: WAV header reading and pitch resampling.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::sdl {

struct WavInfo {
    int channels = 0, sampleRate = 0, bitsPerSample = 0, blockAlign = 0;
    uint64_t dataBytes = 0;
    float Seconds() const {
        return blockAlign > 0 && sampleRate > 0
                   ? static_cast<float>(static_cast<double>(dataBytes / static_cast<uint64_t>(blockAlign)) / sampleRate)
                   : 0;
    }
};

// Reads the RIFF/WAVE header chunks of `bytes` (the file's start is enough: reading stops at
// the data chunk). On failure returns empty and says why in `error`.
std::optional<WavInfo> ParseWavHeader(const std::vector<uint8_t>& bytes, std::string* error = nullptr);
// Reads the header of a file (at most its first 64 KiB).
std::optional<WavInfo> ReadWavHeader(const std::filesystem::path& file, std::string* error = nullptr);

// Pitch as cached: rounded to 0.01 and kept within [0.05, 8].
float RoundPitch(float pitch);

// Linear resampling of interleaved signed 16-bit frames: pitch 2 plays twice as fast, half as long.
std::vector<int16_t> ResampleS16(const int16_t* samples, size_t frames, int channels, float pitch);

}  // namespace platform::sdl
