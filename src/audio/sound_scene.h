#pragma once
// Builds the sound directors of a scene with every source and its configured volume.
#include <string>
#include <vector>

#include "platform/scene.h"

namespace platform { class Image; }

namespace audio {

class BattleIntro;
class CommonAndGlobal;
class MainMenuSound;
class SoundOnOff;

// Campaign scene: a CommonAndGlobal and a SoundKartateka object, linked to each other, each
// with its sources on child objects.
CommonAndGlobal& AddSoundDirectors(platform::Scene& scene, platform::GameObject* parent = nullptr);
// Front end: the click sounds.
MainMenuSound& AddMainMenuSound(platform::Scene& scene, platform::GameObject* parent = nullptr);
// For the sound switch's object; `onSprite` and `offSprite` are its two looks.
SoundOnOff& AddSoundOnOff(platform::GameObject& object, platform::Image* button, std::string onSprite,
                          std::string offSprite);
// For the map battle's effect template (call inside its prefab): the sword sound plays as the
// effect appears.
BattleIntro& AddBattleIntro(platform::GameObject& effect);

// Every clip the builders above reference, for checking the generated audio folder.
std::vector<std::string> ReferencedClips();

}  // namespace audio
