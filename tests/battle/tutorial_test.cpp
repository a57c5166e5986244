// The battle tutorial: shown in the first fought battle, closed by its button or Escape, and the
// battle held until then.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "battle_fixture.h"
#include "platform/ui.h"

namespace battle::test {
namespace {

TEST_F(BattleTest, TheBattleTutorialClosesByItsButtonOrEscapeAndOnlyTheFirstBattleShowsIt) {
    struct Case {
        const char* how;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"button", [this] {
             auto* close = tm->Parts().Tutorial->Find("Panel/TacticTutorialClose");
             ASSERT_NE(close, nullptr);
             close->GetComponent<platform::Button>()->Click();
         }},
        {"Escape", [this] { PressKey(platform::Key::Escape); }},
    };
    for (const auto& c : cases) {
        BuildBattle();
        PressKey(platform::Key::Escape);  // before a battle: nothing to close
        Open(ArmyIn("Middle"), ArmyIn("Eastmark"), /*pastTutorial=*/false);
        engine->Frame();
        ASSERT_TRUE(tm->IsTutorialTactic) << c.how;
        EXPECT_TRUE(tm->Parts().Tutorial->ActiveInHierarchy());
        // Crossings decide battles: the panel says so.
        auto* crossings = tm->Parts().Tutorial->Find("Panel/Territory/Text");
        ASSERT_NE(crossings, nullptr);
        EXPECT_NE(crossings->GetComponent<platform::Label>()->text.find("Crossings win or lose the battle"),
                  std::string::npos);
        // Pause is explained, and every row of the panel stays inside it, above its button.
        auto* pause = tm->Parts().Tutorial->Find("Panel/Pause/Text");
        ASSERT_NE(pause, nullptr);
        EXPECT_NE(pause->GetComponent<platform::Label>()->text.find("Pause"), std::string::npos);
        const platform::Rect panel = tm->Parts().Tutorial->Find("Panel")->GetComponent<platform::Image>()->ScreenRect();
        const platform::Rect button =
            tm->Parts().Tutorial->Find("Panel/TacticTutorialClose")->GetComponent<platform::Image>()->ScreenRect();
        float lowest = panel.y;
        for (const auto& row : tm->Parts().Tutorial->Find("Panel")->Children()) {
            auto* text = row->Find("Text");
            if (!text || !row->Find("Icon")) continue;  // the explanation rows
            const platform::Rect r = text->GetComponent<platform::Label>()->ScreenRect();
            EXPECT_GE(r.x, panel.x) << row->name.str();
            EXPECT_LE(r.x + r.w, panel.x + panel.w) << row->name.str();
            EXPECT_GE(r.y, panel.y) << row->name.str();
            lowest = std::max(lowest, r.y + r.h);
        }
        EXPECT_LE(lowest, button.y + 8);
        EXPECT_LE(button.y + button.h, panel.y + panel.h);
        c.close();
        EXPECT_FALSE(tm->IsTutorialTactic) << c.how;
        EXPECT_FALSE(tm->Parts().Tutorial->ActiveSelf()) << c.how;
        Steps(200);  // the enemy's morale reaches its threshold in under 3 s
        EXPECT_LT(tm->Counts().EnemyAmount, 3) << "the enemy comes once it is closed (" << c.how << ")";
        // The next battle of the campaign goes straight to the fight.
        tm->StartBattle(ArmyIn("Middle"), ArmyIn("Eastmark"), 0);
        EXPECT_FALSE(tm->IsTutorialTactic) << c.how;
        EXPECT_FALSE(tm->Parts().Tutorial->ActiveSelf());
        TearDown();
    }
}

}  // namespace
}  // namespace battle::test
