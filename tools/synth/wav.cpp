/*
 * Writes float channels as a PCM WAV file, with the sizes worked out first so the header never
 * needs patching. The helpers emit the low byte first, as RIFF requires, whatever the machine's
 * own order.
 */
#include "wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace synth {

namespace {
void Put16(std::ofstream& f, uint16_t v) {
    char b[2] = {char(v & 0xff), char(v >> 8)};
    f.write(b, 2);
}
void Put32(std::ofstream& f, uint32_t v) {
    char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
    f.write(b, 4);
}
}  // namespace

std::string WriteWav(const std::filesystem::path& path, const std::vector<std::vector<float>>& channels, int rate) {
    if (channels.empty() || channels[0].empty()) return path.string() + ": no samples";
    const uint16_t nch = uint16_t(channels.size());
    const uint32_t frames = uint32_t(channels[0].size());
    const uint32_t dataBytes = frames * nch * 2;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return path.parent_path().string() + ": " + ec.message();
    auto tmp = path;
    // Appending to the full name keeps the temporary file in the target's directory, where a
    // rename need not copy data.
    tmp += ".tmp";
    {
        // The enclosing block closes the stream before the rename below.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return tmp.string() + ": cannot open for writing";
        f.write("RIFF", 4);
        // Counts the bytes after this field: 4 for "WAVE", 24 for the format chunk, 8 for the data
        // header, then the samples.
        Put32(f, 36 + dataBytes);
        f.write("WAVEfmt ", 8);
        Put32(f, 16);
        Put16(f, 1);  // PCM
        Put16(f, nch);
        Put32(f, uint32_t(rate));
        Put32(f, uint32_t(rate) * nch * 2);
        Put16(f, uint16_t(nch * 2));
        Put16(f, 16);
        f.write("data", 4);
        Put32(f, dataBytes);
        std::vector<char> bytes(static_cast<size_t>(dataBytes));
        size_t o = 0;
        for (uint32_t i = 0; i < frames; ++i)
            for (uint16_t c = 0; c < nch; ++c) {
                // The first channel sets the length; shorter ones are padded with silence and
                // longer ones cut.
                float v = i < channels[c].size() ? channels[c][i] : 0.f;
                // Scaling by 32767 keeps both ends symmetric: 1.2 becomes 32767 and -1 becomes
                // -32767.
                auto s = int16_t(std::lround(std::clamp(v, -1.f, 1.f) * 32767.f));
                bytes[o++] = char(uint16_t(s) & 0xff);
                bytes[o++] = char(uint16_t(s) >> 8);
            }
        f.write(bytes.data(), std::streamsize(bytes.size()));
        if (!f) return tmp.string() + ": write failed";
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) return path.string() + ": " + ec.message();
    return {};
}

}  // namespace synth
