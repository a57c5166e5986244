// The rules of a battle decided on the map: strength, the winner's survivors, a lord's reward.
#include <gtest/gtest.h>

#include "campaign/map_battle.h"

namespace campaign::test {
namespace {

struct StrengthCase {
    int techLevel, soldiers;
    bool lord;
    float expected;
};

TEST(MapBattleRules, StrengthInSinglePrecision) {
    const StrengthCase cases[] = {
        {0, 10, false, 10.0f},
        {0, 5, false, 5.0f},
        {0, 4, true, 5.1f},   // three soldiers and a lord
        {2, 4, true, 5.74f},  // the same at tech level 2: 4 x 1.16 + 1.1
        {0, 0, false, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArmyStrength(c.techLevel, c.soldiers, c.lord), c.expected)
            << c.techLevel << " " << c.soldiers << " " << c.lord;
    // Bit for bit the single-precision sum, not a double rounded at the end.
    const float n = 7, t = 3;
    EXPECT_EQ(ArmyStrength(3, 7, true), (t * 0.08f * n + n) + 1.1f);
}

struct SurvivorCase {
    const char* what;
    float winner, loser;
    int soldiers;
    float luck;
    int expected;
};

TEST(MapBattleRules, WinnerKeepsItsMarginInSoldiers) {
    const SurvivorCase cases[] = {
        {"10 v 5, usual luck", 10, 5, 10, 0.95f, 4},
        {"10 v 5, best luck", 10, 5, 10, 1.0f, 5},
        {"a narrow win still keeps one", 10, 9.5f, 10, 0.99f, 1},
        {"a tie's winner keeps one", 5, 5, 5, 0.95f, 1},
        {"margin below one soldier counts as one", 10, 9.5f, 10, 1.0f, 1},
        {"beating an empty army loses one", 6, 0, 6, 0.97f, 5},
        {"beating an empty army with best luck loses none", 6, 0, 6, 1.0f, 6},
        {"no soldiers left to keep", 0, 0, 0, 1.0f, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(SurvivorsOfWinner(c.winner, c.loser, c.soldiers, c.luck), c.expected) << c.what;
}

TEST(MapBattleRules, LordEarnsPerDefeatedSoldier) {
    EXPECT_EQ(ExperienceForVictory(20), 34.0f);
    EXPECT_EQ(ExperienceForVictory(0), 0.0f);
}

}  // namespace
}  // namespace campaign::test
