/*
 * Writes the current state of the technology as JSON. TechToJson walks the controller's records,
 * skills and menus, and hands each record to RecordToJson. Both only read, and null pointers
 * become null, an empty list, false or a skipped entry.
 */
#include "tech/tech_json.h"

#include "tech/param_panels.h"
#include "tech/skill.h"
#include "tech/skill_arr.h"

namespace tech {

nlohmann::json RecordToJson(const SkillArr& r) {
    nlohmann::json j;
    j["TechLevel"] = r.TechLevel;
    j["CostWarrior"] = r.CostWarrior;
    nlohmann::json grants = nlohmann::json::array();
    for (const std::vector<float>* list : r.SkillParamGrantList) grants.push_back(list ? *list : std::vector<float>{});
    j["SkillParamGrantList"] = grants;
    nlohmann::json parts = nlohmann::json::array();
    // Each dictionary becomes an array of [category, variant] pairs, which keeps insertion order;
    // a JSON object would sort the keys. Starting from array() makes an empty dictionary come out
    // as [] and not null.
    for (const PartsDict& d : r.PartsOfBodyGrantDict) {
        nlohmann::json entries = nlohmann::json::array();
        for (const auto& [k, v] : d) entries.push_back({k, v});
        parts.push_back(entries);
    }
    j["PartsOfBodyGrantDict"] = parts;
    j["Formation"] = r.Formation;
    // Only the number of skills still queued is written, not their ids.
    j["QueueLength"] = r.QueueSkillnotStudies.size();
    j["WaitNextTechLevel"] = r.WaitNextTechLevel;
    j["statistics"] = {{"EnemySoldierDead", r.EnemySoldierDead}, {"MySoldierDead", r.MySoldierDead},
                       {"MoneyAccumulated", r.MoneyAccumulated}, {"WarriorEmployee", r.WarriorEmployee},
                       {"NumBattles", r.NumBattles}};
    return j;
}

nlohmann::json TechToJson(const SkillManager& sm) {
    nlohmann::json j;
    nlohmann::json records = nlohmann::json::array();
    // A null record is written as null so that later ones keep their positions.
    for (const SkillArr* r : sm.ScriptableObjList) records.push_back(r ? RecordToJson(*r) : nlohmann::json());
    j["records"] = records;
    nlohmann::json studied = nlohmann::json::array(), available = nlohmann::json::array(),
                   bought = nlohmann::json::array();
    // A skill with neither flag appears in neither list.
    for (const Skill* s : sm.AllSkills) {
        if (!s) continue;
        if (s->IsUpgrade) studied.push_back(s->Id);
        if (s->IsActive) available.push_back(s->Id);
    }
    for (const Skill* s : sm.SkillsBoughtList)
        if (s) bought.push_back(s->Id);
    j["studied"] = studied;
    j["available"] = available;
    j["bought"] = bought;
    j["selected"] = sm.ActivatedSkill ? nlohmann::json(sm.ActivatedSkill->Id) : nlohmann::json();
    // A missing object counts as not shown.
    auto self = [](const platform::GameObject* o) { return o && o->ActiveSelf(); };
    j["descriptionOpen"] = self(sm.DescriptionMenu);
    j["buyShown"] = self(sm.ButtonBuy);
    j["noMoneyShown"] = self(sm.NoMoney);
    j["detailOpen"] = sm.DM && sm.DM->IsOpen();
    j["formationOpen"] = sm.FM && sm.FM->IsOpen();
    return j;
}

}  // namespace tech
