// The pre-battle menu: an encounter with the human player opens it and holds the turn; the
// automatic resolution through it ends on the results panel, whose OK applies the outcome.
#include <gtest/gtest.h>

#include "battle/ui_fixture.h"

namespace battle::test {
namespace {

using campaign::Army;
using campaign::test::Options;

// Follows one encounter through all its stages: arrival opens the menu, the automatic button
// starts the resolution, the results panel shows it, and OK changes the map. The flag
// IsBattleWithPlayer stays up from the opening until OK, and the turn cannot pass while the menu
// is open.
TEST_F(UiTest, HumanAttackOpensTheMenuAndTheAutomaticResolutionTakesTheProvince) {
    // North keeps a computer province, so the campaign goes on after the battle.
    BuildUi(With({{1, "Middle", {0, 0, 0, 0, 1, 2}}, {2, "Eastmark", {0, 0, 0}}, {3, "North", {0}}}));
    Army* mine = ArmyIn("Middle");
    // The id is kept instead of the pointer because OK destroys the army; the id can still be
    // asked about afterwards.
    const uint64_t enemyId = ArmyIn("Eastmark")->gameObject().Id();
    March(mine, "Eastmark");

    ASSERT_TRUE(menu->IsOpen());
    EXPECT_TRUE(ai->IsBattleWithPlayer);
    EXPECT_EQ(Text(menu->TextTytle1), "Attack: Your Army");
    EXPECT_EQ(Text(menu->TextTytle2), "Defence: Enemy Army");
    EXPECT_EQ(Text(menu->TextTotalStrnght1), "6");
    EXPECT_EQ(Text(menu->TextShield2), "3");
    EXPECT_EQ(menu->ShieldColor1->color, gm->PlayerColor[1]);
    EXPECT_EQ(menu->ShieldColor2->color, gm->PlayerColor[2]);
    int type = -1;
    // Four soldiers of type 0 share the first box, and types 1 and 2 have one each. MenuBox gives
    // -1 for a hidden box, so a box that is not shown cannot be mistaken for one showing 0.
    EXPECT_EQ(MenuBox(menu->ListAttackBox, 0, &type), 4);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(MenuBox(menu->ListAttackBox, 2, &type), 1);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(MenuBox(menu->ListAttackBox, 3), -1) << "three types, the fourth box hidden";
    EXPECT_EQ(MenuBox(menu->ListDefencekBox, 1), -1);
    // Strength 6 against 3: three soldiers' margin, 2 or 3 of them kept.
    const auto f = menu->Forecast();
    EXPECT_TRUE(f.attackerWins);
    EXPECT_EQ(f.survivorsMin, 2);
    EXPECT_EQ(f.survivorsMax, 3);
    EXPECT_NE(Text(menu->TextForecast).find("Your Army wins, keeping 2 to 3 of 6"), std::string::npos)
        << Text(menu->TextForecast);

    gm->EndTurn();
    EXPECT_EQ(gm->Player, 1) << "no turn passes while the encounter is open";

    menu->AutoButton->Click();
    EXPECT_FALSE(menu->IsOpen());
    RunToResults();
    ASSERT_TRUE(results->IsShown());
    // The number kept may be 2 or 3, so it is read from the army after the resolution and the
    // panel is checked against it: with 2 kept, the total is 2 and the dead add up to 4.
    const int kept = static_cast<int>(mine->UnitsList.size());
    EXPECT_GE(kept, f.survivorsMin);
    EXPECT_LE(kept, f.survivorsMax);
    EXPECT_EQ(Text(tm->Parts().TextCasusEndBattle), "Victory");
    const auto r = Results();
    EXPECT_EQ(r["attacker"]["title"], "Your Army");
    EXPECT_EQ(r["attacker"]["total"], std::to_string(kept));
    EXPECT_EQ(Sum(r["attacker"], "dead"), 6 - kept);
    EXPECT_EQ(r["defender"]["total"], "0");
    EXPECT_EQ(Sum(r["defender"], "dead"), 3);
    EXPECT_TRUE(ai->IsBattleWithPlayer) << "held until the map is handed back";

    results->OkButton->Click();
    // The outcome is applied by the click; the frame lets the destruction finish before Alive() is
    // asked.
    engine->Frame();
    EXPECT_FALSE(Alive(enemyId));
    EXPECT_EQ(ArmyIn("Eastmark"), mine);
    EXPECT_EQ(mine->MyProvince, P("Eastmark"));
    EXPECT_EQ(P("Eastmark")->PlayerOwn, 1);
    EXPECT_FALSE(ai->IsBattleWithPlayer);
    EXPECT_TRUE(gm->Parts().GlobalMap->ActiveSelf());
    gm->EndTurn();
    EXPECT_EQ(gm->Player, 2) << "the turn goes on after the encounter";
}

TEST_F(UiTest, ComputerAttackDuringItsTurnIsHeldUntilTheMapIsHandedBack) {
    BuildUi(With({{1, "Middle", {0, 0, 0, 0}}, {2, "Eastmark", {0, 0}}}));
    // Set before the turn passes to the computer, because the test marches the enemy army itself.
    ai->Passive = true;
    Army* mine = ArmyIn("Middle");
    Army* enemy = ArmyIn("Eastmark");
    gm->EndTurn();
    ASSERT_EQ(gm->Player, 2);
    March(enemy, "Middle");

    ASSERT_TRUE(menu->IsOpen());
    EXPECT_EQ(Text(menu->TextTytle1), "Attack: Enemy Army");
    EXPECT_EQ(Text(menu->TextTytle2), "Defence: Your Army");
    // The frames give the computer turn time to end, which it must not do while the menu waits for
    // an answer.
    Frames(300);
    EXPECT_EQ(gm->Player, 2) << "the computer turn waits for the encounter";

    menu->AutoButton->Click();
    RunToResults();
    ASSERT_TRUE(results->IsShown());
    Frames(120);
    EXPECT_EQ(gm->Player, 2) << "and for the results panel's OK";
    const auto r = Results();
    EXPECT_EQ(r["attacker"]["title"], "Enemy Army");
    EXPECT_EQ(r["attacker"]["total"], "0");
    EXPECT_EQ(r["defender"]["title"], "Your Army");
    EXPECT_EQ(r["defender"]["total"], std::to_string(mine->UnitsList.size()));
    // The cause is worded from the human's side: he defended and won, so it says Victory although
    // the attacker lost.
    EXPECT_EQ(Text(tm->Parts().TextCasusEndBattle), "Victory");
    // Read before OK, since the army behind the pointer is gone after it.
    const uint64_t enemyId = enemy->gameObject().Id();
    results->OkButton->Click();
    engine->Frame();
    EXPECT_FALSE(Alive(enemyId));
    EXPECT_EQ(ArmyIn("Middle"), mine);
    EXPECT_EQ(P("Middle")->PlayerOwn, 1);
    // The turn may take some frames to finish, so the loop waits for the change but stops after
    // 600 frames, and a turn that never ends fails the check instead of hanging.
    for (int i = 0; i < 600 && gm->Player == 2; ++i) engine->Frame();
    EXPECT_NE(gm->Player, 2) << "the computer turn is released";
}

// Tests the hand-back without fighting: the compositions are written over while the menu is open,
// and ManualBattleEnd is called as if a battle had left them so. The larger army stays, and the
// province changes owner only when the attacker holds it.
TEST_F(UiTest, TheHandBackDestroysTheLoserAndAWinningAttackerTakesTheProvince) {
    struct Case {
        std::vector<int> attacker, defender;  // compositions after the battle
        bool attackerHolds;
        bool defenderStays;
    };
    const Case cases[] = {
        {{}, {}, false, false},         // both emptied: neither stays, the province keeps its owner
        {{0, 0}, {0, 0}, false, true},  // a tie goes to the defender
        {{0, 0, 1}, {}, true, false},
        {{}, {2}, false, true},
    };
    for (const auto& c : cases) {
        BuildUi(With({{1, "Middle", {0, 0, 0}}, {2, "Eastmark", {0}}}));
        Army* a = ArmyIn("Middle");
        Army* d = ArmyIn("Eastmark");
        March(a, "Eastmark");
        ASSERT_TRUE(menu->IsOpen());
        a->UnitsList = c.attacker;
        d->UnitsList = c.defender;
        // Ids and the expected holder are taken before the hand-back, because one or both armies
        // are destroyed by it. The holder is null when neither stays.
        const uint64_t aId = a->gameObject().Id(), dId = d->gameObject().Id();
        Army* holder = c.attackerHolds ? a : c.defenderStays ? d : nullptr;
        menu->ManualBattleEnd(a, d);
        engine->Frame();
        EXPECT_FALSE(menu->IsOpen());
        EXPECT_EQ(Alive(aId), c.attackerHolds) << c.attacker.size() << " vs " << c.defender.size();
        EXPECT_EQ(Alive(dId), c.defenderStays);
        EXPECT_EQ(ArmyIn("Eastmark"), holder);
        EXPECT_EQ(P("Eastmark")->PlayerOwn, c.attackerHolds ? 1 : 2);
    }
}

// A margin under one soldier: the forecast, the results and the map agree that the announced
// winner holds the field, with one soldier, and the beaten army is gone.
TEST_F(UiTest, TheWinnerOfANarrowAutomaticBattleHoldsTheFieldWithOneSoldier) {
    // Two ways to a margin below one soldier: the human attacks with 6 against 5, or the computer
    // attacks with 10 against 10 and wins through one tech level. Either way the attacker is
    // announced as winner and keeps exactly one.
    struct Case {
        const char* what;
        int mine, enemy, enemyTechLevel;
        bool humanAttacks;
    };
    const Case cases[] = {
        {"6 attacking 5", 6, 5, 0, true},
        {"10 with one skill attacking 10", 10, 10, 1, false},
    };
    for (const auto& c : cases) {
        // The round brackets matter: std::vector<int>(6, 0) is six soldiers of type 0, while
        // braces would make a list of the two numbers 6 and 0.
        BuildUi(With({{1, "Middle", std::vector<int>(c.mine, 0)},
                      {2, "Eastmark", std::vector<int>(c.enemy, 0)},
                      {3, "North", {0}}}));
        // In the second case the human loses Middle. With Westmark as well he still owns a
        // province, and North does the same for the computer when it loses Eastmark.
        P("Westmark")->PlayerOwn = 1;  // the campaign goes on either way
        // Set before the march, so that the forecast made on arrival already counts it.
        gm->TechRecord(2)->TechLevel = c.enemyTechLevel;
        Army* attacker = ArmyIn(c.humanAttacks ? "Middle" : "Eastmark");
        const uint64_t defenderId = ArmyIn(c.humanAttacks ? "Eastmark" : "Middle")->gameObject().Id();
        const std::string target = c.humanAttacks ? "Eastmark" : "Middle";
        if (!c.humanAttacks) {
            ai->Passive = true;
            gm->EndTurn();
        }
        March(attacker, target);
        ASSERT_TRUE(menu->IsOpen()) << c.what;
        const auto f = menu->Forecast();
        EXPECT_TRUE(f.attackerWins) << c.what;
        EXPECT_EQ(f.survivorsMin, 1) << c.what;
        EXPECT_EQ(f.survivorsMax, 1) << c.what;
        EXPECT_NE(Text(menu->TextForecast).find("keeping 1 of " + std::to_string(f.winnerCount)), std::string::npos)
            << Text(menu->TextForecast);

        menu->AutoButton->Click();
        RunToResults();
        ASSERT_TRUE(results->IsShown()) << c.what;
        // The attacker wins in both cases, but the text speaks to the human, so the computer's win
        // reads Defeat.
        EXPECT_EQ(Text(tm->Parts().TextCasusEndBattle), c.humanAttacks ? "Victory" : "Defeat") << c.what;
        EXPECT_EQ(Results()["attacker"]["total"], "1") << c.what;
        results->OkButton->Click();
        engine->Frame();
        EXPECT_FALSE(Alive(defenderId)) << c.what;
        EXPECT_EQ(ArmyIn(target), attacker) << c.what;
        EXPECT_EQ(attacker->UnitsList.size(), 1u) << c.what;
        EXPECT_EQ(P(target)->PlayerOwn, attacker->PlayerOwn) << c.what;
        // No army may stay on the map without soldiers, whichever side it belongs to.
        for (auto* a : scene().FindObjectsOfType<Army>()) EXPECT_FALSE(a->UnitsList.empty()) << c.what;
        TearDown();
    }
}

// No third army is placed here, so Eastmark is the computer's last province. The end of the
// campaign is checked right after the click, with no frame between, so OK must bring it about
// itself.
TEST_F(UiTest, WinningTheLastComputerProvinceEndsTheCampaignInVictory) {
    BuildUi(With({{1, "Middle", {0, 0, 0, 0, 0, 0}}, {2, "Eastmark", {0}}}));
    March(ArmyIn("Middle"), "Eastmark");
    menu->AutoButton->Click();
    RunToResults();
    results->OkButton->Click();
    EXPECT_TRUE(gm->IsGameOver);
    EXPECT_TRUE(Logged("GameOver win"));
}

// Runs the same defeat twice. With Middle alone its loss ends the campaign; with Westmark also
// owned by the human the game goes on and the battle flag is released.
TEST_F(UiTest, LosingTheLastProvinceEndsTheCampaignInDefeat) {
    for (bool holdsAnother : {false, true}) {
        BuildUi(With({{1, "Middle", {0}}, {2, "Eastmark", {0, 0, 0, 0, 0}}}));
        if (holdsAnother) P("Westmark")->PlayerOwn = 1;
        ai->Passive = true;
        gm->EndTurn();
        March(ArmyIn("Eastmark"), "Middle");
        menu->AutoButton->Click();
        RunToResults();
        EXPECT_EQ(Text(tm->Parts().TextCasusEndBattle), "Defeat");
        results->OkButton->Click();
        EXPECT_EQ(P("Middle")->PlayerOwn, 2);
        EXPECT_EQ(gm->IsGameOver, !holdsAnother) << holdsAnother;
        EXPECT_EQ(Logged("GameOver defeat"), !holdsAnother) << holdsAnother;
        EXPECT_EQ(ai->IsBattleWithPlayer, !holdsAnother) << "a lost campaign holds the computer turns";
        TearDown();
    }
}

// Two enemy armies reach Middle in the same turn. The first takes the menu and the second waits in
// a queue. Five defenders beat the first army of one, so there is still an army to attack when the
// second encounter opens after OK.
TEST_F(UiTest, ASecondEncounterWaitsForTheFirstAndHoldsTheTurnAgain) {
    BuildUi(With({{1, "Middle", {0, 0, 0, 0, 0}}, {2, "Eastmark", {0}}, {2, "North", {0}}}));
    ai->Passive = true;
    gm->EndTurn();
    Army* first = ArmyIn("Eastmark");
    Army* second = ArmyIn("North");
    first->PuskMove(P("Middle")->CenterPosition());
    second->PuskMove(P("Middle")->CenterPosition());
    MarchOut(first);
    MarchOut(second);
    ASSERT_TRUE(menu->IsOpen());
    EXPECT_EQ(menu->ArmAttack, first);
    EXPECT_EQ(menu->Waiting(), 1u);

    menu->AutoButton->Click();
    RunToResults();
    results->OkButton->Click();
    engine->Frame();
    ASSERT_TRUE(menu->IsOpen()) << "the waiting encounter opens";
    EXPECT_EQ(menu->ArmAttack, second);
    EXPECT_TRUE(ai->IsBattleWithPlayer);
    // The turn must not slip away between the two encounters: the second holds it just as the
    // first did.
    Frames(120);
    EXPECT_EQ(gm->Player, 2);
}

// Checks the forecast rule on plain numbers, without a scene. The range belongs to whichever side
// wins, and it never goes below one soldier, even on a tie.
TEST(AutoPrediction, SameRuleAsTheResolution) {
    struct Case {
        float a, d;
        int na, nd;
        bool lordA, lordD;
        bool attackerWins;
        int min, max;
    };
    // Rows one and four mirror the strengths, 10 against 4 and 4 against 10, and both give 5 to 6.
    // Rows one and five differ only in the attacker's lord: the lower bound stays 5 and the upper
    // rises from 6 to 7, as he may return on top of those kept. The result cannot exceed the army
    // itself, so 8 against 0 with four soldiers stops at 4.
    const Case cases[] = {
        {10, 4, 10, 8, false, false, true, 5, 6},  // q = 6: floor(6u) is 5, or 6 when u is 1
        {5, 5, 5, 5, false, false, false, 1, 1},   // a tie goes to the defender, who keeps one
        {6, 5, 6, 5, false, false, true, 1, 1},    // a margin under one soldier still keeps one
        {4, 10, 4, 10, false, false, false, 5, 6},
        {10, 4, 10, 8, true, false, true, 5, 7},   // the lord comes back when the draw took him
        {20, 1, 4, 1, true, false, true, 2, 4},
        {8, 0, 4, 1, true, false, true, 3, 4},     // at best everyone is kept: nobody to bring back
        {3, 2.9f, 3, 3, true, false, true, 1, 2},  // one kept; the lord may come back beside him
    };
    for (const auto& c : cases) {
        const auto p = campaign::PredictAuto(c.a, c.d, c.na, c.nd, c.lordA, c.lordD);
        EXPECT_EQ(p.attackerWins, c.attackerWins) << c.a << " vs " << c.d;
        EXPECT_EQ(p.survivorsMin, c.min) << c.a << " vs " << c.d;
        EXPECT_EQ(p.survivorsMax, c.max) << c.a << " vs " << c.d;
    }
}

}  // namespace
}  // namespace battle::test
