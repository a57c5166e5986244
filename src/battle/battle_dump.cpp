/*
 * Builds a JSON snapshot of a running or finished battle from the scene's controller, without
 * changing either. BattleToJson reads the phase, counters, armies and units through TacticMaster,
 * and takes the morale and lord panel parts from the small helpers above it. Optional parts that
 * are absent become null, so their keys stay in the snapshot. The results menu and the perks add
 * their own sections from the same scene.
 */
#include "battle/battle_dump.h"

#include <cmath>

#include "battle/end_battle_menu.h"
#include "battle/lord_panel.h"
#include "battle/morale.h"
#include "battle/move_unit.h"
#include "battle/soldier_health.h"
#include "battle/tactic_master.h"
#include "campaign/army.h"
#include "lords/perks_menu.h"
#include "platform/ui.h"

namespace battle {

using nlohmann::json;

namespace {

const char* PhaseName(BattlePhase p) {
    switch (p) {
    case BattlePhase::Idle: return "idle";
    case BattlePhase::Fought: return "fought";
    case BattlePhase::Auto: return "auto";
    case BattlePhase::Closing: return "closing";
    case BattlePhase::Menu: return "menu";
    }
    // Reached only by a value outside the listed phases.
    return "idle";
}

// Rounded so that a snapshot reads the same on every build.
double Round(float v, double scale = 1000) { return std::round(static_cast<double>(v) * scale) / scale; }

json MoraleJson(const Morale* m) {
    if (!m) return nullptr;
    return {{"value", Round(m->MoraleVal)},
            {"total", Round(m->TotalVal)},
            {"text", m->TextNow ? json(m->TextNow->PlainText()) : json(nullptr)},
            {"increase", m->TextIncrease ? json(m->TextIncrease->PlainText()) : json(nullptr)}};
}

json LordPanelJson(const ModifOnLordField* p) {
    if (!p) return nullptr;
    json lines = json::array();
    // Each line is a two-element array, the title and then the value.
    for (int i = 0; i < ModifOnLordField::kLineCount; ++i) lines.push_back({p->LineTitle(i), p->LineValue(i)});
    return {{"shown", p->IsShown()}, {"open", p->IsOpen()}, {"lordOnField", p->IsLordOnField()},
            {"heading", p->Heading ? json(p->Heading->text) : json(nullptr)}, {"lines", std::move(lines)}};
}

}  // namespace

json BattleToJson(const platform::Scene& scene) {
    const TacticMaster* tm = scene.FindObjectOfType<TacticMaster>(true);
    // Without a controller the whole snapshot is null, not an empty object.
    if (!tm) return nullptr;
    json d;
    d["phase"] = PhaseName(tm->Phase);
    d["speed"] = tm->BattleSpeed;
    d["isAttack"] = tm->Outcome().IsAttack;
    d["isEndBattle"] = tm->IsEndBattle;
    d["casus"] = tm->Parts().TextCasusEndBattle ? json(tm->Parts().TextCasusEndBattle->PlainText()) : json(nullptr);
    // Kept to hundredths, while the other rounded values keep thousandths: 12.346 becomes 12.35.
    d["battleTime"] = Round(static_cast<float>(tm->BattleTime()), 100);
    d["morale"] = {{"my", MoraleJson(tm->Parts().MyMoraleScrpt)}, {"enemy", MoraleJson(tm->Parts().EnemyMoraleScrpt)}};
    d["territory"] = tm->Hooks().TerritoryValue ? json(tm->Hooks().TerritoryValue()) : json(nullptr);
    d["reserve"] = {{"my", tm->Counts().MyArmyAmount}, {"enemy", tm->Counts().EnemyAmount}};
    // Starts as an object, so an empty reserve reads as {} and not null. The keys are the type
    // numbers as text, and the JSON object sorts them, so the order of first appearance is not
    // kept.
    json byType = json::object();
    for (const auto& [t, n] : tm->Counts().DictEnemyByTypes.Entries()) byType[std::to_string(t)] = n;
    d["enemyReserveByType"] = byType;
    d["rows"] = {{"my", tm->Counts().LevelAmountMyArmy}, {"enemy", tm->Counts().LevelAmountEnemyArmy}};
    d["armies"] = {{"my", tm->MyArmy ? json(tm->MyArmy->UnitsList) : json(nullptr)},
                   {"enemy", tm->EnemyArmy ? json(tm->EnemyArmy->UnitsList) : json(nullptr)}};
    json units = json::array();
    for (const MoveUnit* u : tm->Units()) {
        // Empty slots and destroyed units are left out, so a position in this array may differ
        // from the controller's index.
        if (!u || u->gameObject().IsDestroyed()) continue;
        const SoldierHealth* h = u->Health();
        // A unit without a health component is still listed, with type and row -1, health 0 and
        // not dying.
        units.push_back({{"type", h ? h->IndexWarrior : -1},
                         {"side", u->PlayerOwn == 1 ? "my" : "enemy"},
                         {"owner", u->PlayerOwn},
                         {"row", h ? h->LevelInx : -1},
                         {"x", Round(u->gameObject().Position().x)},
                         {"health", h ? Round(h->Health) : 0.0},
                         {"dying", h && h->IsYetDied}});
        // Formation kind (0 square, 1 phalanx, 2 flank strike) of a member, -1 for none.
        const auto* ms = dynamic_cast<const MoveSoldier*>(u);
        // Written into the entry just added, so it must follow the push. A mover that is not a
        // MoveSoldier also gets -1.
        units.back()["formation"] = ms && ms->IsFormationSoldier ? ms->FormatioInx : -1;
    }
    d["units"] = std::move(units);
    d["formation"] = {{"my", tm->ReturnFormationMy()}, {"enemy", tm->ReturnFormationEnemy()}, {"filling", tm->FormationFilling()}};
    d["results"] = EndBattleMenuToJson(scene);
    d["perks"] = lords::PerksMenuToJson(scene);
    d["tutorial"] = tm->IsTutorialTactic;
    d["lordPanels"] = {{"my", LordPanelJson(tm->Parts().MyModifLordOnField)}, {"enemy", LordPanelJson(tm->Parts().EnemyModifLordOnField)}};
    return d;
}

}  // namespace battle
