/*
 * Keeps what technology has added for each player: bonuses by unit type and slot, soldier prices
 * and body-part variants. IniciaceLists has to run first, because until the tables exist AddParam
 * and AdPartsOfBody find no row and drop the change. Edits to bonuses and parts go through methods
 * that rebuild the readable text lists afterwards. TechRecords::Ensure creates the records and
 * gives them their configured start values.
 */
#include "tech/skill_arr.h"

#include <algorithm>

#include <fmt/format.h>

#include "tech/number_text.h"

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

// The pointer leads into the entry vector, so it must not be kept across a Set, Erase or clear.
const int* PartsDict::Find(const std::string& category) const {
    for (const auto& e : entries_)
        if (e.first == category) return &e.second;
    return nullptr;
}

void SkillArr::IniciaceLists(SkillManager& sm) {
    _sm = &sm;
    Clearing();
    // The pushes only append, so the list must be empty after Clearing. Leftover entries would
    // shift the rows, and a unit type's index would no longer match its list.
    SkillParamGrantList.push_back(&SkillParamInf);
    SkillParamGrantList.push_back(&SkillParamArc);
    SkillParamGrantList.push_back(&SkillParamCav);
    SkillParamGrantList.push_back(&SkillParamLord);
    for (std::vector<float>* list : SkillParamGrantList) list->assign(kSlotCount, 0.0f);
    for (int i = 0; i < kUnitTypeCount; ++i) PartsOfBodyGrantDict.emplace_back();
    GetVisualisation();
}

void SkillArr::AddParam(int inxWarrior, const std::vector<float>& paramPlus) {
    if (inxWarrior < 0 || inxWarrior >= static_cast<int>(SkillParamGrantList.size())) return;
    std::vector<float>& list = *SkillParamGrantList[static_cast<size_t>(inxWarrior)];
    // Bonuses add up over purchases: {1, 0} plus {2, 0.5} gives {3, 0.5}. Surplus values are
    // ignored, and slots without a value stay unchanged.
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

void SkillArr::SetLoadTechLevelQueueAndWait(int sizeQueue, int techLevel, int waitCount) {
    TechLevel = techLevel;
    WaitNextTechLevel = waitCount;
    // Entries leave from the head: a queue of 5 with sizeQueue 2 loses its first three. A negative
    // size empties it, and a larger one adds nothing.
    while (static_cast<int>(QueueSkillnotStudies.size()) > std::max(sizeQueue, 0))
        QueueSkillnotStudies.erase(QueueSkillnotStudies.begin());
}

// Rebuilt whole on each call. A bonus of 0.5 for type 0 reads "[0]  0.5"; the slot is told only by
// its position among that type's lines.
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
        // Players past the end of the list share its last countdown: with {3, 5} and four records
        // the values are 3, 5, 5, 5. An empty list leaves the default 0.
        if (!start.WaitNextTechLevel.empty())
            r->WaitNextTechLevel = start.WaitNextTechLevel[std::min(i, start.WaitNextTechLevel.size() - 1)];
        r->StartCostWarrior = start.CostWarrior;
        records.push_back(std::move(r));
    }
}

}  // namespace tech
