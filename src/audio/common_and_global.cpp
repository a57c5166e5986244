/*
 * Starts map music at a drawn track, then steps down BackList from FixedUpdate as each track ends.
 * IsGlobal is the state shared with SoundKartateka: the battle clears it to halt the rotation, and
 * PlayComposition sets it once the map's music is back. A track's volume is noted in
 * OriginBackVolume before any fade and restored by StopBackGlobal. The action sounds bypass all
 * this and just play their source.
 */
#include "audio/common_and_global.h"

#include <algorithm>

#include "audio/sound_kartateka.h"
#include "platform/engine.h"

namespace audio {

void CommonAndGlobal::Start() {
    if (!SoundKartateka) SoundKartateka = scene().FindObjectOfType<audio::SoundKartateka>(true);
}

void CommonAndGlobal::FixedUpdate(float) {
    // Without the IsGlobal test, a map track stopped for a battle would count as finished, and the
    // next one would start over the battle music.
    if (CurrentBackGlobal && IsGlobal && !CurrentBackGlobal->IsPlaying()) NextTrack();
}

void CommonAndGlobal::PressButtonLarge() { PlayIfSet(ButtonLarge); }
void CommonAndGlobal::PressButtonShort() { PlayIfSet(ButtonShort); }
void CommonAndGlobal::PressUpgrade() { PlayIfSet(UpgradeSound); }
void CommonAndGlobal::PressDetailMenu() { PlayIfSet(DetailMenuBt); }
void CommonAndGlobal::MakeMarsh() { PlayIfSet(Marsh); }
void CommonAndGlobal::MakeStone() { PlayIfSet(Stone); }
void CommonAndGlobal::MakeCoin() { PlayIfSet(Coin); }
void CommonAndGlobal::MakeCoinLord() { PlayIfSet(CoinLord); }
void CommonAndGlobal::MakeEndTurn() { PlayIfSet(EndTurnSound); }
void CommonAndGlobal::MakeMyTurn() { PlayIfSet(MyTurnSound); }
void CommonAndGlobal::PressArmyPlay() { PlayIfSet(PressArmy); }
void CommonAndGlobal::PressPerkPlay() { PlayIfSet(PressPerk); }
void CommonAndGlobal::LevelUpLordPlay() { PlayIfSet(LevelUpLord); }

void CommonAndGlobal::KsilofonPlay(int inx) {
    // A skill button's InxSound comes from scene data; an index past the notes stays silent.
    if (inx < 0 || inx >= int(KsilofonList.size())) return;
    PlayIfSet(KsilofonList[inx]);
}

void CommonAndGlobal::OnSlider(bool sliderOpen) {
    if (sliderOpen) PlayIfSet(Slider);
    else StartCoroutine(WaitSliderSound());
}

platform::Co CommonAndGlobal::WaitSliderSound() {
    co_await platform::WaitSeconds{0.16f};
    PlayIfSet(Slider);
}

// With four tracks the draw is 0 to 2. One track or none gives 0 without a draw, so callers check
// for an empty list before they index it.
int CommonAndGlobal::FirstTrackIndex() {
    int n = int(BackList.size());
    return n > 1 ? engine().Rng().Range(0, n - 2) : 0;
}

void CommonAndGlobal::StartBackMusik() {
    if (BackList.empty()) return;
    CurrentInx = FirstTrackIndex();
    CurrentBackGlobal = BackList[CurrentInx];
    if (!CurrentBackGlobal) return;
    OriginBackVolume = CurrentBackGlobal->Volume();
    PlayComposition();
}

void CommonAndGlobal::NextTrack() {
    engine().Log("NextTack");
    if (BackList.empty()) return;
    // The rotation runs downwards and wraps: with three tracks, 0 is followed by 2, then 1, then
    // 0. The last track is reached only this way.
    int next = CurrentInx - 1;
    if (next < 0) next = int(BackList.size()) - 1;
    // Must come before CurrentBackGlobal changes, because OriginBackVolume still belongs to the
    // old track here.
    StopBackGlobal();
    CurrentInx = next;
    CurrentBackGlobal = BackList[CurrentInx];
    if (!CurrentBackGlobal) return;
    OriginBackVolume = CurrentBackGlobal->Volume();
    PlayComposition();
}

void CommonAndGlobal::PlayComposition() {
    PlayIfSet(CurrentBackGlobal);
    IsGlobal = true;
}

// Leaves IsGlobal as it is; a caller that wants silence has to have it cleared, or the next
// FixedUpdate moves on to another track.
void CommonAndGlobal::StopBackGlobal() {
    if (!CurrentBackGlobal) return;
    CurrentBackGlobal->Stop();
    CurrentBackGlobal->SetVolume(OriginBackVolume);
}

void CommonAndGlobal::SetIsGlobal(bool enabled) { IsGlobal = enabled; }

void CommonAndGlobal::ResumeBack() {
    if (BackList.empty()) return;
    CurrentInx = FirstTrackIndex();
    StartCoroutine(ToggleSoundBattle());
}

platform::Co CommonAndGlobal::ToggleSoundBattle() {
    CurrentBackGlobal = BackList[CurrentInx];
    if (!CurrentBackGlobal) co_return;
    OriginBackVolume = CurrentBackGlobal->Volume();
    PlayComposition();
    CurrentBackGlobal->SetVolume(0.09f);
    platform::AudioSource* endTrack = SoundKartateka ? SoundKartateka->CurrentTrackEndBattle : nullptr;
    float c = 3;
    while (c > 0) {
        float t = engine().FrameDuration();
        if (endTrack && endTrack->Volume() > 0) endTrack->SetVolume(std::max(0.f, endTrack->Volume() - t / 3));
        // The map track gains only 0.2 a second while the end track is above 0.16, then a full 1 a
        // second. From 0.4 the end track needs 0.72 s to fall to 0.16; the map track has then
        // climbed from 0.09 to about 0.23.
        float r = endTrack && endTrack->Volume() > 0.16f ? t / 5 : t;
        if (CurrentBackGlobal->Volume() < OriginBackVolume)
            CurrentBackGlobal->SetVolume(std::min(OriginBackVolume, CurrentBackGlobal->Volume() + r));
        co_await platform::NextFrame{};
        c -= engine().FrameDuration();
    }
    if (SoundKartateka) SoundKartateka->StopEndBattleSound();
}

}  // namespace audio
