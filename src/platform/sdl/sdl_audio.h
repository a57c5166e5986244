#pragma once
// Sound output over SDL2_mixer; without sound hardware the headless device stands in.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/clip_lengths.h"
#include "platform/sdl/voice_table.h"

struct Mix_Chunk;
struct SDL_Thread;

namespace platform::sdl {

// Every clip, music included, is a mixer chunk on a channel of its own, so two tracks can
// cross-fade. Chunks are kept under a memory bound; pitched copies are cached per clip and pitch
// (0.01 steps). Short clips load on first use; long ones (music) load on a worker thread, which
// reads every clip under "music/" from the moment the device opens. A long clip played before its
// data is in is a pending voice: it counts as playing and starts sounding, at the point its clip
// time has reached since the Play, in the Update that receives the data.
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

    // Once a frame: takes in clips the worker loaded (starting the voices that wait for them),
    // resumes loops restarted mid-clip and lets go of finished voices' chunks.
    void Update();

    // The voice waits for its clip's data (it still counts as playing).
    bool IsLoading(uint64_t voice) const;
    bool IsCached(const std::string& clip) const { return cache_.count(clip + "@100") != 0; }
    size_t CachedBytes() const { return cachedBytes_; }
    static constexpr size_t kCacheBudget = 256u << 20;
    // Files from this size on are never loaded on the calling thread.
    static constexpr uintmax_t kLongClipBytes = 1u << 20;

private:
    struct Sound;
    struct Voice;
    struct Loaded {
        std::string clip;
        Mix_Chunk* chunk = nullptr;
        std::string error;  // when chunk is null
    };
    explicit SdlAudioDevice(std::filesystem::path audioDir);
    void StartLoader();
    void LoaderMain();
    bool IsLong(const std::string& clip);
    void RequestLoad(const std::string& clip);
    void TakeLoaded();
    void StartPending(int ch);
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
    std::map<std::string, bool> isLong_;

    // Shared with the loader thread, under loadMutex_.
    std::mutex loadMutex_;
    std::condition_variable loadWake_;
    std::deque<std::string> toLoad_;
    std::string loading_;  // the clip being read now, or empty
    std::vector<Loaded> loaded_;
    bool stopLoader_ = false;
    SDL_Thread* loader_ = nullptr;  // an SDL thread, so SDL frees its per-thread error text
};

// The SDL device when the hardware opens, else a HeadlessAudio that keeps clip time through the
// Engine's Advance (the reason is logged).
std::unique_ptr<AudioDevice> OpenAudioDevice(const std::filesystem::path& audioDir, bool* real = nullptr);

}  // namespace platform::sdl
