/*
 * Rounds pitches to steps of 0.01 and resamples interleaved 16-bit sound by blending the two
 * nearest source frames.
 */
#include "platform/sdl/wav.h"

#include <algorithm>
#include <cmath>

namespace platform::sdl {

float RoundPitch(float pitch) {
    if (!std::isfinite(pitch)) return 1;
    return std::clamp(std::round(pitch * 100.0f) / 100.0f, 0.05f, 8.0f);
}

std::vector<int16_t> ResampleS16(const int16_t* samples, size_t frames, int channels, float pitch) {
    std::vector<int16_t> out;
    // Written as a negation so that a NaN pitch is refused too.
    if (!samples || frames == 0 || channels <= 0 || !(pitch > 0)) return out;
    size_t outFrames = static_cast<size_t>(static_cast<double>(frames) / pitch);
    out.resize(outFrames * static_cast<size_t>(channels));
    for (size_t i = 0; i < outFrames; ++i) {
        // At pitch 1.5, output frame 1 reads position 1.5, halfway between source frames 1 and 2.
        double src = static_cast<double>(i) * pitch;
        size_t a = std::min(static_cast<size_t>(src), frames - 1);
        // The last frame has no successor, so it is blended with itself.
        size_t b = std::min(a + 1, frames - 1);
        double t = src - static_cast<double>(a);
        for (int c = 0; c < channels; ++c) {
            double v = samples[a * channels + c] * (1 - t) + samples[b * channels + c] * t;
            out[i * channels + c] = static_cast<int16_t>(std::lround(v));
        }
    }
    return out;
}

}  // namespace platform::sdl
