#include "tech/skill_arr.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/engine.h"
#include "tech/number_text.h"
#include "tech/skill.h"

namespace tech {

void PartsDict::Set(const std::string& category, int variant) {
    for (auto& e : entries_)
        if (e.first == category) {
            e.second = variant;
            return;
        }
    entries_.emplace_back(category, variant);
}

void PartsDict::Erase(const std::string& category) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == category; }),
                   entries_.end());
}

const int* PartsDict::Find(const std::string& category) const {
    for (const auto& e : entries_)
        if (e.first == category) return &e.second;
    return nullptr;
}

void SkillArr::IniciaceLists(SkillManager& sm) {
    _sm = &sm;
    Clearing();
    SkillParamGrantList.push_back(&SkillParamInf);
    SkillParamGrantList.push_back(&SkillParamArc);
    SkillParamGrantList.push_back(&SkillParamCav);
    SkillParamGrantList.push_back(&SkillParamLord);
    for (std::vector<float>* list : SkillParamGrantList) list->assign(kSlotCount, 0.0f);
    for (int i = 0; i < kUnitTypeCount; ++i) PartsOfBodyGrantDict.emplace_back();
    GetVisualisation();
}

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

void SkillArr::AddParam(int inxWarrior, const std::vector<float>& paramPlus) {
    if (inxWarrior < 0 || inxWarrior >= static_cast<int>(SkillParamGrantList.size())) return;
    std::vector<float>& list = *SkillParamGrantList[static_cast<size_t>(inxWarrior)];
    for (size_t i = 0; i < paramPlus.size() && i < list.size(); ++i) list[i] += paramPlus[i];
    GetVisualisation();
}

void SkillArr::AdPartsOfBody(int inxWarrior, const std::string& partsBody, int valParts) {
    if (inxWarrior < 0 || inxWarrior >= static_cast<int>(PartsOfBodyGrantDict.size())) return;
    PartsOfBodyGrantDict[static_cast<size_t>(inxWarrior)].Set(partsBody, valParts);
    GetVisualisation();
}

void SkillArr::RemoveComponent(int inx, const std::string& keyPart) {
    if (inx < 0 || inx >= static_cast<int>(PartsOfBodyGrantDict.size())) return;
    PartsOfBodyGrantDict[static_cast<size_t>(inx)].Erase(keyPart);
    GetVisualisation();
}

void SkillArr::PlusCostWarrior(int money, int type) {
    if (type < 0 || type >= static_cast<int>(CostWarrior.size())) return;
    CostWarrior[static_cast<size_t>(type)] += money;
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

void SkillArr::SetLoadTechLevelQueueAndWait(int sizeQueue, int techLevel, int waitCount) {
    TechLevel = techLevel;
    WaitNextTechLevel = waitCount;
    while (static_cast<int>(QueueSkillnotStudies.size()) > std::max(sizeQueue, 0))
        QueueSkillnotStudies.erase(QueueSkillnotStudies.begin());
}

void SkillArr::GetVisualisation() {
    VisualisatParam.clear();
    VisualisatPartsOfBody.clear();
    for (size_t t = 0; t < SkillParamGrantList.size(); ++t)
        for (float v : *SkillParamGrantList[t]) VisualisatParam.push_back(fmt::format("[{0}]  {1}", t, FloatText(v)));
    for (size_t t = 0; t < PartsOfBodyGrantDict.size(); ++t)
        for (const auto& [k, n] : PartsOfBodyGrantDict[t])
            VisualisatPartsOfBody.push_back(fmt::format("[{0}]  {1}:{2}", t, k, n));
}

float SkillArr::Bonus(int type, int slot) const {
    if (type < 0 || type >= static_cast<int>(SkillParamGrantList.size())) return 0;
    const std::vector<float>& list = *SkillParamGrantList[static_cast<size_t>(type)];
    if (slot < 0 || slot >= static_cast<int>(list.size())) return 0;
    return list[static_cast<size_t>(slot)];
}

void TechRecords::Ensure(int count, const TechStartValues& start) {
    while (static_cast<int>(records.size()) < count) {
        auto r = std::make_unique<SkillArr>();
        size_t i = records.size();
        if (!start.WaitNextTechLevel.empty())
            r->WaitNextTechLevel = start.WaitNextTechLevel[std::min(i, start.WaitNextTechLevel.size() - 1)];
        r->StartCostWarrior = start.CostWarrior;
        records.push_back(std::move(r));
    }
}

}  // namespace tech
