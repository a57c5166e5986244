// The parts of a tech record that work with the skill controller owning it: a new start takes the
// computer players' study queue, and each computer turn counts down to the next queued study and
// pays for it from that player's treasury (the controller's money, random source and log).
#include <fmt/format.h>

#include "platform/engine.h"
#include "tech/skill.h"
#include "tech/skill_arr.h"

namespace tech {

void SkillArr::Clearing() {
    Formation = 0;
    SkillParamInf.clear();
    SkillParamArc.clear();
    SkillParamCav.clear();
    SkillParamLord.clear();
    SkillParamGrantList.clear();
    PartsOfBodyGrantDict.clear();
    TechLevel = EnemySoldierDead = MySoldierDead = MoneyAccumulated = WarriorEmployee = NumBattles = 0;
    CostWarrior = StartCostWarrior;
    QueueSkillnotStudies.clear();
    if (_sm) QueueSkillnotStudies = _sm->QueueAISkill;
}

void SkillArr::ToApplySkill() {
    if (QueueSkillnotStudies.empty()) return;
    WaitNextTechLevel -= 1;
    if (WaitNextTechLevel > 0) return;
    Skill* skill = QueueSkillnotStudies.front();
    int player = _sm ? _sm->CurrentPlayer() : 0;
    // A study whose time has come waits, turn after turn, until the treasury can pay for it.
    if (skill && _sm && _sm->Money(player) < skill->Cost / 3) {
        WaitNextTechLevel = 0;
        return;
    }
    if (skill) {
        skill->InstatiateSkill();
        if (_sm) _sm->AddMoney(player, -(skill->Cost / 3));
    }
    QueueSkillnotStudies.erase(QueueSkillnotStudies.begin());
    if (_sm) {
        platform::Random& rng = _sm->engine().Rng();
        if (TechLevel <= 3)
            WaitNextTechLevel = rng.Range(2, 3);
        else if (TechLevel <= 12)
            WaitNextTechLevel = rng.Range(3, 5);
        else
            WaitNextTechLevel = rng.Range(4, 8);
        _sm->engine().Log(fmt::format("Player: {0}  [Name: {1}]  [TechLevel: {2}]   [CounterWait: {3}]", player,
                                      skill ? skill->SkillName : std::string(), TechLevel, WaitNextTechLevel));
    }
}

}  // namespace tech
