/*
 * Simulates playback by moving a position through each voice's clip length, without producing
 * sound. Play creates a voice, Advance ages it and removes it at its end, and IsPlaying merely
 * asks whether the voice is still in the map. Time passes only through Advance.
 */
#include "platform/headless/headless_audio.h"

#include <algorithm>
#include <cmath>

namespace platform {

HeadlessAudio::HeadlessAudio(std::filesystem::path audioFolder, ClipLengths::ErrorSink onError)
    : lengths_(std::move(audioFolder), std::move(onError)) {}

void HeadlessAudio::RegisterClip(const std::string& clip, float seconds) { lengths_.Set(clip, seconds); }

float HeadlessAudio::ClipLength(const std::string& clip) const { return std::max(lengths_.Get(clip), 0.0f); }

uint64_t HeadlessAudio::Play(const std::string& clip, float volume, float pitch, bool loop) {
    float len = ClipLength(clip);
    // Ids start at 1, so 0 can mean that no voice was started.
    if (len <= 0) return 0;
    uint64_t id = next_++;
    voices_[id] = {clip, volume, pitch, 0, len, loop};
    return id;
}

void HeadlessAudio::Stop(uint64_t voice) { voices_.erase(voice); }
void HeadlessAudio::SetVolume(uint64_t voice, float volume) {
    // Ids of ended voices are ignored, so callers may keep them.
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
        // Position counts clip seconds: half a second at pitch 2 moves it by 1. A negative pitch
        // holds it still.
        v.position += dt * std::max(v.pitch, 0.0f);
        // The small margin ends a clip on time when summed frame durations fall just short through
        // rounding.
        if (v.position + 1e-6f >= v.length) {
            if (!v.loop) { it = voices_.erase(it); continue; }
            // The overshoot carries into the next round: 2.25 in a 1 s clip becomes 0.25.
            v.position = v.length > 0 ? std::fmod(v.position, v.length) : 0;
        }
        ++it;
    }
}

}  // namespace platform
