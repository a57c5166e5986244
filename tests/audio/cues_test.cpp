// Single sounds: slider timing, one-shot copies, the mute switch, the front end's flag sounds.
#include <set>

#include "audio/battle_intro.h"
#include "audio/main_menu_sound.h"
#include "audio/sound_on_off.h"
#include "platform/ui.h"
#include "sound_fixture.h"

namespace audiotest {
namespace {

// Triggers sounds by direct calls and judges them by the engine's record of what was played, the
// audio sources present in the scene or the master volume. Build comes first because it sets up
// the scene and the map and lib objects that the tests call. Time is moved on with Run or Frame,
// so a check straight after a call sees its immediate effect, and a delay is bracketed by one run
// that ends just before the moment and one that ends just after.
TEST_F(SoundScene, SliderSoundWaitsWhenTheMenuIsClosed) {
    Build();
    map->OnSlider(/*sliderOpen=*/true);
    EXPECT_EQ(Played("sfx/slider"), 1);

    float calledAt = scene->Time();
    map->OnSlider(/*sliderOpen=*/false);
    EXPECT_EQ(Played("sfx/slider"), 1);
    // Closing must sound 0.16 s after the call: at 0.15 s the count is still 1, at 0.20 s it is 2.
    Run(0.15f);
    EXPECT_EQ(Played("sfx/slider"), 1);
    Run(0.05f);
    ASSERT_EQ(Played("sfx/slider"), 2);
    // One frame of tolerance, since time advances in whole frames and the sound can start only on
    // one of them.
    EXPECT_NEAR(engine->SoundsPlayed().back().time - calledAt, 0.16f, kFrame);
}

TEST_F(SoundScene, KsilofonIndexOutsideTheNotesIsSilent) {
    Build();
    map->KsilofonPlay(7);
    map->KsilofonPlay(8);
    map->KsilofonPlay(-1);
    EXPECT_EQ(Played("sfx/ksilofon_7"), 1);
    // Counting the sounds of every clip shows that 8 and -1 played nothing at all, not merely no
    // other note.
    EXPECT_EQ(engine->SoundsPlayed().size(), 1u);
}

struct OneShotCase {
    const char* name;
    void (*call)(audio::SoundKartateka&);
    // A null clip switches the checks to a name prefix and a pitch range, as the cry is drawn at
    // random; the named clips must play at pitch 1.
    const char* clip;  // nullptr: any death cry
    float lifetime;
};

TEST_F(SoundScene, OneShotsAreCopiesAtTheLibraryRemovedAfterTheirTime) {
    const OneShotCase cases[] = {
        {"walking cavalry", [](audio::SoundKartateka& k) { k.MakeWalking(2); }, "sfx/walking_2", 2.0f},
        {"death cry", [](audio::SoundKartateka& k) { k.MakeDeadSound(0); }, nullptr, 1.5f},
        {"formation", [](audio::SoundKartateka& k) { k.Formation(); }, "sfx/formation", 1.5f},
        {"lord death", [](audio::SoundKartateka& k) { k.DeathLord(); }, "sfx/lord_death", 1.9f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        // Away from the origin, so that a copy left at the default position would fail the
        // position check.
        lib->gameObject().SetPosition({5, 3, 0});
        size_t before = scene->FindObjectsOfType<platform::AudioSource>(true).size();
        c.call(*lib);
        auto sources = scene->FindObjectsOfType<platform::AudioSource>(true);
        ASSERT_EQ(sources.size(), before + 1);
        // Relies on the search listing the newest source last.
        platform::AudioSource* copy = sources.back();
        EXPECT_EQ(copy->gameObject().Position(), (platform::Vec3{5, 3, 0}));
        EXPECT_TRUE(copy->IsPlaying());
        const auto& played = engine->SoundsPlayed().back();
        if (c.clip) {
            EXPECT_EQ(played.clip, c.clip);
            EXPECT_FLOAT_EQ(played.pitch, 1.0f);
        } else {
            EXPECT_EQ(played.clip.rfind("sfx/dead_", 0), 0u);
            EXPECT_GE(played.pitch, 0.9f);
            EXPECT_LE(played.pitch, 1.15f);
        }
        // Brackets the removal: a lifetime of 2.0 s is checked at 1.9 s, when the copy must still
        // exist, and at 2.05 s, when the count must be back to its start.
        Run(c.lifetime - 0.1f);
        EXPECT_EQ(scene->FindObjectsOfType<platform::AudioSource>(true).size(), before + 1);
        Run(0.15f);
        EXPECT_EQ(scene->FindObjectsOfType<platform::AudioSource>(true).size(), before);
    }
}

TEST_F(SoundScene, DeathCriesVaryInClipAndPitch) {
    Build();
    std::set<std::string> clips;
    std::set<float> pitches;
    for (int i = 0; i < 40; ++i) {
        lib->MakeDeadSound(3);
        clips.insert(engine->SoundsPlayed().back().clip);
        pitches.insert(engine->SoundsPlayed().back().pitch);
    }
    // Forty cries must reach every clip in the list, while a few equal pitches are tolerated.
    EXPECT_EQ(clips.size(), lib->DeadVoplList.size());
    EXPECT_GT(pitches.size(), 30u);
}

TEST_F(SoundScene, SoundSwitchTwiceRestoresTheStartingVolume) {
    Build();
    Audio().SetMasterVolume(0.8f);
    auto& obj = scene->CreateObject("SoundSwitch");
    auto& image = obj.AddComponent<platform::Image>();
    auto& sw = audio::AddSoundOnOff(obj, &image, "ui/sound_on", "ui/sound_off");
    engine->Frame();  // start reads the output volume
    EXPECT_FLOAT_EQ(sw.StartVolume, 0.8f);

    Audio().SetMasterVolume(0.3f);  // changed in between by something else
    sw.SetOnOffSound();
    // Muting must not take 0.3 as the volume to return to: the second switch brings back the 0.8
    // read at the start.
    EXPECT_FLOAT_EQ(Audio().MasterVolume(), 0.0f);
    EXPECT_EQ(image.sprite, "ui/sound_off");
    sw.SetOnOffSound();
    EXPECT_FLOAT_EQ(Audio().MasterVolume(), 0.8f);
    EXPECT_FLOAT_EQ(sw.CurrentVolume, 0.8f);
    EXPECT_EQ(image.sprite, "ui/sound_on");
}

TEST_F(SoundScene, FlagClickWithOneSoundPlaysItAfterFiveDraws) {
    // The seed must equal that of the reference generator below, or the final comparison means
    // nothing.
    Build(7);
    auto& menu = audio::AddMainMenuSound(*scene);
    // With a single sound, each draw can only give index 0, so a click has to settle for a repeat.
    menu.FlagClick.resize(1);
    for (int i = 0; i < 3; ++i) menu.ClickFlag();
    EXPECT_EQ(Played("sfx/flag_0"), 3);
    EXPECT_EQ(menu.LastFlagSound(), 0);
    // Exactly five draws per click, no more: the shared random source is where a fresh one is.
    platform::Random ref(7);
    // Three clicks of five draws make 15. One draw more or fewer would leave the two generators at
    // different places and their next values would differ.
    for (int i = 0; i < 15; ++i) ref.Range(0, 0);
    EXPECT_EQ(engine->Rng().NextU64(), ref.NextU64());
}

TEST_F(SoundScene, FlagClickPlaysTheDrawnSound) {
    Build(3);
    auto& menu = audio::AddMainMenuSound(*scene);
    for (int i = 0; i < 20; ++i) {
        menu.ClickFlag();
        EXPECT_EQ(engine->SoundsPlayed().back().clip, "sfx/flag_" + std::to_string(menu.LastFlagSound()));
    }
    menu.ClickButton();
    EXPECT_EQ(engine->SoundsPlayed().back().clip, "sfx/button_click");
}

TEST_F(SoundScene, BattleIntroPlaysItsSwordAndRemovesItself) {
    Build();
    auto& fx = scene->Instantiate([](platform::GameObject& root) { audio::AddBattleIntro(root); }, {1, 2, 0});
    auto* intro = fx.GetComponent<audio::BattleIntro>();
    ASSERT_NE(intro, nullptr);
    // No frame has run since the object was made, so the sword must start during instantiation.
    EXPECT_TRUE(intro->SwordSound->IsPlaying());
    EXPECT_EQ(Played("sfx/sword"), 1);
    intro->OnAnimationEvent("FinishIntro");
    EXPECT_TRUE(fx.IsDestroyed());
}

}  // namespace
}  // namespace audiotest
