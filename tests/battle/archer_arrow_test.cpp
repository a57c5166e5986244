// Archers and their arrows: the target search along the row, standing while aiming, the release
// at the shot's moment, the flight's arc and homing, the hit, stuck arrows and the pool.
#include "battle_fixture.h"

#include "battle/animation_scrpt.h"
#include "battle/archer.h"
#include "battle/arrow.h"
#include "campaign/army.h"

namespace battle::test {
namespace {

class ArcherTest : public BattleTest {
protected:
    void Open2(std::vector<int> my, std::vector<int> enemy) {
        BuildBattle(Two(my, enemy));
        Open(ArmyIn("Middle"), ArmyIn("Eastmark"));
        tm->EditParts().EnemyMoraleThreshold = 1000;  // the enemy holds its reserve back
        pool = scene().FindObjectOfType<ArrowPool>(true);
        ASSERT_NE(pool, nullptr);
    }
    MoveArcher* Archer(int side, int row, float x) {
        auto* a = dynamic_cast<MoveArcher*>(Put(side, 1, row, x));
        EXPECT_NE(a, nullptr);
        return a;
    }
    // An enemy (or a human unit) that stands where it is put.
    MoveSoldier* Post(int side, int type, int row, float x) {
        MoveSoldier* u = Put(side, type, row, x);
        Steps(1);
        u->Speed = u->SpeedOnStart = 0;
        return u;
    }
    static void PlaceX(MoveUnit* u, float x) { u->gameObject().localPosition.x = x; }
    static int Stuck(MoveUnit* u) {
        int n = 0;
        for (auto* c : u->gameObject().Children())
            if (c->name == "ArrowAfterHit" && !c->IsDestroyed()) ++n;
        return n;
    }
    ArrowPool* pool = nullptr;
};

TEST_F(ArcherTest, TheTargetIsTheNearestEnemyOfTheRowWithinTheRadius) {
    Open2({1}, {0, 0, 0});
    MoveArcher* a = Archer(1, 2, 0);
    MoveSoldier* far = Post(2, 0, 2, -12);
    MoveSoldier* other = Post(2, 0, 3, -1);  // another row: never a target
    Steps(1);
    const float r = a->RangeAttackRadius;
    ASSERT_GT(r, 1);
    EXPECT_EQ(a->CurrentEnemy.Get(), nullptr);

    // Exactly at the radius is in range, just beyond is not.
    struct Case {
        float offset;
        bool targeted;
    };
    for (const Case c : {Case{0, true}, Case{0.01f, false}}) {
        a->CurrentEnemy.Reset();
        PlaceX(a, 0);
        PlaceX(far, -(r + c.offset));
        Steps(1);
        EXPECT_EQ(a->CurrentEnemy.Get() == far, c.targeted) << c.offset;
    }
    EXPECT_NE(a->CurrentEnemy.Get(), other);

    // Two in range: the nearer; a nearer newcomer takes over in its first step.
    PlaceX(far, -r + 0.5f);
    MoveSoldier* near = Post(2, 0, 2, -2);
    EXPECT_EQ(a->CurrentEnemy.Get(), near);
    MoveSoldier* nearer = Post(2, 0, 2, -1);
    EXPECT_EQ(a->CurrentEnemy.Get(), nearer);
    EXPECT_FLOAT_EQ(a->CurrentDistance, a->gameObject().Position().x - nearer->gameObject().Position().x);
}

TEST_F(ArcherTest, AnArcherWalksUntilItHasATargetAndKeepsItOutOfRangeUntilItIsGone) {
    Open2({1}, {0});
    MoveArcher* a = Archer(1, 1, 8);
    MoveSoldier* foe = Post(2, 0, 1, -12);
    const float r = a->RangeAttackRadius;
    // Walking toward -x with no target; it stops in the step its target is chosen.
    float x = a->gameObject().Position().x;
    Steps(5);
    EXPECT_LT(a->gameObject().Position().x, x);
    PlaceX(foe, a->gameObject().Position().x - r + 0.1f);
    x = a->gameObject().Position().x;
    Steps(1);
    EXPECT_EQ(a->CurrentEnemy.Get(), foe);
    EXPECT_EQ(a->gameObject().Position().x, x);
    // Its target walks out of range: kept, and the archer stands.
    PlaceX(foe, x - r - 3);
    Steps(20);
    EXPECT_EQ(a->CurrentEnemy.Get(), foe);
    EXPECT_EQ(a->gameObject().Position().x, x);
    // Gone: the archer walks on.
    scene().Destroy(foe->gameObject());
    Steps(2);
    EXPECT_LT(a->gameObject().Position().x, x);
}

TEST_F(ArcherTest, ArrowsLeaveAtTheReleaseOfTheShotStrikeStickKillAndTheRowEmpties) {
    Open2({1}, {0});
    MoveArcher* a = Archer(1, 2, 3);
    MoveSoldier* foe = Post(2, 0, 2, 0);  // within the archers' reach
    ASSERT_EQ(a->CurrentEnemy.Get(), foe);
    // The first arrow leaves at the release moment of the shot at its rate.
    const double shotStart = tm->BattleTime();
    int guard = 0;
    while (pool->InFlight() == 0 && ++guard < 500) Steps(1);
    ASSERT_LT(guard, 500);
    const double release = kAttackBlowTime / a->AnimatorSpeedAttack;
    EXPECT_NEAR(tm->BattleTime() - shotStart, release, 3 * platform::Scene::kFixedStep);

    const float full = foe->Health()->Health;
    guard = 0;
    while (Stuck(foe) == 0 && ++guard < 500) Steps(1);
    ASSERT_LT(guard, 500);
    EXPECT_LT(foe->Health()->Health, full);
    EXPECT_EQ(Stuck(foe), 1);  // one arrow, one hit

    guard = 0;
    while (!foe->Health()->IsYetDied && ++guard < 5000) Steps(1);
    ASSERT_LT(guard, 5000);
    EXPECT_EQ(tm->Counts().LevelAmountEnemyArmy[2], 0);
    EXPECT_TRUE(tm->Counts().EnemyObjOnLevelDict.at(2).empty());
    EXPECT_TRUE(tm->IsEndBattle);
    // The arrows still in the air at the death vanish; the shots stop.
    Steps(2);
    EXPECT_EQ(pool->InFlight(), 0u);
    EXPECT_EQ(a->CurrentEnemy.Get(), nullptr);
}

TEST_F(ArcherTest, TheArrowOnTheBowHidesFromTheReleaseToTheEndOfTheShotOrUntilTheShotIsCutShort) {
    BuildBattle(Two({1}, {0, 0}), /*figures=*/true);
    Open(ArmyIn("Middle"), ArmyIn("Eastmark"));
    tm->EditParts().EnemyMoraleThreshold = 1000;
    pool = scene().FindObjectOfType<ArrowPool>(true);
    MoveArcher* a = Archer(1, 2, 3);
    MoveSoldier* foe = Post(2, 0, 2, 0);  // within the archers' reach
    ASSERT_EQ(a->CurrentEnemy.Get(), foe);
    const auto& list = a->gameObject().GetComponent<AnimationScrpt>()->DisableSpritsList;
    ASSERT_EQ(list.size(), 1u);
    platform::GameObject* nocked = list[0];
    EXPECT_EQ(nocked->name, "NockedArrow");
    auto stepUntil = [&](auto done) {
        int guard = 0;
        while (!done() && ++guard < 500) Steps(1);
        return guard < 500;
    };
    EXPECT_TRUE(nocked->ActiveSelf()) << "on the string while drawing";
    ASSERT_TRUE(stepUntil([&] { return pool->InFlight() > 0; }));
    EXPECT_FALSE(nocked->ActiveSelf()) << "gone with the release";
    const double released = tm->BattleTime();
    ASSERT_TRUE(stepUntil([&] { return nocked->ActiveSelf(); }));
    EXPECT_NEAR(tm->BattleTime() - released, (kAttackClipLength - kAttackBlowTime) / a->AnimatorSpeedAttack,
                3 * platform::Scene::kFixedStep)
        << "back at the end of the shot";
    // The next shot's release, then its target is gone before the shot ends.
    ASSERT_TRUE(stepUntil([&] { return !nocked->ActiveSelf(); }));
    scene().Destroy(foe->gameObject());
    Steps(1);
    EXPECT_TRUE(nocked->ActiveSelf()) << "a shot cut short shows it again";
}

// An arrow launched by hand from the archer's ray point at `foe`, as the release does.
class FlightTest : public ArcherTest {
protected:
    void SetUp() override {
        Open2({1}, {0});
        archer = Archer(1, 2, 12);
        foe = Post(2, 0, 2, -12);
        archer->Speed = archer->SpeedOnStart = 0;
        PlaceX(archer, 12);
        archer->CurrentEnemy = foe;
    }
    ArcherArrow& Launch(float dist) {
        ArcherArrow& arrow = pool->Take(MakeArrowPrefab(), archer->gameObject().Position() + platform::Vec3{0, 0.6f, 0});
        arrow.GetFirstTarget(archer, foe, dist, 1);
        return arrow;
    }
    MoveArcher* archer = nullptr;
    MoveSoldier* foe = nullptr;
};

TEST_F(FlightTest, TheArcOfATwentySevenUnitShotEndsAtNinePointNineThenTheArrowHomesInOnItsMark) {
    ArcherArrow& arrow = Launch(27);
    EXPECT_FLOAT_EQ(arrow.Dist, 10);
    ASSERT_NE(arrow.Mark(), nullptr);
    EXPECT_EQ(arrow.Mark()->Parent(), &foe->gameObject());
    auto* box = foe->gameObject().GetComponent<platform::BoxCollider2D>();
    const platform::Vec3 m = arrow.Mark()->Position();
    EXPECT_TRUE(box->OverlapPoint({m.x, m.y}));
    EXPECT_FALSE(arrow.Mark()->Find("Circle")->ActiveSelf());

    float top = arrow.gameObject().Position().y;
    int guard = 0;
    while (arrow.IsFlyFirstStep && ++guard < 1000) {
        EXPECT_LT(arrow._t * arrow.Speed, 9.9f + 1e-3f);
        Steps(1);
        top = std::max(top, arrow.gameObject().Position().y);
    }
    ASSERT_TRUE(arrow.IsFlyEndStep);
    EXPECT_GE(arrow._t * arrow.Speed, 9.9f - 1e-4f);
    EXPECT_GT(top, m.y + 1);  // it flew an arc over the mark's height
    const float full = foe->Health()->Health;
    guard = 0;
    while (arrow.InFlight() && ++guard < 1000) Steps(1);
    ASSERT_LT(guard, 1000);
    EXPECT_LT(foe->Health()->Health, full);
    EXPECT_EQ(Stuck(foe), 1);
    EXPECT_EQ(pool->InFlight(), 0u);
}

TEST_F(FlightTest, TheArrowVanishesWhenItsTargetDiesAndStillHitsWhenItsArcherIsGone) {
    {
        ArcherArrow& arrow = Launch(27);
        Steps(5);
        foe->Health()->ToKillOnBattlefield();
        Steps(1);
        EXPECT_FALSE(arrow.InFlight());
        EXPECT_EQ(Stuck(foe), 0);
    }
    MoveSoldier* second = Post(2, 0, 2, -12);
    archer->CurrentEnemy = second;
    ArcherArrow& arrow = pool->Take(MakeArrowPrefab(), archer->gameObject().Position());
    arrow.GetFirstTarget(archer, second, 27, 1);
    Steps(3);
    scene().Destroy(archer->gameObject());
    const float full = second->Health()->Health;
    int guard = 0;
    while (arrow.InFlight() && ++guard < 1000) Steps(1);
    ASSERT_LT(guard, 1000);
    EXPECT_LT(second->Health()->Health, full);
    EXPECT_EQ(Stuck(second), 1);
}

TEST_F(FlightTest, ArrowsAreReusedAndEveryOneHitsAtMostOnce) {
    foe->Health()->Health = foe->Health()->HealthFull = 1e6f;
    auto flyOut = [&] {
        int guard = 0;
        while (pool->InFlight() > 0 && ++guard < 1000) Steps(1);
        ASSERT_LT(guard, 1000);
    };
    for (int i = 0; i < 5; ++i) Launch(27);
    flyOut();
    EXPECT_EQ(Stuck(foe), 5);  // one each
    for (int i = 0; i < 40; ++i) Launch(27);
    EXPECT_EQ(pool->InFlight(), 40u);
    flyOut();
    EXPECT_EQ(pool->Pooled(), 40u);
    EXPECT_EQ(Stuck(foe), 8);  // the latest only
    for (int i = 0; i < 40; ++i) Launch(27);
    EXPECT_EQ(pool->Pooled(), 0u);
    EXPECT_EQ(scene().FindObjectsOfType<ArcherArrow>(true).size(), 40u);  // no new arrows made
}

}  // namespace
}  // namespace battle::test
