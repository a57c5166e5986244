#pragma once
// The map's sound director: map music rotation, the crossfade back from a battle, and the
// sounds of map actions.
#include <vector>

#include "platform/audio.h"
#include "platform/coroutine.h"
#include "platform/scene.h"


namespace audio {

class SoundKartateka;

class CommonAndGlobal : public platform::Component {
public:
    platform::AudioSource* ButtonLarge = nullptr;
    platform::AudioSource* ButtonShort = nullptr;
    audio::SoundKartateka* SoundKartateka = nullptr;
    std::vector<platform::AudioSource*> BackList;
    int CurrentInx = 0;
    platform::AudioSource* CurrentBackGlobal = nullptr;
    float OriginBackVolume = 0;
    bool IsGlobal = false;
    platform::AudioSource* UpgradeSound = nullptr;
    platform::AudioSource* DetailMenuBt = nullptr;
    platform::AudioSource* Marsh = nullptr;
    platform::AudioSource* Slider = nullptr;
    platform::AudioSource* Stone = nullptr;
    platform::AudioSource* Coin = nullptr;
    platform::AudioSource* CoinLord = nullptr;
    platform::AudioSource* EndTurnSound = nullptr;
    platform::AudioSource* MyTurnSound = nullptr;
    std::vector<platform::AudioSource*> KsilofonList;
    platform::AudioSource* PressArmy = nullptr;
    platform::AudioSource* PressPerk = nullptr;
    platform::AudioSource* LevelUpLord = nullptr;

    void Start() override;
    void FixedUpdate(float dt) override;

    // Single sounds.
    void PressButtonLarge();
    void PressButtonShort();
    void PressUpgrade();
    void PressDetailMenu();
    void MakeMarsh();
    void MakeStone();
    void MakeCoin();
    void MakeCoinLord();
    void MakeEndTurn();
    void MakeMyTurn();
    void KsilofonPlay(int inx);
    void PressArmyPlay();
    void PressPerkPlay();
    void LevelUpLordPlay();
    // The slide-out menu's sound: at once when the menu is open (`sliderOpen`, the campaign's
    // IsSliderOpen), 0.16 s later otherwise. The caller tells the state; audio reads no campaign.
    void OnSlider(bool sliderOpen);

    // Music.
    void StartBackMusik();
    void NextTrack();
    void PlayComposition();
    void StopBackGlobal();
    void SetIsGlobal(bool enabled);
    void ResumeBack();

private:
    // The track played first, after a battle too: never the last of the list.
    int FirstTrackIndex();
    platform::Co WaitSliderSound();
    platform::Co ToggleSoundBattle();
};

// Plays a source if there is one; sounds left out of a scene are simply silent.
inline void PlayIfSet(platform::AudioSource* s) {
    if (s) s->Play();
}

}  // namespace audio
