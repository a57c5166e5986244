#include "platform/sdl/wav.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace platform::sdl {

namespace {
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}
}  // namespace

std::optional<WavInfo> ParseWavHeader(const std::vector<uint8_t>& b, std::string* error) {
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
        Fail(error, "not a RIFF/WAVE file");
        return std::nullopt;
    }
    WavInfo info;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        std::string id(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + 4));
        uint32_t size = U32(b, at + 4);
        size_t body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > b.size()) {
                Fail(error, "truncated fmt chunk");
                return std::nullopt;
            }
            info.channels = U16(b, body + 2);
            info.sampleRate = static_cast<int>(U32(b, body + 4));
            info.blockAlign = U16(b, body + 12);
            info.bitsPerSample = U16(b, body + 14);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) {
                Fail(error, "data chunk before fmt chunk");
                return std::nullopt;
            }
            if (info.channels <= 0 || info.sampleRate <= 0 || info.blockAlign <= 0) {
                Fail(error, "bad format values");
                return std::nullopt;
            }
            info.dataBytes = size;
            return info;
        }
        at = body + size + (size & 1);  // chunks are padded to even sizes
        if (at < body) break;           // overflow on a hostile size
    }
    Fail(error, haveFormat ? "no data chunk" : "no fmt chunk");
    return std::nullopt;
}

std::optional<WavInfo> ReadWavHeader(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Fail(error, "cannot open");
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(64 * 1024);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return ParseWavHeader(bytes, error);
}

float RoundPitch(float pitch) {
    if (!std::isfinite(pitch)) return 1;
    return std::clamp(std::round(pitch * 100.0f) / 100.0f, 0.05f, 8.0f);
}

std::vector<int16_t> ResampleS16(const int16_t* samples, size_t frames, int channels, float pitch) {
    std::vector<int16_t> out;
    if (!samples || frames == 0 || channels <= 0 || !(pitch > 0)) return out;
    size_t outFrames = static_cast<size_t>(static_cast<double>(frames) / pitch);
    out.resize(outFrames * static_cast<size_t>(channels));
    for (size_t i = 0; i < outFrames; ++i) {
        double src = static_cast<double>(i) * pitch;
        size_t a = std::min(static_cast<size_t>(src), frames - 1);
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
