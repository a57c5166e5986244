#pragma once
// What the objects of a scene ask of the engine that runs it: the screen's size, the next serial
// number, the audio device and the sound log. The engine is the one host (Engine implements it);
// the scene, the renderer, the interface and the sound sources know it only by these calls, so
// they need not know the engine that owns them.
#include <cstdint>
#include <string>

#include "platform/types.h"

namespace platform {

class AudioDevice;

class SceneHost {
public:
    virtual Vec2 ScreenSize() const = 0;  // pixels
    // Creation order, engine-wide (objects and components of every scene share one counter).
    virtual uint64_t NextSerial() = 0;
    virtual AudioDevice& Audio() = 0;
    // Plays a clip through the audio device and writes it down in the sound log; the voice id.
    virtual uint64_t PlaySound(const std::string& clip, float volume = 1, float pitch = 1, bool loop = false) = 0;

protected:
    ~SceneHost() = default;
};

}  // namespace platform
