// The per-player tech records: initialisation, the shared bonus lists, the table operations,
// the computer players' countdown and the restore after loading.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tech/tech_json.h"
#include "tech_fixture.h"

namespace tech::test {
namespace {

using ::testing::ElementsAre;

// Adds nothing to TechTest: the empty class gives these tests a suite name of their own, while
// Build, R, S, sm, money and player come with the shared fixture.
class Records : public TechTest {};

TEST_F(Records, EveryPlayerIndexIsInitialisedAndKeepsItsCountdown) {
    Build();
    ASSERT_EQ(sm->ScriptableObjList.size(), 4u);  // players 0..3
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        SkillArr& r = R(p);
        ASSERT_EQ(r.SkillParamGrantList.size(), 4u);
        for (auto* list : r.SkillParamGrantList) EXPECT_EQ(*list, std::vector<float>(6, 0.0f));
        EXPECT_THAT(r.CostWarrior, ElementsAre(110, 100, 275, 900));
        ASSERT_EQ(r.PartsOfBodyGrantDict.size(), 4u);
        for (auto& d : r.PartsOfBodyGrantDict) EXPECT_TRUE(d.empty());
        EXPECT_EQ(r.Formation, 0);
        EXPECT_EQ(r.TechLevel + r.EnemySoldierDead + r.MySoldierDead + r.MoneyAccumulated + r.WarriorEmployee + r.NumBattles, 0);
        EXPECT_EQ(r.QueueSkillnotStudies, sm->QueueAISkill);
        // One display line for each type and parameter: 4 types times 6 parameters make 24.
        EXPECT_EQ(r.VisualisatParam.size(), 24u);
    }
    EXPECT_EQ(R(2).WaitNextTechLevel, 3);  // configured per player
    EXPECT_EQ(R(3).WaitNextTechLevel, 1);
}

TEST_F(Records, BonusListsAreSharedNotCopied) {
    Build();
    SkillArr& r = R(1);
    // Writes through the named list and reads through the pointer table, then the other way round.
    // Index 1 is the archers' list and 3 the lord's. Were either side a copy, a bonus added by one
    // route would be missed by code that reads the other.
    r.SkillParamArc[0] += 2;
    EXPECT_EQ((*r.SkillParamGrantList[1])[0], 2);
    (*r.SkillParamGrantList[3])[4] = 5;
    EXPECT_EQ(r.SkillParamLord[4], 5);
    EXPECT_EQ(r.SkillParamGrantList[0], &r.SkillParamInf);
    EXPECT_EQ(r.SkillParamGrantList[2], &r.SkillParamCav);
    // Re-initialising keeps the identity and empties the values.
    r.IniciaceLists(*sm);
    EXPECT_EQ(r.SkillParamGrantList[1], &r.SkillParamArc);
    EXPECT_EQ(r.SkillParamArc[0], 0);
}

TEST_F(Records, TableOperations) {
    Build();
    SkillArr& r = R(2);
    r.AddParam(2, {1, 0, 0, 0.5f, 0, 0});
    r.AddParam(2, {1, 0, 0, 0.5f, 0, 0});
    EXPECT_THAT(r.SkillParamCav, ElementsAre(2, 0, 0, 1, 0, 0));
    EXPECT_EQ(r.VisualisatParam[12], "[2]  2");
    EXPECT_EQ(r.VisualisatParam[15], "[2]  1");

    r.AdPartsOfBody(0, "Armor", 1);
    r.AdPartsOfBody(0, "Weapon", 2);
    r.AdPartsOfBody(0, "Armor", 2);  // replaces in place
    std::vector<PartsDict::Entry> entries(r.PartsOfBodyGrantDict[0].begin(), r.PartsOfBodyGrantDict[0].end());
    // The vectors are compared in order, so Armor must also keep its first place when its value
    // changes.
    EXPECT_EQ(entries, (std::vector<PartsDict::Entry>{{"Armor", 2}, {"Weapon", 2}}));
    EXPECT_THAT(r.VisualisatPartsOfBody, ElementsAre("[0]  Armor:2", "[0]  Weapon:2"));
    r.RemoveComponent(0, "Shield");  // absent: nothing changes
    EXPECT_EQ(r.PartsOfBodyGrantDict[0].size(), 2u);
    r.RemoveComponent(0, "Armor");
    EXPECT_THAT(r.VisualisatPartsOfBody, ElementsAre("[0]  Weapon:2"));

    // The amount comes first and the type second: 25 goes on the lord's starting 900.
    r.PlusCostWarrior(25, 3);
    EXPECT_EQ(r.CostWarrior[3], 925);
    r.AddMoneyAccumulator(40);
    r.AddEnemySoldier(3);
    r.AddMySoldier(2);
    r.EmployeSoldier();
    r.AddBattles();
    EXPECT_EQ(RecordToJson(r)["statistics"],
              (nlohmann::json{{"EnemySoldierDead", 3}, {"MySoldierDead", 2}, {"MoneyAccumulated", 40},
                              {"WarriorEmployee", 1}, {"NumBattles", 1}}));
}

TEST_F(Records, EmptyQueueLeavesTheCountdown) {
    Build();
    SkillArr& r = R(2);
    // With the countdown at 1 the next call would be the due one, so an unchanged 1 shows that an
    // empty queue stops the method before it counts down.
    r.QueueSkillnotStudies.clear();
    r.WaitNextTechLevel = 1;
    r.ToApplySkill();
    EXPECT_EQ(r.WaitNextTechLevel, 1);
    EXPECT_EQ(r.TechLevel, 0);
}

TEST_F(Records, CountdownAppliesTheHeadInTheThirdTurnAtAThirdOfItsPrice) {
    Build();
    player = 2;  // a computer player's turn
    SkillArr& r = R(2);
    ASSERT_EQ(r.WaitNextTechLevel, 3);
    // The study happens in the call that brings the countdown to zero: 3, 2, 1, then applied. A
    // record that starts at 1 therefore studies in its first call.
    r.ToApplySkill();
    r.ToApplySkill();
    EXPECT_EQ(r.TechLevel, 0);
    EXPECT_EQ(r.QueueSkillnotStudies.size(), 6u);
    r.ToApplySkill();  // the square: formation 1, Cost 120 -> 40 coins
    EXPECT_EQ(r.TechLevel, 1);
    EXPECT_EQ(r.Formation, 1);
    EXPECT_EQ(money[2], 1000 - 40);
    EXPECT_EQ(r.QueueSkillnotStudies.front(), S("inf_atk"));
    // The new wait is drawn at random, so only its range for level 1 can be checked; the log line
    // below is built from the number actually drawn.
    EXPECT_GE(r.WaitNextTechLevel, 2);
    EXPECT_LE(r.WaitNextTechLevel, 3);
    EXPECT_TRUE(Logged("Player: 2  [Name: Name of square]  [TechLevel: 1]   [CounterWait: " +
                       std::to_string(r.WaitNextTechLevel) + "]"));
    // Only the record of the player whose turn it is changed; the tree still shows the human's.
    EXPECT_EQ(R(1).TechLevel, 0);
    EXPECT_FALSE(S("square")->IsUpgrade);

    // The next one: infantry attack, its price raised for that player alone.
    r.WaitNextTechLevel = 1;
    r.ToApplySkill();
    EXPECT_EQ(r.SkillParamInf[0], 2);
    // The node adds 15 to the infantry price of 110. The human's record keeps 110, so prices
    // belong to each record and are not shared.
    EXPECT_EQ(r.CostWarrior[0], 125);
    EXPECT_EQ(R(1).CostWarrior[0], 110);
    EXPECT_EQ(money[2], 1000 - 40 - 33);  // 100 / 3
}

TEST_F(Records, ThirdOfThePriceDropsTheRemainder) {
    for (auto [cost, taken] : {std::pair{100, 33}, {250, 83}, {2, 0}}) {
        // A new build for each price brings back the full queue and player 3's countdown of 1, so
        // a single call studies the square at the head. A cost of 2 gives 2 / 3 = 0, a study that
        // takes no money.
        Build();
        player = 3;
        money[3] = 90;
        S("square")->Cost = cost;
        R(3).ToApplySkill();  // countdown 1
        EXPECT_EQ(money[3], 90 - taken) << cost;
    }
}

TEST_F(Records, AStudyThatIsDueWaitsUntilTheTreasuryPaysForIt) {
    Build();
    player = 3;
    money[3] = 32;
    S("square")->Cost = 100;  // 33 to pay
    SkillArr& r = R(3);
    const auto queue = r.QueueSkillnotStudies;
    // Two turns cover both ways of being short of money: the first brings the countdown from 1 to
    // 0, the second starts with it already at 0. It must neither go below zero nor be drawn anew,
    // or the study would lose its turn.
    for (int turn = 0; turn < 2; ++turn) {
        r.ToApplySkill();
        EXPECT_EQ(money[3], 32) << "never below what it has, turn " << turn;
        EXPECT_EQ(r.TechLevel, 0);
        EXPECT_EQ(r.QueueSkillnotStudies, queue);
        EXPECT_EQ(r.WaitNextTechLevel, 0) << "still due";
    }
    money[3] = 33;
    r.ToApplySkill();
    EXPECT_EQ(money[3], 0);
    EXPECT_EQ(r.TechLevel, 1);
    EXPECT_EQ(r.QueueSkillnotStudies.size(), queue.size() - 1);
}

TEST_F(Records, NewCountdownDependsOnTheTechLevelReached) {
    struct Case { int levelBefore, lo, hi; };
    // Each case gives the level before the study, which then raises it by one. Levels up to 3 wait
    // 2 to 3 turns, 4 to 12 wait 3 to 5, and 13 upwards 4 to 8; the cases sit on both sides of
    // each border.
    for (Case c : {Case{2, 2, 3}, {3, 3, 5}, {11, 3, 5}, {12, 4, 8}, {20, 4, 8}}) {
        Build();
        player = 3;
        money[3] = 1000000;
        std::set<int> seen;
        // Both ends of the range have to turn up, hence the many draws. If five outcomes are
        // equally likely, 60 draws miss a given end with a chance of 0.8^60, below two in a
        // million.
        for (int i = 0; i < 60; ++i) {
            SkillArr& r = R(3);
            r.TechLevel = c.levelBefore;
            r.WaitNextTechLevel = 1;
            r.QueueSkillnotStudies = {S("cav_def")};
            r.ToApplySkill();
            seen.insert(r.WaitNextTechLevel);
        }
        EXPECT_EQ(*seen.begin(), c.lo) << "level " << c.levelBefore + 1;
        EXPECT_EQ(*seen.rbegin(), c.hi) << "level " << c.levelBefore + 1;
    }
}

TEST_F(Records, LoadRestoresTheQueueTailLevelAndCountdown) {
    Build();
    SkillArr& r = R(2);
    // The arguments are the queue length to keep, the level and the countdown. Studies leave from
    // the head, so what remains of six after loading is the last two.
    r.SetLoadTechLevelQueueAndWait(2, 5, 3);
    EXPECT_EQ(r.QueueSkillnotStudies, (std::vector<Skill*>{S("cav_def"), S("phalanx")}));
    EXPECT_EQ(r.TechLevel, 5);
    EXPECT_EQ(r.WaitNextTechLevel, 3);
    r.SetLoadTechLevelQueueAndWait(4, 5, 3);  // shorter already: unchanged
    EXPECT_EQ(r.QueueSkillnotStudies.size(), 2u);
}

TEST_F(Records, RecordsOutliveTheSceneAndAreReinitialisedByTheNext) {
    Build();
    // Both values differ from the fresh ones, 0 for the level and 3 for this player's wait, so the
    // checks below can tell a reset from a value that was kept.
    R(1).TechLevel = 7;
    R(2).WaitNextTechLevel = 9;
    SkillArr* before = &R(2);
    auto& s = engine->NewScene("_Scene_0");
    auto& canvas = s.CreateObject("Canvas");
    canvas.AddComponent<platform::Canvas>();
    auto& area = s.CreateObject("Area", &canvas);
    BuildTechScene(s, FixtureData(), area, area, 4);
    Frames(1);
    auto* next = engine->CurrentScene()->FindObjectOfType<SkillManager>();
    ASSERT_NE(next, nullptr);
    ASSERT_EQ(next->ScriptableObjList.size(), 4u);
    EXPECT_EQ(next->ScriptableObjList[2], before);        // the same record
    EXPECT_EQ(next->ScriptableObjList[1]->TechLevel, 0);  // re-initialised
    EXPECT_EQ(next->ScriptableObjList[2]->WaitNextTechLevel, 9);  // but the countdown stays
    // The queue must hold the new scene's skills; pointers left from the previous scene would not
    // compare equal.
    EXPECT_EQ(next->ScriptableObjList[2]->QueueSkillnotStudies, next->QueueAISkill);
}

}  // namespace
}  // namespace tech::test
