#pragma once
// 16-bit PCM WAV writer.
#include <filesystem>
#include <string>
#include <vector>

namespace synth {

// Interleaves the channels, clamps to 16 bits and writes through a temporary file so a reader
// never sees half a clip. Returns an error text, empty on success.
std::string WriteWav(const std::filesystem::path& path, const std::vector<std::vector<float>>& channels, int rate);

}  // namespace synth
