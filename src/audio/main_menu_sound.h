#pragma once
// Click sounds of the front end.
#include <vector>

#include "platform/audio.h"
#include "platform/scene.h"

namespace audio {

class MainMenuSound : public platform::Component {
public:
    platform::AudioSource* ButtonClick = nullptr;
    std::vector<platform::AudioSource*> FlagClick;

    void ClickButton();
    // A flag sound different from the last one when the draws allow it.
    void ClickFlag();
    int LastFlagSound() const { return _rnd; }

private:
    int _rnd = 0;
};

}  // namespace audio
