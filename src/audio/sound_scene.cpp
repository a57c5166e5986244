/*
 * Builds the sound objects in code: Source makes a child object for each sound, and the Add
 * functions hand these to the components that play them. The volumes given here are the full
 * levels that the music fades climb to and restore. ReferencedClips lists the same clip names
 * without building anything, so a clip added to or renamed in a builder has to be changed there as
 * well.
 */
#include "audio/sound_scene.h"

#include "audio/battle_intro.h"
#include "audio/common_and_global.h"
#include "audio/main_menu_sound.h"
#include "audio/sound_kartateka.h"
#include "audio/sound_on_off.h"
#include "platform/audio.h"

namespace audio {

namespace {
using platform::AudioSource;
using platform::GameObject;

// The builders and ReferencedClips share these counts. Raising one calls for clips with the next
// numbers: a fourth map track would be music/map_3.
constexpr int kMapTracks = 3, kBattleTracks = 2, kXylophoneNotes = 8, kFlagSounds = 3;
// Walking sounds are looked up by unit type code, so this count has to cover the codes in use;
// MakeWalking is silent for a code beyond it.
constexpr int kUnitTypes = 4, kDeathCries = 4;

// The child object owns the source, so the returned pointer is good only as long as that child
// exists. Sources do not loop unless asked to.
AudioSource* Source(GameObject& parent, const std::string& name, const std::string& clip, float volume,
                    bool loop = false) {
    GameObject& o = parent.scene().CreateObject(name, &parent);
    auto& a = o.AddComponent<AudioSource>();
    a.clip = clip;
    a.volume = volume;
    a.loop = loop;
    return &a;
}

// Numbering starts at 0, in step with the list indices: Numbered("sfx/flag_", 2) gives
// "sfx/flag_2".
std::string Numbered(const char* stem, int i) { return std::string(stem) + std::to_string(i); }
}  // namespace

CommonAndGlobal& AddSoundDirectors(platform::Scene& scene, GameObject* parent) {
    GameObject& mapObj = scene.CreateObject("CommonAndGlobal", parent);
    auto& map = mapObj.AddComponent<CommonAndGlobal>();
    map.ButtonLarge = Source(mapObj, "ButtonLarge", "sfx/button_large", 0.5f);
    map.ButtonShort = Source(mapObj, "ButtonShort", "sfx/button_short", 0.45f);
    // Map tracks end by themselves so the rotation can move on.
    for (int i = 0; i < kMapTracks; ++i)
        map.BackList.push_back(Source(mapObj, Numbered("Back", i), Numbered("music/map_", i), 0.45f));
    map.UpgradeSound = Source(mapObj, "UpgradeSound", "sfx/upgrade", 0.6f);
    map.DetailMenuBt = Source(mapObj, "DetailMenuBt", "sfx/detail_menu", 0.45f);
    map.Marsh = Source(mapObj, "Marsh", "sfx/marsh", 0.55f);
    map.Slider = Source(mapObj, "Slider", "sfx/slider", 0.4f);
    map.Stone = Source(mapObj, "Stone", "sfx/stone", 0.5f);
    map.Coin = Source(mapObj, "Coin", "sfx/coin", 0.5f);
    map.CoinLord = Source(mapObj, "CoinLord", "sfx/coin_lord", 0.6f);
    map.EndTurnSound = Source(mapObj, "EndTurnSound", "sfx/end_turn", 0.5f);
    map.MyTurnSound = Source(mapObj, "MyTurnSound", "sfx/my_turn", 0.45f);
    // Eight notes make 0 to 7 the indices that KsilofonPlay will sound.
    for (int i = 0; i < kXylophoneNotes; ++i)
        map.KsilofonList.push_back(Source(mapObj, Numbered("Ksilofon", i), Numbered("sfx/ksilofon_", i), 0.5f));
    map.PressArmy = Source(mapObj, "PressArmy", "sfx/press_army", 0.45f);
    map.PressPerk = Source(mapObj, "PressPerk", "sfx/press_perk", 0.5f);
    map.LevelUpLord = Source(mapObj, "LevelUpLord", "sfx/level_up_lord", 0.6f);

    GameObject& libObj = scene.CreateObject("SoundKartateka", parent);
    auto& lib = libObj.AddComponent<SoundKartateka>();
    // Order matters: entry 0 is the enemy's bell and entry 1 ours.
    lib.Bell = {Source(libObj, "Bell0", "sfx/bell_0", 0.4f), Source(libObj, "Bell1", "sfx/bell_1", 0.4f)};
    lib.PanelWarrior = {Source(libObj, "PanelWarrior", "sfx/panel_warrior", 0.45f)};
    // Many soldiers march and fall at once: these stay quiet.
    for (int i = 0; i < kUnitTypes; ++i)
        lib.WalkingStart.push_back(Source(libObj, Numbered("Walking", i), Numbered("sfx/walking_", i), 0.35f));
    // MakeDeadSound draws from the whole list, so the order of the cries has no meaning.
    for (int i = 0; i < kDeathCries; ++i)
        lib.DeadVoplList.push_back(Source(libObj, Numbered("Dead", i), Numbered("sfx/dead_", i), 0.3f));
    lib.FormationSound = Source(libObj, "FormationSound", "sfx/formation", 0.5f);
    lib.LordDeathSound = Source(libObj, "LordDeathSound", "sfx/lord_death", 0.6f);
    // A battle can outlast its track: battle music loops until the end of the battle. Kept
    // at 0.4 so its fade-out drops below 0.16 in time for the end track to reach full volume.
    for (int i = 0; i < kBattleTracks; ++i)
        lib.BattleBackList.push_back(
            &Source(libObj, Numbered("BattleBack", i), Numbered("music/battle_", i), 0.4f, true)->gameObject());
    // Victory must come first: StartEndBattleSound takes entry 1 when its argument is 1 and entry
    // 0 otherwise.
    lib.EndBattle = {&Source(libObj, "Victory", "music/victory", 0.6f)->gameObject(),
                     &Source(libObj, "Defeat", "music/defeat", 0.55f)->gameObject()};

    // Each director needs the other for the crossfades. Both Start methods search the scene only
    // for a link that is still null, so setting the two here makes sure this pair works together.
    // The GameMaster is left for Start to find.
    map.SoundKartateka = &lib;
    lib.CommonAndGlobal = &map;
    return map;
}

MainMenuSound& AddMainMenuSound(platform::Scene& scene, GameObject* parent) {
    GameObject& o = scene.CreateObject("MainMenuSound", parent);
    auto& m = o.AddComponent<MainMenuSound>();
    m.ButtonClick = Source(o, "ButtonClick", "sfx/button_click", 0.5f);
    // ClickFlag redraws to avoid repeating the last sound, which takes at least two entries to
    // succeed.
    for (int i = 0; i < kFlagSounds; ++i) m.FlagClick.push_back(Source(o, Numbered("Flag", i), Numbered("sfx/flag_", i), 0.5f));
    return m;
}

SoundOnOff& AddSoundOnOff(GameObject& object, platform::Image* button, std::string onSprite, std::string offSprite) {
    auto& s = object.AddComponent<SoundOnOff>();
    s.SpriteButton = button;
    // SetOnOffSound picks the look by position: 0 while sound is on, 1 while it is muted.
    s.SpriteListSound = {std::move(onSprite), std::move(offSprite)};
    return s;
}

BattleIntro& AddBattleIntro(GameObject& effect) {
    auto& intro = effect.AddComponent<BattleIntro>();
    intro.SwordSound = Source(effect, "SwordSound", "sfx/sword", 0.5f);
    // BattleIntro never calls Play on this source, so the flag is what makes it sound. As a child
    // of the effect, the source goes when FinishIntro destroys the effect.
    intro.SwordSound->playOnAwake = true;
    return intro;
}

// Single clips are written out by hand and numbered ones follow from the counts: 23 names here and
// 24 from the loops, 47 in all.
std::vector<std::string> ReferencedClips() {
    std::vector<std::string> clips = {"sfx/button_large", "sfx/button_short", "sfx/upgrade", "sfx/detail_menu",
                                      "sfx/marsh", "sfx/slider", "sfx/stone", "sfx/coin", "sfx/coin_lord",
                                      "sfx/end_turn", "sfx/my_turn", "sfx/press_army", "sfx/press_perk",
                                      "sfx/level_up_lord", "sfx/bell_0", "sfx/bell_1", "sfx/panel_warrior",
                                      "sfx/formation", "sfx/lord_death", "sfx/button_click", "sfx/sword",
                                      "music/victory", "music/defeat"};
    for (int i = 0; i < kMapTracks; ++i) clips.push_back(Numbered("music/map_", i));
    for (int i = 0; i < kBattleTracks; ++i) clips.push_back(Numbered("music/battle_", i));
    for (int i = 0; i < kXylophoneNotes; ++i) clips.push_back(Numbered("sfx/ksilofon_", i));
    for (int i = 0; i < kUnitTypes; ++i) clips.push_back(Numbered("sfx/walking_", i));
    for (int i = 0; i < kDeathCries; ++i) clips.push_back(Numbered("sfx/dead_", i));
    for (int i = 0; i < kFlagSounds; ++i) clips.push_back(Numbered("sfx/flag_", i));
    return clips;
}

}  // namespace audio
