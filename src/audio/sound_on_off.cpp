/*
 * Switches the engine's master volume between zero and the level read at Start, and swaps the
 * button's sprite to match. A CurrentVolume of zero marks the muted state.
 */
#include "audio/sound_on_off.h"

#include "platform/engine.h"
#include "platform/ui.h"

namespace audio {

void SoundOnOff::Start() { StartVolume = CurrentVolume = engine().Audio().MasterVolume(); }

void SoundOnOff::SetOnOffSound() {
    size_t look;
    if (CurrentVolume != 0) {
        CurrentVolume = 0;
        look = 1;
    } else {
        CurrentVolume = StartVolume;
        look = 0;
    }
    if (SpriteButton && look < SpriteListSound.size()) SpriteButton->sprite = SpriteListSound[look];
    engine().Audio().SetMasterVolume(CurrentVolume);
}

}  // namespace audio
