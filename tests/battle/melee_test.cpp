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
        tm->EnemyMoraleThreshold = 1000;  // the enemy holds its reserve back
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
    EXPECT_EQ(tm->LevelAmountMyArmy[2] + tm->LevelAmountEnemyArmy[2], 1);
    EXPECT_TRUE(tm->IsEndBattle);
}

}  // namespace
}  // namespace battle::test
