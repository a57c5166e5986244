#pragma once
// A small headless campaign: four square provinces, a controller with five players, the turn
// driver, a camera and the status labels. Armies are placed as each test needs them.
//
//        +-------+
//        | North |            Middle borders all three others;
// +------+-------+------+     Westmark, Eastmark and North border only Middle.
// |West  |Middle |East  |
// +------+-------+------+
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "campaign/army.h"
#include "campaign/campaign_templates.h"
#include "campaign/game_master.h"
#include "campaign/line.h"
#include "campaign/province.h"
#include "frontend/level_manager.h"
#include "lords/lord_data.h"
#include "lords/lord_master.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "tech/skill.h"
#include "tech/skill_arr.h"
#include "tech/unit_figure.h"

namespace campaign::test {

struct Placement {
    int owner;
    std::string province;
    std::vector<int> units;
};

struct Options {
    std::vector<Placement> armies{{1, "Middle", {0, 0, 1, 2}}, {2, "Eastmark", {0, 0, 0}}};
    std::vector<int> money{0, 100, 100};  // shorter than the players: the rest is appended
    std::optional<int> levelColor;        // a front-end choice of colour, else none
    const tech::RigManifest* rigs = nullptr;  // unit figures in the army icons, else the drawn soldiers
};

// Selects (or deselects) an army through its own press handler.
inline void Select(Army* a) { a->OnPointerDown(); }

inline platform::Color LibraryColor(int i) { return {0.1f * i, 0.5f, 1 - 0.1f * i, 1}; }

class CampaignTest : public ::testing::Test {
protected:
    static constexpr const char* kNames[4] = {"Westmark", "Middle", "Eastmark", "North"};

    void Build(const Options& opt = {}) {
        auto b = std::make_unique<platform::HeadlessBackend>(platform::Vec2{1920, 1080}, 1.0f / 60);
        backend = b.get();
        engine = std::make_unique<platform::Engine>(std::move(b), 7, "", "");
        engine->SetLogQuiet(true);
        auto& s = engine->NewScene("_Scene_0");
        if (opt.levelColor) frontend::CreateLevelManager(s, 1, 0, *opt.levelColor);

        gm = &s.CreateObject("GameMaster").AddComponent<GameMaster>();
        for (int i = 0; i < 6; ++i) gm->EditParts().PlayerColorLibrary.push_back(LibraryColor(i));
        gm->PlayerColor = gm->Parts().PlayerColorLibrary;
        gm->PlayerMoneyList = opt.money;
        gm->EditParts().ArmyPrefab = MakeArmyPrefab(5, MakeLinePrefab(), opt.rigs);
        ai = &s.CreateObject("AI").AddComponent<ai::AI>();
        gm->EditParts().AI = ai;
        // Tech records for every player index (no skill tree) and the lord roster.
        sm = &s.CreateObject("SkillManager").AddComponent<tech::SkillManager>();
        sm->RecordCount = static_cast<int>(gm->Parts().PlayerColorLibrary.size());
        sm->Player = &gm->Player;
        sm->PlayerMoneyList = &gm->PlayerMoneyList;
        gm->EditParts().SM = sm;
        lm = &lords::AddLordMaster(s, lords::LoadLordData(std::string(ML_DATA_DIR) + "/lords"));

        auto& ui = s.CreateObject("Canvas");
        ui.AddComponent<platform::Canvas>();
        auto label = [&](const char* name) { return &s.CreateObject(name, &ui).AddComponent<platform::Label>(); };
        gm->EditParts().TextCoins = label("TextCoins");
        gm->EditParts().TextKazna = label("TextKazna");
        gm->EditParts().TextKaznaTree = label("TextKaznaTree");
        gm->EditParts().TextNumProv = label("TextNumProv");
        gm->EditParts().TextNumTurn = label("TextNumTurn");
        gm->EditParts().Flag = &s.CreateObject("Flag", &ui).AddComponent<platform::Image>();
        gm->EditParts().SubstrateBorder = &s.CreateObject("SubstrateBorder", &ui).AddComponent<platform::Image>();

        auto& global = s.CreateObject("GlobalMap");
        gm->EditParts().GlobalMap = &global;
        map = &s.CreateObject("Map0", &global);
        gm->EditParts().MapList = {map};
        const platform::Vec2 corner[4] = {{0, 0}, {2, 0}, {4, 0}, {2, 2}};
        const int income[4] = {10, 20, 30, 40};
        for (int i = 0; i < 4; ++i) {
            ProvinceData d;
            d.name = kNames[i];
            d.sprite = "test/square";
            d.spriteRect = {corner[i].x, corner[i].y, 2, 2};
            const auto c = corner[i];
            d.polygon = {c, {c.x + 2, c.y}, {c.x + 2, c.y + 2}, {c.x, c.y + 2}};
            d.center = {c.x + 1, c.y + 1};
            d.income = income[i];
            d.hoverColor = {1, 1, 0, 1};
            auto& o = s.Instantiate(MakeProvincePrefab(d), {c.x, c.y, 0}, map, d.name);
            prov[i] = o.GetComponent<Province>();
        }
        for (int i : {0, 2, 3}) {
            prov[1]->Neighbours.push_back(prov[i]);
            prov[i]->Neighbours.push_back(prov[1]);
        }
        for (const auto& a : opt.armies) Place(a.owner, a.province, a.units);

        auto& camObj = s.CreateObject("Main Camera");
        camObj.SetPosition({3, 2, -10});
        cam = &camObj.AddComponent<platform::Camera>();
        cam->orthoSize = 3;
        engine->Frame();
    }

    // An army placed on the map before (or created after) the start-up.
    Army* Place(int owner, const std::string& province, std::vector<int> units) {
        auto& o = scene().Instantiate(gm->Parts().ArmyPrefab, P(province)->CenterPosition(), map);
        auto* a = o.GetComponent<Army>();
        a->PlayerOwn = owner;
        a->UnitsList = std::move(units);
        return a;
    }

    void TearDown() override { engine.reset(); }
    platform::Scene& scene() { return *engine->CurrentScene(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame();
    }
    Province* P(const std::string& name) {
        for (int i = 0; i < 4; ++i)
            if (name == kNames[i]) return prov[i];
        return nullptr;
    }
    // The army standing in a province (its first), or null.
    Army* ArmyIn(const std::string& name) {
        auto* p = P(name);
        return p && !p->ArmyList.empty() ? p->ArmyList.front() : nullptr;
    }

    void Push(platform::InputEvent::Type type, platform::Vec2 px, platform::Key key = platform::Key::Count) {
        platform::InputEvent e;
        e.type = type;
        e.position = px;
        e.key = key;
        backend->Push(e);
    }
    // A mouse press and release at a world point, through the engine's own routing.
    void PressWorld(platform::Vec2 world) {
        const platform::Vec2 px = cam->WorldToScreen(world);
        Push(platform::InputEvent::Type::PointerMove, px);
        Push(platform::InputEvent::Type::PointerDown, px);
        engine->Frame();
        Push(platform::InputEvent::Type::PointerUp, px);
        engine->Frame();
    }
    void PressKey(platform::Key key) {
        Push(platform::InputEvent::Type::KeyDown, {}, key);
        engine->Frame();
        Push(platform::InputEvent::Type::KeyUp, {}, key);
    }
    // Frames until the army stops marching or is gone (bounded). A merged army's memory goes at
    // the end of its frame, so it is looked up by id.
    void MarchOut(Army* a) {
        const uint64_t id = a->gameObject().Id();
        for (int i = 0; i < 600 && Alive(id) && a->IsMove; ++i) engine->Frame();
    }
    bool Alive(uint64_t id) { return scene().FindById(id) != nullptr; }
    bool Logged(const std::string& line) const {
        for (const auto& l : engine->LogLines())
            if (l == line) return true;
        return false;
    }

    platform::HeadlessBackend* backend = nullptr;
    std::unique_ptr<platform::Engine> engine;
    GameMaster* gm = nullptr;
    ai::AI* ai = nullptr;
    tech::SkillManager* sm = nullptr;
    lords::LordMaster* lm = nullptr;
    platform::GameObject* map = nullptr;
    Province* prov[4] = {};
    platform::Camera* cam = nullptr;
};

}  // namespace campaign::test
