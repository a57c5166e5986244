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
#include "platform/sdl/music_stream.h"
#include "platform/sdl/voice_table.h"

struct Mix_Chunk;

namespace platform::sdl {

// Short clips are mixer chunks, kept under a memory bound; pitched copies are cached per clip
// and pitch (0.01 steps). Long clips (music) are streamed from their files (see ClipStream): a
// voice of one holds about a second of sound, so two tracks cross-fade on two channels without
// either being decoded whole. Each voice has a channel of its own.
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

    // Once a frame: lets go of finished voices (and their chunks or streams), resumes loops
    // restarted mid-clip and ends the voices of clips that could not be streamed.
    void Update();

    // The voice is a stream whose first data has not arrived yet (it still counts as playing).
    bool IsLoading(uint64_t voice) const;
    bool IsStreamed(uint64_t voice) const;
    bool IsCached(const std::string& clip) const { return cache_.count(clip + "@100") != 0; }
    size_t CachedBytes() const { return cachedBytes_; }
    size_t PeakCachedBytes() const { return peakCachedBytes_; }  // for the memory breakdown
    // Loaded clips and their pitched copies kept; a battle's blows at many pitches filled 24 MB to
    // 18 MB for little gain, and a copy is quick to make again (a blow's takes well under a
    // millisecond): 4 MB.
    static constexpr size_t kCacheBudget = 4u << 20;
    // Files from this size on are streamed, never loaded whole.
    static constexpr uintmax_t kLongClipBytes = 1u << 20;
    void SetLongClipBytes(uintmax_t bytes) { longClipBytes_ = bytes, isLong_.clear(); }

private:
    struct Sound;
    struct Voice;
    explicit SdlAudioDevice(std::filesystem::path audioDir);
    bool IsLong(const std::string& clip);
    std::shared_ptr<Sound> GetSound(const std::string& clip, float pitch);
    std::shared_ptr<Sound> LoadOriginal(const std::string& clip);
    int FreeChannel();
    void StartOnChannel(int ch, Voice& v, int offsetFrames);
    bool StartStream(int ch, Voice& v);
    void ApplyVolume(int ch);
    void Release(int ch);
    void Trim();

    ClipLengths lengths_;
    VoiceTable table_;
    std::vector<std::unique_ptr<Voice>> voices_;  // by channel
    std::map<std::string, std::shared_ptr<Sound>> cache_;  // "clip@pitch*100"
    size_t cachedBytes_ = 0, peakCachedBytes_ = 0;
    uint64_t useClock_ = 0;
    float master_ = 1;
    int freq_ = 44100, channels_ = 2;
    uintmax_t longClipBytes_ = kLongClipBytes;
    std::map<std::string, bool> isLong_;
    std::vector<int16_t> silence_;  // what a stream's channel plays; its effect writes the sound
    Mix_Chunk* silentChunk_ = nullptr;
    std::unique_ptr<StreamReader> reader_;
};

// The SDL device when the hardware opens, else a HeadlessAudio that keeps clip time through the
// Engine's Advance (the reason is logged).
std::unique_ptr<AudioDevice> OpenAudioDevice(const std::filesystem::path& audioDir, bool* real = nullptr);

}  // namespace platform::sdl
