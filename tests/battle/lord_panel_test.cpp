// The lord panels on the battlefield: shown once a side's lord takes the field, listing the army
// modifiers he lends, opened and closed by a tap, and clear of the row arrows and the boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "battle/battle_dump.h"
#include "battle/lord_panel.h"
#include "battle/lord_unit.h"
#include "battle/ui_fixture.h"
#include "lords/lord_global.h"

namespace battle::test {
namespace {

// Builds a two-army world, opens the battle and then checks the panels through their own state,
// the JSON dump, simulated clicks and screen rectangles. OpenWithLords has to run first, because
// Mine and Theirs look the panels up through tm on every call and so follow a world that is built
// anew. A launched lord counts as on the field only after a simulation step, so the tests call
// Put, then Steps, and only then expect a panel.
class LordPanelTest : public UiTest {
protected:
    // A fought battle of `mine` against `theirs`; each side with a lord gets a record.
    void OpenWithLords(std::vector<int> mine, std::vector<int> theirs, platform::Vec2 screen = {1920, 1080}) {
        // Both vectors are moved away here, so the loop below reads each army's own UnitsList
        // instead.
        BuildUi(With({{1, "Middle", std::move(mine)}, {2, "Eastmark", std::move(theirs)}}));
        backend->SetScreenSize(screen);
        for (const char* at : {"Middle", "Eastmark"}) {
            campaign::Army* a = ArmyIn(at);
            // Type 3 is the lord. The record is attached before Open, so the battle starts with it
            // in place.
            if (std::count(a->UnitsList.begin(), a->UnitsList.end(), 3)) a->LordGlobal = &lm->CreateLord(a->PlayerOwn);
        }
        Open(ArmyIn("Middle"), ArmyIn("Eastmark"));
        engine->Frame();
    }
    ModifOnLordField& Mine() { return *tm->Parts().MyModifLordOnField; }
    ModifOnLordField& Theirs() { return *tm->Parts().EnemyModifLordOnField; }
    static void Tap(platform::GameObject* o) { o->GetComponent<platform::Button>()->Click(); }
};

TEST_F(LordPanelTest, ShowsTheLordsSevenModifiersOnceHeTakesTheFieldAndOpensOnATap) {
    OpenWithLords({0, 3}, {0});
    lords::LordGlobal& lord = *ArmyIn("Middle")->LordGlobal;
    lord.ModifAttackMelee = 0.45f;
    lord.ModifSpeedAtack = 0.1f;
    // Zero is set on purpose: it must print as "0.00" with no plus sign.
    lord.ModifAttackRange = 0;
    lord.ModifRadiusRange = 0.25f;
    lord.ModifDefence = 0.3f;
    lord.ModifSpeedRun = 0.05f;
    lord.ModifMoraleHeight = 0.36f;
    EXPECT_FALSE(Mine().IsShown()) << "no lord on the field yet";
    // The tab already has its side's colour while it is still hidden.
    EXPECT_EQ(Mine().ImageBack->color, gm->PlayerColor[1]);
    EXPECT_EQ(Theirs().ImageBack->color, gm->PlayerColor[tm->EnemyIndex]);

    // Side 1, type 3, row 2, x 8. The modifiers were written after the battle opened, so the panel
    // must show the record as it stands once he is launched.
    MoveSoldier* unit = Put(1, 3, 2, 8);
    Steps(1);
    ASSERT_TRUE(Mine().IsShown());
    EXPECT_FALSE(Mine().IsOpen()) << "the card waits for a tap";
    EXPECT_FALSE(Theirs().IsShown()) << "a side without a lord shows no panel";
    const char* want[][2] = {{"Attack", "+0.45"}, {"Attack speed", "+0.10"}, {"Ranged attack", "0.00"},
                             {"Range", "+0.25"},  {"Defence", "+0.30"},      {"Run speed", "+0.05"},
                             {"Morale growth", "+0.36"}};
    for (int i = 0; i < ModifOnLordField::kLineCount; ++i) {
        EXPECT_EQ(Mine().LineTitle(i), want[i][0]);
        EXPECT_EQ(Mine().LineValue(i), want[i][1]) << want[i][0];
    }
    EXPECT_EQ(Mine().Heading->text, lord.GetName());
    const auto dump = BattleToJson(scene())["lordPanels"];
    EXPECT_EQ(dump["my"]["lines"][0], (nlohmann::json{"Attack", "+0.45"}));
    EXPECT_TRUE(dump["my"]["shown"].get<bool>());
    EXPECT_FALSE(dump["enemy"]["shown"].get<bool>());

    Tap(&Mine().ImageBack->gameObject());
    EXPECT_TRUE(Mine().IsOpen());
    Tap(&Mine().ImageBack->gameObject());
    EXPECT_FALSE(Mine().IsOpen());
    Mine().ShowMenu();
    Tap(Mine().IconObj);
    EXPECT_FALSE(Mine().IsOpen()) << "a tap on the card closes it";

    // No step follows the removal, so the panel must react at once: it stays shown, but greyed.
    scene().Destroy(unit->gameObject());
    EXPECT_TRUE(Mine().IsShown());
    EXPECT_FALSE(Mine().IsLordOnField());
    EXPECT_LT(Mine().ImageBack->color.a, 1) << "the tab greys while he is away";

    // Opened again first, so that both the shown and the open state have something to clear.
    Mine().ShowMenu();
    tm->Hooks().OpenEndBattleMenu(ArmyIn("Middle"), ArmyIn("Eastmark"));
    EXPECT_FALSE(Mine().IsShown()) << "the results panel covers the field, the tab too";
    EXPECT_FALSE(Mine().IsOpen());

    Mine().ShowMenu();
    tm->StartBattle(ArmyIn("Middle"), ArmyIn("Eastmark"), 0);
    EXPECT_FALSE(Mine().IsShown()) << "a new battle starts without it";
    EXPECT_FALSE(Mine().IsOpen());
}

TEST_F(LordPanelTest, TheOpenPanelsCoverNoRowArrowAndNoBoxAtEveryAspect) {
    for (const platform::Vec2 screen : {platform::Vec2{1440, 1080}, platform::Vec2{1920, 1080},
                                        platform::Vec2{2340, 1080}, platform::Vec2{2520, 1080}}) {
        OpenWithLords({0, 1, 2, 3}, {0, 3}, screen);
        Put(1, 3, 2, 8);
        Put(2, 3, 2, -8);
        Steps(1);
        Mine().ShowMenu();
        Theirs().ShowMenu();
        engine->Frame();
        std::vector<platform::Rect> keepClear;
        // The arrows are world sprites, so two opposite corners are converted to screen points.
        // Taking min and abs keeps the size positive whichever way the screen axes run.
        for (int r = 0; r < 5; ++r) {
            const auto b = ArrowOf(r)->SpriteRnder->WorldBounds();
            const platform::Vec2 a = cam->WorldToScreen({b.x, b.y}), c = cam->WorldToScreen({b.x + b.w, b.y + b.h});
            keepClear.push_back({std::min(a.x, c.x), std::min(a.y, c.y), std::abs(c.x - a.x), std::abs(c.y - a.y)});
        }
        for (int i = 0; i < 4; ++i) keepClear.push_back(Box(i)->FrameImage->ScreenRect());
        for (ModifOnLordField* p : {&Mine(), &Theirs()}) {
            ASSERT_TRUE(p->IsOpen());
            for (const platform::UIElement* e : {static_cast<platform::UIElement*>(p->ImageBack),
                                                 p->IconObj->GetComponent<platform::UIElement>()}) {
                const platform::Rect r = e->ScreenRect();
                EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= screen.x && r.y + r.h <= screen.y);
                // Strict comparisons let edges touch: a panel ending at x 100 does not overlap a
                // box starting at 100.
                for (const auto& k : keepClear)
                    EXPECT_FALSE(r.x < k.x + k.w && k.x < r.x + r.w && r.y < k.y + k.h && k.y < r.y + r.h)
                        << e->gameObject().name << " at " << screen.x << "x" << screen.y;
            }
        }
        // The next screen needs a fresh world. The test framework calls TearDown once more after
        // the body, so it must bear a repeated call.
        TearDown();
    }
}

}  // namespace
}  // namespace battle::test
