#pragma once
// The tech record of a player index, if the skill controller holds one for it.
#include "tech/skill.h"

namespace campaign {

inline tech::SkillArr* TechRecordOf(tech::SkillManager* sm, int player) {
    if (!sm || player < 0 || player >= static_cast<int>(sm->ScriptableObjList.size())) return nullptr;
    return sm->ScriptableObjList[player];
}

}  // namespace campaign
