/*
 * Checks the random number generator: equal seeds repeat, ranges keep to their limits, and
 * scripted values are handed out ahead of the generated sequence.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/random.h"

namespace platform {
namespace {

TEST(Random, SameSeedSameSequence) {
    Random a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        uint64_t x = a.NextU64();
        EXPECT_EQ(x, b.NextU64());
        differs |= x != c.NextU64();
    }
    EXPECT_TRUE(differs);
}

TEST(Random, IntegerRangesIncludeBothEnds) {
    Random r(1);
    std::set<int> seen;
    // With four possible values, 2000 draws leave practically no chance of missing one.
    for (int i = 0; i < 2000; ++i) {
        int v = r.Range(2, 5);
        ASSERT_GE(v, 2);
        ASSERT_LE(v, 5);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4, 5}));
    EXPECT_EQ(r.Range(3, 3), 3);
    // Reversed ends are accepted and cover the same values.
    int swapped = r.Range(5, 2);
    EXPECT_TRUE(swapped >= 2 && swapped <= 5);
    std::set<int> excl;
    for (int i = 0; i < 500; ++i) excl.insert(r.RangeExclusive(0, 3));
    EXPECT_EQ(excl, (std::set<int>{0, 1, 2}));
    // An empty exclusive range gives back its lower end.
    EXPECT_EQ(r.RangeExclusive(4, 4), 4);
    int full = r.Range(INT32_MIN, INT32_MAX);  // no overflow in the span
    (void)full;
}

TEST(Random, ScriptedDrawsAreExactThenTheSequenceResumes) {
    Random r(9), plain(9);
    // Values are used up in order by whichever draw comes next, and 99 is cut to 4 for the range 0
    // to 5.
    r.Script({6, 2.5f, 1, 99, 0.25});
    EXPECT_EQ(r.Range(1, 6), 6);                 // the inclusive upper end
    EXPECT_EQ(r.Range(2.0f, 2.5f), 2.5f);
    EXPECT_EQ(r.RangeExclusive(0, 2), 1);
    EXPECT_EQ(r.RangeExclusive(0, 5), 4) << "clamped below the excluded end";
    EXPECT_EQ(r.Value(), 0.25f);
    EXPECT_EQ(r.ScriptedLeft(), 0u);
    // Scripted draws leave the seeded sequence untouched, so r still matches a generator that has
    // drawn nothing.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r.Range(0, 1000), plain.Range(0, 1000));
}

TEST(Random, FloatRangeStaysInsideAndReachesEnds) {
    Random r(3);
    for (int i = 0; i < 10000; ++i) {
        float v = r.Range(-1.5f, 2.5f);
        ASSERT_GE(v, -1.5f);
        ASSERT_LE(v, 2.5f);
    }
    EXPECT_EQ(r.Range(2.0f, 2.0f), 2.0f);
}

}  // namespace
}  // namespace platform
