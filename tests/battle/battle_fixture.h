#pragma once
// The small campaign of the campaign tests with the battlefield built on it from the committed
// field, unit and rig data; helpers to open a battle and to put units on the field directly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/battle_data.h"
#include "battle/battle_dump.h"
#include "battle/battle_field.h"
#include "battle/morale.h"
#include "battle/move_unit.h"
#include "battle/soldier_health.h"
#include "battle/tactic_master.h"
#include "battle/unit_templates.h"
#include "campaign/campaign_fixture.h"
#include "encounter/battle_handover.h"
#include "tech/skill.h"
#include "tech/tech_data.h"
#include "tech/unit_figure.h"

namespace battle::test {

class BattleTest : public campaign::test::CampaignTest {
protected:
    // A human army in Middle and an army of player 2 in Eastmark.
    static campaign::test::Options Two(std::vector<int> my, std::vector<int> enemy) {
        campaign::test::Options o;
        o.armies = {{1, "Middle", std::move(my)}, {2, "Eastmark", std::move(enemy)}};
        return o;
    }
    void BuildBattle(const campaign::test::Options& opt = {}, bool figures = false) {
        const std::string data = ML_DATA_DIR;
        field = LoadFieldData(data + "/battle/field.json");
        units = tech::LoadUnitBases(data + "/tech/units.json");
        if (figures) rigs = tech::LoadRigManifest(data + "/units/rigs.json", data + "/art");
        Build(opt);
        tm = &BuildBattleField(scene(), {&field, &units, figures ? &rigs : nullptr, campaign::HandOverToBattle(*gm), cam});
        // The territory bar belongs to the deployment interface; a plain counter stands for it.
        territory = 12;
        tm->EditHooks().MakeTerritoryVal = [this](int v) {
            territory = std::clamp(territory + v, 0, 24);
            if (territory == 24) tm->EndBattle(2);
            if (territory == 0) tm->EndBattle(1);
        };
        tm->EditHooks().TerritoryValue = [this] { return territory; };
        engine->Frame();
    }

    // Opens a fought battle between the first human and the first enemy army, past the tutorial.
    void Open(campaign::Army* attack, campaign::Army* defence, bool pastTutorial = true) {
        if (pastTutorial) sm->ScriptableObjList[1]->NumBattles = 1;
        tm->StartBattle(attack, defence, 0);
    }

    // A unit of `type` on `side` (1 human, else the enemy index) at x on row `row`, booked as the
    // arrows and the controller book theirs.
    MoveSoldier* Put(int side, int type, int row, float x) {
        const bool mine = side == 1;
        const auto& list = mine ? tm->Parts().PrefabsWarriorList : tm->Parts().PrefabsEnemyWarriorList;
        auto& o = scene().Instantiate(list[type], {x, static_cast<float>(tm->Parts().ArrayLevelY[row]) - 0.5f, 0});
        auto* mu = o.GetComponent<MoveSoldier>();
        mu->PlayerOwn = mine ? 1 : tm->EnemyIndex;
        o.GetComponent<SoldierHealth>()->LevelInx = row;
        tm->AddSoldier(row, mu->PlayerOwn, type, &o);
        return mu;
    }

    // Battle steps straight through the controller (no frames).
    void Steps(int n) {
        for (int i = 0; i < n; ++i) tm->BattleStep(platform::Scene::kFixedStep);
    }
    // Frames until the battle has ended and the map is back (bounded).
    void RunToMap(int maxFrames = 60 * 120) {
        for (int i = 0; i < maxFrames && tm->Phase != BattlePhase::Idle; ++i) engine->Frame();
    }

    FieldData field;
    std::array<tech::UnitBase, kTypeCount> units{};
    tech::RigManifest rigs;
    TacticMaster* tm = nullptr;
    int territory = 12;
};

}  // namespace battle::test
