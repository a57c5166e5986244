#pragma once
// An audio device without sound: voices only count clip time (through Advance), so tests can
// ask what plays and code waiting for a sound to end works without sound hardware.
#include <filesystem>
#include <map>
#include <string>

#include "platform/audio.h"
#include "platform/clip_lengths.h"
#include "platform/wav_info.h"

namespace platform {

class HeadlessAudio : public AudioDevice {
public:
    // Clip lengths come from the WAV headers below `audioFolder` (may be empty) or RegisterClip;
    // unreadable clips are told to `onError` once.
    explicit HeadlessAudio(std::filesystem::path audioFolder = {}, ClipLengths::ErrorSink onError = {});

    void RegisterClip(const std::string& clip, float seconds);

    uint64_t Play(const std::string& clip, float volume, float pitch, bool loop) override;
    void Stop(uint64_t voice) override;
    void SetVolume(uint64_t voice, float volume) override;
    void SetPitch(uint64_t voice, float pitch) override;
    bool IsPlaying(uint64_t voice) const override;
    void SetMasterVolume(float volume) override;
    float MasterVolume() const override { return master_; }
    float ClipLength(const std::string& clip) const override;
    void Advance(float dt) override;

    struct Voice {
        std::string clip;
        float volume = 1, pitch = 1, position = 0, length = 0;
        bool loop = false;
    };
    const std::map<uint64_t, Voice>& Voices() const { return voices_; }
    // Volume and pitch of a playing voice (nullptr when it has ended).
    const Voice* Find(uint64_t voice) const;

private:
    ClipLengths lengths_;
    std::map<uint64_t, Voice> voices_;
    uint64_t next_ = 1;
    float master_ = 1;
};

}  // namespace platform
