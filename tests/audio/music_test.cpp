// Map music rotation and the crossfades between map, battle and end-of-battle music.
#include <set>
#include <vector>

#include "sound_fixture.h"

namespace audiotest {
namespace {

// Follows which music track plays and how loud it is as control passes between the map and the
// battle. StartBackMusik begins the map's rotation, StartBack fades the map track into battle
// music, StartEndBattleSound fades that into an end track, and ResumeBack returns to the map.
// IsGlobal tells whether the map owns the music, and fades that overlap must respect it. A track
// that has faded out is stopped and gets its full volume back, ready for its next use.
// LongMapTracks is called before the music starts where a track ending by itself would disturb a
// fade.
TEST_F(SoundScene, FirstMapTrackIsNeverTheLastOne) {
    std::set<int> seen;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        Build(seed, 4);
        map->StartBackMusik();
        ASSERT_GE(map->CurrentInx, 0);
        ASSERT_LE(map->CurrentInx, 2) << "seed " << seed;
        EXPECT_EQ(map->CurrentBackGlobal, map->BackList[map->CurrentInx]);
        EXPECT_TRUE(map->CurrentBackGlobal->IsPlaying());
        EXPECT_TRUE(map->IsGlobal);
        seen.insert(map->CurrentInx);
    }
    // Over 60 seeds, each permitted index of the four-track list must turn up, so a choice stuck
    // on one value fails too.
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));

    // With one track, the first is also the last, and it must still be chosen.
    Build(1, 1);
    map->StartBackMusik();
    EXPECT_EQ(map->CurrentInx, 0);
}

TEST_F(SoundScene, MapTracksRotateDownwardAndWrap) {
    uint64_t seed = 1;
    // The first track is random, so seeds are tried until one starts at index 0, which makes the
    // expected order fixed.
    for (; seed < 100; ++seed) {
        Build(seed, 4);
        map->StartBackMusik();
        if (map->CurrentInx == 0) break;
    }
    ASSERT_EQ(map->CurrentInx, 0);
    std::vector<int> order = {0};
    // Five and a half track lengths leave room for five changes and end in the middle of the sixth
    // track.
    for (int f = 0; f < int(5.5f * kMapTrackSeconds / kFrame); ++f) {
        engine->Frame();
        if (map->CurrentInx != order.back()) order.push_back(map->CurrentInx);
        // The outgoing track is stopped with its volume restored; one map track at a time.
        int playing = 0;
        for (auto* t : map->BackList) playing += t->IsPlaying();
        // None playing is accepted, as there may be a gap between two tracks; two at once is not.
        ASSERT_LE(playing, 1);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 3, 2, 1, 0, 3}));
    EXPECT_EQ(LogCount("NextTack"), 5);
    // Index 3 comes up second and sixth in the order, hence two starts.
    EXPECT_EQ(Played("music/map_3"), 2);
    EXPECT_FLOAT_EQ(map->OriginBackVolume, 0.45f);
}

TEST_F(SoundScene, NoMapTrackStartsWhileBattleMusicPlays) {
    Build();
    map->StartBackMusik();
    Run(0.5f);
    lib->StartBack();
    EXPECT_FALSE(map->IsGlobal);
    // The map track would end on its own well inside this time.
    Run(4 * kMapTrackSeconds);
    EXPECT_EQ(LogCount("NextTack"), 0);
    for (auto* t : map->BackList) EXPECT_FALSE(t->IsPlaying());
    int mapStarts = 0;
    // Adds one for each clip whose name begins with the map prefix; the single start allowed is
    // the one made before the battle.
    for (const auto& s : engine->SoundsPlayed()) mapStarts += s.clip.rfind("music/map_", 0) == 0;
    EXPECT_EQ(mapStarts, 1);
    EXPECT_TRUE(lib->CurrentTrackBackBattle->IsPlaying());
}

TEST_F(SoundScene, MapToBattleCrossfade) {
    Build();
    LongMapTracks();
    map->StartBackMusik();
    auto* mapTrack = map->CurrentBackGlobal;
    Run(0.5f);
    lib->StartBack();
    auto* battle = lib->CurrentTrackBackBattle;
    ASSERT_TRUE(battle == Battle(0) || battle == Battle(1));
    EXPECT_FLOAT_EQ(lib->OriginBackVolume(), 0.4f);
    EXPECT_TRUE(battle->IsPlaying());
    EXPECT_EQ(engine->SoundsPlayed().back().volume, 0.09f);  // starts just under 0.1

    // After one second: the map track loses t/7 per frame, the battle track gains t/10 while the
    // map track is still above 0.16.
    Run(1.0f - kFrame);
    EXPECT_NEAR(mapTrack->Volume(), 0.45f - 1.0f / 7, 2e-3f);
    EXPECT_NEAR(battle->Volume(), 0.09f + 1.0f / 10, 2e-3f);
    EXPECT_TRUE(mapTrack->IsPlaying());

    // About 3.05 s into the fade. The map track passes 0.16 after about 2.03 s, with the battle
    // track near 0.29; at t/10 throughout, the latter would have reached only 0.395 by now, not
    // 0.4.
    Run(2.05f);
    EXPECT_FALSE(mapTrack->IsPlaying());
    EXPECT_FLOAT_EQ(mapTrack->Volume(), 0.45f);
    EXPECT_TRUE(battle->IsPlaying());
    EXPECT_FLOAT_EQ(battle->Volume(), 0.4f);
    EXPECT_FALSE(map->IsGlobal);
}

struct EndCase { int val; const char* clip; float volume; };
class EndTrack : public SoundScene, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndTrack, BattleMusicFadesIntoTheEndTrackThenBackToTheMap) {
    Build();
    LongMapTracks();
    map->StartBackMusik();
    lib->StartBack();
    // Lets the map-to-battle fade finish, so that the end track's fade starts from battle music at
    // full volume.
    Run(5);
    auto* battle = lib->CurrentTrackBackBattle;
    lib->StartEndBattleSound(GetParam().val);
    auto* endTrack = lib->CurrentTrackEndBattle;
    ASSERT_NE(endTrack, nullptr);
    EXPECT_EQ(endTrack->clip, GetParam().clip);
    // The end tracks are stored in the opposite order to the values: 1 (defeat) is at index 1, 2
    // (victory) at index 0.
    EXPECT_EQ(endTrack, End(GetParam().val == 1 ? 1 : 0));
    Run(3.05f);
    EXPECT_FALSE(battle->IsPlaying());
    EXPECT_FLOAT_EQ(battle->Volume(), 0.4f);
    EXPECT_TRUE(endTrack->IsPlaying());
    EXPECT_FLOAT_EQ(endTrack->Volume(), GetParam().volume);

    // Back on the map: a map track other than the last fades in, the end track fades out.
    map->ResumeBack();
    auto* mapTrack = map->CurrentBackGlobal;
    EXPECT_TRUE(map->IsGlobal);
    EXPECT_LE(map->CurrentInx, 1);
    EXPECT_NEAR(mapTrack->Volume(), 0.09f, 0.005f);  // plus this frame's first step
    Run(3.05f);
    EXPECT_FALSE(endTrack->IsPlaying());
    // Restored to its own volume, which differs between the two end tracks, so a shared constant
    // would fail one case.
    EXPECT_FLOAT_EQ(endTrack->Volume(), GetParam().volume);
    EXPECT_TRUE(mapTrack->IsPlaying());
    EXPECT_FLOAT_EQ(mapTrack->Volume(), 0.45f);
}

INSTANTIATE_TEST_SUITE_P(DefeatAndVictory, EndTrack,
                         ::testing::Values(EndCase{1, "music/defeat", 0.55f}, EndCase{2, "music/victory", 0.6f}),
                         [](const ::testing::TestParamInfo<EndCase>& info) {
                             // Names go by position, so they must keep the order of the values
                             // above.
                             return info.index == 0 ? std::string("Defeat") : std::string("Victory");
                         });

TEST_F(SoundScene, AutomaticResolutionRunsBothCrossfadesSideBySide) {
    Build();
    LongMapTracks();
    map->StartBackMusik();
    auto* mapTrack = map->CurrentBackGlobal;
    Run(0.5f);
    // Both in the same frame, as an automatic resolution does.
    lib->StartBack();
    lib->StartEndBattleSound(2);
    auto* battle = lib->CurrentTrackBackBattle;
    auto* endTrack = lib->CurrentTrackEndBattle;
    EXPECT_TRUE(mapTrack->IsPlaying());
    EXPECT_TRUE(battle->IsPlaying());
    EXPECT_TRUE(endTrack->IsPlaying());

    // -1 means not stopped yet; afterwards each holds the first frame in which its track was found
    // silent.
    int mapStopped = -1, battleStopped = -1;
    for (int f = 0; f < 200; ++f) {
        engine->Frame();
        if (mapStopped < 0 && !mapTrack->IsPlaying()) mapStopped = f;
        if (battleStopped < 0 && !battle->IsPlaying()) battleStopped = f;
        if (f == 60) {
            // The battle track is barely up (0.09), so the end track rises at full speed.
            EXPECT_FLOAT_EQ(endTrack->Volume(), 0.6f);
            EXPECT_LT(mapTrack->Volume(), 0.45f);
        }
    }
    // The second fade must not cut the first one short. Equality then also proves that the battle
    // track stopped, since -1 could not match.
    EXPECT_GT(mapStopped, 150);
    EXPECT_EQ(mapStopped, battleStopped);
    EXPECT_FLOAT_EQ(mapTrack->Volume(), 0.45f);
    // The fade-out began at 0.09, yet the track must get back its full 0.4, not the level it had
    // when that fade began.
    EXPECT_FLOAT_EQ(battle->Volume(), 0.4f);
    EXPECT_TRUE(endTrack->IsPlaying());
    EXPECT_FLOAT_EQ(endTrack->Volume(), 0.6f);
    EXPECT_FALSE(map->IsGlobal);
}

TEST_F(SoundScene, MapMusicBackWhileTheAutomaticCrossfadesStillRunKeepsPlaying) {
    Build();
    LongMapTracks();
    map->StartBackMusik();
    Run(0.5f);
    lib->StartBack();
    lib->StartEndBattleSound(2);
    auto* battle = lib->CurrentTrackBackBattle;
    auto* endTrack = lib->CurrentTrackEndBattle;
    // The results of an automatic resolution are confirmed at once.
    Run(0.5f);
    map->ResumeBack();
    // Read only after ResumeBack, which chooses the track anew.
    auto* mapTrack = map->CurrentBackGlobal;
    // Long enough for both older fades, already 0.5 s old, to reach their ends while the new map
    // track rises. Neither end may stop that track or clear IsGlobal.
    Run(3.2f);
    EXPECT_TRUE(mapTrack->IsPlaying()) << "the end of the map-to-battle fade left the map's new track alone";
    EXPECT_FLOAT_EQ(mapTrack->Volume(), 0.45f);
    EXPECT_TRUE(map->IsGlobal);
    EXPECT_FALSE(battle->IsPlaying());
    EXPECT_FALSE(endTrack->IsPlaying());
    EXPECT_FLOAT_EQ(endTrack->Volume(), 0.6f);
}

TEST_F(SoundScene, GameOverEndsMapMusicForGood) {
    Build();
    map->StartBackMusik();
    // The flag is cleared before the track is stopped, and the test holds for this order. Three
    // track lengths would give the rotation time to move on if it were still alive.
    map->SetIsGlobal(false);
    map->StopBackGlobal();
    Run(3 * kMapTrackSeconds);
    EXPECT_EQ(LogCount("NextTack"), 0);
    for (auto* t : map->BackList) EXPECT_FALSE(t->IsPlaying());
}

}  // namespace
}  // namespace audiotest
