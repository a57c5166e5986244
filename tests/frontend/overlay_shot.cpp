// The campaign's end screens and the exchange menu in a real window, for screenshots: a new
// campaign on map 0 (tutorial closed), then one of
//   win | defeat     the victory or defeat screen with made-up figures
//   exchange         the exchange between the human army and a second one next to it, a box
//                    selected and two soldiers moved
//   overlay_shot VIEW [--size WxH] [--screenshot FILE]
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "campaign/army.h"
#include "campaign/change_menu.h"
#include "campaign/game_master.h"
#include "campaign/province.h"
#include "frontend/game.h"
#include "platform/engine.h"
#include "platform/sdl/sdl_backend.h"
#include "tech/skill_arr.h"

// Starts a real campaign through the engine, then puts made-up state straight into its objects, so
// the chosen screen appears without playing up to it. The campaign master and the human army are
// looked up in the scene first, as both views need them. A view then fills in its data before
// opening its screen, and thirty more frames run before the picture is saved. Wrong usage returns
// 2, an exception 1 and success 0, with or without a screenshot.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: overlay_shot win|defeat|exchange [--size WxH] [--screenshot FILE]\n";
        return 2;
    }
    const std::string view = argv[1];
    int w = 1280, h = 720;
    std::string shot;
    // Options are read as flag and value pairs. A last flag without a value is ignored, and an
    // unknown flag is skipped together with its value.
    for (int i = 2; i + 1 < argc; i += 2) {
        // A value that parses in part keeps the default for the rest: "800" gives 800x720.
        if (!std::strcmp(argv[i], "--size")) std::sscanf(argv[i + 1], "%dx%d", &w, &h);
        else if (!std::strcmp(argv[i], "--screenshot")) shot = argv[i + 1];
    }
    try {
        const std::filesystem::path data = ML_DATA_DIR;
        const auto folder = std::filesystem::temp_directory_path() / "ml_overlay_shot";
        std::filesystem::create_directories(folder);
        auto owner = std::make_unique<platform::sdl::SdlBackend>(data, "", "Marchlands", w, h);
        // Taken before the move below. The engine then owns the backend, but the object stays
        // where it is, so the reference holds while the engine lives.
        auto& backend = *owner;
        platform::Engine engine(std::move(owner), 3, folder, data);
        engine.SetLogQuiet(true);
        frontend::StartCampaign(engine, 0, 1, false, false);
        for (int i = 0; i < 5; ++i) engine.Frame();
        platform::Scene& s = *engine.CurrentScene();
        auto* gm = s.FindObjectOfType<campaign::GameMaster>(true);
        if (!gm) throw std::runtime_error("no campaign in the scene");
        gm->CloseTutorial();
        campaign::Army* mine = nullptr;
        for (auto* a : s.FindObjectsOfType<campaign::Army>())
            if (a->PlayerOwn == 1) mine = a;
        if (!mine) throw std::runtime_error("no human army");
        if (view == "win" || view == "defeat") {
            gm->NumTurn = 27;
            if (auto* r = gm->TechRecord(1)) {
                r->EnemySoldierDead = 214;
                r->MySoldierDead = 96;
                r->WarriorEmployee = 158;
                r->MoneyAccumulated = 3870;
            }
            gm->MakeGameOver(view == "win" ? 1 : 0);
        } else if (view == "exchange") {
            campaign::Province* next = nullptr;
            // There is no break, so the last neighbour without an army is taken.
            for (auto* n : mine->MyProvince->Neighbours)
                if (n->ArmyList.empty()) next = n;
            if (!next) throw std::runtime_error("no free neighbour");
            auto& obj = s.Instantiate(gm->Parts().ArmyPrefab, next->CenterPosition(), gm->Parts().MapList[0]);
            auto* other = obj.GetComponent<campaign::Army>();
            other->UnitsList = {2, 2, 1, 0};
            mine->UnitsList = {0, 0, 0, 0, 0, 1, 1, 1, 2, 3};
            engine.Frame();
            auto* menu = s.FindObjectOfType<campaign::ChangeMenu>(true);
            menu->ShowMenu(mine, other);
            // The box has to be pressed before the arrows, which act on the selection.
            menu->ListCurrentBox[0]->PressButton();
            menu->IncrementArrow(1);
            menu->IncrementArrow(1);
        } else {
            throw std::runtime_error("unknown view " + view);
        }
        for (int i = 0; i < 30; ++i) engine.Frame();
        if (!shot.empty() && !backend.SaveScreenshot(shot)) throw std::runtime_error("the screenshot could not be saved");
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "overlay_shot: " << e.what() << "\n";
        return 1;
    }
}
