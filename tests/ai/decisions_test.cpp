// The computer players' danger view of their provinces and the target each army chooses.
#include "ai/graph_fixture.h"

namespace ai::test {
namespace {

using campaign::Province;

struct DangerCase {
    const char* what;
    std::vector<int> foreignGarrisons;  // one foreign neighbour each; -1: none standing there
    int ownGarrison;                    // -1: no army
    int expected;
};

class Danger : public GraphTest, public ::testing::WithParamInterface<DangerCase> {};

TEST_P(Danger, OfOneProvince) {
    const auto& c = GetParam();
    Province* home = Prov("Home", 2);
    for (size_t i = 0; i < c.foreignGarrisons.size(); ++i) {
        Province* n = Prov("N" + std::to_string(i), i % 2 ? 0 : 3);
        Link(home, n);
        if (c.foreignGarrisons[i] >= 0) Stand(n, c.foreignGarrisons[i]);
    }
    Link(home, Prov("OwnNeighbour", 2));  // own neighbours add nothing
    if (c.ownGarrison >= 0) Stand(home, c.ownGarrison);
    ai->GetDangersNeighbors();
    EXPECT_EQ(DangerOf(home), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Danger,
    ::testing::Values(DangerCase{"an empty and a 15-strong neighbour, own 8", {-1, 15}, 8, 10 + 10 + 2 + 4},
                      DangerCase{"no foreign neighbour, no army", {}, -1, -25 + 12},
                      DangerCase{"no foreign neighbour, own 30", {}, 30, -25 - 3},
                      DangerCase{"a 30-strong neighbour, own 30", {30}, 30, 10 + 3 - 3},
                      DangerCase{"an emptied army counts as a neighbour only", {0}, 10, 10},
                      DangerCase{"ten soldiers add one, eleven two; own 25 takes nothing", {10, 11}, 25, 10 + 1 + 10 + 2},
                      DangerCase{"own 26 takes three", {1}, 26, 10 + 1 - 3}));

TEST_F(GraphTest, MostEndangeredProvinceIsTheFirstOfTheHighestAndNeedsAValueOfZeroOrMore) {
    Province* a = Prov("Alder", 2);
    Province* b = Prov("Birch", 2);
    Province* c = Prov("Cedar", 2);
    Province* foe = Prov("Foe", 3);
    Link(a, c);
    Link(b, foe);
    Link(c, foe);  // Birch and Cedar tie on 10 + 12
    ai->GetDangersNeighbors();
    EXPECT_EQ(ai->MostDangerProvince, b);
    EXPECT_EQ(ai->DangerStringList, (std::vector<std::string>{"Alder : -13", "Birch : 22", "Cedar : 22"}));
    EXPECT_TRUE(Logged("Danger 2: Alder : -13, Birch : 22, Cedar : 22"));

    // Only inland provinces: every value is negative and none is chosen.
    foe->PlayerOwn = 2;
    ai->GetDangersNeighbors();
    EXPECT_EQ(ai->MostDangerProvince, nullptr);
    EXPECT_EQ(ai->DangerNeigList.size(), 4u);
}

struct TargetCase {
    const char* what;
    int army;
    int owner;     // of the one foreign neighbour
    int garrison;  // -1: nobody stands there
    bool moves;
};

class Target : public GraphTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(Target, OneForeignNeighbour) {
    const auto& c = GetParam();
    Province* home = Prov("Home", 2);
    Province* other = Prov("Other", c.owner);
    Province* inland = Prov("Inland", 2);
    Link(home, inland);
    Link(home, other);
    if (c.garrison >= 0) Stand(other, c.garrison);
    auto* army = Stand(home, c.army);
    // A foreign neighbour that cannot be taken keeps the army home: own land is not considered.
    EXPECT_EQ(ai->MakeMoveNeigborsProvince(army), c.moves ? other : nullptr) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, Target,
                         ::testing::Values(TargetCase{"10 against an owned 6", 10, 3, 6, true},
                                           TargetCase{"10 against an owned 7", 10, 3, 7, false},
                                           TargetCase{"10 against the human's 6", 10, 1, 6, true},
                                           TargetCase{"10 against an unowned 10", 10, 0, 10, true},
                                           TargetCase{"10 against an unowned 11", 10, 0, 11, false},
                                           TargetCase{"an empty owned province", 1, 3, -1, true},
                                           TargetCase{"3 against a much stronger 30", 3, 4, 30, false}));

// Hard weighs a garrison by the strength rule of the battle on the map (a lord adds 1.1, a tie
// goes to the defender) for every owner alike, and goes for the richer of two open provinces.
struct HardTargetCase {
    const char* what;
    int owner;               // of the one foreign neighbour
    std::vector<int> guard;  // its garrison
    bool moves;
};

class HardTarget : public GraphTest, public ::testing::WithParamInterface<HardTargetCase> {};

TEST_P(HardTarget, TenSoldiersAgainstOneForeignNeighbour) {
    const auto& c = GetParam();
    ai->Level = Difficulty::Hard;
    Province* home = Prov("Home", 2);
    Province* other = Prov("Other", c.owner);
    Link(home, other);
    Stand(other, 0)->UnitsList = c.guard;
    EXPECT_EQ(ai->MakeMoveNeigborsProvince(Stand(home, 10)), c.moves ? other : nullptr) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HardTarget,
    ::testing::Values(HardTargetCase{"an owned 9 (Normal stays)", 3, std::vector<int>(9, 0), true},
                      HardTargetCase{"the human's 9", 1, std::vector<int>(9, 1), true},
                      HardTargetCase{"an owned 10: a tie", 3, std::vector<int>(10, 0), false},
                      HardTargetCase{"an unowned 10 (Normal attacks and loses)", 0, std::vector<int>(10, 0), false},
                      HardTargetCase{"an unowned 9", 0, std::vector<int>(9, 2), true},
                      HardTargetCase{"8 and a lord: 10.1", 3, {0, 0, 0, 0, 0, 0, 0, 0, 3}, false},
                      HardTargetCase{"7 and a lord: 9.1", 3, {0, 0, 0, 0, 0, 0, 0, 3}, true}));

TEST_F(GraphTest, HardTakesTheRicherOpenProvinceAndStillPrefersABeatableGarrison) {
    ai->Level = Difficulty::Hard;
    Province* home = Prov("Home", 2);
    Province* poor = Prov("Poor", 0);
    Province* rich = Prov("Rich", 3);
    Province* guarded = Prov("Guarded", 4);
    poor->MoneyIncome = 8;
    rich->MoneyIncome = 16;
    guarded->MoneyIncome = 8;
    for (auto* p : {poor, rich, guarded}) Link(home, p);
    auto* guard = Stand(guarded, 10);
    auto* army = Stand(home, 10);
    EXPECT_EQ(ai->MakeMoveNeigborsProvince(army), rich);
    guard->UnitsList.resize(9);
    EXPECT_EQ(ai->MakeMoveNeigborsProvince(army), guarded);
}

TEST_F(GraphTest, BestScoreWinsAndTiesKeepTheEarlierNeighbour) {
    Province* home = Prov("Home", 2);
    Province* empty1 = Prov("Empty1", 0);
    Province* empty2 = Prov("Empty2", 3);
    Province* unowned = Prov("Unowned", 0);
    Province* weak = Prov("Weak", 4);
    for (auto* p : {empty1, empty2, unowned, weak}) Link(home, p);
    auto* guard = Stand(unowned, 11);
    auto* army = Stand(home, 10);
    EXPECT_EQ(ai->MakeMoveNeigborsProvince(army), empty1) << "50 and 50: the first";
    guard->UnitsList.resize(5);
    EXPECT_EQ(ai->MakeMoveNeigborsProvince(army), unowned) << "65 over 50";
    Stand(weak, 2);
    EXPECT_EQ(ai->MakeMoveNeigborsProvince(army), weak) << "69 over 65";
}

TEST_F(GraphTest, ATargetGivenToOneArmyIsTakenForTheNextWhoseOtherNeighboursDecide) {
    Province* a = Prov("A", 2);
    Province* b = Prov("B", 2);
    Province* open = Prov("Open", 0);
    Province* strong = Prov("Strong", 3);
    Link(a, open);
    Link(b, open);
    Link(b, strong);
    Stand(strong, 20);
    auto* first = Stand(a, 5);
    auto* second = Stand(b, 5);
    EXPECT_EQ(ai->MakeMoveNeigborsProvince(first), open);
    ai->AlreadyBusyListProvince.push_back(open);
    EXPECT_EQ(ai->MakeMoveNeigborsProvince(second), nullptr) << "only the strong neighbour is left: stay";
    strong->ArmyList.clear();
    EXPECT_EQ(ai->MakeMoveNeigborsProvince(second), strong);
}

// Own land in a row:  Rear - Mid1 - Front - Foe,  and  Rear - Mid2 - Front.
TEST_F(GraphTest, AnInlandArmyWalksTowardsTheBorderThroughTheFirstNearestNeighbour) {
    Province* rear = Prov("Rear", 2);
    Province* mid1 = Prov("Mid1", 2);
    Province* mid2 = Prov("Mid2", 2);
    Province* front = Prov("Front", 2);
    Province* foe = Prov("Foe", 3);
    Link(rear, mid1);
    Link(rear, mid2);
    Link(mid1, front);
    Link(mid2, front);
    Link(front, foe);
    auto* army = Stand(rear, 4);
    EXPECT_EQ(ai->MakeMoveNeigborsProvince(army), mid1);
    // Both own neighbours and what the search passed are marked for the rest of the turn.
    for (auto* p : {mid1, mid2, front})
        EXPECT_NE(std::find(ai->WrongListProvince.begin(), ai->WrongListProvince.end(), p),
                  ai->WrongListProvince.end());

    // A second army in the same turn finds the way marked and stays; the next turn it goes.
    auto* second = Stand(rear, 4);
    EXPECT_EQ(ai->MakeMoveNeigborsProvince(second), nullptr);
    ai->WrongListProvince.clear();
    EXPECT_EQ(ai->MakeMoveNeigborsProvince(second), mid1);

    // An own neighbour that itself borders foreign land is at distance 0 and wins over mid1.
    Link(mid2, Prov("Foe2", 4));
    ai->WrongListProvince.clear();
    EXPECT_EQ(ai->MakeMoveNeigborsProvince(second), mid2);
}

// At Hard each army searches with marks of its own: the second army of the turn marches too, the
// first nearest neighbour still wins, and the border is found however far inland.
TEST_F(GraphTest, AtHardEveryInlandArmyFindsItsOwnWayToTheBorder) {
    ai->Level = Difficulty::Hard;
    Province* rear = Prov("Rear", 2);
    Province* mid1 = Prov("Mid1", 2);
    Province* mid2 = Prov("Mid2", 2);
    Province* front = Prov("Front", 2);
    Link(rear, mid1);
    Link(rear, mid2);
    Link(mid1, front);
    Link(mid2, front);
    Link(front, Prov("Foe", 3));
    EXPECT_EQ(ai->MakeMoveNeigborsProvince(Stand(rear, 4)), mid1);
    EXPECT_EQ(ai->MakeMoveNeigborsProvince(Stand(rear, 4)), mid1) << "the first army's marks do not stop the second";

    // The border eight steps from the army: beyond the reach of the Normal search.
    std::vector<Province*> chain;
    for (int i = 0; i < 9; ++i) {
        chain.push_back(Prov("C" + std::to_string(i), 2));
        if (i) Link(chain[i - 1], chain[i]);
    }
    Link(chain.back(), Prov("Far", 4));
    EXPECT_EQ(ai->MakeMoveNeigborsProvince(Stand(chain[0], 4)), chain[1]);
    EXPECT_EQ(ai->DistanceToForeign(chain[1], chain[0]), 7);
    EXPECT_EQ(ai->DistanceToForeign(chain[0], chain[1]), 100) << "not through the province it comes from";
    // A Normal player in the same turn keeps the shared marks.
    ai->Level = Difficulty::Normal;
    ai->WrongListProvince.clear();
    EXPECT_EQ(ai->MakeMoveNeigborsProvince(Stand(rear, 4)), mid1);
    EXPECT_EQ(ai->MakeMoveNeigborsProvince(Stand(rear, 4)), nullptr);
}

TEST_F(GraphTest, NoForeignLandWithinReachLeavesTheArmyWhereItIs) {
    // A chain of own provinces: the border lies seven steps away, beyond the search.
    std::vector<Province*> chain;
    for (int i = 0; i < 8; ++i) {
        chain.push_back(Prov("C" + std::to_string(i), 2));
        if (i) Link(chain[i - 1], chain[i]);
    }
    Link(chain.back(), Prov("Far", 3));
    auto* army = Stand(chain.front(), 4);
    EXPECT_EQ(ai->GetValeBFS(chain[2], 0), 5);
    ai->WrongListProvince.clear();
    EXPECT_EQ(ai->MakeMoveNeigborsProvince(army), nullptr);
    EXPECT_TRUE(Logged("Prov: C7"));
    // Five steps away is still within reach.
    ai->WrongListProvince.clear();
    EXPECT_EQ(ai->MakeMoveNeigborsProvince(Stand(chain[2], 4)), chain[3]);
    // An army with no neighbour at all has no target.
    EXPECT_EQ(ai->MakeMoveNeigborsProvince(Stand(Prov("Island", 2), 4)), nullptr);
}

TEST(MadeChoiceWarrior, FollowsTheMixOfTheComposition) {
    AI ai;
    struct Case {
        std::vector<int> units;
        int expected;
    };
    const Case cases[] = {
        {{}, 0},
        {{1, 1, 1, 1, 1}, 0},           // fewer than six
        {{0, 0, 0, 1, 1, 1}, 2},        // infantry 0.5 and archers 0.5
        {{3, 0, 0, 0, 1, 1}, 2},        // the lord counts: 3/6 and 2/6
        {{0, 0, 0, 0, 1, 2}, 1},        // archers 1/6
        {{0, 0, 1, 1, 2, 2, 3}, 0},     // infantry 2/7
        {{0, 0, 0, 0, 0, 0, 1, 1, 2, 2}, 1},  // archers 2/10
        {{0, 0, 0, 0, 0, 0, 1, 1, 1, 2}, 2},  // archers exactly 0.3 is not below it
    };
    for (const auto& c : cases)
        EXPECT_EQ(ai.MadeChoiceWarrior(c.units), c.expected) << ::testing::PrintToString(c.units);

    // From nothing: six infantry, then archers while below 0.3, cavalry once both shares hold,
    // infantry whenever it falls below half.
    std::vector<int> bought;
    for (int i = 0; i < 14; ++i) bought.push_back(ai.MadeChoiceWarrior(bought));
    EXPECT_EQ(bought, (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 1, 2, 0}));
}

}  // namespace
}  // namespace ai::test
