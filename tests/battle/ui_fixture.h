#pragma once
// The battle fixture with the deployment interface and the encounter's panels (the pre-battle
// menu, the results panel, the perks menu) built as the campaign scene builds them, and helpers to
// reach the menus' and the boxes' pieces.
#include <string>
#include <utility>
#include <vector>

#include "battle/battle_bars.h"
#include "battle/battle_fixture.h"
#include "battle/deploy_box.h"
#include "battle/deploy_interface.h"
#include "battle/end_battle_menu.h"
#include "battle/move_arrow.h"
#include "encounter/pre_battle_menu.h"
#include "frontend/campaign_scene.h"
#include "platform/ui.h"

namespace battle::test {

class UiTest : public BattleTest {
protected:
    void BuildUi(const campaign::test::Options& opt = {}) {
        BuildBattle(opt);
        layout = &BuildDeploymentInterface(scene(), *tm);
        const campaign::EncounterMenus built = campaign::BuildEncounterMenus(scene(), *gm, *tm);
        menu = built.menu;
        results = built.results;
        engine->Frame();
    }
    static campaign::test::Options With(std::vector<campaign::test::Placement> armies) {
        campaign::test::Options o;
        o.armies = std::move(armies);
        return o;
    }
    BoxSettingTactic* Box(int i) { return tm->Parts().ListBox[i]->GetComponent<BoxSettingTactic>(); }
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
    // Frames until the results panel shows (bounded).
    void RunToResults(int maxFrames = 60 * 240) {
        for (int i = 0; i < maxFrames && !results->IsShown(); ++i) engine->Frame();
    }
    // The results panel as shown (its snapshot): per side the title, total and boxes.
    nlohmann::json Results() const { return EndBattleMenuToJson(*engine->CurrentScene()); }
    // Soldiers of one side of the results panel, alive or dead, over its boxes.
    static int Sum(const nlohmann::json& side, const char* which) {
        int n = 0;
        for (const auto& b : side["boxes"]) n += std::stoi(b[which].get<std::string>());
        return n;
    }

    DeployLayout* layout = nullptr;
    campaign::BattleMenu* menu = nullptr;
    EndBattleMenu* results = nullptr;
};

}  // namespace battle::test
