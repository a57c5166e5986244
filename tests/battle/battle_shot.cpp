// A battle in progress in a real window, for screenshots: the campaign scene of map 0, the human
// army against its neighbour on the field, soldiers sent into the rows on both sides.
//   battle_shot [--size WxH] [--frames N] [--screenshot FILE] [--speed S] [--backdrop 0-3] [--lord 0|1]
//               [--enemy-colour 1-5]
// --enemy-colour K: the enemy side in flag colour K (1 red, 2 blue, 3 green, 4 gold, 5 purple).
// --lord 1: both armies have a lord; the human one is the third soldier sent, and both lord
// panels are opened shortly before the last frame.
// --formation 1: the human side sends a phalanx (rows 1 to 4) and the enemy builds one of its own;
// --formation 2: the human side sends a flank strike (rows 0 and 4) and the enemy builds a square.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "battle/deploy_box.h"
#include "battle/lord_panel.h"
#include "battle/morale.h"
#include "battle/move_unit.h"
#include "battle/soldier_health.h"
#include "battle/tactic_master.h"
#include "campaign/army.h"
#include "campaign/game_master.h"
#include "frontend/campaign_scene.h"
#include "lords/lord_master.h"
#include "platform/engine.h"
#include "platform/sdl/sdl_backend.h"
#include "tech/skill.h"

int main(int argc, char** argv) {
    int w = 1280, h = 720, frames = 300, speed = 1, backdrop = 0, lord = 0, formation = 0, enemyColour = 0;
    std::string shot;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--size")) std::sscanf(argv[i + 1], "%dx%d", &w, &h);
        else if (!std::strcmp(argv[i], "--frames")) frames = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--screenshot")) shot = argv[i + 1];
        else if (!std::strcmp(argv[i], "--speed")) speed = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--backdrop")) backdrop = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--lord")) lord = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--formation")) formation = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--enemy-colour")) enemyColour = std::atoi(argv[i + 1]);
    }
    try {
        const std::filesystem::path data = ML_DATA_DIR;
        auto owner = std::make_unique<platform::sdl::SdlBackend>(data, "", "Marchlands battle", w, h);
        auto& backend = *owner;
        platform::Engine engine(std::move(owner), 3, std::filesystem::temp_directory_path(), data);
        campaign::RegisterCampaignScene(engine);
        engine.LoadSceneNow(campaign::kCampaignSceneName);
        for (int i = 0; i < 5; ++i) engine.Frame();
        platform::Scene& s = *engine.CurrentScene();
        if (auto* gm = s.FindObjectOfType<campaign::GameMaster>(true)) gm->CloseTutorial();
        auto* tm = s.FindObjectOfType<battle::TacticMaster>(true);
        campaign::Army *mine = nullptr, *foe = nullptr;
        for (auto* a : s.FindObjectsOfType<campaign::Army>()) {
            if (a->PlayerOwn == 1 && !mine) mine = a;
            if (a->PlayerOwn > 1 && !foe) foe = a;
        }
        if (!tm || !mine || !foe) throw std::runtime_error("no battle controller or armies in the scene");
        // --enemy-colour K: the enemy in flag colour K of the library (1 red ... 5 purple).
        if (auto* gm = s.FindObjectOfType<campaign::GameMaster>(true);
            gm && enemyColour > 0 && enemyColour < static_cast<int>(gm->Parts().PlayerColorLibrary.size()) &&
            foe->PlayerOwn < static_cast<int>(gm->PlayerColor.size()))
            gm->PlayerColor[foe->PlayerOwn] = gm->Parts().PlayerColorLibrary[enemyColour];
        mine->UnitsList = {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 1, 1, 0, 0, 0, 2, 0};
        foe->UnitsList = {0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 1, 0, 0, 0, 2, 0};
        if (lord) {
            auto* roster = s.FindObjectOfType<lords::LordMaster>(true);
            if (!roster) throw std::runtime_error("no lord roster in the scene");
            mine->UnitsList.insert(mine->UnitsList.begin() + 2, 3);
            roster->CreateLord(*mine, 1);
            foe->UnitsList.push_back(3);
            roster->CreateLord(*foe, foe->PlayerOwn);
        }
        auto* sm = s.FindObjectOfType<tech::SkillManager>(true);
        if (sm) sm->ScriptableObjList[1]->NumBattles = 1;
        // Formations: both sides have studied them; the enemy's reserve suits its formation.
        std::vector<std::pair<int, int>> formationMen;  // (type, row) sent at once
        if (formation && sm) {
            sm->ScriptableObjList[1]->Formation = 3;
            sm->ScriptableObjList[foe->PlayerOwn]->Formation = formation == 1 ? 2 : 1;
            if (formation == 1) {
                formationMen = {{0, 1}, {0, 2}, {0, 3}, {0, 4}};
            } else {
                formationMen = {{2, 0}, {2, 4}};
                foe->UnitsList = {0, 0, 1, 1, 0, 1, 2, 0, 1, 0, 0, 2};
            }
        }
        tm->StartBattle(mine, foe, backdrop);
        tm->SetBattleSpeed(speed);
        // The human side sends a soldier every 0.7 s into the rows in turn, as the arrows would.
        const float entry = tm->Parts().RightSide ? tm->Parts().RightSide->Position().x - 0.6f : 12;
        int sent = 0;
        auto send = [&](int type, int row) {
            auto& o = s.Instantiate(tm->Parts().PrefabsWarriorList[type],
                                    {entry, static_cast<float>(tm->Parts().ArrayLevelY[row]) - 0.5f, 0});
            o.GetComponent<battle::SoldierHealth>()->LevelInx = row;
            const int box = tm->FindIndexInBoxes(type);
            if (box >= 0) tm->Parts().ListBox[box]->GetComponent<battle::BoxSettingTactic>()->SetSelected();
            tm->AddSoldier(row, 1, type, &o);
            tm->Parts().MyMoraleScrpt->MinusMorale(tm->MoraleCostOf(type));
        };
        // Under tools/shots_lib.sh only the last frames are drawn; the battle plays the same.
        const int drawnAtEnd = platform::sdl::SdlBackend::ShotFramesDrawn();
        for (int i = 0; i < frames; ++i) {
            backend.SetDrawing(drawnAtEnd <= 0 || frames - i <= drawnAtEnd);
            if (formation) {
                // The formation at once, then nothing more from the human side.
                if (i == 10)
                    for (auto [type, row] : formationMen) send(type, row);
            } else if (i % 42 == 10 && tm->Counts().MyArmyAmount > 0 && !tm->IsEndBattle) {
                const int row = (sent * 3) % battle::kRowCount;
                const int type = mine->UnitsList[sent % mine->UnitsList.size()];
                auto& o = s.Instantiate(tm->Parts().PrefabsWarriorList[type],
                                        {entry, static_cast<float>(tm->Parts().ArrayLevelY[row]) - 0.5f, 0});
                o.GetComponent<battle::SoldierHealth>()->LevelInx = row;
                // From the type's own box, as a press on it and on the row's arrow would.
                const int box = tm->FindIndexInBoxes(type);
                if (box >= 0) tm->Parts().ListBox[box]->GetComponent<battle::BoxSettingTactic>()->SetSelected();
                tm->AddSoldier(row, 1, type, &o);
                tm->Parts().MyMoraleScrpt->MinusMorale(tm->MoraleCostOf(type));
                ++sent;
            }
            if (lord && i == frames - 2)
                for (auto* panel : {tm->Parts().MyModifLordOnField, tm->Parts().EnemyModifLordOnField})
                    if (panel && panel->IsShown()) panel->ShowMenu();
            engine.Frame();
        }
        if (!shot.empty() && !backend.SaveScreenshot(shot)) return 1;
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "battle_shot: " << e.what() << "\n";
        return 1;
    }
}
