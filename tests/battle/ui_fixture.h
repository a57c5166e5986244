#pragma once
// The battle fixture with the deployment interface and the pre-battle menu built as the campaign
// scene builds them, and helpers to reach the menu's and the boxes' pieces.
#include <string>
#include <utility>
#include <vector>

#include "battle/battle_bars.h"
#include "battle/battle_fixture.h"
#include "battle/deploy_box.h"
#include "battle/deploy_interface.h"
#include "battle/move_arrow.h"
#include "campaign/pre_battle_menu.h"
#include "platform/ui.h"

namespace battle::test {

class UiTest : public BattleTest {
protected:
    void BuildUi(const campaign::test::Options& opt = {}) {
        BuildBattle(opt);
        layout = &BuildDeploymentInterface(scene(), *tm, gm);
        menu = &campaign::BuildBattleMenu(scene(), *gm, tm);
        summary = menu->gameObject().GetComponent<campaign::BattleSummary>();
        engine->Frame();
    }
    static campaign::test::Options With(std::vector<campaign::test::Placement> armies) {
        campaign::test::Options o;
        o.armies = std::move(armies);
        return o;
    }
    BoxSettingTactic* Box(int i) { return tm->ListBox[i]->GetComponent<BoxSettingTactic>(); }
    Arrow* ArrowOf(int row) { return layout->Arrows[row]; }
    static std::string Text(const platform::Label* l) { return l ? l->text : std::string(); }
    // The count shown in box `i` of a menu side.
    static int MenuBox(const std::vector<platform::GameObject*>& boxes, int i, int* type = nullptr) {
        auto* s = boxes[i]->GetComponent<campaign::BoxValueSetter>();
        if (type) *type = s->Index;
        return boxes[i]->ActiveSelf() ? s->Value : -1;
    }
    // Marches `a` onto `province` and lets it arrive.
    void March(campaign::Army* a, const std::string& province) {
        a->PuskMove(P(province)->CenterPosition());
        MarchOut(a);
    }
    // Frames until the summary panel shows (bounded).
    void RunToSummary(int maxFrames = 60 * 240) {
        for (int i = 0; i < maxFrames && !summary->IsShown(); ++i) engine->Frame();
    }

    DeployLayout* layout = nullptr;
    campaign::BattleMenu* menu = nullptr;
    campaign::BattleSummary* summary = nullptr;
};

}  // namespace battle::test
