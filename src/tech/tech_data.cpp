/*
 * Turns the JSON settings of the technology into read-only structs and refuses the first malformed
 * entry with an exception. LoadTechData runs the whole path: starting values and unit bases, then
 * the optional rig manifest, which CatalogOf reduces to sets of labels, then the skill tree
 * checked against those sets. LoadSkillTree reads the nodes one by one and judges the tree as a
 * whole afterwards, because prerequisites and study order need the full list of ids. The order of
 * the checks matters: later ones look ids up without testing them again, relying on Fail never
 * returning.
 */
#include "tech/tech_data.h"

#include "platform/json_reader.h"
#include "tech/unit_figure.h"

#include <algorithm>
#include <filesystem>
#include <functional>

namespace tech {
namespace {

using nlohmann::json;

// Everything read from one file goes through here so errors carry the file name.
using Reader = platform::JsonReader<TechDataError>;

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Ids name art files: lower_snake_case only, so an id can never reach outside the icon folder.
bool IsSnakeId(const std::string& s) {
    // The empty test comes first because s[0] is read right after it. "phalanx_2" passes;
    // "2_phalanx", "Phalanx", "a.b" and "a/b" do not, and neither does an id of 65 characters.
    if (s.empty() || s.size() > 64 || !(s[0] >= 'a' && s[0] <= 'z')) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

// Wording for error messages, indexed by unit type, so the order must stay that of kTypeFlags.
const char* const kTypeNames[kUnitTypeCount] = {"infantry", "archers", "cavalry", "lord"};

// Checks what one node can tell about itself; whatever involves other nodes is left to CheckTree.
// An optional key that is absent leaves the default of SkillDef in place.
SkillDef ReadSkill(const Reader& r, const json& v, size_t i) {
    // Messages name the node by its position until the id has passed its check, and by the id from
    // then on.
    std::string where = "skill #" + std::to_string(i);
    r.Object(v, where);
    SkillDef s;
    s.id = r.String(r.Member(v, where, "id"), where + " id");
    if (!IsSnakeId(s.id)) r.Fail(where + " id " + Quote(s.id) + " must be lower_snake_case");
    where = "skill " + Quote(s.id);
    // A key the reader looks for below must also be listed here, or files that use it are refused.
    r.OnlyKeys(v, where, {"id", "SkillName", "Cost", "IsActive", "IsUpgrade", "NeugbSkills", "Types", "Attack",
                          "SpeedAttack", "Defence", "Speed", "Health", "RangeAttack", "PlusMoney", "Formation",
                          "PartsOfBodySkillNameList", "InxPartOfBody", "InxSound", "Cell"});
    s.SkillName = r.String(r.Member(v, where, "SkillName"), where + " SkillName");
    s.Cost = r.Int(r.Member(v, where, "Cost"), where + " Cost", 0, 1000000);
    if (auto* a = r.Optional(v, "IsActive")) s.IsActive = r.Bool(*a, where + " IsActive");
    if (auto* u = r.Optional(v, "IsUpgrade")) s.IsUpgrade = r.Bool(*u, where + " IsUpgrade");
    // Neither flag set is allowed here: that is a node still waiting for its prerequisites.
    // CheckTree refuses it for a node that has none.
    if (s.IsActive && s.IsUpgrade) r.Fail(where + " cannot be both available (IsActive) and studied (IsUpgrade)");
    for (const json& n : r.Array(r.Member(v, where, "NeugbSkills"), where + " NeugbSkills"))
        s.NeugbSkills.push_back(r.String(n, where + " prerequisite"));
    for (const json& t : r.Array(r.Member(v, where, "Types"), where + " Types")) {
        std::string flag = r.String(t, where + " type");
        auto it = std::find(kTypeFlags.begin(), kTypeFlags.end(), flag);
        if (it == kTypeFlags.end()) r.Fail(where + " has an unknown type " + Quote(flag) + " (Inf, Arc, Cav, Lor)");
        // The position of the flag in kTypeFlags is the unit type index: "Cav" is found at 2 and
        // sets types[2]. The reference lets the duplicate test and the assignment share one
        // element. An empty Types list passes and leaves all four false.
        bool& on = s.types[static_cast<size_t>(it - kTypeFlags.begin())];
        if (on) r.Fail(where + " lists the type " + Quote(flag) + " twice");
        on = true;
    }
    // The JSON keys are the slot names themselves, so "Defence": 3 lands in bonus[2] and an absent
    // slot stays 0. Negative bonuses are accepted.
    for (int k = 0; k < kSlotCount; ++k)
        if (auto* b = r.Optional(v, kSlotNames[k])) s.bonus[k] = r.Number(*b, where + " " + kSlotNames[k], -1000, 1000);
    if (auto* pm = r.Optional(v, "PlusMoney")) s.PlusMoney = r.Int(*pm, where + " PlusMoney", -100000, 100000);
    if (auto* f = r.Optional(v, "Formation")) s.Formation = r.Int(*f, where + " Formation", 0, 3);
    // The list and InxPartOfBody come as a pair: the list, even an empty one, makes the index
    // mandatory, and the index alone is refused. One index serves all the listed categories.
    if (auto* parts = r.Optional(v, "PartsOfBodySkillNameList")) {
        for (const json& p : r.Array(*parts, where + " PartsOfBodySkillNameList")) {
            std::string c = r.String(p, where + " body-part category");
            if (std::count(s.PartsOfBodySkillNameList.begin(), s.PartsOfBodySkillNameList.end(), c))
                r.Fail(where + " lists the body-part category " + Quote(c) + " twice");
            s.PartsOfBodySkillNameList.push_back(c);
        }
        s.InxPartOfBody = r.Int(r.Member(v, where, "InxPartOfBody"), where + " InxPartOfBody", 0, 99);
        if (!s.PartsOfBodySkillNameList.empty() &&
            std::none_of(s.types.begin(), s.types.end(), [](bool b) { return b; }))
            r.Fail(where + " sets body parts but covers no unit type");
    } else if (r.Optional(v, "InxPartOfBody")) {
        r.Fail(where + " has InxPartOfBody without PartsOfBodySkillNameList");
    }
    if (auto* snd = r.Optional(v, "InxSound")) s.InxSound = r.Int(*snd, where + " InxSound", 0, 7);
    const json& cell = r.Member(v, where, "Cell");
    if (!cell.is_array() || cell.size() != 2) r.Fail(where + " Cell must be [column, row]");
    s.cell = {r.Int(cell[0], where + " Cell column", 0, 15), r.Int(cell[1], where + " Cell row", 0, 7)};
    return s;
}

// Runs in stages that build on each other: unique ids and cells, known prerequisites, no cycles,
// usable roots, then the study queue. The index filled first maps an id to its position in
// t.skills and serves all the later stages.
void CheckTree(const Reader& r, SkillTreeData& t) {
    std::map<std::string, size_t> index;
    std::map<std::pair<int, int>, std::string> cells;
    for (size_t i = 0; i < t.skills.size(); ++i) {
        const SkillDef& s = t.skills[i];
        if (!index.emplace(s.id, i).second) r.Fail("skill " + Quote(s.id) + " is defined twice (duplicate id)");
        // emplace leaves an existing entry alone, so on a clash it->second is still the earlier
        // node in that cell and the message can name both.
        auto [it, fresh] = cells.emplace(s.cell, s.id);
        if (!fresh) r.Fail("skill " + Quote(s.id) + " shares its Cell with " + Quote(it->second));
    }
    // Has to finish before the cycle walk: index[n] there would quietly insert an unknown id with
    // position 0 and follow the wrong node.
    for (const SkillDef& s : t.skills) {
        for (const std::string& n : s.NeugbSkills) {
            if (!index.count(n)) r.Fail("skill " + Quote(s.id) + " names an unknown prerequisite " + Quote(n));
            if (n == s.id) r.Fail("skill " + Quote(s.id) + " is its own prerequisite (a prerequisite cycle)");
            if (std::count(s.NeugbSkills.begin(), s.NeugbSkills.end(), n) > 1)
                r.Fail("skill " + Quote(s.id) + " lists the prerequisite " + Quote(n) + " twice");
        }
    }
    // Cycles: depth-first walk over the prerequisites, three colours.
    std::vector<int> colour(t.skills.size(), 0);
    std::vector<std::string> path;
    // Colour 0 is unvisited, 1 is on the current path, 2 is finished. Finished nodes are not
    // entered again, so a prerequisite shared by several nodes is walked once. The path holds the
    // ids of the colour 1 nodes in order and serves the message.
    std::function<void(size_t)> visit = [&](size_t i) {
        colour[i] = 1;
        path.push_back(t.skills[i].id);
        for (const std::string& n : t.skills[i].NeugbSkills) {
            size_t j = index[n];
            // Meeting a node still on the path closes a cycle. If a needs b, b needs c and c needs
            // b, the path is a, b, c when b turns up again; the chain starts at b and reads "b ->
            // c -> b", leaving out a.
            if (colour[j] == 1) {
                std::string chain;
                auto from = std::find(path.begin(), path.end(), n);
                for (auto it = from; it != path.end(); ++it) chain += *it + " -> ";
                r.Fail("skill " + Quote(t.skills[i].id) + " closes a prerequisite cycle: " + chain + n);
            }
            if (colour[j] == 0) visit(j);
        }
        path.pop_back();
        colour[i] = 2;
    };
    // Every node is tried as a start, since a cycle may be unreachable from the first node.
    for (size_t i = 0; i < t.skills.size(); ++i)
        if (colour[i] == 0) visit(i);
    // A node without prerequisites keeps its configured availability: a root that is neither
    // available nor studied could never be bought.
    for (const SkillDef& s : t.skills)
        if (s.NeugbSkills.empty() && !s.IsActive && !s.IsUpgrade)
            r.Fail("skill " + Quote(s.id) + " has no prerequisites and is not available (IsActive): it can never be studied");

    // The study queue of the computer players.
    std::map<std::string, size_t> queued;
    // Each id enters queued only when its position is reached, so a prerequisite counts only if it
    // stands earlier. If a needs b, the order b, a passes, while a, b fails at the position of a.
    for (size_t q = 0; q < t.QueueAISkill.size(); ++q) {
        const std::string& id = t.QueueAISkill[q];
        std::string where = "QueueAISkill position " + std::to_string(q);
        if (!index.count(id)) r.Fail(where + " names an unknown skill " + Quote(id));
        if (!queued.emplace(id, q).second) r.Fail(where + " repeats the skill " + Quote(id));
        for (const std::string& n : t.skills[index[id]].NeugbSkills)
            if (!queued.count(n))
                r.Fail(where + ": skill " + Quote(id) + " comes before its prerequisite " + Quote(n));
    }
    // Level is f + 1: for f = 1 the queue position is 16 and its skill must have Formation 2.
    // Position 17 forces a queue of at least 18 entries, and as these are distinct known ids, the
    // tree needs at least 18 skills.
    for (size_t f = 0; f < kFormationQueuePositions.size(); ++f) {
        int q = kFormationQueuePositions[f];
        std::string where = "QueueAISkill position " + std::to_string(q);
        if (q >= static_cast<int>(t.QueueAISkill.size()))
            r.Fail(where + " is out of range: the queue holds " + std::to_string(t.QueueAISkill.size()) +
                   " skills and the formations read positions 0, 16 and 17");
        const SkillDef& s = t.skills[index[t.QueueAISkill[static_cast<size_t>(q)]]];
        if (s.Formation != static_cast<int>(f) + 1)
            r.Fail(where + " must hold the formation node of level " + std::to_string(f + 1) + ", not " + Quote(s.id));
    }
    // Together with the refusal of unknown and repeated ids, this makes the queue hold every skill
    // exactly once.
    for (const SkillDef& s : t.skills)
        if (!queued.count(s.id)) r.Fail("skill " + Quote(s.id) + " is missing from QueueAISkill");
}

// Tests every covered unit type against every listed category. A node for Inf and Cav with two
// categories needs four matches, all for the same variant number.
void CheckRigs(const Reader& r, const SkillTreeData& t, const RigCatalog& rigs) {
    for (const SkillDef& s : t.skills) {
        for (int type = 0; type < kUnitTypeCount; ++type) {
            if (!s.types[type]) continue;
            const auto& cats = rigs.categories[type];
            for (const std::string& c : s.PartsOfBodySkillNameList) {
                auto it = cats.find(c);
                if (it == cats.end())
                    r.Fail("skill " + Quote(s.id) + " sets the body-part category " + Quote(c) + ", which the " +
                           kTypeNames[type] + " rig has not");
                // Labels are compared as text, so variant 3 needs the label "3"; "03" would not
                // match.
                if (!it->second.count(std::to_string(s.InxPartOfBody)))
                    r.Fail("skill " + Quote(s.id) + " sets variant " + std::to_string(s.InxPartOfBody) + " of " +
                           Quote(c) + ", which the " + kTypeNames[type] + " rig has not");
            }
        }
    }
}

}  // namespace

// The pointer refers into skills and is valid only while that vector is not changed.
const SkillDef* SkillTreeData::Find(const std::string& id) const {
    int i = IndexOf(id);
    return i < 0 ? nullptr : &skills[static_cast<size_t>(i)];
}

int SkillTreeData::IndexOf(const std::string& id) const {
    for (size_t i = 0; i < skills.size(); ++i)
        if (skills[i].id == id) return static_cast<int>(i);
    return -1;
}

TechStartValues LoadTechStart(const std::string& path) {
    Reader r(path);
    json doc = r.Parse();
    r.Object(doc, "the file");
    r.OnlyKeys(doc, "the file", {"CostWarrior", "WaitNextTechLevel"});
    TechStartValues v;
    const json& cost = r.Array(r.Member(doc, "the file", "CostWarrior"), "CostWarrior");
    // The exact size matters: CostWarrior already holds four defaults, which the loop overwrites
    // by index. The countdowns below are appended instead, as their list starts empty.
    if (cost.size() != kUnitTypeCount) r.Fail("CostWarrior must hold 4 prices (infantry, archers, cavalry, lord)");
    for (size_t i = 0; i < cost.size(); ++i)
        v.CostWarrior[i] = r.Int(cost[i], "CostWarrior[" + std::to_string(i) + "]", 0, 1000000);
    const json& wait = r.Array(r.Member(doc, "the file", "WaitNextTechLevel"), "WaitNextTechLevel");
    if (wait.size() < 2) r.Fail("WaitNextTechLevel must hold one countdown per player index, 0 and 1 at least");
    for (size_t i = 0; i < wait.size(); ++i)
        v.WaitNextTechLevel.push_back(r.Int(wait[i], "WaitNextTechLevel[" + std::to_string(i) + "]", 0, 100));
    return v;
}

// Entries may come in any order, because the "type" value and not the position picks the place in
// the result.
std::array<UnitBase, kUnitTypeCount> LoadUnitBases(const std::string& path) {
    Reader r(path);
    json doc = r.Parse();
    r.Object(doc, "the file");
    r.OnlyKeys(doc, "the file", {"units"});
    const json& units = r.Array(r.Member(doc, "the file", "units"), "units");
    std::array<UnitBase, kUnitTypeCount> out;
    std::array<bool, kUnitTypeCount> seen{};
    for (size_t i = 0; i < units.size(); ++i) {
        std::string where = "unit #" + std::to_string(i);
        const json& v = r.Object(units[i], where);
        r.OnlyKeys(v, where, {"type", "name", "Attack", "SpeedAttack", "RangeAttack", "Defence", "SpeedRun", "Health",
                              "OldPerSec"});
        int type = r.Int(r.Member(v, where, "type"), where + " type", 0, kUnitTypeCount - 1);
        where = std::string("unit ") + kTypeNames[type];
        if (seen[type]) r.Fail(where + " is defined twice");
        seen[type] = true;
        UnitBase& u = out[type];
        u.type = type;
        u.name = r.String(r.Member(v, where, "name"), where + " name");
        auto num = [&](const char* key, double lo) { return r.Number(r.Member(v, where, key), where + " " + key, lo, 1000); };
        u.Attack = num("Attack", 0);
        u.SpeedAttack = num("SpeedAttack", 0);
        u.RangeAttack = num("RangeAttack", 0);
        u.Defence = num("Defence", 0);
        u.SpeedRun = num("SpeedRun", 0);
        u.Health = num("Health", 0);
        // The range above admits 0, which Health alone must not have.
        if (u.Health <= 0) r.Fail(where + " Health must be above 0");
        u.OldPerSec = num("OldPerSec", 0);
    }
    // Without this a type left out of the file would pass as a unit whose values are all 0.
    for (int t = 0; t < kUnitTypeCount; ++t)
        if (!seen[t]) r.Fail(std::string("unit ") + kTypeNames[t] + " is missing");
    return out;
}

SkillTreeData LoadSkillTree(const std::string& path, const RigCatalog* rigs, const std::string& iconDir) {
    Reader r(path);
    json doc = r.Parse();
    r.Object(doc, "the file");
    r.OnlyKeys(doc, "the file", {"AnimationCurve", "art", "skills", "QueueAISkill"});
    SkillTreeData t;
    const json& skills = r.Array(r.Member(doc, "the file", "skills"), "skills");
    if (skills.empty()) r.Fail("skills is empty");
    for (size_t i = 0; i < skills.size(); ++i) t.skills.push_back(ReadSkill(r, skills[i], i));
    for (const json& q : r.Array(r.Member(doc, "the file", "QueueAISkill"), "QueueAISkill"))
        t.QueueAISkill.push_back(r.String(q, "QueueAISkill entry"));
    const json& curve = r.Array(r.Member(doc, "the file", "AnimationCurve"), "AnimationCurve");
    for (size_t i = 0; i < curve.size(); ++i) {
        std::string where = "AnimationCurve key " + std::to_string(i);
        if (!curve[i].is_array() || curve[i].size() != 2) r.Fail(where + " must be [time, scale]");
        platform::Curve::Key k{r.Number(curve[i][0], where + " time", 0, 1), r.Number(curve[i][1], where + " scale", 0, 10)};
        // Times must strictly increase: 0, 0.5, 0.5 is refused at key 2.
        if (!t.AnimationCurve.keys.empty() && k.time <= t.AnimationCurve.keys.back().time)
            r.Fail(where + " must come after the key before it");
        t.AnimationCurve.keys.push_back(k);
    }
    if (t.AnimationCurve.keys.empty()) r.Fail("AnimationCurve has no keys");
    if (auto* art = r.Optional(doc, "art")) {
        r.Object(*art, "art");
        for (auto it = art->begin(); it != art->end(); ++it) t.art[it.key()] = r.String(it.value(), "art " + it.key());
    }
    // Runs once nodes and queue are both loaded, and before the rig and icon checks, so those
    // report on a consistent tree.
    CheckTree(r, t);
    if (rigs) CheckRigs(r, t, *rigs);
    if (!iconDir.empty())
        for (const SkillDef& s : t.skills) {
            std::filesystem::path icon = std::filesystem::path(iconDir) / (s.id + ".svg");
            // With the error code a path that cannot be examined gives false instead of a
            // filesystem exception, and ends in the same message as a missing icon.
            std::error_code ec;
            if (!std::filesystem::is_regular_file(icon, ec))
                r.Fail("skill " + Quote(s.id) + " has no icon (" + icon.string() + " is missing)");
        }
    return t;
}

// Collects labels as a union, so rigs of the same type add to each other. Rigs with an unknown
// type and parts without a category contribute nothing.
RigCatalog CatalogOf(const RigManifest& manifest) {
    RigCatalog cat;
    for (const Rig& rig : manifest.rigs) {
        if (rig.type < 0 || rig.type >= kUnitTypeCount) continue;
        auto& cats = cat.categories[static_cast<size_t>(rig.type)];
        for (const RigPart& p : rig.parts) {
            if (p.category.empty()) continue;
            auto& labels = cats[p.category];
            for (const auto& [label, art] : p.labels) labels.insert(label);
            if (!p.label.empty()) labels.insert(p.label);
        }
        // Shield pictures have no labels of their own, so their positions stand in: three sprites
        // give "0", "1" and "2".
        if (!rig.shieldPart.empty())
            for (size_t k = 0; k < rig.shieldSprites.size(); ++k) cats["Shield"].insert(std::to_string(k));
    }
    return cat;
}

TechData LoadTechData(const std::string& techDir, const TechLoadOptions& options) {
    namespace fs = std::filesystem;
    TechData d;
    fs::path dir(techDir);
    // A trailing slash leaves an empty last component, and parent_path would then strip only the
    // slash. With this step "data/tech/" and "data/tech" both lead to "data/art".
    if (!dir.has_filename()) dir = dir.parent_path();  // "data/tech/"
    d.artDir = (dir.parent_path() / "art").string();
    d.start = LoadTechStart((fs::path(techDir) / "records.json").string());
    d.units = LoadUnitBases((fs::path(techDir) / "units.json").string());
    RigCatalog rigs;
    if (!options.rigManifest.empty()) {
        // Rig errors are rethrown as TechDataError, so a caller has one type to catch for bad
        // data.
        try {
            d.rigs = std::make_shared<RigManifest>(LoadRigManifest(options.rigManifest, d.artDir));
        } catch (const RigError& e) {
            throw TechDataError(e.what());
        }
        rigs = CatalogOf(*d.rigs);
    }
    // Without a manifest a null pointer is passed, not the empty catalog, which would refuse every
    // skill that sets body parts for a unit type.
    d.tree = LoadSkillTree((fs::path(techDir) / "skills.json").string(), options.rigManifest.empty() ? nullptr : &rigs,
                           options.iconDir);
    return d;
}

}  // namespace tech
