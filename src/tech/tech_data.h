#pragma once
// The technology's read-only data (data/tech/): the records' starting values, the unit types'
// base values and the skill tree with the computer players' study order. Loaders refuse anything
// malformed with TechDataError, whose message starts with the file's name and names the entry.
#include <array>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/animation.h"

namespace tech {

struct RigManifest;

class TechDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Unit type index: 0 infantry, 1 archers, 2 cavalry, 3 lord.
inline constexpr int kUnitTypeCount = 4;
// Parameter slots of the bonuses: 0 Attack, 1 SpeedAttack, 2 Defence, 3 Speed, 4 Health, 5 RangeAttack.
inline constexpr int kSlotCount = 6;
enum Slot : int { kAttack = 0, kSpeedAttack = 1, kDefence = 2, kSpeed = 3, kHealth = 4, kRangeAttack = 5 };
// Slot names as the description panel writes them, by slot index.
inline constexpr std::array<const char*, kSlotCount> kSlotNames = {"Attack", "SpeedAttack", "Defence",
                                                                   "Speed",  "Health",      "RangeAttack"};
// The type flags of a skill, by unit type index.
inline constexpr std::array<const char*, kUnitTypeCount> kTypeFlags = {"Inf", "Arc", "Cav", "Lor"};
// Queue positions the battle's formation builder reads its three bonus lists from
// (square, phalanx, flank strike).
inline constexpr std::array<int, 3> kFormationQueuePositions = {0, 16, 17};

// Starting values of the tech records (data/tech/records.json).
struct TechStartValues {
    std::vector<int> CostWarrior{110, 100, 275, 900};  // price per unit type after initialisation
    std::vector<int> WaitNextTechLevel;                 // per player index 0..P: the first countdown
};

// Base values of one unit type (data/tech/units.json): what battle units start with and what
// the parameter panels add the tech bonuses to.
struct UnitBase {
    int type = 0;
    std::string name;
    float Attack = 0, SpeedAttack = 0, RangeAttack = 0, Defence = 0, SpeedRun = 0, Health = 0;
    float OldPerSec = 0;  // the attack-per-second the panel compares its first gain with
};

// One node of the tree as configured (data/tech/skills.json).
struct SkillDef {
    std::string id;                     // lower_snake_case; icon art "skills/<id>"
    std::string SkillName;
    int Cost = 0;
    bool IsActive = false;              // available at start (the roots)
    bool IsUpgrade = false;             // studied at start
    std::vector<std::string> NeugbSkills;  // prerequisite ids
    std::array<bool, kUnitTypeCount> types{};  // Inf, Arc, Cav, Lor
    std::array<float, kSlotCount> bonus{};     // slot order
    int PlusMoney = 0;
    int Formation = 0;
    std::vector<std::string> PartsOfBodySkillNameList;
    int InxPartOfBody = 0;
    int InxSound = 0;
    std::pair<int, int> cell{0, 0};     // column, row of the node in the tree panel
};

// Art of the tree panel and the parameter menus, by role ("veil", "badge", "panel", ...).
using TreeArt = std::map<std::string, std::string>;

struct SkillTreeData {
    std::vector<SkillDef> skills;        // AllSkills order
    std::vector<std::string> QueueAISkill;
    platform::Curve AnimationCurve;      // scale of a pressed node over its first second
    TreeArt art;

    const SkillDef* Find(const std::string& id) const;
    int IndexOf(const std::string& id) const;  // -1 when absent
};

// What the unit rigs can show: per unit type, category -> variant labels ("0", "1", ...).
struct RigCatalog {
    std::array<std::map<std::string, std::set<std::string>>, kUnitTypeCount> categories;
};

struct TechData {
    std::string artDir;  // where sprites live (art names are relative to it); empty: not checked
    std::shared_ptr<const RigManifest> rigs;  // the unit rigs (panel figures); null: icons stand in
    TechStartValues start;
    std::array<UnitBase, kUnitTypeCount> units;
    SkillTreeData tree;
};

struct TechLoadOptions {
    // The rig manifest every body-part category and variant is checked against; empty: no check.
    std::string rigManifest;
    // Folder holding the skill icons "<id>.svg"; empty: icons are not checked.
    std::string iconDir;
};

TechStartValues LoadTechStart(const std::string& path);
std::array<UnitBase, kUnitTypeCount> LoadUnitBases(const std::string& path);
// rigs: null skips the body-part check.
SkillTreeData LoadSkillTree(const std::string& path, const RigCatalog* rigs, const std::string& iconDir);
// What the rigs of a manifest can show (the shield's pictures count as category "Shield").
RigCatalog CatalogOf(const RigManifest& manifest);
// records.json, units.json and skills.json of `techDir` (data/tech).
TechData LoadTechData(const std::string& techDir, const TechLoadOptions& options = {});

}  // namespace tech
