/*
 * Runs a battle's music in two crossfades of three seconds: StartBack swaps the map track for a
 * battle track, and StartEndBattleSound later swaps that for the end track. The third fade, back
 * to the map, belongs to CommonAndGlobal, whose IsGlobal flag tells both coroutines here when to
 * leave the volumes to it. Each configured volume is saved before its fade and put back on
 * stopping, so the next battle reads the right value. Unit sounds are played on short-lived copies
 * instead.
 */
#include "audio/sound_kartateka.h"

#include <algorithm>

#include "audio/common_and_global.h"
#include "platform/engine.h"

namespace audio {

namespace {
// The music lists hold objects, not sources; a null entry gives null, and the callers then start
// nothing.
platform::AudioSource* SourceOf(platform::GameObject* o) {
    return o ? o->GetComponentInChildren<platform::AudioSource>() : nullptr;
}
}  // namespace

void SoundKartateka::Start() {
    if (!CommonAndGlobal) CommonAndGlobal = scene().FindObjectOfType<audio::CommonAndGlobal>(true);
}

void SoundKartateka::StartBack() {
    if (BattleBackList.empty()) return;
    int pick = engine().Rng().Range(0, int(BattleBackList.size()) - 1);
    CurrentTrackBackBattle = SourceOf(BattleBackList[pick]);
    if (!CurrentTrackBackBattle) return;
    _originBackVolume = CurrentTrackBackBattle->Volume();
    StartCoroutine(ToggleSoundGlobal());
}

platform::Co SoundKartateka::ToggleSoundGlobal() {
    // Has to precede the loop: mapBack reads the same flag, and if it were still true the map
    // track would never be lowered or stopped.
    if (CommonAndGlobal) CommonAndGlobal->IsGlobal = false;  // the map rotation stops
    platform::AudioSource* battle = CurrentTrackBackBattle;
    battle->volume = 0.09f;
    battle->Play();
    // The map's music may come back before this fade is over (results confirmed at once after an
    // automatic resolution): from then on the map track is left alone.
    auto mapBack = [this] { return CommonAndGlobal && CommonAndGlobal->IsGlobal; };
    float c = 3;
    while (c > 0) {
        float t = engine().FrameDuration();
        platform::AudioSource* map = CommonAndGlobal && !mapBack() ? CommonAndGlobal->CurrentBackGlobal : nullptr;
        if (map && map->Volume() > 0) map->SetVolume(std::max(0.f, map->Volume() - t / 7));
        // A map track at 0.5 takes 2.38 s to sink to 0.16 at a seventh a second; the battle track
        // has by then gone from 0.09 to about 0.33 and rises ten times faster for the rest. With
        // no map track to lower, it rises at full speed from the start.
        float r = map && map->Volume() > 0.16f ? t / 10 : t;
        if (battle->Volume() < _originBackVolume) battle->SetVolume(std::min(_originBackVolume, battle->Volume() + r));
        co_await platform::NextFrame{};
        c -= engine().FrameDuration();
    }
    // If the map's music has returned meanwhile, stopping here would silence the track that has
    // just begun.
    if (CommonAndGlobal && !mapBack()) CommonAndGlobal->StopBackGlobal();
}

void SoundKartateka::StopBack() {
    if (!CurrentTrackBackBattle) return;
    CurrentTrackBackBattle->Stop();
    CurrentTrackBackBattle->SetVolume(_originBackVolume);
}

void SoundKartateka::StartEndBattleSound(int val) {
    // Any value but 1 selects entry 0.
    size_t which = val == 1 ? 1 : 0;  // 1: the human side lost
    if (which >= EndBattle.size()) return;
    CurrentTrackEndBattle = SourceOf(EndBattle[which]);
    if (!CurrentTrackEndBattle) return;
    _originEndBattleVolume = CurrentTrackEndBattle->Volume();
    StartCoroutine(ToggleSoundEndBattle());
}

platform::Co SoundKartateka::ToggleSoundEndBattle() {
    platform::AudioSource* endTrack = CurrentTrackEndBattle;
    platform::AudioSource* battle = CurrentTrackBackBattle;
    endTrack->volume = 0.08f;
    endTrack->Play();
    float c = 3;
    while (c > 0) {
        float t = engine().FrameDuration();
        if (battle && battle->Volume() > 0) battle->SetVolume(std::max(0.f, battle->Volume() - t / 9));
        // From 0.4 the battle track needs 2.16 s to reach 0.16, while the end track creeps from
        // 0.08 to about 0.22. What is left of the battle track after three seconds is cut by
        // StopBack.
        float r = battle && battle->Volume() > 0.16f ? t / 15 : t;
        // Once the map's music is back, the map's crossfade lowers the end track.
        if (endTrack->Volume() < _originEndBattleVolume && !(CommonAndGlobal && CommonAndGlobal->IsGlobal))
            endTrack->SetVolume(std::min(_originEndBattleVolume, endTrack->Volume() + r));
        co_await platform::NextFrame{};
        c -= engine().FrameDuration();
    }
    StopBack();
}

// Called at the end of the map's crossfade, which has lowered this source, so the volume must be
// restored for the next battle.
void SoundKartateka::StopEndBattleSound() {
    if (!CurrentTrackEndBattle) return;
    CurrentTrackEndBattle->Stop();
    CurrentTrackEndBattle->SetVolume(_originEndBattleVolume);
}

// Each call makes its own copy, so the same sound can overlap itself. The copy goes after
// `lifetime` whether or not its clip has ended, so a longer clip needs a longer lifetime.
void SoundKartateka::OneShot(const platform::AudioSource* sound, float lifetime, float pitch) {
    if (!sound) return;
    std::string clip = sound->clip;
    float volume = sound->volume;
    platform::GameObject& o = scene().Instantiate(
        [&](platform::GameObject& root) {
            auto& a = root.AddComponent<platform::AudioSource>();
            a.clip = clip;
            a.volume = volume;
            a.pitch = pitch;
        },
        gameObject().Position(), nullptr, sound->gameObject().name);
    if (auto* a = o.GetComponent<platform::AudioSource>()) a->Play();
    scene().Destroy(o, lifetime);
}

void SoundKartateka::MakeWalking(int inx) {
    if (inx < 0 || inx >= int(WalkingStart.size())) return;
    // The pitch is evaluated before OneShot can reject a null source, hence the test here.
    OneShot(WalkingStart[inx], 2.f, WalkingStart[inx] ? WalkingStart[inx]->pitch : 1.f);
}

// The argument has no influence: any entry may be drawn, at a pitch between 0.9 and 1.15.
void SoundKartateka::MakeDeadSound(int) {
    if (DeadVoplList.empty()) return;
    int pick = engine().Rng().Range(0, int(DeadVoplList.size()) - 1);
    float pitch = engine().Rng().Range(0.9f, 1.15f);
    OneShot(DeadVoplList[pick], 1.5f, pitch);
}

void SoundKartateka::Formation() { OneShot(FormationSound, 1.5f, FormationSound ? FormationSound->pitch : 1.f); }

void SoundKartateka::DeathLord() { OneShot(LordDeathSound, 1.9f, LordDeathSound ? LordDeathSound->pitch : 1.f); }

}  // namespace audio
