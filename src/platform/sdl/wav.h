#pragma once
// Small pure pieces of sound handling: pitch rounding and resampling (WAV headers: platform/wav_info.h).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::sdl {

// Pitch as cached: rounded to 0.01 and kept within [0.05, 8].
float RoundPitch(float pitch);

// Linear resampling of interleaved signed 16-bit frames: pitch 2 plays twice as fast, half as long.
std::vector<int16_t> ResampleS16(const int16_t* samples, size_t frames, int channels, float pitch);

}  // namespace platform::sdl
