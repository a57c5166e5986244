// The results panel: titles, totals and the per-type boxes of the winner (survivors and dead) and
// of the loser (all dead), for fought and automatic battles; its OK to the map or the perks menu.
#include <gtest/gtest.h>

#include "battle/end_battle_menu.h"
#include "battle/ui_fixture.h"
#include "campaign/army.h"

namespace battle::test {
namespace {

using campaign::Army;
using nlohmann::json;

class ResultsTest : public UiTest {
protected:
    void BuildResults(const campaign::test::Options& opt) { BuildUi(opt); }
    // One side's boxes as shown: type, survivors, dead.
    static json Boxes(std::initializer_list<std::array<int, 3>> rows) {
        json b = json::array();
        for (const auto& r : rows)
            b.push_back({{"type", r[0]}, {"alive", std::to_string(r[1])}, {"dead", std::to_string(r[2])}});
        return b;
    }
    // The panel for a battle whose armies opened with `primalA` / `primalD` and ended as they are.
    json Open(Army* attack, Army* defence, std::vector<int> primalA, std::vector<int> primalD) {
        tm->EditOutcome().PrimalArmyAttackList = std::move(primalA);
        tm->EditOutcome().PrimalArmyDefenceList = std::move(primalD);
        results->SetEndBattleMenu(attack, defence);
        return EndBattleMenuToJson(scene());
    }
};

TEST_F(ResultsTest, WinnerShowsSurvivorsAndDeadPerTypeAndTheLoserAllDead) {
    BuildResults(With({{1, "Middle", {0, 0, 0, 0, 1, 1}}, {2, "Eastmark", {}}}));
    Army* mine = ArmyIn("Middle");
    Army* enemy = ArmyIn("Eastmark");
    // The human attacker kept 6 of 10: 4 infantry of 6, 2 archers of 4; the enemy brought four
    // types, all lost.
    tm->EditOutcome().MyArmyWon = true;
    tm->Parts().TextCasusEndBattle->text = "Victory - territory capture";
    const json r = Open(mine, enemy, {0, 0, 1, 0, 1, 0, 1, 0, 0, 1}, {2, 0, 3, 1, 0});
    ASSERT_FALSE(r.is_null());
    EXPECT_EQ(r["result"], "Victory");
    EXPECT_EQ(r["cause"], "Territory captured");
    EXPECT_EQ(r["attacker"]["title"], "Your Army");
    EXPECT_EQ(r["attacker"]["total"], "6");
    EXPECT_EQ(r["attacker"]["boxes"], Boxes({{0, 4, 2}, {1, 2, 2}}));
    EXPECT_EQ(r["defender"]["title"], "Enemy Army");
    EXPECT_EQ(r["defender"]["total"], "0");
    EXPECT_EQ(r["defender"]["boxes"], Boxes({{0, 0, 2}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}}));  // all four
    EXPECT_EQ(results->ShieldImg1->color, gm->PlayerColor[1]);
    EXPECT_EQ(results->ShieldImg2->color, gm->PlayerColor[2]);
    EXPECT_FALSE(tm->Lords().IsMyLordOnField || tm->Lords().IsEnemyLordOnField);
}

TEST_F(ResultsTest, HumanDefenderLosesAndAWinnersLostTypeAndItsLordShow) {
    BuildResults(With({{2, "Eastmark", {0, 3}}, {1, "Middle", {}}}));
    Army* enemy = ArmyIn("Eastmark");
    Army* mine = ArmyIn("Middle");
    // The attacker lost its archer and one infantryman; its lord was taken off by the automatic
    // draw and put back at the end of its list.
    tm->EditOutcome().MyArmyWon = false;
    tm->Parts().TextCasusEndBattle->text = "Your army is defeated";
    const json r = Open(enemy, mine, {3, 0, 0, 1}, {0, 2});
    EXPECT_EQ(r["result"], "Defeat");
    EXPECT_EQ(r["cause"], "Your army is defeated");
    EXPECT_EQ(r["attacker"]["title"], "Enemy Army");
    EXPECT_EQ(r["attacker"]["total"], "2");
    EXPECT_EQ(r["attacker"]["boxes"], Boxes({{0, 1, 1}, {1, 0, 1}, {3, 1, 0}}));
    EXPECT_EQ(r["defender"]["title"], "Your Army");
    EXPECT_EQ(r["defender"]["total"], "0");
    EXPECT_EQ(r["defender"]["boxes"], Boxes({{0, 0, 1}, {2, 0, 1}}));
    EXPECT_FALSE(results->ListAttackBox[3]->ActiveSelf());
}

TEST_F(ResultsTest, OkOpensThePerksMenuWhenTheHumanLordLivedElseItGoesToTheMap) {
    BuildResults(With({{1, "Middle", {0, 0}}, {2, "Eastmark", {}}}));
    int perks = 0;
    results->StartPerksMenu = [&] { ++perks; };
    tm->EditOutcome().IsMyLordLiveAfterBattle = true;
    Open(ArmyIn("Middle"), ArmyIn("Eastmark"), {0, 0}, {0});
    results->OkButton->Click();
    EXPECT_EQ(perks, 1);
    EXPECT_FALSE(results->IsShown());
    EXPECT_TRUE(results->LiveArmy.empty() && results->DieArmy.empty());
    EXPECT_TRUE(EndBattleMenuToJson(scene()).is_null());
}

TEST_F(ResultsTest, AnAutomaticBattleEndsOnThePanelWithTheArmiesNumbersAndOkAppliesTheOutcome) {
    BuildResults(With({{1, "Middle", {0, 0, 0, 0, 1, 2}}, {2, "Eastmark", {0, 0, 0}}}));
    Army* mine = ArmyIn("Middle");
    const uint64_t enemyId = ArmyIn("Eastmark")->gameObject().Id();
    March(mine, "Eastmark");
    ASSERT_TRUE(menu->IsOpen());
    menu->AutoButton->Click();
    // At once, over the encounter's field without its deployment interface: never a bare screen.
    ASSERT_TRUE(results->IsShown());
    EXPECT_TRUE(tm->Parts().BattleField->ActiveSelf());
    EXPECT_FALSE(tm->Parts().BattleCanvas->ActiveSelf());
    // The panel's numbers are the army's.
    std::map<int, int> kept;
    for (int t : mine->UnitsList) ++kept[t];
    const json r = BattleToJson(scene())["results"];
    EXPECT_EQ(r["attacker"]["total"], std::to_string(mine->UnitsList.size()));
    const std::map<int, int> brought{{0, 4}, {1, 1}, {2, 1}};
    ASSERT_EQ(r["attacker"]["boxes"].size(), brought.size());
    for (const auto& b : r["attacker"]["boxes"]) {
        const int t = b["type"];
        EXPECT_EQ(b["alive"], std::to_string(kept[t])) << t;
        EXPECT_EQ(b["dead"], std::to_string(brought.at(t) - kept[t])) << t;
    }
    EXPECT_EQ(r["defender"]["boxes"], Boxes({{0, 0, 3}}));
    EXPECT_EQ(r["result"], "Victory");
    EXPECT_EQ(r["cause"], "Resolved automatically");

    results->OkButton->Click();
    engine->Frame();
    EXPECT_FALSE(tm->Parts().BattleField->ActiveSelf());
    EXPECT_FALSE(Alive(enemyId));
    EXPECT_EQ(ArmyIn("Eastmark"), mine);
    EXPECT_FALSE(menu->IsPending());
}

}  // namespace
}  // namespace battle::test
