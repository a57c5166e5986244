// The results panel and the perks menu in a real window, for screenshots: the campaign scene of
// map 0, the human army with a lord beats a large host on the field (the enemy is routed at once),
// the results panel opens, and its OK opens the perks menu, whose count reaches the first level.
//   perks_shot [--size WxH] [--view results|perks|alert] [--screenshot FILE]
// "alert" presses the menu's OK while the offer waits, to show the reminder frame.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "battle/end_battle_menu.h"
#include "battle/tactic_master.h"
#include "campaign/army.h"
#include "campaign/game_master.h"
#include "frontend/campaign_scene.h"
#include "lords/perks_menu.h"
#include "platform/engine.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/ui.h"
#include "tech/skill.h"

int main(int argc, char** argv) {
    int w = 1280, h = 720;
    std::string shot, view = "perks";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--size")) std::sscanf(argv[i + 1], "%dx%d", &w, &h);
        else if (!std::strcmp(argv[i], "--screenshot")) shot = argv[i + 1];
        else if (!std::strcmp(argv[i], "--view")) view = argv[i + 1];
    }
    try {
        const std::filesystem::path data = ML_DATA_DIR;
        auto owner = std::make_unique<platform::sdl::SdlBackend>(data, "", "Marchlands perks", w, h);
        auto& backend = *owner;
        platform::Engine engine(std::move(owner), 3, std::filesystem::temp_directory_path(), data);
        campaign::RegisterCampaignScene(engine);
        engine.LoadSceneNow(campaign::kCampaignSceneName);
        for (int i = 0; i < 5; ++i) engine.Frame();
        platform::Scene& s = *engine.CurrentScene();
        auto* tm = s.FindObjectOfType<battle::TacticMaster>(true);
        auto* gm = s.FindObjectOfType<campaign::GameMaster>(true);
        auto* results = s.FindObjectOfType<battle::EndBattleMenu>(true);
        auto* perks = s.FindObjectOfType<lords::PerksMenu>(true);
        campaign::Army *mine = nullptr, *foe = nullptr;
        for (auto* a : s.FindObjectsOfType<campaign::Army>()) {
            if (a->PlayerOwn == 1 && !mine) mine = a;
            if (a->PlayerOwn > 1 && !foe) foe = a;
        }
        if (!tm || !gm || !results || !perks || !mine || !foe) throw std::runtime_error("the scene lacks a part");
        if (gm->IsTutorial) gm->CloseTutorial();
        mine->UnitsList = {0, 0, 0, 0, 1, 1, 2, 2, 2};
        gm->SetCurrentArmy(mine);
        gm->PlayerMoneyList[1] = 5000;
        gm->RecruitLord();
        foe->UnitsList.assign(40, 0);
        foe->UnitsList.insert(foe->UnitsList.end(), {1, 1, 1, 2, 2});
        if (auto* sm = s.FindObjectOfType<tech::SkillManager>(true)) sm->ScriptableObjList[1]->NumBattles = 1;
        tm->StartBattle(mine, foe, 1);
        // Under tools/shots_lib.sh the battle and the panels opening play without being drawn; the
        // frames before the screenshot are.
        const bool drawAtEnd = platform::sdl::SdlBackend::ShotFramesDrawn() > 0;
        backend.SetDrawing(!drawAtEnd);
        for (int i = 0; i < 60; ++i) engine.Frame();
        // Two of ours fell before the host broke.
        mine->UnitsList.erase(mine->UnitsList.begin(), mine->UnitsList.begin() + 2);
        tm->EndBattle(2);
        for (int i = 0; i < 60 * 4 && !results->IsShown(); ++i) engine.Frame();
        if (!results->IsShown()) throw std::runtime_error("the results panel did not open");
        backend.SetDrawing(view == "results" || !drawAtEnd);
        for (int i = 0; i < 10; ++i) engine.Frame();
        if (view != "results") {
            results->OkButton->Click();
            for (int i = 0; i < 60 * 6 && !perks->_isPerkActive; ++i) engine.Frame();
            if (!perks->_isPerkActive) throw std::runtime_error("no perk offer");
            backend.SetDrawing(true);
            for (int i = 0; i < 30; ++i) engine.Frame();
            if (view == "alert") {
                perks->OkButton->Click();
                // Frames follow the clock: wait for the blink's bright moment, however slow they are.
                for (int i = 0; i < 120; ++i) {
                    engine.Frame();
                    if (i >= 2 && perks->AlertAlpha() > 0.6f) break;
                }
            }
        }
        if (!shot.empty() && !backend.SaveScreenshot(shot)) return 1;
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "perks_shot: " << e.what() << "\n";
        return 1;
    }
}
