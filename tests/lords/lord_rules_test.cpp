// Level-up raises, perks, and both ways of gaining experience.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "lord_fixture.h"
#include "tech/skill.h"
#include "tech/skill_arr.h"

namespace lords::test {
namespace {

// The perk amounts of data/lords/perks.json as the game computes them (number x 0.1).
const float kPerkAmount[kPerkCount] = {2 * 0.1f, 1 * 0.1f, 2 * 0.1f, 1 * 0.1f, 10 * 0.1f};

// Repeats the roster's rounding: a draw is scaled to hundredths, rounded to a whole number and
// scaled back, so 0.1537 becomes 15.37, then 15, then 0.15. The results are compared with ==, so
// the float operations must stay the same as those of the roster.
float Raise(platform::Random& r, int inx) {
    return std::nearbyint(r.Range(kRaiseRanges[inx].min, kRaiseRanges[inx].max) * 100.0f) * 0.01f;
}

// What a new computer lord must hold, drawn from a copy of the random source in the documented
// order: the name, four different personal stats, health once more, three modifiers, the perk.
std::vector<float> ExpectedNewComputerLord(platform::Random r, int nameCount) {
    // The random source is passed by value. Drawing from the copy leaves the engine's own source
    // where it was, and CreateLord then draws the same numbers.
    std::vector<float> stat(kStatCount, 0.0f);
    // The number itself is not needed, but the draw for the name has to be used up, or the ones
    // after it would be off by one.
    r.Range(0, nameCount - 1);
    std::vector<int> used;
    while (used.size() < 4) {
        int i = r.Range(0, 4);
        // A stat that was already taken is drawn again, and no raise is drawn for it. The wasted
        // draw still moves the source on, so picking from the remaining stats instead would give
        // another sequence.
        if (std::find(used.begin(), used.end(), i) != used.end()) continue;
        used.push_back(i);
        stat[i] += Raise(r, i);
    }
    // Health gets this raise in any case, so it can be raised twice when it was among the four.
    stat[4] += Raise(r, 4);
    for (int n = 0; n < 3; ++n) {
        // Unlike the personal stats, the same modifier may come up more than once, and its raises
        // then add up.
        int i = r.Range(5, 11);
        stat[i] += Raise(r, i);
    }
    int key = r.Range(0, 4);
    // The perk is added last. The order of float additions can change the last digit, and the
    // comparison allows no tolerance.
    stat[key] += kPerkAmount[key];
    return stat;
}

// Copies the stored stats, without the bases and technology bonuses that ParamGetByIndex adds.
std::vector<float> Stats(const LordGlobal& l) {
    std::vector<float> s;
    for (int i = 0; i < kStatCount; ++i) s.push_back(l.StatByIndex(i));
    return s;
}

TEST_F(LordTest, NewLordHasOneLevelOfRaisesAndAPerkDrawnInOrder) {
    for (uint64_t seed : {1u, 2u, 3u, 17u, 99u, 12345u}) {
        Build(seed);
        // This has to run before CreateLord, which moves the engine's random source on.
        const std::vector<float> expected = ExpectedNewComputerLord(rng(), static_cast<int>(lm->NameLordList.size()));
        LordGlobal& lord = lm->CreateLord(3);
        EXPECT_EQ(Stats(lord), expected) << "seed " << seed;
        EXPECT_EQ(lord.ExpirenceLvl, 1);
        EXPECT_EQ(lord.ExpirenceNow, 0.0f);
        // The four entries are the different personal stats; the additional raise of health is not
        // listed again.
        EXPECT_EQ(lord._useStatList.size(), 4u);
        EXPECT_EQ(lord.CntPerks, 1);  // automatic perks do not lower it
    }
}

TEST_F(LordTest, EachRaiseIsAHundredthStepInsideItsRange) {
    LordGlobal& lord = lm->CreateLord(2);
    for (int inx = 0; inx < kStatCount; ++inx) {
        // The raise is rounded after it is drawn, so it can lie just outside the raw range. The
        // limits are therefore rounded to hundredths too, with a little room for float error.
        const float lo = std::nearbyint(kRaiseRanges[inx].min * 100) / 100 - 1e-6f;
        const float hi = std::nearbyint(kRaiseRanges[inx].max * 100) / 100 + 1e-6f;
        bool sawLow = false, sawHigh = false;
        for (int n = 0; n < 400; ++n) {
            const float before = lord.StatByIndex(inx);
            const float raise = lord.ParamModByIndex(inx);
            ASSERT_GE(raise, lo) << kStatNames[inx];
            ASSERT_LE(raise, hi) << kStatNames[inx];
            ASSERT_NEAR(raise * 100, std::nearbyint(raise * 100), 1e-3) << kStatNames[inx];
            // The return value must be exactly what was added to the stat.
            ASSERT_EQ(lord.StatByIndex(inx), before + raise) << kStatNames[inx];
            // The margin of 0.011 takes in the outermost step and the one next to it. With 400
            // draws for each stat, both ends are expected to turn up.
            sawLow = sawLow || raise < lo + 0.011f;
            sawHigh = sawHigh || raise > hi - 0.011f;
        }
        EXPECT_TRUE(sawLow && sawHigh) << kStatNames[inx] << ": both ends of the range are reached";
    }
    const std::vector<float> before = Stats(lord);
    // The stats run from 0 to 11. An index on either side gives 0 and must leave the lord
    // unchanged, which the comparison after it confirms.
    EXPECT_EQ(lord.ParamModByIndex(12), 0.0f);
    EXPECT_EQ(lord.ParamModByIndex(-1), 0.0f);
    EXPECT_EQ(Stats(lord), before);
}

TEST_F(LordTest, ShownValuesAddBasesAndTheHumanTechLordBonus) {
    auto& sm = scene().CreateObject("SkillManager").AddComponent<tech::SkillManager>();
    tech::SkillArr nobody, human, computer;
    for (tech::SkillArr* r : {&nobody, &human, &computer}) r->IniciaceLists(sm);
    // The place in this list is the player's number, so the human record is at 1. The amounts
    // differ by powers of ten, so a bonus taken from the wrong record or unit type would show at
    // once in the sums.
    sm.ScriptableObjList = {&nobody, &human, &computer};
    // Lord slots: 0 attack, 1 attack speed, 2 defence, 3 run speed, 4 health.
    human.AddParam(3, {10, 20, 30, 40, 50, 60});
    human.AddParam(0, {100, 100, 100, 100, 100, 100});  // another type's bonus is not the lord's
    computer.AddParam(3, {1000, 1000, 1000, 1000, 1000, 1000});  // nor another player's
    LordGlobal& lord = lm->CreateLord(2);
    // With the lord's own stats at 0, what is left is the base plus the bonus.
    lord.SelfAttack = lord.SelfDefence = lord.SelfSpeedRun = lord.SelfSpeedAttack = lord.SelfHealth = 0;
    lord.ModifMoraleHeight = 0.5f;
    EXPECT_EQ(lord.ParamGetByIndex(0), 3 + 10.0f);
    // The stat order is not the slot order. Index 1 is defence and takes slot 2, which holds 30,
    // while index 3 is attack speed and takes slot 1, which holds 20. Defence has no base, so the
    // bonus stands alone.
    EXPECT_EQ(lord.ParamGetByIndex(1), 30.0f);
    EXPECT_EQ(lord.ParamGetByIndex(2), 1 + 40.0f);
    EXPECT_EQ(lord.ParamGetByIndex(3), 1 + 20.0f);
    EXPECT_EQ(lord.ParamGetByIndex(4), 12 + 50.0f);
    // A modifier is shown as stored, with neither a base nor a bonus.
    EXPECT_EQ(lord.ParamGetByIndex(11), 0.5f);
    EXPECT_EQ(lord.ParamGetByIndex(12), 0.0f);
    EXPECT_EQ(lord.ParamGetByIndex(-1), 0.0f);
}

// One settlement of a computer lord: the state before it, the experience earned, the levels gained
// and the state expected afterwards.
struct EnemyCase {
    const char* what;
    float now, max, coof, earned;
    int levels;
    float expectNow, expectMax, expectOld;
};

TEST_F(LordTest, ComputerLordSettlesEveryLevelAtOnce) {
    // Each level takes the current span off the experience and multiplies the span by the growth.
    // In the second case 20 + 70 = 90; less 25 leaves 65, and less 37.5 leaves 27.5, which is
    // below the next span of 56.25. Reaching the span exactly is enough for a level, with 0 left
    // over. With growth 1 the span stays 25, so 1000 gives 40 levels.
    const EnemyCase cases[] = {
        {"one level", 20, 25, 1.5f, 40, 1, 35, 37.5f, 25},
        {"two levels", 20, 25, 1.5f, 70, 2, 27.5f, 56.25f, 37.5f},
        {"20 beaten soldiers give 34", 0, 25, 1.5f, 20 * 1.7f, 1, 9, 37.5f, 25},
        {"exactly the span", 0, 25, 1.5f, 25, 1, 0, 37.5f, 25},
        {"short of the span", 0, 25, 1.5f, 24.9f, 0, 24.9f, 25, 0},
        {"growth 1 keeps the span", 0, 25, 1.0f, 1000, 40, 0, 25, 25},
    };
    for (const auto& c : cases) {
        LordGlobal& lord = lm->CreateLord(2);
        // The fields are set after creation, so each case starts from its own figures and not from
        // those of a new lord.
        lord.ExpirenceNow = c.now;
        lord.ExpirenceMax = c.max;
        lord.coofIncrease = c.coof;
        const float healthBefore = lord.SelfHealth;
        lord.CheckExpaEnemyLord(c.earned);
        EXPECT_EQ(lord.ExpirenceLvl, 1 + c.levels) << c.what;
        EXPECT_FLOAT_EQ(lord.ExpirenceNow, c.expectNow) << c.what;
        EXPECT_FLOAT_EQ(lord.ExpirenceMax, c.expectMax) << c.what;
        EXPECT_FLOAT_EQ(lord.OldExpirenceMax, c.expectOld) << c.what;
        // The running total of thresholds stays at its starting value here, because a computer
        // lord's experience starts again from the remainder at each level.
        EXPECT_EQ(lord.SumExpirMax, 25.0f) << c.what;
        // Every level raises health at least once by 0.15.
        EXPECT_GE(lord.SelfHealth - healthBefore, 0.15f * c.levels - 1e-4f) << c.what;
    }
    EXPECT_EQ(20 * 1.7f, 34.0f);
}

TEST_F(LordTest, CountStopsAtTheThresholdThenCountsTheRest) {
    LordGlobal& lord = lm->CreateLord(1);
    Frames(1);
    lord.ExpirenceNow = 24.5f;
    // The count is heading for 24.5 + 10 = 34.5. A full step of 0.8 would give 25.3, past the
    // threshold, so the value is held at 25.
    lord.CheckExpaMyLord(10);
    // The first step runs at once and reaches the threshold: the count pauses there.
    EXPECT_EQ(lord.ExpirenceNow, 25.0f);
    EXPECT_EQ(lord.ExpirenceLvl, 2);
    const auto seen = CountToEnd(lord);
    // The remaining 9.5 takes about 12 steps of 0.8, so more than ten frames show the value on its
    // way.
    EXPECT_GT(seen.size(), 10u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_FALSE(lord.IsCounting());
    EXPECT_EQ(lord.ExpirenceNow, 34.5f);
    EXPECT_EQ(lord.ExpirenceLvl, 2);
    EXPECT_EQ(lord.OldExpirenceMax, 25.0f);
    EXPECT_EQ(lord.ExpirenceMax, 37.5f);
    // For the human lord the experience is not reset at a level. ExpirenceMax is the span of the
    // level, 25 x 1.5 = 37.5, and SumExpirMax is the total at which the next level comes, 25 +
    // 37.5 = 62.5.
    EXPECT_EQ(lord.SumExpirMax, 62.5f);
    EXPECT_EQ(levelUpSounds, 1);
}

TEST_F(LordTest, OneCountTakesEveryLevelItReachesAndIsVisible) {
    LordGlobal& lord = lm->CreateLord(1);
    lord.CheckExpaMyLord(100);
    const auto seen = CountToEnd(lord);
    EXPECT_GT(seen.size(), 60u) << "0.8 a step: the count is seen rising";
    EXPECT_EQ(lord.ExpirenceNow, 100.0f);
    // The total of 100 passes the first two thresholds and stays below the third, so the lord
    // gains two levels on top of the first.
    EXPECT_EQ(lord.ExpirenceLvl, 3);  // thresholds 25, 62.5, 118.75
    EXPECT_EQ(lord.OldExpirenceMax, 62.5f);
    EXPECT_EQ(lord.SumExpirMax, 118.75f);
    EXPECT_EQ(levelUpSounds, 2);
}

TEST_F(LordTest, ExperienceEarnedDuringACountIsAddedToIt) {
    LordGlobal& lord = lm->CreateLord(1);
    lord.CheckExpaMyLord(10);
    Frames(3);
    // After three frames the count is still well short of 10. The second amount must extend the
    // running count, neither replacing it nor getting lost, so the end is exactly 15.
    lord.CheckExpaMyLord(5);
    CountToEnd(lord);
    EXPECT_EQ(lord.ExpirenceNow, 15.0f);
    EXPECT_EQ(lord.ExpirenceLvl, 1);
}

TEST_F(LordTest, WithThePerksMenuTheMenuShowsLevelScoreAndOffers) {
    LordGlobal& lord = lm->CreateLord(1);
    // The menu is added after the lord is created, so the level-up at creation found no menu and
    // took an automatic perk. The offer checked below therefore comes from the new level.
    PerksMenu& pm = AddPerksMenu();
    pm.LG = &lord;
    Frames(1);
    lord.ShowAllStats();
    lord.ExpirenceNow = 24.5f;
    lord.CheckExpaMyLord(10);
    CountToEnd(lord);
    EXPECT_EQ(lord.ExpirenceNow, 34.5f);
    EXPECT_EQ(pm.LevelText->text, "Level 2");
    EXPECT_EQ(pm.Slider->maxValue, 37.5f);
    EXPECT_EQ(pm.ScoreText->text, "34.5");
    // The label shows the total experience, while the bar shows the progress within the level:
    // 34.5 less the 25 already passed is 9.5 out of 37.5.
    EXPECT_FLOAT_EQ(pm.Slider->value, 34.5f - 25.0f);
    // The level-up offered a choice instead of an automatic perk.
    EXPECT_TRUE(pm._isPerkActive);
    EXPECT_TRUE(lord._isPerk);
    EXPECT_EQ(lord.CntPerks, 0);
    ASSERT_EQ(pm.PerkList.size(), 2u);
    EXPECT_TRUE(pm.PerkList[0]->gameObject().ActiveSelf());
    EXPECT_TRUE(pm.PerkList[1]->gameObject().ActiveSelf());
    // The raises of the level-up show as increments on the human lord's lines.
    EXPECT_FALSE(pm.StatsList[4].Increment->text.empty());
}

TEST_F(LordTest, TheTwoOfferedPerksDifferAndCarryTheirDescriptions) {
    PerksMenu& pm = AddPerksMenu();
    LordGlobal& lord = lm->CreateLord(1);
    // The offers are drawn at random, so one good pair proves little; 200 pairs make a repeated
    // index very likely to show.
    for (int n = 0; n < 200; ++n) {
        lord.InicialPerks();
        const Perk& a = *pm.PerkList[0];
        const Perk& b = *pm.PerkList[1];
        ASSERT_NE(a.Index, b.Index);
        for (const Perk* p : {&a, &b}) {
            std::string title;
            float amount = 0;
            ASSERT_TRUE(ParsePerkDescription(lm->SkillDict.at(p->Index), title, amount));
            EXPECT_EQ(p->Title, title);
            EXPECT_EQ(p->TitleText->text, title);
            // The amount is compared exactly, which works because the table above multiplies by
            // 0.1f as the game does.
            EXPECT_EQ(p->ModifVal, kPerkAmount[p->Index]);
        }
    }
}

TEST_F(LordTest, AWaitingOfferHoldsBackTheNextAndPerkChoicesAddUp) {
    PerksMenu& pm = AddPerksMenu();
    LordGlobal& lord = lm->CreateLord(1);  // its first level-up offers at once
    EXPECT_TRUE(lord._isPerk);
    EXPECT_EQ(lord.CntPerks, 0);
    const float attackBefore = lord.SelfAttack;
    // The waiting offer is not replaced. The new one stays counted in CntPerks until it can be
    // shown.
    lord.SetParametrs();  // a second level-up while the offer waits
    EXPECT_EQ(lord.CntPerks, 1);
    EXPECT_TRUE(lord._isPerk);
    EXPECT_GE(lord.SelfAttack, attackBefore) << "no automatic perk lowers anything";

    // Showing the stats writes the current values with two decimals, empties the increments and
    // ends the waiting offer, which gives the perk choices below a clean start.
    lord.ShowAllStats();
    EXPECT_FALSE(lord._isPerk);
    for (int i = 0; i < kStatCount; ++i) {
        char expect[32];
        std::snprintf(expect, sizeof expect, "%.2f", lord.ParamGetByIndex(i));
        EXPECT_EQ(pm.StatsList[i].Value->text, expect);
        EXPECT_EQ(pm.StatsList[i].Increment->text, "");
    }
    const float health = lord.SelfHealth;
    lord.PerkWithButtonBoost(4, 1.0f);
    lord.PerkWithButtonBoost(4, 0.25f);
    // Both amounts are exact in binary, and they are added one after the other as in the two
    // calls, so == is fine here. The line on the menu shows their sum, 1.25.
    EXPECT_EQ(lord.SelfHealth, health + 1.0f + 0.25f);
    EXPECT_EQ(pm.StatsList[4].Increment->text, "+1.25");
    const std::vector<float> before = Stats(lord);
    // Index 7 is a modifier. A perk choice may change the personal stats 0 to 4, so the call must
    // leave both the lord and the menu line as they were.
    lord.PerkWithButtonBoost(7, 1.0f);  // not a personal stat
    EXPECT_EQ(Stats(lord), before);
    EXPECT_EQ(pm.StatsList[7].Increment->text, "");
}

TEST_F(LordTest, ComputerLordsTakeAutomaticPerksEvenWithTheMenuPresent) {
    PerksMenu& pm = AddPerksMenu();
    // The menu exists before this lord is created, the same order that gave the human lord an
    // offer. The owner's number makes the difference: no offer is opened, and the raises of this
    // lord are not written on the menu.
    LordGlobal& lord = lm->CreateLord(4);
    EXPECT_FALSE(lord._isPerk);
    EXPECT_FALSE(pm._isPerkActive);
    for (const StatLine& line : pm.StatsList) EXPECT_EQ(line.Increment->text, "");
}

}  // namespace
}  // namespace lords::test
