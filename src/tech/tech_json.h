#pragma once
// JSON views of the technology for the headless dump.
#include <nlohmann/json.hpp>

namespace tech {

class SkillArr;
class SkillManager;

// {"TechLevel", "CostWarrior", "SkillParamGrantList", "PartsOfBodyGrantDict", "Formation",
//  "QueueLength", "WaitNextTechLevel", "statistics": {...}}
nlohmann::json RecordToJson(const SkillArr& record);
// {"records": [per player index], "studied": [ids], "available": [ids], "bought": [ids],
//  "selected": id or null, "descriptionOpen", "buyShown", "noMoneyShown", "detailOpen", "formationOpen"}
nlohmann::json TechToJson(const SkillManager& manager);

}  // namespace tech
