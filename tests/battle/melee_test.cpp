// Melee units on the field: walking, stopping behind comrades, blows at the blow moment, death,
// leaving over the edge, and the end of the battle by annihilation.
#include "battle_fixture.h"

#include "campaign/army.h"
#include "platform/animation.h"

namespace battle::test {
namespace {

using campaign::test::Options;

// One human and one enemy army of the given compositions; the enemy sends nothing by itself.
class MeleeTest : public BattleTest {
protected:
    void Open2(std::vector<int> my, std::vector<int> enemy) {
        BuildBattle(Two(my, enemy));
        Open(ArmyIn("Middle"), ArmyIn("Eastmark"));
        tm->EditParts().EnemyMoraleThreshold = 1000;  // the enemy holds its reserve back
    }
};

TEST_F(MeleeTest, TwoSoldiersWalkMeetAndOneDiesAtTheBlows) {
    Open2({0}, {0});
    MoveSoldier* me = Put(1, 0, 2, 5);
    MoveSoldier* foe = Put(2, 0, 2, -5);
    Steps(1);
    EXPECT_GT(me->Speed, 0);
    EXPECT_LT(foe->Speed, 0);
    const float x0 = me->gameObject().Position().x;
    Steps(10);
    EXPECT_LT(me->gameObject().Position().x, x0);  // toward -x
    int guard = 0;
    while (!me->Health()->IsYetDied && !foe->Health()->IsYetDied && ++guard < 3000) Steps(1);
    ASSERT_LT(guard, 3000);
    // Both stood within reach and struck.
    EXPECT_LT(std::min(me->Health()->Health, foe->Health()->Health), 0.01f);
    EXPECT_EQ(tm->Counts().LevelAmountMyArmy[2] + tm->Counts().LevelAmountEnemyArmy[2], 1);
    EXPECT_TRUE(tm->IsEndBattle);
}

}  // namespace
}  // namespace battle::test

namespace battle::test {
namespace {

// The rows kept from step to step hold what a rebuild would: every started unit of the row,
// by x, equal x in the order the units were made, through jumps, ties and changes of row.
TEST_F(MeleeTest, RowsStayOrderedByXWithTiesInCreationOrder) {
    Open2({0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0});
    std::vector<MoveSoldier*> all;
    for (int i = 0; i < 24; ++i) all.push_back(Put(i % 2 ? 2 : 1, 0, i % kRowCount, 20.0f - i));  // falling x
    uint32_t seed = 7;
    auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int step = 0; step < 60; ++step) {
        Steps(1);
        for (int r = 0; r < kRowCount; ++r) {
            std::vector<MoveUnit*> expected;
            for (MoveUnit* u : tm->Units())
                if (u && u->IsBattleStarted() && u->Health()->LevelInx == r) expected.push_back(u);
            std::stable_sort(expected.begin(), expected.end(),
                             [](const MoveUnit* a, const MoveUnit* b) { return a->_rowX < b->_rowX; });
            ASSERT_EQ(tm->Row(r), expected) << "row " << r << " after step " << step;
        }
        // Jumps onto a coarse grid (many equal x) and a few changes of row.
        for (MoveSoldier* u : all) {
            if (next() % 3 == 0) u->gameObject().localPosition.x = static_cast<float>(next() % 9) - 4;
            if (next() % 7 == 0) u->Health()->LevelInx = static_cast<int>(next() % kRowCount);
        }
    }
}

TEST_F(MeleeTest, ASoldierWaitsBehindAComradeAndWalksOnceTheGapOpens) {
    Open2({0, 0}, {0});
    MoveSoldier* front = Put(1, 0, 1, 2);
    MoveSoldier* back = Put(1, 0, 1, 2.7f);
    Steps(1);
    // The changes come after the first step, in which both men start. The comrade behind must then
    // close up from 2.7 and halt short of the man at 2.
    front->gameObject().localPosition.x = 2;
    front->Speed = front->SpeedOnStart = 0;  // the front man stands
    Steps(40);
    EXPECT_EQ(back->Speed, 0);
    EXPECT_EQ(back->CurrentEnemy.Get(), nullptr);  // comrades are not struck
    const float wait = back->gameObject().Position().x;
    front->gameObject().localPosition.x = -6;  // the gap opens
    // Two steps are used: after the first the speed must be back, and after the second the
    // position must have changed.
    Steps(1);
    EXPECT_GT(back->Speed, 0);
    Steps(1);
    EXPECT_LT(back->gameObject().Position().x, wait);
}

TEST_F(MeleeTest, ADyingEnemyWithinReachBlocksWithoutBeingStruck) {
    // The enemy's second soldier stays in reserve, so killing the one on the field does not wipe
    // out the side.
    Open2({0}, {0, 0});
    MoveSoldier* me = Put(1, 0, 2, 0.5f);
    MoveSoldier* foe = Put(2, 0, 2, 0);
    Steps(1);
    foe->Speed = foe->SpeedOnStart = 0;
    foe->Health()->ToKillOnBattlefield();
    // Health is read after the kill, so the test holds whatever value the kill leaves and catches
    // just a later blow.
    const float h = foe->Health()->Health;
    Steps(30);
    EXPECT_EQ(me->Speed, 0);
    EXPECT_EQ(foe->Health()->Health, h);
}

TEST_F(MeleeTest, TheBlowLandsAtItsMomentOfTheAttackAnimation) {
    Open2({0}, {0});
    MoveSoldier* me = Put(1, 0, 2, 0.3f);
    MoveSoldier* foe = Put(2, 0, 2, -0.3f);
    Steps(1);
    // Both get far more health than the blows can take within the 100 steps, so neither death cuts
    // the measurement short.
    foe->Health()->Health = 1000;
    me->Health()->Health = 1000;
    // The blow lands kAttackBlowTime into the clip at its rate.
    const float rate = me->animator->GetFloat("AnimAttack");
    // Turns the blow moment into a step count: the clip time is divided by the playback rate, then
    // by the step length, and rounded up. As an illustration, a moment of 0.5 at rate 2 with steps
    // of 0.02 gives 12.5, so 13.
    const int blowStep = static_cast<int>(std::ceil(kAttackBlowTime / rate / platform::Scene::kFixedStep));
    int firstHit = -1;
    for (int i = 0; i < 100 && firstHit < 0; ++i) {
        Steps(1);
        if (foe->Health()->Health < 1000) firstHit = i;
    }
    // The allowance of 2 covers the zero-based loop index and the steps around the start of the
    // attack. If no blow lands, firstHit stays -1.
    EXPECT_NEAR(firstHit, blowStep, 2);
}

// A bonus must lengthen the stride of both sides despite their opposite signs. With a run speed of
// 1, a bonus of 0.5 gives the enemy -1.5 and the human 1.5; adding it without regard to side would
// slow the enemy to -0.5. The two walk in rows 0 and 4, so they never meet.
TEST_F(MeleeTest, EnemySpeedBonusesAddTowardPlusX) {
    Open2({0}, {0});
    (*sm->ScriptableObjList[2]->SkillParamGrantList[0])[3] = 0.5f;  // run speed
    (*sm->ScriptableObjList[1]->SkillParamGrantList[0])[3] = 0.5f;
    MoveSoldier* foe = Put(2, 0, 0, -8);
    MoveSoldier* me = Put(1, 0, 4, 8);
    Steps(1);
    EXPECT_FLOAT_EQ(foe->Speed, -(units[0].SpeedRun + 0.5f));
    EXPECT_FLOAT_EQ(me->Speed, units[0].SpeedRun + 0.5f);
}

TEST_F(MeleeTest, SoldiersTakeTheirLordsModifiersWhileTheLordStandsOnTheField) {
    Open2({0, 3}, {0});
    campaign::Army* mine = ArmyIn("Middle");
    mine->LordGlobal = &lm->CreateLord(1);
    mine->LordGlobal->ModifAttackMelee = 0.45f;
    tm->MyArmy = mine;
    MoveSoldier* man = Put(1, 0, 0, 8);
    Steps(1);
    const float base = man->AttackValue;
    MoveSoldier* lord = Put(1, 3, 4, 8);
    Steps(1);  // the lord starts
    EXPECT_TRUE(tm->Lords().IsMyLordOnField);
    Steps(1);
    EXPECT_FLOAT_EQ(man->AttackValue, base + 0.45f);
    EXPECT_TRUE(man->LordsImage->ActiveSelf());
    scene().Destroy(lord->gameObject());
    EXPECT_FALSE(tm->Lords().IsMyLordOnField);
    Steps(1);
    EXPECT_FLOAT_EQ(man->AttackValue, base);
    EXPECT_FALSE(man->LordsImage->ActiveSelf());
}

TEST_F(MeleeTest, ALordOffTheFieldAliveKeepsItsHealthForItsNextLaunch) {
    Open2({0, 3}, {0});
    MoveSoldier* lord = Put(1, 3, 4, 8);
    Steps(1);
    EXPECT_FLOAT_EQ(lord->Health()->HealthFull, tm->Lords().MyLordHealthFull);
    lord->Health()->Health = 5.5f;
    lord->gameObject().localPosition.x = 100;
    Steps(1);
    EXPECT_FLOAT_EQ(tm->Lords().MyLordHealth, 5.5f);
    EXPECT_FALSE(tm->Lords().IsMyLordOnField);
    MoveSoldier* again = Put(1, 3, 2, 8);
    Steps(1);
    EXPECT_FLOAT_EQ(again->Health()->Health, 5.5f);
}

// ---- damage

TEST_F(MeleeTest, DamageIsTheBlowLessDefenceWithASpreadAndAFloor) {
    Open2({0}, {0});
    MoveSoldier* me = Put(1, 0, 2, 5);
    MoveSoldier* foe = Put(2, 0, 2, -5);
    Steps(1);
    SoldierHealth* h = foe->Health();
    struct Case { float blow, defence, lo, hi; };
    // In the first case 1 less 5 is negative, so the damage is the floor of 0.3. In the second 3
    // less 1 is 2, and the spread may move it between 1.9 and 2.09.
    for (const Case c : {Case{1.0f, 5, 0.3f, 0.3f}, Case{3.0f, 1, 1.9f, 2.09f}}) {
        foe->Defence = c.defence;
        h->Health = 100;
        h->GetDamage(c.blow, me);
        EXPECT_GE(100 - h->Health, c.lo - 1e-4f) << c.blow;
        EXPECT_LE(100 - h->Health, c.hi + 1e-4f) << c.blow;
    }
    // The floating number: a minus and one decimal.
    h->StartDamageEffects(2.36f);
    auto pops = scene().FindObjectsOfType<DmgPop>(true);
    ASSERT_FALSE(pops.empty());
    EXPECT_EQ(pops.back()->FloatText->text, "-2.4");
    // The body blinks red.
    Frames(1);
}

TEST_F(MeleeTest, AKillingBlowStopsTheAttackerAtOnceAndLaterBlowsAreIgnored) {
    Open2({0}, {0, 0});
    MoveSoldier* me = Put(1, 0, 2, 0.3f);
    MoveSoldier* foe = Put(2, 0, 2, -0.3f);
    Steps(2);
    ASSERT_EQ(me->CurrentEnemy.Get(), foe);
    foe->Defence = 0;
    foe->Health()->Health = 0.2f;
    foe->Health()->GetDamage(0.3f, me);
    EXPECT_TRUE(foe->Health()->IsYetDied);
    EXPECT_EQ(me->CurrentEnemy.Get(), nullptr);
    EXPECT_FALSE(me->animator->IsTriggerSet("Attack"));
    EXPECT_EQ(tm->Counts().LevelAmountEnemyArmy[2], 0);  // counted as gone while it dies
    const float h = foe->Health()->Health;
    foe->Health()->GetDamage(5, me);
    EXPECT_EQ(foe->Health()->Health, h);
    EXPECT_TRUE(Logged("Yet_Dead"));
    // It stays until its death animation ends, then goes.
    EXPECT_FALSE(foe->gameObject().IsDestroyed());
    const uint64_t id = foe->gameObject().Id();
    Steps(static_cast<int>(kDeathClipLength / platform::Scene::kFixedStep) + 2);
    EXPECT_EQ(scene().FindById(id), nullptr);
}

}  // namespace
}  // namespace battle::test
