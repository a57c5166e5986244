#pragma once
// Sound output over SDL2_mixer; without sound hardware the headless device stands in.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/clip_lengths.h"
#include "platform/sdl/voice_table.h"

struct Mix_Chunk;

namespace platform::sdl {

// Every clip, music included, is a mixer chunk on a channel of its own, so two tracks can
// cross-fade. Chunks are loaded on first use and kept under a memory bound; pitched copies are
// cached per clip and pitch (0.01 steps).
class SdlAudioDevice : public AudioDevice {
public:
    // Opens the mixer (44100 Hz, stereo, 16-bit); null with the reason in `error` when the
    // sound hardware cannot open. SDL's audio subsystem must be initialised by the caller.
    static std::unique_ptr<SdlAudioDevice> Open(std::filesystem::path audioDir, std::string* error);
    ~SdlAudioDevice() override;

    uint64_t Play(const std::string& clip, float volume, float pitch, bool loop) override;
    void Stop(uint64_t voice) override;
    void SetVolume(uint64_t voice, float volume) override;
    void SetPitch(uint64_t voice, float pitch) override;
    bool IsPlaying(uint64_t voice) const override;
    void SetMasterVolume(float volume) override;
    float MasterVolume() const override { return master_; }
    float ClipLength(const std::string& clip) const override;

    // Once a frame: resumes loops restarted mid-clip and lets go of finished voices' chunks.
    void Update();

    size_t CachedBytes() const { return cachedBytes_; }
    static constexpr size_t kCacheBudget = 256u << 20;

private:
    struct Sound;
    struct Voice;
    explicit SdlAudioDevice(std::filesystem::path audioDir);
    std::shared_ptr<Sound> GetSound(const std::string& clip, float pitch);
    std::shared_ptr<Sound> LoadOriginal(const std::string& clip);
    int FreeChannel();
    void StartOnChannel(int ch, Voice& v, int offsetFrames);
    void ApplyVolume(int ch);
    void Release(int ch);
    void Trim();

    ClipLengths lengths_;
    VoiceTable table_;
    std::vector<std::unique_ptr<Voice>> voices_;  // by channel
    std::map<std::string, std::shared_ptr<Sound>> cache_;  // "clip@pitch*100"
    size_t cachedBytes_ = 0;
    uint64_t useClock_ = 0;
    float master_ = 1;
    int freq_ = 44100, channels_ = 2;
};

// The SDL device when the hardware opens, else a HeadlessAudio that keeps clip time through the
// Engine's Advance (the reason is logged).
std::unique_ptr<AudioDevice> OpenAudioDevice(const std::filesystem::path& audioDir, bool* real = nullptr);

}  // namespace platform::sdl
