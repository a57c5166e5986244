#pragma once
// Sound sources. Clips are named by file below the audio folder without ".wav" ("music/map_0").
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene.h"

namespace platform {

// What a backend provides: voices that play decoded clips.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Starts a voice; returns its id (> 0), or 0 when the clip is unknown.
    virtual uint64_t Play(const std::string& clip, float volume, float pitch, bool loop) = 0;
    virtual void Stop(uint64_t voice) = 0;
    virtual void SetVolume(uint64_t voice, float volume) = 0;
    virtual void SetPitch(uint64_t voice, float pitch) = 0;
    virtual bool IsPlaying(uint64_t voice) const = 0;
    virtual void SetMasterVolume(float volume) = 0;  // 0..1, the global output volume
    virtual float MasterVolume() const = 0;
    virtual float ClipLength(const std::string& clip) const = 0;  // seconds, 0 when unknown
    // Advances time-driven voices (the headless device counts clip time with the scene clock).
    virtual void Advance(float /*dt*/) {}
};

// One sound as a component: play, stop, volume, pitch, is-playing.
class AudioSource : public Component {
public:
    std::string clip;
    float volume = 1;  // 0..1
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = false;

    void Play();
    void Stop();
    bool IsPlaying() const;
    void SetVolume(float v);  // applies to the playing voice too
    void SetPitch(float p);
    float Volume() const { return volume; }

    void Awake() override;
    void OnDestroy() override;
    // Fields written directly (`volume = ...`) reach the playing voice once a frame.
    void Update(float dt) override;

private:
    uint64_t voice_ = 0;
    float sentVolume_ = 1, sentPitch_ = 1;  // what the device voice has
};

// A record of every clip started, kept by the Engine for tests and the dump.
struct SoundPlayed {
    std::string clip;
    float volume = 1, pitch = 1;
    float time = 0;  // scene time
};

}  // namespace platform
