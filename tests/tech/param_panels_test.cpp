// The unit detail menu after a purchase: seven lines per type (range on archers only), values
// with the human player's bonuses, gains in green and losses in red, attacks per second.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tech_fixture.h"

namespace tech::test {
namespace {

const platform::Color kGreen = tech::kGainColor, kRed = tech::kLossColor;

class Panels : public TechTest {
protected:
    void Buy(const std::string& id) {
        Press(id);
        sm->BuyButton();
    }
    std::vector<std::string> Values(int type) {
        std::vector<std::string> v;
        for (int i = 0; i < 7; ++i) v.push_back(LineText(type, i, "TextValue"));
        return v;
    }
    int ShownLines(int type) {
        int n = 0;
        for (auto* l : Panel(type).LineTextList) n += l->ActiveSelf();
        return n;
    }
};

TEST_F(Panels, ArchersShowSevenLinesTheOthersSix) {
    Build();
    Buy("inf_atk");
    EXPECT_EQ(ShownLines(0), 6);
    EXPECT_EQ(ShownLines(1), 7);
    EXPECT_EQ(ShownLines(2), 6);
    EXPECT_EQ(ShownLines(3), 6);
}

TEST_F(Panels, ValuesAddTheHumanPlayersBonuses) {
    Build();
    R(1).SkillParamInf[kAttack] = 0.5f;
    R(2).SkillParamInf[kAttack] = 9;  // a computer player's record is not shown
    Buy("cav_def");
    EXPECT_THAT(Values(0), ::testing::ElementsAre("2.50", "1.50", "3.75", "0.50", "1.00", "1.20", "10.00"));
    EXPECT_EQ(Panel(0).TextCost->text, "110");
    EXPECT_EQ(Panel(3).TextCost->text, "900");
}

TEST_F(Panels, OnlyCoveredTypesShowGainsAndTheirHighlight) {
    Build();
    Buy("cav_def");  // cavalry only, Defence -0.25
    for (int t = 0; t < 4; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(Panel(t).PlusFX->ActiveSelf(), t == 2);
        for (int line = 0; line < 7; ++line) {
            if (t == 2 && line == 4) continue;
            EXPECT_EQ(LineText(t, line, "TextPlus"), "") << line;
        }
    }
    EXPECT_EQ(LineText(2, 4, "TextPlus"), "-0.25");
    EXPECT_EQ(LineLabel(2, 4, "TextPlus").color, kRed);
    EXPECT_EQ(LineText(2, 4, "TextValue"), "1.25");
}

TEST_F(Panels, GainsOfAMultiTypeNodeAreGreen) {
    Build();
    Buy("arc_cav");  // archers and cavalry, Attack +1
    for (int t : {1, 2}) {
        EXPECT_TRUE(Panel(t).PlusFX->ActiveSelf());
        EXPECT_EQ(LineText(t, 0, "TextPlus"), "+1.00");
        EXPECT_EQ(LineLabel(t, 0, "TextPlus").color, kGreen);
    }
    EXPECT_EQ(LineText(1, 0, "TextValue"), "2.50");
    EXPECT_EQ(LineText(2, 0, "TextValue"), "4.00");
}

TEST_F(Panels, AttacksPerSecondGainOnlyWhenBothAttackValuesRise) {
    Build();
    // Attack 1, SpeedAttack 0: no per-second gain, but the product is remembered.
    Buy("arc_cav");
    EXPECT_EQ(LineText(1, 2, "TextPlus"), "");
    EXPECT_FLOAT_EQ(Panel(1).OldPerSec, 2.5f * 1.2f);

    // A node raising both: measured against the remembered product.
    Skill& s = *S("cav_def");
    s.Cav = false;
    s.Arc = true;
    s.Defence = 0;
    s.Attack = 0.5f;
    s.SpeedAttack = 0.3f;
    s.PacingParametr();
    Buy("cav_def");
    EXPECT_EQ(LineText(1, 0, "TextValue"), "3.00");
    EXPECT_EQ(LineText(1, 1, "TextValue"), "1.50");
    EXPECT_EQ(LineText(1, 2, "TextValue"), "4.50");
    EXPECT_EQ(LineText(1, 2, "TextPlus"), "+1.50");  // 4.5 - 3.0
    EXPECT_FLOAT_EQ(Panel(1).OldPerSec, 4.5f);
    // The panels of types the node does not cover keep their memory.
    EXPECT_FLOAT_EQ(Panel(0).OldPerSec, 3);
}

TEST_F(Panels, PerSecondLossIsWrittenWithItsSign) {
    Build();
    Skill& s = *S("cav_def");
    s.Cav = false;
    s.Inf = true;
    s.Defence = 0;
    s.Attack = 0.5f;
    s.SpeedAttack = -0.5f;  // 2.5 x 1.0 = 2.5 against 3.0
    s.PacingParametr();
    Buy("cav_def");
    EXPECT_EQ(LineText(0, 2, "TextPlus"), "-0.50");
    EXPECT_EQ(LineText(0, 1, "TextPlus"), "-0.50");
    EXPECT_EQ(LineLabel(0, 1, "TextPlus").color, kRed);
}

TEST_F(Panels, DetailMenuHidesAndRestoresTheSideMenu) {
    Build();
    Buy("inf_atk");
    EXPECT_TRUE(parts.detail->IsOpen());
    EXPECT_FALSE(endTurn->ActiveSelf());
    parts.detail->HideMenu();
    EXPECT_FALSE(parts.detail->IsOpen());
    EXPECT_TRUE(endTurn->ActiveSelf());
}

}  // namespace
}  // namespace tech::test
