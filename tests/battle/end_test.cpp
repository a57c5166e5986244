// Soldiers leaving the field, the end of the battle, statistics, the closing sequence, the
// hand-back, and the automatic resolution with its forecast.
#include "battle_fixture.h"

#include <algorithm>
#include <set>

#include "ai/ai.h"
#include "campaign/army.h"
#include "lords/lord_global.h"
#include "lords/lord_master.h"

namespace battle::test {
namespace {

// Each test builds a battle, makes soldiers leave the field or ends the battle outright, then
// reads the counts, the army lists, the closing text and the hand-back. Fights go through Fight,
// which must come before Leave because it sets the two armies. The automatic resolutions call
// BuildBattle themselves and deploy nobody. Tests that loop call TearDown after each pass and
// build afresh.
class EndTest : public BattleTest {
protected:
    // The human army is always "Middle" and side 1; humanAttacks only swaps the order given to
    // Open, so tests can tell the attacker from the human. The list is cleared because the same
    // fixture object serves several passes of a loop.
    void Fight(std::vector<int> my, std::vector<int> enemy, bool humanAttacks = true) {
        BuildBattle(Two(std::move(my), std::move(enemy)));
        mine = ArmyIn("Middle");
        foe = ArmyIn("Eastmark");
        handedBack.clear();
        tm->EditHooks().ManualBattleEnd = [this](campaign::Army* a, campaign::Army* d) { handedBack = {a, d}; };
        if (humanAttacks)
            Open(mine, foe);
        else
            Open(foe, mine);
        // With the threshold at 1000 the enemy sends nobody by itself, so the counts change only
        // through what a test does.
        tm->EditParts().EnemyMoraleThreshold = 1000;
    }
    // A soldier of `side` on row 0 leaves: killed, or alive over the edge.
    void Leave(int side, int type, bool dead) {
        // No step runs between placing and leaving, so callers can check the counts straight after
        // the call.
        MoveSoldier* u = Put(side, type, 0, 0);
        u->Health()->DestroyAnyState(dead);
    }
    campaign::Army* mine = nullptr;
    campaign::Army* foe = nullptr;
    // Filled by the hook as attacker, then defender; empty until the armies are handed back.
    std::vector<campaign::Army*> handedBack;
};

// An empty field is not enough to end the battle: after the first and second death nobody stands,
// but 2 and then 1 still wait in reserve. The third death leaves neither.
TEST_F(EndTest, TheBattleGoesOnWhileTheReserveWaitsAndEndsWhenTheLastSoldierFalls) {
    Fight({0, 0, 0}, {0, 0});
    Leave(1, 0, true);
    EXPECT_FALSE(tm->IsEndBattle);
    EXPECT_EQ(mine->UnitsList.size(), 2u);
    EXPECT_EQ(tm->Counts().MyArmyAmount, 2);
    Leave(1, 0, true);
    EXPECT_FALSE(tm->IsEndBattle);
    Leave(1, 0, true);
    EXPECT_TRUE(tm->IsEndBattle);
    EXPECT_EQ(tm->Parts().TextCasusEndBattle->text, "Your army is defeated");
    EXPECT_TRUE(mine->UnitsList.empty());
    EXPECT_EQ(foe->UnitsList.size(), 2u);  // the winner keeps its survivors
    EXPECT_TRUE(mine->gameObject().ActiveSelf());  // the map's armies are back
}

TEST_F(EndTest, ASoldierOverTheEdgeGoesBackToTheReserveAndMayBeSentAgain) {
    Fight({0, 2}, {0});
    std::vector<int> back;
    tm->EditHooks().OnSoldierBack = [&](int t) { back.push_back(t); };
    Leave(1, 2, false);
    // Back at the 2 it started with, whereas a death would have left 1.
    EXPECT_EQ(tm->Counts().MyArmyAmount, 2);
    EXPECT_EQ(back, std::vector<int>{2});
    EXPECT_EQ(mine->UnitsList.size(), 2u);
    Leave(2, 0, false);
    EXPECT_EQ(tm->Counts().EnemyAmount, 1);
    EXPECT_EQ(tm->Counts().DictEnemyByTypes.Get(0), 1);
    EXPECT_FALSE(tm->IsEndBattle);
}

TEST_F(EndTest, WalkingOffTheFarEdgeMovesTheTerritoryBarAndOnlyPastTheEdge) {
    Fight({0, 0}, {0});
    MoveSoldier* u = Put(1, 0, 1, 0);
    Steps(1);
    u->gameObject().localPosition.x = u->MinX;  // exactly at the edge: still on the field
    // Zero speed keeps the step itself from carrying the soldier past the edge, so only the
    // position set here decides.
    u->Speed = u->SpeedOnStart = 0;
    tm->BattleStep(platform::Scene::kFixedStep);
    EXPECT_FALSE(u->Health()->IsYetDied);
    u->gameObject().localPosition.x = u->MinX - 0.01f;
    // The id is taken while the soldier still exists; after the step the pointer may no longer be
    // used.
    const uint64_t id = u->gameObject().Id();
    tm->BattleStep(platform::Scene::kFixedStep);
    EXPECT_EQ(territory, 13);
    EXPECT_EQ(tm->Counts().MyArmyAmount, 2);
    EXPECT_EQ(scene().FindById(id), nullptr);  // removed at the end of the step
}

TEST_F(EndTest, TwoEndConditionsAtOnceEndTheBattleOnce) {
    Fight({0}, {0});
    territory = 23;
    MoveSoldier* u = Put(2, 0, 0, 0);
    u->Health()->DestroyAnyState(true);  // the last enemy falls...
    // 23 + 1 = 24 would end the battle on its own, but the cause already shown must stay and the
    // dead must not be counted twice.
    tm->Hooks().MakeTerritoryVal(1);             // ...as the bar reaches 24
    EXPECT_EQ(tm->Parts().TextCasusEndBattle->text, "Enemy army defeated");
    EXPECT_EQ(sm->ScriptableObjList[1]->EnemySoldierDead, 1);
    int played = 0;
    for (const auto& s : engine->SoundsPlayed()) played += s.clip == "music/victory";
    // No sound at all is accepted here; two would mean the end ran twice.
    EXPECT_LE(played, 1);
}

TEST_F(EndTest, StatisticsCountBothSidesWhicheverSideAttacked) {
    for (bool humanAttacks : {true, false}) {
        Fight(std::vector<int>(10, 0), std::vector<int>(8, 0), humanAttacks);
        // Cutting the list from 10 to 6 stands for four deaths, without playing them out.
        mine->UnitsList.resize(6);
        // The argument is the losing side. All 8 of its soldiers count as dead although none fell,
        // while the winner loses 10 - 6 = 4.
        tm->EndBattle(2);
        EXPECT_EQ(sm->ScriptableObjList[1]->EnemySoldierDead, 8) << humanAttacks;
        EXPECT_EQ(sm->ScriptableObjList[1]->MySoldierDead, 4) << humanAttacks;
        // GoogleTest calls TearDown once more after the last pass, so it has to work with nothing
        // built.
        TearDown();
    }
}

TEST_F(EndTest, ClosingSequenceClearsTheFieldThenHandsBothArmiesBack) {
    Fight({0, 0}, {0, 0}, false);
    Put(1, 0, 3, 4);
    Put(2, 0, 1, -4);
    // Set by hand so that the closing sequence has something to reset.
    ai->IsBattleWithPlayer = true;
    tm->EndBattle(2);
    EXPECT_EQ(tm->Phase, BattlePhase::Closing);
    Frames(60);  // 1 s: the units still stand
    EXPECT_FALSE(scene().FindObjectsOfType<SoldierHealth>().empty());
    // 80 frames make about 1.33 s, and the 70 below bring it to 2.5 s.
    Frames(20);  // past 1.2 s
    EXPECT_TRUE(scene().FindObjectsOfType<SoldierHealth>(true).empty());
    EXPECT_TRUE(handedBack.empty());
    Frames(70);  // past 2.3 s: no end-of-battle panel here, so the map comes back
    ASSERT_EQ(handedBack.size(), 2u);
    EXPECT_EQ(handedBack[0], foe);  // the attacker first
    EXPECT_EQ(handedBack[1], mine);
    EXPECT_TRUE(gm->Parts().GlobalMap->ActiveSelf());
    EXPECT_FALSE(tm->Parts().BattleField->ActiveSelf());
    EXPECT_FALSE(ai->IsBattleWithPlayer);
    EXPECT_EQ(tm->Phase, BattlePhase::Idle);
    EXPECT_FLOAT_EQ(cam->orthoSize, 3);  // the map's view again
}

TEST_F(EndTest, AfterTheEndTheWinnerKeepsItsLastSoldierWhateverFallsOnTheField) {
    for (bool humanWins : {true, false}) {
        Fight({0, 0}, {0, 0});
        // The battle ends while both sides still stand: then the winner's soldiers keep falling.
        tm->EndBattle(humanWins ? 2 : 1);
        campaign::Army* winner = humanWins ? mine : foe;
        const int side = humanWins ? 1 : 2;
        // The first fall takes the list from 2 to 1; the second must leave it at 1, or the winner
        // would go back to the map with an empty army.
        Leave(side, 0, true);
        EXPECT_EQ(winner->UnitsList.size(), 1u) << humanWins;
        Leave(side, 0, true);
        EXPECT_EQ(winner->UnitsList.size(), 1u) << "the last one stays " << humanWins;
        TearDown();
    }
}

TEST_F(EndTest, TheHumanLordDyingInAWonBattleTakesItsRecordAlong) {
    Fight({0, 3}, {0});
    // Type 3 in the list is only the soldier; the lord's record is attached separately.
    mine->LordGlobal = &lm->CreateLord(1);
    ASSERT_NE(mine->LordGlobal, nullptr);
    Leave(1, 3, true);
    // The one enemy is still in reserve, so the win has to be declared by hand.
    tm->EndBattle(2);
    EXPECT_EQ(mine->LordGlobal, nullptr);
    EXPECT_FALSE(tm->Outcome().IsMyLordLiveAfterBattle);
}

TEST_F(EndTest, AWonBattleWithTheLordAliveKeepsIt) {
    Fight({0, 3}, {0});
    mine->LordGlobal = &lm->CreateLord(1);
    tm->EndBattle(2);
    EXPECT_NE(mine->LordGlobal, nullptr);
    EXPECT_TRUE(tm->Outcome().IsMyLordLiveAfterBattle);
}

TEST_F(EndTest, TheLastBattlesCauseIsGoneWhenTheNextBattleOpens) {
    // Six against one leaves survivors for the two battles that follow.
    campaign::test::Options o = Two({0, 0, 0, 0, 0, 0}, {0});
    o.armies.push_back({2, "North", {0}});
    o.armies.push_back({2, "Westmark", {0}});
    BuildBattle(o);
    mine = ArmyIn("Middle");
    // After an automatic resolution, and after a fought battle.
    tm->StartAutoBatle(mine, ArmyIn("Eastmark"));
    // Asserted first, since an empty text later proves nothing unless one was set before.
    ASSERT_EQ(tm->Parts().TextCasusEndBattle->text, "Victory");
    RunToMap();
    Open(mine, ArmyIn("North"));
    EXPECT_EQ(tm->Parts().TextCasusEndBattle->text, "");
    Leave(2, 0, true);
    ASSERT_EQ(tm->Parts().TextCasusEndBattle->text, "Enemy army defeated");
    RunToMap();
    Open(mine, ArmyIn("Westmark"));
    EXPECT_EQ(tm->Parts().TextCasusEndBattle->text, "");
}

// ---- automatic resolution

TEST_F(EndTest, AutomaticResolutionGoesToTheDefenderOnEqualStrength) {
    BuildBattle(Two({0, 0, 0}, {0, 0, 0}));
    mine = ArmyIn("Middle");
    foe = ArmyIn("Eastmark");
    // The forecast is asked before the resolution, which empties the loser's list.
    EXPECT_FALSE(tm->PredictAutoBattle(mine, foe).attackerWins);
    tm->StartAutoBatle(mine, foe);
    EXPECT_TRUE(mine->UnitsList.empty());
    EXPECT_EQ(tm->Parts().TextCasusEndBattle->text, "Defeat");
    EXPECT_TRUE(Logged("AttaclStr: 3   DefStr:3"));
    EXPECT_TRUE(tm->Units().empty());  // nothing deployed
}

TEST_F(EndTest, AutomaticLossesFollowTheSurplusAndTheDraw) {
    // Winner strength 10 of 10 soldiers against 4: q = 6, so 5 or 6 survive.
    std::set<size_t> seen;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        BuildBattle(Two(std::vector<int>(10, 0), std::vector<int>(4, 0)));
        engine->Rng().Seed(seed);
        mine = ArmyIn("Middle");
        foe = ArmyIn("Eastmark");
        const auto f = tm->PredictAutoBattle(mine, foe);
        tm->StartAutoBatle(mine, foe);
        EXPECT_EQ(tm->Parts().TextCasusEndBattle->text, "Victory");
        EXPECT_TRUE(foe->UnitsList.empty());
        seen.insert(mine->UnitsList.size());
        EXPECT_TRUE(f.attackerWins);
        EXPECT_EQ(f.survivorsMin, 5);
        EXPECT_EQ(f.survivorsMax, 6);
        EXPECT_GE(mine->UnitsList.size(), 5u);
        EXPECT_LE(mine->UnitsList.size(), 6u);
        TearDown();
    }
    // Without this, a resolution that ignored the draw and kept 6 every time would pass.
    EXPECT_TRUE(seen.count(5));
}

TEST_F(EndTest, AutomaticResolutionAlwaysKeepsTheWinnersLord) {
    // The lord first, so the draw (never the last entry) can take it.
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        BuildBattle(Two({3, 0, 0, 0, 0, 0}, {0, 0, 0, 0}));
        engine->Rng().Seed(seed);
        mine = ArmyIn("Middle");
        mine->LordGlobal = &lm->CreateLord(1);
        foe = ArmyIn("Eastmark");
        tm->StartAutoBatle(mine, foe);
        // Exactly one: the lord is neither lost nor entered twice.
        EXPECT_EQ(std::count(mine->UnitsList.begin(), mine->UnitsList.end(), 3), 1);
        // Four losers at 1.75 each give 7; counting them after their list was emptied would give
        // 0.
        EXPECT_FLOAT_EQ(tm->Lords().MyLordExpEarned, 1.75f * 4);  // the loser as it stood
        TearDown();
    }
}

}  // namespace
}  // namespace battle::test
