// The perks menu as the game builds it: the battle's experience, the count with its level-ups and
// offers, the perk buttons, OK refused with the blinking frame, and closing while the count runs.
#include <gtest/gtest.h>

#include "lord_fixture.h"

namespace lords::test {
namespace {

class PerksMenuTest : public LordTest {
protected:
    void SetUp() override {
        LordTest::SetUp();
        pm = &BuildPerksMenu(scene(), lm);
        pm->TM = [this] { return battle; };
        pm->CallSetOffTacticMap = [this] { ++leftField; };
        for (Perk* p : pm->PerkList) p->PressPerkSound = [this] { ++perkSounds; };
        lord = &lm->CreateLord(1);
        Frames(1);  // the record's start
        battle.Lord = lord;
    }
    // Opens the menu after a battle worth `earned` (defending, no soldiers of its own).
    void OpenWorth(float earned) {
        battle.EnemySoldiers = 0;
        battle.MySoldiers = 0;
        battle.LordExpEarned = earned - 1;  // the battle itself gives at least 1
        pm->StartPerksMenu();
    }
    // Frames until an offer shows or the count ends (bounded).
    void RunToOfferOrEnd() {
        for (int i = 0; i < 3000 && !pm->_isPerkActive && lord->IsCounting(); ++i) Frames(1);
        Frames(1);
    }
    bool OffersShown() const {
        return pm->PerkList[0]->gameObject().ActiveSelf() && pm->PerkList[1]->gameObject().ActiveSelf();
    }
    void Pick(int pos) { pm->PerkList[pos]->gameObject().GetComponent<platform::Button>()->Click(); }

    PerksMenu* pm = nullptr;
    LordGlobal* lord = nullptr;
    PerksBattle battle;
    int leftField = 0;
    int perkSounds = 0;
};

TEST_F(PerksMenuTest, TheBattleGivesEnemyTimesFactorLessOwnKeptWithinOneToAThousand) {
    struct Case {
        int enemy, mine;
        bool attack;
        float expected;
    };
    for (const Case& c : {Case{30, 10, false, 32}, Case{10, 40, true, 1}, Case{30, 10, true, 30.5f},
                          Case{1000, 0, true, 1000}, Case{0, 0, false, 1}}) {
        EXPECT_FLOAT_EQ(BattleExperience(c.enemy, c.mine, c.attack), c.expected) << c.enemy << " vs " << c.mine;
    }
    // The opening counts the battle's share and what the lord earned on the field.
    battle.EnemySoldiers = 30;
    battle.MySoldiers = 10;
    battle.IsAttack = false;
    battle.LordExpEarned = 2.5f;
    pm->StartPerksMenu();
    EXPECT_TRUE(pm->IsOpen());
    EXPECT_FLOAT_EQ(lord->CountTarget(), 34.5f);
    const auto d = PerksMenuToJson(scene());
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(d["level"], "Level 1");
    EXPECT_EQ(d["experience"], "0.8") << "the count's first step runs at once";
    EXPECT_EQ(d["bar"]["max"], 25);
    ASSERT_EQ(d["stats"].size(), 12u);
    EXPECT_EQ(d["stats"][4]["increment"], "");
    EXPECT_FALSE(d["alertShown"].get<bool>());
    EXPECT_TRUE(d["offers"].empty());
}

TEST_F(PerksMenuTest, TwoLevelsInOneCountOfferTheSecondChoiceRightAfterTheFirst) {
    OpenWorth(70);  // past 25 and 62.5
    RunToOfferOrEnd();
    ASSERT_TRUE(pm->_isPerkActive);
    EXPECT_EQ(pm->LevelText->text, "Level 2");
    EXPECT_TRUE(OffersShown());
    EXPECT_NE(pm->PerkList[0]->Index, pm->PerkList[1]->Index);
    // The count goes on to the second level while the first offer waits.
    for (int i = 0; i < 3000 && lord->ExpirenceNow < 70; ++i) Frames(1);
    EXPECT_EQ(lord->ExpirenceLvl, 3);
    EXPECT_EQ(pm->LevelText->text, "Level 3");
    EXPECT_EQ(lord->CntPerks, 1) << "the second level waits for the first choice";

    const Perk& first = *pm->PerkList[0];
    const int key = first.Index;
    const float amount = first.ModifVal;
    const float before = lord->StatByIndex(key);
    Pick(0);
    EXPECT_FLOAT_EQ(lord->StatByIndex(key), before + amount);
    EXPECT_EQ(perkSounds, 1);
    EXPECT_TRUE(pm->_isPerkActive) << "the second offer follows at once";
    EXPECT_TRUE(OffersShown());
    Pick(1);
    EXPECT_FALSE(pm->_isPerkActive);
    EXPECT_FALSE(pm->PerkList[0]->gameObject().ActiveSelf() || pm->PerkList[1]->gameObject().ActiveSelf());
    EXPECT_EQ(lord->CntPerks, 0);
    EXPECT_EQ(perkSounds, 2);
    pm->OkButton->Click();
    EXPECT_FALSE(pm->IsOpen());
    EXPECT_EQ(leftField, 1);
}

TEST_F(PerksMenuTest, AChoiceMadeBeforeTheNextLevelLetsThatLevelOfferItsOwn) {
    OpenWorth(70);
    RunToOfferOrEnd();
    ASSERT_TRUE(pm->_isPerkActive);
    ASSERT_LT(lord->ExpirenceLvl, 3);
    Pick(0);  // at once, before the count reaches the next level
    EXPECT_FALSE(pm->_isPerkActive);
    RunToOfferOrEnd();
    EXPECT_EQ(lord->ExpirenceLvl, 3);
    EXPECT_TRUE(pm->_isPerkActive) << "the third level's choice is offered";
    EXPECT_TRUE(OffersShown());
}

TEST_F(PerksMenuTest, OkWithAnOfferWaitingBlinksTheFrameAndStays) {
    OpenWorth(30);
    RunToOfferOrEnd();
    ASSERT_TRUE(pm->_isPerkActive);
    pm->OkButton->Click();
    EXPECT_TRUE(pm->IsOpen());
    EXPECT_EQ(leftField, 0);
    EXPECT_EQ(pm->AlertAlpha(), 1);
    // Half the alpha in 0.5 s, the other half twice as fast: hidden after 45 frames of 1/60 s.
    float last = 1;
    int frames = 0;
    while (pm->AlertFrame->gameObject().ActiveSelf() && frames < 200) {
        Frames(1);
        ++frames;
        EXPECT_LE(pm->AlertAlpha(), last);
        last = pm->AlertAlpha();
        if (frames == 30) {
            EXPECT_NEAR(last, 0.5f, 0.02f);
        }
    }
    EXPECT_NEAR(frames, 45, 1);
    EXPECT_EQ(pm->AlertAlpha(), 0);
    EXPECT_TRUE(pm->IsOpen());
    EXPECT_TRUE(PerksMenuToJson(scene())["offerWaiting"].get<bool>());
}

TEST_F(PerksMenuTest, OkWhileTheCountRunsClosesAndLaterLevelsTakeAutomaticPerks) {
    OpenWorth(30);
    Frames(2);
    ASSERT_TRUE(lord->IsCounting());
    ASSERT_FALSE(pm->_isPerkActive);
    pm->OkButton->Click();
    EXPECT_FALSE(pm->IsOpen());
    EXPECT_EQ(leftField, 1);
    EXPECT_TRUE(PerksMenuToJson(scene()).is_null());
    CountToEnd(*lord);
    EXPECT_EQ(lord->ExpirenceNow, 30.0f) << "the whole experience is counted";
    EXPECT_EQ(lord->ExpirenceLvl, 2);
    EXPECT_FALSE(pm->_isPerkActive) << "no offer on a closed menu";
    EXPECT_FALSE(lord->_isPerk);
    EXPECT_EQ(lord->CntPerks, 1) << "offered again after the next choice";
}

TEST_F(PerksMenuTest, WithoutTheLordTheMenuGoesStraightToTheMap) {
    battle.Lord = nullptr;
    pm->StartPerksMenu();
    EXPECT_FALSE(pm->IsOpen());
    EXPECT_EQ(leftField, 1);
}

// Every piece of the menu lies on screen from 4:3 to 21:9, and the offers and OK are finger-sized:
// at least 126 reference pixels either way (48 dp on a 6.1-inch 2340x1080 phone).
TEST_F(PerksMenuTest, EveryPieceIsOnScreenFrom4by3To21by9AndTheButtonsFitAFinger) {
    OpenWorth(30);
    RunToOfferOrEnd();
    ASSERT_TRUE(pm->_isPerkActive);
    pm->OkButton->Click();  // the reminder frame shows too
    for (const platform::Vec2 screen : {platform::Vec2{1024, 768}, platform::Vec2{1280, 720}, platform::Vec2{2340, 1080},
                                        platform::Vec2{2560, 1080}}) {
        engine->UI().Layout(screen);
        const float scale = std::min(screen.x / 1920, screen.y / 1080);
        int pieces = 0;
        for (const platform::UIElement* e : platform::UISystem::ElementsOf(*pm->gameObject().GetComponent<platform::Canvas>())) {
            const platform::Rect r = e->ScreenRect();
            if (r.w <= 0 || r.h <= 0) continue;
            ++pieces;
            EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.w <= screen.x + 0.5f && r.y + r.h <= screen.y + 0.5f)
                << e->gameObject().name << " at " << screen.x << "x" << screen.y;
        }
        EXPECT_GT(pieces, 40);
        std::vector<const platform::Button*> buttons{pm->OkButton};
        for (const Perk* p : pm->PerkList) buttons.push_back(p->gameObject().GetComponent<platform::Button>());
        for (const platform::Button* b : buttons) {
            const platform::Rect r = b->ScreenRect();
            EXPECT_GE(r.w, 126 * scale - 0.5f) << b->gameObject().name;
            EXPECT_GE(r.h, 126 * scale - 0.5f) << b->gameObject().name;
        }
    }
}

}  // namespace
}  // namespace lords::test
