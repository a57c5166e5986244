#pragma once
// A lord as the campaign dump shows it: name, owner, level, experience and the twelve stats.
#include <nlohmann/json.hpp>

namespace lords {

class LordGlobal;

// {"name", "owner", "level", "experience", "experienceMax", "oldExperienceMax",
//  "sumExperienceMax", "coofIncrease", "counting", "stats": {"SelfAttack": .., ...}}
nlohmann::json LordToJson(const LordGlobal& lord);

}  // namespace lords
