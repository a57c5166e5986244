#pragma once
// The crossed-swords effect shown over an army when a battle is decided on the map.
#include <string_view>

#include "platform/audio.h"
#include "platform/scene.h"

namespace audio {

class BattleIntro : public platform::Component {
public:
    platform::AudioSource* SwordSound = nullptr;

    // The effect's own animation ends it.
    void FinishIntro();
    void OnAnimationEvent(std::string_view name) override;
};

}  // namespace audio
