// The enemy's formations: which one the pacing starts for a reserve and a level, the soldiers
// entering one per fixed step at 1.2 times their price and forming on the field, the single
// soldier when no two adjacent entries are free, and nothing placed after the end.
#include <algorithm>

#include "battle/ai_formation.h"
#include "battle/formation.h"
#include "battle_fixture.h"

namespace battle::test {
namespace {

class EnemyFormationTest : public BattleTest {
protected:
    void OpenWith(int level, int infantry, int archers) {
        std::vector<int> enemy(static_cast<size_t>(infantry), 0);
        enemy.insert(enemy.end(), static_cast<size_t>(archers), 1);
        BuildBattle(Two({0, 0, 0}, enemy));
        Open(ArmyIn("Middle"), ArmyIn("Eastmark"));
        sm->ScriptableObjList[tm->EnemyIndex]->Formation = level;
        tm->EditParts().EnemyMoraleThreshold = 0;
        tm->Parts().EnemyMoraleScrpt->MoraleVal = 120;  // the most it holds: a whole phalanx at 1.2 times the price
        tm->Parts().EnemyMoraleScrpt->IncreaseVal = 0;
        tm->_timer = 1;  // the enemy sends in the next step
        aif = tm->Parts().AIF;
        ASSERT_NE(aif, nullptr);
    }
    struct Placed {
        int type, row;
        float x;
    };
    std::vector<Placed> Enemies() const {
        std::vector<Placed> out;
        for (const MoveUnit* u : tm->Units())
            if (u && u->PlayerOwn != 1 && !u->gameObject().IsDestroyed())
                out.push_back({u->Health()->IndexWarrior, u->Health()->LevelInx, u->gameObject().Position().x});
        return out;
    }
    bool Logged(const std::string& line) const {
        const auto& log = engine->LogLines();
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    float EntryX() const { return tm->WidthFactor() * -12; }
    AIFormation* aif = nullptr;
};

TEST_F(EnemyFormationTest, TheReserveAndTheLevelChooseTheFormation) {
    enum Sent { Single, Square, Phalanx };
    struct Case {
        int level, infantry, archers;
        Sent sent;
    };
    for (const Case& c : std::vector<Case>{{0, 5, 3, Single},
                                           {1, 5, 1, Single},
                                           {1, 4, 2, Square},
                                           {2, 4, 3, Phalanx},
                                           {2, 3, 2, Square},
                                           {3, 2, 1, Single}}) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.infantry << " " << c.archers);
        OpenWith(c.level, c.infantry, c.archers);
        Steps(1);
        const std::vector<Placed> on = Enemies();
        ASSERT_EQ(on.size(), 1u);
        EXPECT_EQ(tm->FormationFilling(), c.sent != Single);
        EXPECT_EQ(aif->PosAndTypeEnemyForm.size(), c.sent == Single ? 0u : 3u);
        EXPECT_EQ(on[0].type, 0);
        if (c.sent == Phalanx) {
            EXPECT_EQ(on[0].row, 0);
            EXPECT_NEAR(on[0].x, EntryX(), 0.05f);
        } else if (c.sent == Square) {
            EXPECT_NEAR(on[0].x, EntryX() + 0.5f, 0.05f);
        } else {
            EXPECT_NEAR(on[0].x, tm->EnemyEntryX(), 0.05f);
        }
        TearDown();
    }
}

// The phalanx: four infantry in rows 0 to 3 on four consecutive steps, each at 1.2 times the
// price, recognised by the formation builder as the last one starts; the next soldier comes
// three seconds later at the earliest.
TEST_F(EnemyFormationTest, APhalanxArrivesWholeOnFourStepsAndForms) {
    OpenWith(2, 4, 3);
    const float price = tm->MoraleCostOf(0);
    for (int step = 1; step <= 4; ++step) {
        const float before = tm->Parts().EnemyMoraleScrpt->MoraleVal;
        Steps(1);
        ASSERT_EQ(Enemies().size(), static_cast<size_t>(step));
        EXPECT_EQ(Enemies().back().row, step - 1);
        EXPECT_NEAR(tm->Parts().EnemyMoraleScrpt->MoraleVal, before - 1.2f * price, 0.06f) << step;
        EXPECT_EQ(tm->FormationFilling(), step < 4);
    }
    EXPECT_TRUE(Logged("rndLevel2:0"));
    EXPECT_TRUE(Logged("Formation!!! Falanga2"));
    const nlohmann::json d = BattleToJson(scene());
    EXPECT_TRUE(d["formation"]["enemy"].get<bool>());
    EXPECT_FALSE(d["formation"]["my"].get<bool>());
    for (const auto& u : d["units"]) EXPECT_EQ(u["formation"], 1);

    Steps(149);  // -2.4 + 150 steps of 0.02 s: 0.6 s is not yet passed
    EXPECT_EQ(Enemies().size(), 4u);
    Steps(2);
    EXPECT_EQ(Enemies().size(), 5u);
    EXPECT_EQ(Enemies().back().type, 1);  // the archers are what is left
}

TEST_F(EnemyFormationTest, ASquareArrivesWholeInTwoFreeAdjacentRowsAndForms) {
    OpenWith(1, 3, 2);
    engine->Rng().Script({2});  // the third of the free pairs of rows: rows 2 and 3
    Steps(4);
    EXPECT_TRUE(Logged("rndLevel:2"));
    std::vector<Placed> on = Enemies();
    ASSERT_EQ(on.size(), 4u);
    const std::vector<std::pair<int, int>> rowsAndTypes = {{2, 0}, {3, 0}, {2, 1}, {3, 1}};
    for (size_t i = 0; i < on.size(); ++i) {
        EXPECT_EQ(on[i].row, rowsAndTypes[i].first) << i;
        EXPECT_EQ(on[i].type, rowsAndTypes[i].second) << i;
    }
    EXPECT_FALSE(tm->FormationFilling());
    EXPECT_TRUE(tm->ReturnFormationEnemy());
    const nlohmann::json d = BattleToJson(scene());
    for (const auto& u : d["units"]) EXPECT_EQ(u["formation"], 0);
}

// Entries of rows 0, 2 and 4 taken: no two adjacent rows free, so one soldier goes in the step.
TEST_F(EnemyFormationTest, WithoutTwoAdjacentFreeEntriesASingleSoldierIsSent) {
    OpenWith(1, 4, 2);
    for (int row : {0, 2, 4}) Put(1, 0, row, EntryX() + 0.5f);
    Steps(1);
    EXPECT_EQ(aif->ColByLevel, (std::vector<int>{0, 1, 0, 1, 0}));
    EXPECT_FALSE(tm->FormationFilling());
    const std::vector<Placed> on = Enemies();
    ASSERT_EQ(on.size(), 1u);
    EXPECT_NEAR(on[0].x, tm->EnemyEntryX(), 0.05f);
}

TEST_F(EnemyFormationTest, NothingIsPlacedAfterTheEndAndTheNextBattleStartsClear) {
    OpenWith(2, 4, 3);
    Steps(1);
    ASSERT_TRUE(tm->FormationFilling());
    tm->IsEndBattle = true;
    Steps(5);
    EXPECT_EQ(Enemies().size(), 1u);
    tm->StartBattle(ArmyIn("Middle"), ArmyIn("Eastmark"), 0);
    EXPECT_FALSE(tm->FormationFilling());
}

}  // namespace
}  // namespace battle::test
