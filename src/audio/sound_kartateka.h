#pragma once
// The battle's sound library: battle music and its crossfades, end-of-battle music, unit sounds.
#include <vector>

#include "platform/audio.h"
#include "platform/coroutine.h"
#include "platform/scene.h"

namespace audio {

class CommonAndGlobal;

class SoundKartateka : public platform::Component {
public:
    std::vector<platform::AudioSource*> Bell;          // [0] enemy through an edge, [1] ours
    std::vector<platform::AudioSource*> PanelWarrior;  // [0] deployment box pressed
    // Sound objects copied for one-shots (their sources never play themselves).
    std::vector<platform::AudioSource*> WalkingStart;  // by unit type code
    std::vector<platform::AudioSource*> DeadVoplList;
    platform::AudioSource* FormationSound = nullptr;
    platform::AudioSource* LordDeathSound = nullptr;
    std::vector<platform::GameObject*> BattleBackList;
    platform::AudioSource* CurrentTrackBackBattle = nullptr;
    std::vector<platform::GameObject*> EndBattle;      // [0] victory, [1] defeat
    platform::AudioSource* CurrentTrackEndBattle = nullptr;
    audio::CommonAndGlobal* CommonAndGlobal = nullptr;

    void Start() override;

    void StartBack();
    void StopBack();
    void StartEndBattleSound(int val);
    void StopEndBattleSound();
    void MakeWalking(int inx);
    void MakeDeadSound(int inx);
    void Formation();
    void DeathLord();

    float OriginBackVolume() const { return _originBackVolume; }
    float OriginEndBattleVolume() const { return _originEndBattleVolume; }

private:
    float _originBackVolume = 0;
    float _originEndBattleVolume = 0;

    platform::Co ToggleSoundGlobal();
    platform::Co ToggleSoundEndBattle();
    // A copy of the sound object at the library's position, playing, gone after `lifetime`.
    void OneShot(const platform::AudioSource* sound, float lifetime, float pitch);
};

}  // namespace audio
