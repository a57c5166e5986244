// The skill tree and its menus in a real window, for screenshots: a side panel holding the tree
// over a plain backdrop, a few nodes studied, then one of three views.
//   tech_shot [--size WxH] [--view tree|detail|formation] [--frames N] [--screenshot FILE]
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/engine.h"
#include "platform/render.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/ui.h"
#include "tech/skill.h"
#include "tech/tree_panel.h"

// Opens a window, builds the skill tree scene in it and buys a fixed list of skills through
// SkillManager, so the tree shows studied nodes. The chosen view then decides which node is
// pressed last and whether it is bought as well. Extra frames run after that, and the picture is
// saved if a file was named. One frame runs before the first purchase and the money is added
// before any buying. An exception anywhere in this ends as a message on stderr and status 1.
int main(int argc, char** argv) {
    int w = 1280, h = 720, frames = 40;
    std::string view = "tree", shot;
    // Options are read as name and value pairs, so an unknown name is skipped together with its
    // value, and a name left alone at the end is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--size")) std::sscanf(argv[i + 1], "%dx%d", &w, &h);
        else if (!std::strcmp(argv[i], "--view")) view = argv[i + 1];
        else if (!std::strcmp(argv[i], "--frames")) frames = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--screenshot")) shot = argv[i + 1];
    }
    try {
        const std::filesystem::path data = ML_DATA_DIR;
        auto owner = std::make_unique<platform::sdl::SdlBackend>(data, "", "Marchlands tech", w, h);
        // The reference is taken before the pointer moves into the engine; the backend object
        // itself stays where it is, and the screenshot at the end needs it.
        auto& backend = *owner;
        platform::Engine engine(std::move(owner), 1, std::filesystem::temp_directory_path(), data);
        tech::TechData d = tech::LoadTechData((data / "tech").string(),
                                              {(data / "units" / "rigs.json").string(), ""});
        auto& s = engine.NewScene("_Scene_0");
        auto& cam = s.CreateObject("Main Camera");
        cam.AddComponent<platform::Camera>().background = {0.11f, 0.2f, 0.27f, 1};
        auto& canvas = s.CreateObject("Canvas");
        canvas.AddComponent<platform::Canvas>().sortOrder = 20;
        auto& side = s.CreateObject("SidePanel", &canvas);
        auto& area = side.AddComponent<platform::UIElement>();
        area.anchorMin = {0.02f, 0.04f};
        area.anchorMax = {0.98f, 0.96f};
        area.sizeDelta = {0, 0};
        auto& menus = s.CreateObject("Menus", &canvas);
        menus.AddComponent<platform::UIElement>().Stretch();
        tech::TechSceneParts parts = tech::BuildTechScene(s, d, side, menus, 6);
        tech::SkillManager& sm = *parts.manager;
        engine.Frame();
        sm.AddMoney(1, 5000);
        // BuyButton takes no id, so the node has to be pressed first. An id the tree does not know
        // stops the program instead of giving a picture with a skill missing.
        auto buy = [&](const char* id) {
            if (!sm.PressNode(id)) throw std::runtime_error(std::string("no node ") + id);
            sm.BuyButton();
            parts.detail->HideMenu();
            parts.formation->HideMenu();
        };
        for (const char* id : {"inf_drill", "inf_iron_cap", "arc_drill", "arc_longbow", "cav_riding", "army_rations"}) buy(id);
        // A view name that matches none of the branches presses nothing, which leaves the tree as
        // it is after the purchases.
        if (view == "tree") {
            sm.PressNode("inf_spear");
        } else if (view == "detail") {
            sm.PressNode("army_skirmish");
            sm.BuyButton();
        } else if (view == "formation") {
            sm.PressNode("form_square");
            sm.BuyButton();
        } else if (view == "nomoney") {
            // Adding the negative balance plus 100 leaves exactly 100 whatever the purchases cost:
            // with 3200 left, it adds -3100.
            sm.AddMoney(1, -sm.Money(1) + 100);
            sm.PressNode("cav_lance");
        }
        for (int i = 0; i < frames; ++i) engine.Frame();
        if (!shot.empty() && !backend.SaveScreenshot(shot)) return 1;
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "tech_shot: " << e.what() << "\n";
        return 1;
    }
}
