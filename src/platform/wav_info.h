#pragma once
// What a WAV file's header says. Clip files are untrusted: every chunk is bounds-checked.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct WavInfo {
    int channels = 0, sampleRate = 0, bitsPerSample = 0, blockAlign = 0;
    int formatTag = 0;  // 1 integer PCM, 3 float, 0xFFFE extensible
    uint64_t dataBytes = 0;
    uint64_t dataOffset = 0;  // where the samples start in the file
    float Seconds() const {
        return blockAlign > 0 && sampleRate > 0
                   ? static_cast<float>(static_cast<double>(dataBytes / static_cast<uint64_t>(blockAlign)) / sampleRate)
                   : 0;
    }
};

// Reads the RIFF/WAVE chunks of `bytes` up to the data chunk (the file's start is enough).
// On failure returns empty and says why in `error`.
std::optional<WavInfo> ParseWavHeader(const std::vector<uint8_t>& bytes, std::string* error = nullptr);
// The same for a file; `error` starts with the file's name.
std::optional<WavInfo> ReadWavHeader(const std::filesystem::path& file, std::string* error = nullptr);
// Length in seconds of a PCM WAV file, or a negative value with `error` set (naming the file).
float WavLengthSeconds(const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace platform
