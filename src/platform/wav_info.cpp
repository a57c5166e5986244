/*
 * Finds the format and the position of the sample data in a WAV file without loading the samples.
 * Parse holds the one chunk walk and reaches the bytes through a ReadAt callback, so memory
 * buffers and files follow the same rules. A failed read means the bytes are not all there, and
 * failures come back as an empty optional with an optional message.
 */
#include "platform/wav_info.h"

#include <cstring>
#include <fstream>
#include <functional>

namespace platform {

namespace {

// Copies `n` bytes at `at` into `out`; false when they are not all there.
using ReadAt = std::function<bool(uint64_t at, size_t n, uint8_t* out)>;

// Assembles little-endian bytes whatever the host's byte order: 44 AC 00 00 gives 44100.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// A hostile file of tiny chunks must not keep us reading.
constexpr int kMaxChunks = 1024;

std::optional<WavInfo> Parse(const ReadAt& read, std::string* error) {
    auto fail = [&](const char* why) -> std::optional<WavInfo> {
        if (error) *error = why;
        return std::nullopt;
    };
    uint8_t riff[12];
    // The size field in bytes 4 to 7 is not checked.
    if (!read(0, 12, riff) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return fail("not a RIFF/WAVE file");
    WavInfo info;
    bool haveFormat = false;
    uint64_t at = 12;
    for (int n = 0; n < kMaxChunks; ++n) {
        uint8_t head[8];
        // Running out of chunks ends the walk, and the final message depends on whether a format
        // was seen.
        if (!read(at, 8, head)) break;
        uint32_t size = U32(head + 4);
        uint64_t body = at + 8;
        if (std::memcmp(head, "fmt ", 4) == 0) {
            uint8_t f[16];
            // Only the first 16 bytes are needed; a longer chunk's extra fields are skipped by its
            // size.
            if (size < 16 || !read(body, 16, f)) return fail("truncated fmt chunk");
            info.formatTag = U16(f);
            info.channels = U16(f + 2);
            info.sampleRate = static_cast<int>(U32(f + 4));
            info.blockAlign = U16(f + 12);
            info.bitsPerSample = U16(f + 14);
            haveFormat = true;
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (!haveFormat) return fail("data chunk before fmt chunk");
            if (info.channels <= 0 || info.sampleRate <= 0 || info.blockAlign <= 0 || info.bitsPerSample <= 0)
                return fail("bad format values");
            // This is the size the header declares; it is not compared with the bytes actually
            // present.
            info.dataBytes = size;
            info.dataOffset = body;
            return info;
        }
        // A body at 20 with size 5 puts the next chunk at 26.
        at = body + size + (size & 1);  // chunks are padded to even sizes; 64 bits cannot overflow
    }
    return fail(haveFormat ? "no data chunk" : "no fmt chunk");
}

}  // namespace

std::optional<WavInfo> ParseWavHeader(const std::vector<uint8_t>& bytes, std::string* error) {
    return Parse(
        [&](uint64_t at, size_t n, uint8_t* out) {
            // Testing at first keeps the subtraction from wrapping, and at + n is never formed.
            if (at > bytes.size() || n > bytes.size() - at) return false;
            std::memcpy(out, bytes.data() + at, n);
            return true;
        },
        error);
}

std::optional<WavInfo> ReadWavHeader(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = file.string() + ": cannot open";
        return std::nullopt;
    }
    // Seeks past the chunks before the data, so a large leading chunk costs no reading.
    auto info = Parse(
        [&](uint64_t at, size_t n, uint8_t* out) {
            // A read past the end leaves error flags set, which would make later reads on this
            // stream fail.
            in.clear();
            in.seekg(static_cast<std::streamoff>(at));
            return in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n)) &&
                   in.gcount() == static_cast<std::streamsize>(n);
        },
        error);
    // Parse fills in the message on each failure, so there is text to put the file name before.
    if (!info && error) *error = file.string() + ": " + *error;
    return info;
}

// Returns -1 for an unreadable file, so callers must check the sign before using the length.
float WavLengthSeconds(const std::filesystem::path& file, std::string* error) {
    auto info = ReadWavHeader(file, error);
    return info ? info->Seconds() : -1.0f;
}

}  // namespace platform
