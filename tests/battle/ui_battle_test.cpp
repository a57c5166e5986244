// Fought battles from the pre-battle menu to the map: the player's soldiers go out through the
// boxes and the row arrows, the battle ends by annihilation, by the territory bar or in defeat,
// and the results panel's OK applies the outcome.
#include <gtest/gtest.h>

#include "battle/ui_fixture.h"

namespace battle::test {
namespace {

using campaign::Army;

class FoughtTest : public UiTest {
protected:
    // The human army in Middle marches on the enemy in Eastmark and takes the battle.
    void FightFromMenu(std::vector<int> mine, std::vector<int> enemy) {
        // North keeps a computer province, so the campaign goes on after the battle.
        BuildUi(With({{1, "Middle", std::move(mine)}, {2, "Eastmark", std::move(enemy)}, {3, "North", {0}}}));
        sm->ScriptableObjList[1]->NumBattles = 1;  // past the first battle's tutorial
        attacker = ArmyIn("Middle");
        defenderId = ArmyIn("Eastmark")->gameObject().Id();
        March(attacker, "Eastmark");
        ASSERT_TRUE(menu->IsOpen());
        menu->BattleButton->Click();
        ASSERT_EQ(tm->Phase, BattlePhase::Fought);
    }
    // Frames until the results panel shows; every half second `send` may press arrows.
    template <class Send>
    void FightOn(Send send, int maxSeconds = 240) {
        for (int f = 0; f < maxSeconds * 60 && !results->IsShown(); ++f) {
            if (f % 30 == 0 && !tm->IsEndBattle) send();
            engine->Frame();
        }
        ASSERT_TRUE(results->IsShown()) << "the battle did not end";
    }
    // The row of the enemy's first soldier on the field, or -1.
    int EnemyRow() const {
        for (int r = 0; r < 5; ++r)
            if (tm->Counts().LevelAmountEnemyArmy[r] > 0) return r;
        return -1;
    }
    Army* attacker = nullptr;
    uint64_t defenderId = 0;
};

TEST_F(FoughtTest, WonByAnnihilationTheAttackerTakesTheProvince) {
    FightFromMenu({2, 2, 2, 2}, {0});
    FightOn([&] {
        const int r = EnemyRow();
        if (r >= 0) ArrowOf(r)->Press();
    });
    EXPECT_EQ(Text(tm->Parts().TextCasusEndBattle), "Enemy army defeated");
    const auto r = Results();
    EXPECT_EQ(r["defender"]["total"], "0");
    EXPECT_EQ(Sum(r["defender"], "dead"), 1);
    const int kept = static_cast<int>(attacker->UnitsList.size());
    EXPECT_EQ(r["attacker"]["total"], std::to_string(kept));
    EXPECT_EQ(Sum(r["attacker"], "alive"), kept);
    results->OkButton->Click();
    engine->Frame();
    EXPECT_FALSE(Alive(defenderId));
    EXPECT_EQ(ArmyIn("Eastmark"), attacker);
    EXPECT_EQ(P("Eastmark")->PlayerOwn, 1);
    EXPECT_TRUE(gm->Parts().GlobalMap->ActiveSelf());
    EXPECT_FALSE(tm->Parts().BattleField->ActiveSelf());
    EXPECT_FALSE(ai->IsBattleWithPlayer);
}

TEST_F(FoughtTest, WonByTheTerritoryBarSoldiersComeBackAndGoAgain) {
    FightFromMenu({0, 0, 0}, {0, 0});
    // The enemy holds its soldiers back: nobody meets ours, they walk over the far edge.
    tm->EditParts().EnemyMoraleThreshold = 1000;
    int sent = 0;
    FightOn([&] {
        for (int r = 0; r < 5; ++r)
            if (Box(0)->Value > 0 && !Box(0)->IsGlass && ArrowOf(r)->IsShown()) {
                const int before = tm->SummArmy(tm->Counts().LevelAmountMyArmy);
                ArrowOf(r)->Press();
                sent += tm->SummArmy(tm->Counts().LevelAmountMyArmy) - before;
            }
    });
    EXPECT_EQ(Text(tm->Parts().TextCasusEndBattle), "Victory - territory capture");
    EXPECT_EQ(tm->Hooks().TerritoryValue(), 24);
    EXPECT_GE(sent, 12) << "three soldiers crossed again and again";
    results->OkButton->Click();
    engine->Frame();
    EXPECT_EQ(ArmyIn("Eastmark"), attacker);
    EXPECT_EQ(attacker->UnitsList.size(), 3u) << "nobody fell";
}

TEST_F(FoughtTest, LostTheAttackerIsDestroyedAndTheDefenderHolds) {
    FightFromMenu({0}, {2, 2, 2, 2, 2});
    const uint64_t attackerId = attacker->gameObject().Id();
    FightOn([&] { ArrowOf(2)->Press(); });
    const std::string cause = Text(tm->Parts().TextCasusEndBattle);
    EXPECT_TRUE(cause == "Your army is defeated" || cause == "Defeat - territory capture") << cause;
    const auto r = Results();
    EXPECT_EQ(r["attacker"]["total"], "0");
    EXPECT_EQ(Sum(r["attacker"], "dead"), 1);
    EXPECT_NE(r["defender"]["total"], "0");
    results->OkButton->Click();
    engine->Frame();
    EXPECT_FALSE(Alive(attackerId));
    EXPECT_TRUE(Alive(defenderId));
    EXPECT_EQ(P("Eastmark")->PlayerOwn, 2);
    EXPECT_EQ(P("Middle")->PlayerOwn, 1) << "the home province stays, without an army";
}

TEST_F(FoughtTest, TheSameSeedAndPressesGiveTheSameBattle) {
    auto play = [&] {
        FightFromMenu({0, 0, 2}, {0, 0, 1});
        FightOn([&] {
            for (int b = 0; b < 2; ++b) {
                Box(b)->PressButton();
                ArrowOf(b * 2 + 1)->Press();
            }
        });
        std::string out = Text(tm->Parts().TextCasusEndBattle) + "|" + Results().dump() + "|" + std::to_string(tm->BattleTime());
        TearDown();
        return out;
    };
    const std::string first = play();
    EXPECT_EQ(play(), first);
}

}  // namespace
}  // namespace battle::test
