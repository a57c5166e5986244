#pragma once
// The tech record of one player index: what its technology adds to its units, what its units
// cost, how they are dressed, which formation level it has, its study queue and (for the human
// player) the statistics of the game-over screen and the save.
//
// Records live for the whole program run in a TechRecords holder on a persistent object; the
// skill controller re-initialises them at every campaign scene start (IniciaceLists).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene.h"
#include "tech/tech_data.h"

namespace tech {

class Skill;
class SkillManager;

// Body-part category -> variant index, enumerated in insertion order.
class PartsDict {
public:
    using Entry = std::pair<std::string, int>;
    // Inserts the category at the end, or overwrites its variant where it already is.
    void Set(const std::string& category, int variant);
    // Removes the category; an absent one changes nothing.
    void Erase(const std::string& category);
    const int* Find(const std::string& category) const;
    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }
    bool operator==(const PartsDict& o) const { return entries_ == o.entries_; }

private:
    std::vector<Entry> entries_;
};

class SkillArr {
public:
    SkillArr() = default;
    // SkillParamGrantList points at this record's own lists: a record is never copied.
    SkillArr(const SkillArr&) = delete;
    SkillArr& operator=(const SkillArr&) = delete;

    // Bonus table [type][slot]. Its four entries ARE SkillParamInf, SkillParamArc, SkillParamCav
    // and SkillParamLord (the same list objects): a change through one is seen through the other.
    std::vector<std::vector<float>*> SkillParamGrantList;
    std::vector<float> SkillParamInf;
    std::vector<float> SkillParamArc;
    std::vector<float> SkillParamCav;
    std::vector<float> SkillParamLord;
    std::vector<int> CostWarrior;
    std::vector<PartsDict> PartsOfBodyGrantDict;  // one per unit type after initialisation
    std::vector<std::string> VisualisatParam;
    std::vector<std::string> VisualisatPartsOfBody;
    int Formation = 0;
    std::vector<Skill*> QueueSkillnotStudies;    // head first
    int TechLevel = 0;
    int EnemySoldierDead = 0;
    int MySoldierDead = 0;
    int MoneyAccumulated = 0;
    int WarriorEmployee = 0;
    int NumBattles = 0;
    int WaitNextTechLevel = 0;

    // Configured starting prices (Clearing writes a fresh copy of them into CostWarrior).
    std::vector<int> StartCostWarrior{110, 100, 275, 900};
    // The skill controller of the current scene (set by IniciaceLists).
    SkillManager* _sm = nullptr;

    // Re-initialise for a scene of `sm`: everything but WaitNextTechLevel.
    void IniciaceLists(SkillManager& sm);
    void Clearing();
    void AddParam(int inxWarrior, const std::vector<float>& paramPlus);
    void AdPartsOfBody(int inxWarrior, const std::string& partsBody, int valParts);
    void RemoveComponent(int inx, const std::string& keyPart);
    int GetFormation() const { return Formation; }
    void SetFormation(int newValue) { Formation = newValue; }
    void AddMoneyAccumulator(int money) { MoneyAccumulated += money; }
    void AddEnemySoldier(int soldier) { EnemySoldierDead += soldier; }
    void AddMySoldier(int soldier) { MySoldierDead += soldier; }
    void EmployeSoldier() { WarriorEmployee += 1; }
    void AddBattles() { NumBattles += 1; }
    void PlusCostWarrior(int money, int type);
    void IncrementTechLevel() { TechLevel += 1; }
    // Once per turn of a computer player: count down, and when the countdown runs out study the
    // head of the queue at a third of its price.
    void ToApplySkill();
    void SetLoadTechLevelQueueAndWait(int sizeQueue, int techLevel, int waitCount);
    void GetVisualisation();

    // Bonus of a slot for a unit type; 0 before initialisation or out of range.
    float Bonus(int type, int slot) const;
};

// Owner of the records for the program run. Put on a persistent object; the skill controller
// finds it (or makes one) when its scene starts.
class TechRecords : public platform::Component {
public:
    std::vector<std::unique_ptr<SkillArr>> records;  // position = player index
    // Adds records until there are `count`, each with its configured first countdown.
    void Ensure(int count, const TechStartValues& start);
};

}  // namespace tech
