#pragma once
// The global sound switch: mutes the whole game through the output volume, and back.
#include <string>
#include <vector>

#include "platform/scene.h"

namespace platform { class Image; }

namespace audio {

class SoundOnOff : public platform::Component {
public:
    std::vector<std::string> SpriteListSound;  // [0] sound on, [1] sound off
    platform::Image* SpriteButton = nullptr;
    float StartVolume = 1;
    float CurrentVolume = 1;

    void Start() override;
    void SetOnOffSound();
};

}  // namespace audio
