// Draws every unit rig in several kits with the real SDL backend and saves the frame:
//   rig_gallery OUT.png [WIDTH HEIGHT [FIGURE_PX]]
// Figures are dressed by RecruitSpriteChanger after made-up records, so the picture shows what
// the dressing does, not only the art. The top rows stand in the world (camera), the bottom row
// is a screen canvas of recruitment-style buttons. FIGURE_PX is an infantryman's height on screen.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/render.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/ui.h"
#include "tech/equipment.h"
#include "tech/skill.h"
#include "tech/skill_arr.h"
#include "tech/unit_figure.h"

namespace {

using Kit = std::vector<std::pair<std::string, int>>;

// Kits per rig: the starting kit, then what the tree's skills put on.
const std::vector<std::pair<int, std::vector<Kit>>> kKits = {
    {0, {{}, {{"Helmet", 1}, {"Weapon", 1}, {"Shield", 1}}, {{"Armor", 1}, {"Weapon", 2}},
         {{"Armor", 2}, {"Helmet", 2}, {"Shield", 2}, {"Weapon", 3}}, {{"Armor", 1}, {"Weapon", 4}, {"Helmet", 1}}}},
    {1, {{}, {{"Weapon", 1}, {"Helmet", 1}, {"Armor", 1}}, {{"Armor", 2}, {"Helmet", 2}, {"Weapon", 2}}}},
    {2, {{}, {{"Weapon", 1}, {"Shield", 1}, {"HorseCroup", 1}, {"Helmet", 1}, {"Armor", 1}},
         {{"Helmet", 2}, {"Armor", 2}, {"Weapon", 2}, {"Shield", 2}, {"HorseCroup", 2}}}},
    {3, {{}, {{"Armor", 1}, {"Helmet", 1}, {"Weapon", 1}, {"Shield", 1}, {"HorseCroup", 1}},
         {{"Armor", 2}, {"Helmet", 2}, {"Weapon", 2}, {"Shield", 2}, {"HorseCroup", 2}}}},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "use: %s OUT.png [WIDTH HEIGHT [FIGURE_PX]]\n", argv[0]);
        return 2;
    }
    const int width = argc > 3 ? std::atoi(argv[2]) : 1280;
    const int height = argc > 3 ? std::atoi(argv[3]) : 720;
    const float figurePx = argc > 4 ? static_cast<float>(std::atof(argv[4])) : 64;
    const std::string data = ML_DATA_DIR;
    try {
        const tech::RigManifest manifest = tech::LoadRigManifest(data + "/units/rigs.json", data + "/art");
        auto backend = std::make_unique<platform::sdl::SdlBackend>(data, data, "Rig gallery", width, height);
        auto& sdl = *backend;
        platform::Engine engine(std::move(backend), 1, std::filesystem::temp_directory_path(), data);
        engine.SetLogQuiet(true);
        engine.NewScene("Gallery");
        platform::Scene& scene = *engine.CurrentScene();

        // One world unit = one infantryman's height at figurePx.
        const float unitPx = figurePx / 1.0f;
        auto& camObj = scene.CreateObject("Camera");
        auto& cam = camObj.AddComponent<platform::Camera>();
        cam.orthoSize = height / unitPx / 2;
        cam.background = {0.54f, 0.63f, 0.42f, 1};
        const float left = -cam.orthoSize * width / height;

        // Records: the player's kit for each figure is written into its own record.
        tech::SkillManager sm;
        std::vector<std::unique_ptr<tech::SkillArr>> records;
        auto kitRecord = [&](int type, const Kit& kit) {
            records.push_back(std::make_unique<tech::SkillArr>());
            records.back()->IniciaceLists(sm);
            for (const auto& [c, v] : kit) records.back()->AdPartsOfBody(type, c, v);
            return records.back().get();
        };

        float x = left + 0.5f, y = cam.orthoSize - 1.45f;
        std::vector<std::pair<tech::RecruitSpriteChanger*, tech::SkillArr*>> dressers;
        for (const auto& [type, kits] : kKits) {
            const tech::Rig& rig = *manifest.ForType(type);
            const float step = type >= 2 ? 1.9f : 0.95f;
            for (const Kit& kit : kits) {
                if (x + step > -left) {
                    x = left + 0.5f;
                    y -= 1.85f;
                }
                auto& holder = scene.CreateObject("Unit");
                holder.localPosition = {x + step / 2, y, 0};
                tech::BuildUnitFigure(holder, rig);
                auto& rc = holder.AddComponent<tech::RecruitSpriteChanger>();
                rc.Inx = type;
                dressers.push_back({&rc, kitRecord(type, kit)});
                x += step;
            }
        }

        // A screen row: starting kits on recruitment-style buttons, and the best kits.
        auto& canvasObj = scene.CreateObject("Canvas");
        canvasObj.AddComponent<platform::Canvas>();
        for (int i = 0; i < 8; ++i) {
            int type = i % 4;
            auto& b = scene.CreateObject("Button", &canvasObj);
            auto& img = b.AddComponent<platform::Image>();
            img.sprite = "menus/recruit_button";
            img.anchorMin = img.anchorMax = {0, 1};
            img.pivot = {0, 1};
            img.anchoredPosition = {40.0f + i * 232, -250};
            img.sizeDelta = {176, 214};
            tech::FigureOptions options;
            options.space = tech::FigureSpace::Screen;
            options.pixelsPerUnit = type >= 2 ? 110 : 150;
            auto& fig = tech::BuildUnitFigure(b, *manifest.ForType(type), options);
            auto* rect = fig.gameObject().GetComponent<platform::UIElement>();
            rect->anchorMin = rect->anchorMax = {0.5f, 1};
            rect->pivot = {0.5f, 1};
            rect->anchoredPosition = {0, -12};
            auto& rc = b.AddComponent<tech::RecruitSpriteChanger>();
            rc.Inx = type;
            const auto& kits = kKits[type].second;
            dressers.push_back({&rc, kitRecord(type, i < 4 ? Kit{} : kits.back())});
        }

        // Each figure reads "record 1" of its own little controller.
        std::vector<std::unique_ptr<tech::SkillManager>> managers;
        for (auto& [rc, record] : dressers) {
            managers.push_back(std::make_unique<tech::SkillManager>());
            managers.back()->ScriptableObjList = {record, record};
            rc->_sm = managers.back().get();
        }
        for (int f = 0; f < 90; ++f) engine.Frame();
        if (!sdl.SaveScreenshot(argv[1])) {
            std::fprintf(stderr, "rig_gallery: %s: the picture could not be saved\n", argv[1]);
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rig_gallery: %s\n", e.what());
        return 1;
    }
}
