#include "platform/headless/headless_audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace platform {

namespace {
uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Clip names come from scene data: keep them inside the audio folder.
bool SafeClipName(const std::string& clip) {
    if (clip.empty() || clip.front() == '/' || clip.find('\\') != std::string::npos) return false;
    for (size_t i = 0; i <= clip.size();) {
        size_t j = clip.find('/', i);
        if (j == std::string::npos) j = clip.size();
        if (clip.compare(i, j - i, "..") == 0 && j - i == 2) return false;
        i = j + 1;
    }
    return true;
}
}  // namespace

float WavLengthSeconds(const std::filesystem::path& file, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = file.string() + ": " + why;
        return -1.0f;
    };
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot open");
    unsigned char hdr[12];
    if (!in.read(reinterpret_cast<char*>(hdr), 12)) return fail("too short for a WAV header");
    if (std::memcmp(hdr, "RIFF", 4) != 0 || std::memcmp(hdr + 8, "WAVE", 4) != 0) return fail("not a RIFF/WAVE file");
    uint32_t byteRate = 0;
    bool haveFmt = false;
    for (int guard = 0; guard < 64; ++guard) {
        unsigned char ch[8];
        if (!in.read(reinterpret_cast<char*>(ch), 8)) break;
        uint32_t size = U32(ch + 4);
        if (std::memcmp(ch, "fmt ", 4) == 0) {
            if (size < 16) return fail("fmt chunk too short");
            unsigned char f[16];
            if (!in.read(reinterpret_cast<char*>(f), 16)) return fail("truncated fmt chunk");
            uint16_t channels = U16(f + 2), bits = U16(f + 14);
            uint32_t rate = U32(f + 4);
            if (channels == 0 || rate == 0 || bits == 0) return fail("fmt chunk has zero rate, channels or bits");
            byteRate = rate * channels * ((bits + 7) / 8);
            haveFmt = true;
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (std::memcmp(ch, "data", 4) == 0) {
            if (!haveFmt) return fail("data chunk before fmt chunk");
            return static_cast<float>(static_cast<double>(size) / byteRate);
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
        if (!in) break;
    }
    return fail("no data chunk");
}

HeadlessAudio::HeadlessAudio(std::filesystem::path audioFolder) : folder_(std::move(audioFolder)) {}

void HeadlessAudio::RegisterClip(const std::string& clip, float seconds) { lengths_[clip] = seconds; }

float HeadlessAudio::ClipLength(const std::string& clip) const {
    auto it = lengths_.find(clip);
    if (it != lengths_.end()) return std::max(it->second, 0.0f);
    float len = -1;
    if (!folder_.empty() && SafeClipName(clip)) len = WavLengthSeconds(folder_ / (clip + ".wav"));
    lengths_[clip] = len;
    return std::max(len, 0.0f);
}

uint64_t HeadlessAudio::Play(const std::string& clip, float volume, float pitch, bool loop) {
    float len = ClipLength(clip);
    if (len <= 0) return 0;
    uint64_t id = next_++;
    voices_[id] = {clip, volume, pitch, 0, len, loop};
    return id;
}

void HeadlessAudio::Stop(uint64_t voice) { voices_.erase(voice); }
void HeadlessAudio::SetVolume(uint64_t voice, float volume) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.volume = volume;
}
void HeadlessAudio::SetPitch(uint64_t voice, float pitch) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.pitch = pitch;
}
bool HeadlessAudio::IsPlaying(uint64_t voice) const { return voices_.count(voice) != 0; }
void HeadlessAudio::SetMasterVolume(float volume) { master_ = std::clamp(volume, 0.0f, 1.0f); }
const HeadlessAudio::Voice* HeadlessAudio::Find(uint64_t voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second;
}

void HeadlessAudio::Advance(float dt) {
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        v.position += dt * std::max(v.pitch, 0.0f);
        if (v.position + 1e-6f >= v.length) {
            if (!v.loop) { it = voices_.erase(it); continue; }
            v.position = v.length > 0 ? std::fmod(v.position, v.length) : 0;
        }
        ++it;
    }
}

}  // namespace platform
