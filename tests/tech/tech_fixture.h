/*
 * Builds a small tech scene on a headless engine and gives tests short helpers to act on it and
 * read it. FixtureData describes six skills in memory through Def, and TechTest::Build turns them
 * into a scene, connects the manager to the fixture's own player, treasury and callbacks, and runs
 * one frame. The manager keeps pointers to these fields, so a test changes the current player or
 * the money just by assigning to them. Build may be called repeatedly: engine, scene and click
 * list are new each time, while player and money keep their values.
 */
#pragma once
// A headless scene holding only the technology: the skill controller, a small tree panel and the
// two parameter menus, wired to a treasury, a current player and a click recorder of its own.
//
//   inf_atk (Inf, Attack 2, +15 coins, 100)   arc_cav (Arc+Cav, Attack 1, +10, Helmet 1, 250)
//          \                                   /
//           +------ join (Cav, Defence -0.5) -+          cav_def (Cav, Defence -0.25, 50)
//   square (formation 1)   phalanx (formation 2, Attack 0.5, Defence 1, Speed 0.25)
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/ui.h"
#include "tech/param_panels.h"
#include "tech/skill.h"
#include "tech/skill_arr.h"
#include "tech/tree_panel.h"

namespace tech::test {

// The six bonuses are, in order, attack, attack speed, defence, speed, health and range attack.
// Types run infantry, archers, cavalry, lord.
inline SkillDef Def(std::string id, int cost, std::array<bool, 4> types, std::array<float, 6> bonus, int plusMoney,
                    std::pair<int, int> cell, std::vector<std::string> pre = {}, int formation = 0) {
    SkillDef d;
    d.id = std::move(id);
    // Uses d.id because the parameter has been moved from; the same holds for d.NeugbSkills below.
    d.SkillName = "Name of " + d.id;
    d.Cost = cost;
    d.types = types;
    d.bonus = bonus;
    d.PlusMoney = plusMoney;
    d.cell = cell;
    d.NeugbSkills = std::move(pre);
    // A node without prerequisites starts available, any other starts locked.
    d.IsActive = d.NeugbSkills.empty();
    d.Formation = formation;
    return d;
}

inline TechData FixtureData() {
    TechData d;
    // Indexed by player: player 2 waits three turns for the first skill, player 3 one.
    d.start.WaitNextTechLevel = {0, 0, 3, 1};
    d.units[0] = {0, "Infantry", 2, 1.5f, 0.5f, 1, 1.2f, 10, 3};
    d.units[1] = {1, "Archers", 1.5f, 1.2f, 6, 0.5f, 1.3f, 7, 1.8f};
    d.units[2] = {2, "Cavalry", 3, 1.2f, 0.8f, 1.5f, 2.4f, 16, 3.6f};
    d.units[3] = {3, "Lord", 3, 1, 0.8f, 0, 1, 12, 3};
    auto& s = d.tree.skills;
    s.push_back(Def("inf_atk", 100, {true, false, false, false}, {2, 0, 0, 0, 0, 0}, 15, {0, 0}));
    s.push_back(Def("arc_cav", 250, {false, true, true, false}, {1, 0, 0, 0, 0, 0}, 10, {0, 1}));
    // back() is the node pushed just before, so these lines must stay directly behind it.
    s.back().PartsOfBodySkillNameList = {"Helmet"};
    s.back().InxPartOfBody = 1;
    s.push_back(Def("join", 300, {false, false, true, false}, {0, 0, -0.5f, 0, 0, 0}, 0, {1, 0}, {"inf_atk", "arc_cav"}));
    s.push_back(Def("cav_def", 50, {false, false, true, false}, {0, 0, -0.25f, 0, 0, 0}, 0, {1, 1}));
    // Empty braces make all four type flags false: a formation node raises no unit type's bonuses
    // or prices.
    s.push_back(Def("square", 120, {}, {0.5f, 0.1f, 1, 0, 0, 0}, 0, {0, 2}, {}, 1));
    s.push_back(Def("phalanx", 200, {}, {0.5f, 0, 1, 0.25f, 0, 0}, 0, {1, 2}, {}, 2));
    s.back().SkillName = "Phalanx";
    // Every skill stands behind its prerequisites. The data does not pass through the file loader,
    // so its rule for formation positions does not apply to this short queue.
    d.tree.QueueAISkill = {"square", "inf_atk", "arc_cav", "join", "cav_def", "phalanx"};
    d.tree.AnimationCurve.keys = {{0, 1}, {0.5f, 2}, {1, 1.25f}};
    return d;
}

// Holds the engine, the manager and what the manager points to. Everything reached through sm,
// parts or S is valid after Build and until the next Build or TearDown.
class TechTest : public ::testing::Test {
protected:
    void Build(TechData data = FixtureData()) {
        clicks.clear();
        moneyRefreshes = 0;
        // 50 frames a second, so tests can turn seconds into frame counts: 0.5 s is 25 frames.
        auto b = std::make_unique<platform::HeadlessBackend>(platform::Vec2{1920, 1080}, 1.0f / 50);
        // Taken before the move below, after which the engine owns the backend.
        backend = b.get();
        engine = std::make_unique<platform::Engine>(std::move(b), 11, "", "");
        engine->SetLogQuiet(true);
        auto& s = engine->NewScene("_Scene_0");
        auto& canvas = s.CreateObject("Canvas");
        canvas.AddComponent<platform::Canvas>();
        auto& treeArea = s.CreateObject("TreeArea", &canvas);
        treeArea.AddComponent<platform::UIElement>().Stretch();
        auto& menus = s.CreateObject("Menus", &canvas);
        menus.AddComponent<platform::UIElement>().Stretch();
        endTurn = &s.CreateObject("EndTurn", &canvas);
        side.EndTurn = endTurn;
        parts = BuildTechScene(s, data, treeArea, menus, 4, side);
        sm = parts.manager;
        // Set before the first frame, so that code run in that frame already finds a player and a
        // treasury.
        sm->Player = &player;
        sm->PlayerMoneyList = &money;
        sm->RefreshMoneyText = [this] { ++moneyRefreshes; };
        sm->KsilofonPlay = [this](int i) { clicks.push_back(i); };
        engine->Frame();
    }
    // Members are destroyed in reverse order, so money, player and clicks would go before the
    // engine that can still reach them; resetting here ends the engine first.
    void TearDown() override { engine.reset(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame();
    }
    Skill* S(const std::string& id) { return sm->FindSkill(id); }
    SkillArr& R(int p) { return *sm->ScriptableObjList.at(static_cast<size_t>(p)); }
    // The assertion leaves this helper only; after a failed press the calling test goes on.
    void Press(const std::string& id) { ASSERT_TRUE(sm->PressNode(id)) << id; }
    // A null pointer counts as hidden, so an expectation that something is not shown also holds
    // for an object that was never set.
    bool Shown(const platform::GameObject* o) { return o && o->ActiveSelf(); }
    WarriorParam& Panel(int type) { return *parts.detail->Panels.at(static_cast<size_t>(type)); }
    std::string LineText(int type, int line, const char* child) {
        auto* o = Panel(type).LineTextList.at(static_cast<size_t>(line))->Find(child);
        return o->GetComponent<platform::Label>()->text;
    }
    platform::Label& LineLabel(int type, int line, const char* child) {
        return *Panel(type).LineTextList.at(static_cast<size_t>(line))->Find(child)->GetComponent<platform::Label>();
    }
    // Compares whole lines, not parts of them, over the log of the current engine.
    bool Logged(const std::string& line) const {
        for (const auto& l : engine->LogLines())
            if (l == line) return true;
        return false;
    }

    platform::HeadlessBackend* backend = nullptr;
    std::unique_ptr<platform::Engine> engine;
    TechSceneParts parts;
    SkillManager* sm = nullptr;
    SideMenuParts side;
    platform::GameObject* endTurn = nullptr;
    int player = 1;
    // Indexed by player. Player 0 has nothing, the others 1000 each.
    std::vector<int> money{0, 1000, 1000, 1000};
    int moneyRefreshes = 0;
    std::vector<int> clicks;
};

}  // namespace tech::test
