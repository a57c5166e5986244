// The tech data files: the committed ones load and keep their promises; broken ones are refused
// with the file and the entry named.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tech/tech_data.h"

namespace tech {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::HasSubstr;

// Checks the loaders of the tech files from two sides: the committed data must load and satisfy
// what the game relies on, and damaged data must raise TechDataError with a message naming the
// file and the entry. The broken trees all start from one small valid tree, extended to a full
// queue and then changed by a single function, so that a refusal can be traced to that change.
// Documents are written to new temporary directories, because the loaders take paths and not JSON
// values.
const std::string kData = ML_TEST_DATA_DIR;

// The process id keeps parallel test programs apart, and the counter does so for calls within one
// program, so no test meets files written by another.
fs::path TempDir() {
    static int run = 0;
    fs::path dir = fs::temp_directory_path() / ("tech_data_" + std::to_string(::getpid()) + "_" + std::to_string(run++));
    fs::create_directories(dir);
    return dir;
}

std::string Write(const fs::path& dir, const std::string& name, const json& doc) {
    fs::path p = dir / name;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before a loader opens the returned path.
    std::ofstream(p) << doc.dump(1);
    return p.string();
}

// Every category and label the contracts give the rigs.
RigCatalog FullRigs() {
    RigCatalog rigs;
    // Labels are the numbers from 0 as text: n = 3 gives "0", "1" and "2", so variant 3 is the
    // first that does not exist.
    auto put = [&](int type, const char* cat, int n) {
        for (int i = 0; i < n; ++i) rigs.categories[type][cat].insert(std::to_string(i));
    };
    put(0, "Helmet", 3), put(0, "Armor", 3), put(0, "Weapon", 5), put(0, "Shield", 3);
    // Archers have no Shield, unlike the other three types; one of the broken trees depends on
    // this gap.
    put(1, "Helmet", 3), put(1, "Armor", 3), put(1, "Weapon", 3);
    // Cavalry and lord share one set, which adds HorseCroup to the infantry's categories.
    for (int t : {2, 3}) put(t, "Helmet", 3), put(t, "Armor", 3), put(t, "Weapon", 3), put(t, "Shield", 3), put(t, "HorseCroup", 3);
    return rigs;
}

TEST(TechData, CommittedFilesLoadAndHoldTheTree) {
    RigCatalog rigs = FullRigs();
    SkillTreeData t = LoadSkillTree(kData + "/tech/skills.json", &rigs, "");
    EXPECT_GE(t.skills.size(), 24u);
    // Fatal if it fails, because the lines below index up to position 17.
    ASSERT_GE(t.QueueAISkill.size(), 18u);
    // The formations read their bonuses at positions 0, 16 and 17.
    EXPECT_EQ(t.Find(t.QueueAISkill[0])->Formation, 1);
    EXPECT_EQ(t.Find(t.QueueAISkill[16])->Formation, 2);
    EXPECT_EQ(t.Find(t.QueueAISkill[17])->Formation, 3);
    // Every unit type is covered by some node, and every node is reachable from the roots.
    for (int type = 0; type < kUnitTypeCount; ++type)
        EXPECT_TRUE(std::any_of(t.skills.begin(), t.skills.end(), [&](const SkillDef& s) { return s.types[type]; }))
            << "type " << type;
    // A node without prerequisites has nothing that could unlock it later, so it must start
    // active.
    for (const SkillDef& s : t.skills) EXPECT_TRUE(!s.NeugbSkills.empty() || s.IsActive) << s.id;

    TechStartValues start = LoadTechStart(kData + "/tech/records.json");
    // The same prices that the record tests expect as defaults.
    EXPECT_EQ(start.CostWarrior, (std::vector<int>{110, 100, 275, 900}));
    EXPECT_EQ(start.WaitNextTechLevel.size(), 6u);  // player indices 0..5 of the campaign
    auto units = LoadUnitBases(kData + "/tech/units.json");
    // Unit index 0 is infantry and 1 is archers.
    EXPECT_GT(units[1].RangeAttack, units[0].RangeAttack);  // archers shoot far
}

// A small valid tree to break one way at a time.
json SmallTree() {
    // The queue holds three skills here and lacks "ph" and "fs", so this tree passes the loader
    // only after WithFullQueue. "helm" covers two types on purpose: its equipment must exist in
    // the rigs of both archers and cavalry.
    return json::parse(R"({
      "AnimationCurve": [[0, 1], [0.2, 1.2], [1, 1]],
      "skills": [
        {"id": "root", "SkillName": "Root", "Cost": 100, "IsActive": true, "NeugbSkills": [], "Types": ["Inf"],
         "Attack": 1, "Cell": [0, 0]},
        {"id": "helm", "SkillName": "Helm", "Cost": 100, "NeugbSkills": ["root"], "Types": ["Arc", "Cav"],
         "PartsOfBodySkillNameList": ["Helmet"], "InxPartOfBody": 1, "Cell": [1, 0]},
        {"id": "sq", "SkillName": "Square", "Cost": 100, "IsActive": true, "NeugbSkills": [], "Types": [],
         "Formation": 1, "Cell": [0, 1]},
        {"id": "ph", "SkillName": "Phalanx", "Cost": 100, "NeugbSkills": ["sq"], "Types": [], "Formation": 2, "Cell": [1, 1]},
        {"id": "fs", "SkillName": "Flank", "Cost": 100, "NeugbSkills": ["ph"], "Types": [], "Formation": 3, "Cell": [2, 1]}
      ],
      "QueueAISkill": ["sq", "root", "helm"]
    })");
}

// Fills the queue to 18 places (formations at 0, 16, 17) with filler nodes.
json WithFullQueue(json t) {
    // The reference stays valid while nodes are added, because the loop grows the array under
    // another key that already exists and leaves the queue's own entry in place.
    json& q = t["QueueAISkill"];
    // The queue starts with 3 skills, so 13 fillers bring it to 16 and the next two land on
    // positions 16 and 17.
    for (int i = 0; q.size() < 16; ++i) {
        std::string id = "filler_" + std::to_string(i);
        // Fillers are roots with a cell of their own: filler_0 at (3, 2), filler_8 at (3, 3),
        // filler_12 at (7, 3). The small tree stays within columns 0 to 2 and rows 0 to 1, so no
        // cell is used twice. In nlohmann's brace syntax a list of pairs that start with a string
        // becomes an object, and a lone string in braces an array of one.
        t["skills"].push_back({{"id", id}, {"SkillName", id}, {"Cost", 10}, {"IsActive", true}, {"NeugbSkills", json::array()},
                               {"Types", {"Lor"}}, {"Cell", {i % 8 + 3, i / 8 + 2}}});
        q.push_back(id);
    }
    // The formation nodes of levels 2 and 3, in this order; "sq", of level 1, already stands at
    // position 0.
    q.push_back("ph");
    q.push_back("fs");
    return t;
}

TEST(TechData, SmallTreeLoads) {
    fs::path dir = TempDir();
    RigCatalog rigs = FullRigs();
    SkillTreeData t = LoadSkillTree(Write(dir, "skills.json", WithFullQueue(SmallTree())), &rigs, "");
    // 3 skills, 13 fillers and 2 formations.
    EXPECT_EQ(t.QueueAISkill.size(), 18u);
    EXPECT_EQ(t.Find("helm")->NeugbSkills, std::vector<std::string>{"root"});
    // The curve's middle key, read back at its exact time.
    EXPECT_FLOAT_EQ(t.AnimationCurve.Evaluate(0.2f), 1.2f);
}

// One way to spoil the valid tree. breakIt edits the full document in place before it is written,
// so its indices refer to the lists after the fillers were added.
struct BadCase {
    const char* name;
    std::function<void(json&)> breakIt;
    const char* message;  // part of the error, after the file name
};

TEST(TechData, BrokenTreesAreRefusedNamingFileAndEntry) {
    // Some edits break more than one rule, and the text tells which must be named: "ghost" at
    // position 2 also removes "helm" from the queue, yet the unknown name is expected. Where two
    // queue entries are erased, the higher index goes first so that the lower one still points at
    // its entry. "Shield" exists for cavalry but not for archers, which shows that every covered
    // type is checked.
    const BadCase cases[] = {
        {"duplicate id", [](json& t) { t["skills"][1]["id"] = "root"; }, "skill 'root' is defined twice"},
        {"unknown prerequisite", [](json& t) { t["skills"][1]["NeugbSkills"] = {"nowhere"}; },
         "skill 'helm' names an unknown prerequisite 'nowhere'"},
        {"cycle",
         [](json& t) {
             // "helm" already requires "root", so this closes a loop of two nodes.
             t["skills"][0]["NeugbSkills"] = {"helm"};
         },
         "prerequisite cycle"},
        {"self prerequisite", [](json& t) { t["skills"][1]["NeugbSkills"] = {"helm"}; }, "'helm' is its own prerequisite"},
        {"queue names unknown node", [](json& t) { t["QueueAISkill"][2] = "ghost"; },
         "QueueAISkill position 2 names an unknown skill 'ghost'"},
        {"queue too short for formations", [](json& t) { t["QueueAISkill"].erase(17); t["QueueAISkill"].erase(16); },
         "QueueAISkill position 16 is out of range"},
        {"queue formation slot holds another node",
         [](json& t) { std::swap(t["QueueAISkill"][0], t["QueueAISkill"][1]); },
         "QueueAISkill position 0 must hold the formation node of level 1"},
        {"queue repeats", [](json& t) { t["QueueAISkill"][3] = "root"; }, "repeats the skill 'root'"},
        {"queue before prerequisite", [](json& t) { std::swap(t["QueueAISkill"][1], t["QueueAISkill"][2]); },
         "skill 'helm' comes before its prerequisite 'root'"},
        {"body part no rig has", [](json& t) { t["skills"][1]["PartsOfBodySkillNameList"] = {"Cape"}; },
         "skill 'helm' sets the body-part category 'Cape', which the archers rig has not"},
        {"category the covered type's rig lacks", [](json& t) { t["skills"][1]["PartsOfBodySkillNameList"] = {"Shield"}; },
         "skill 'helm' sets the body-part category 'Shield', which the archers rig has not"},
        {"variant out of range", [](json& t) { t["skills"][1]["InxPartOfBody"] = 3; },
         "skill 'helm' sets variant 3 of 'Helmet'"},
        {"unknown key", [](json& t) { t["skills"][0]["Atack"] = 1; }, "skill 'root' has an unknown key 'Atack'"},
        {"unknown type flag", [](json& t) { t["skills"][0]["Types"] = {"Inf", "Elephant"}; }, "unknown type 'Elephant'"},
        {"id not snake case", [](json& t) { t["skills"][0]["id"] = "../root"; }, "must be lower_snake_case"},
        {"root that can never be bought", [](json& t) { t["skills"][0].erase("IsActive"); }, "can never be studied"},
        {"node missing from the queue",
         [](json& t) {
             // Complete and in a free cell, so that its absence from the queue is the one thing
             // wrong with it.
             t["skills"].push_back({{"id", "extra"}, {"SkillName", "Extra"}, {"Cost", 1}, {"IsActive", true},
                                    {"NeugbSkills", json::array()}, {"Types", {"Inf"}}, {"Cell", {7, 7}}});
         },
         "skill 'extra' is missing from QueueAISkill"},
        {"two nodes in one cell", [](json& t) { t["skills"][1]["Cell"] = {0, 0}; }, "skill 'helm' shares its Cell with 'root'"},
        {"bonus not a number", [](json& t) { t["skills"][0]["Attack"] = "2"; }, "skill 'root' Attack must be a number"},
    };
    RigCatalog rigs = FullRigs();
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so no edit carries over to the next.
        json t = WithFullQueue(SmallTree());
        c.breakIt(t);
        std::string path = Write(TempDir(), "skills.json", t);
        try {
            LoadSkillTree(path, &rigs, "");
            // Reached only when the loader threw nothing. An exception of another type is not
            // caught below and fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const TechDataError& e) {
            // The message opens with the bare file name, not with the path that was passed in.
            EXPECT_THAT(e.what(), ::testing::StartsWith("skills.json: "));
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
    }
}

TEST(TechData, MissingIconIsRefusedAndPresentIconsPass) {
    fs::path dir = TempDir();
    fs::path icons = dir / "skills";
    fs::create_directories(icons);
    json t = WithFullQueue(SmallTree());
    // One icon per node, fillers included, named after the id.
    for (const json& s : t["skills"]) std::ofstream(icons / (s["id"].get<std::string>() + ".svg")) << "<svg/>";
    std::string path = Write(dir, "skills.json", t);
    // A null catalogue is accepted although "helm" names a body part, which leaves the icons as
    // the thing under test.
    EXPECT_NO_THROW(LoadSkillTree(path, nullptr, icons.string()));
    // With this one file gone, the same tree that has just loaded must be refused.
    fs::remove(icons / "helm.svg");
    try {
        LoadSkillTree(path, nullptr, icons.string());
        ADD_FAILURE() << "accepted";
    } catch (const TechDataError& e) {
        EXPECT_THAT(e.what(), HasSubstr("skill 'helm' has no icon"));
    }
}

TEST(TechData, CommittedDataLoadsWithItsRigsIconsAndPanelArt) {
    TechData d = LoadTechData(kData + "/tech", {kData + "/units/rigs.json", kData + "/art/skills"});
    ASSERT_NE(d.rigs, nullptr);
    // Each piece of panel art is looked up by its sprite name under the art directory.
    for (const auto& [role, sprite] : d.tree.art) EXPECT_TRUE(fs::exists(d.artDir + "/" + sprite + ".svg")) << role;
    // The icon directory passed in was art/skills; artDir is its parent. Comparing as paths avoids
    // depending on how the strings are spelled.
    EXPECT_EQ(fs::path(d.artDir), fs::path(kData) / "art");
    RigCatalog got = CatalogOf(*d.rigs);
    RigCatalog want = FullRigs();
    // Checked in one direction: the committed rigs must hold at least these categories and labels,
    // and may hold more.
    for (int t = 0; t < kUnitTypeCount; ++t)
        for (const auto& [cat, labels] : want.categories[t]) {
            SCOPED_TRACE(std::to_string(t) + " " + cat);
            // Comes before the indexing below, which relies on the category being there.
            ASSERT_TRUE(got.categories[t].count(cat));
            for (const std::string& l : labels) EXPECT_TRUE(got.categories[t][cat].count(l)) << l;
        }
    // A broken manifest is refused through the tech loader, named.
    fs::path dir = TempDir();
    std::ofstream(dir / "rigs.json") << "{\"rigs\": 3}";
    // The caller has one exception type to handle, even when the fault lies in the rig file.
    EXPECT_THROW(LoadTechData(kData + "/tech", {(dir / "rigs.json").string(), ""}), TechDataError);
}

TEST(TechData, BrokenStartAndUnitFilesAreRefused) {
    fs::path dir = TempDir();
    // Writes the document, picks the loader by file name and expects a TechDataError that contains
    // both the file name and the given text.
    auto refused = [&](const char* file, const json& doc, const char* message) {
        std::string path = Write(dir, file, doc);
        try {
            // Turned into a std::string because comparing two char pointers would compare
            // addresses.
            if (std::string(file) == "records.json")
                LoadTechStart(path);
            else
                LoadUnitBases(path);
            ADD_FAILURE() << "accepted " << doc.dump();
        } catch (const TechDataError& e) {
            EXPECT_THAT(e.what(), HasSubstr(std::string(file) + ": "));
            EXPECT_THAT(e.what(), HasSubstr(message));
        }
    };
    // The waiting times are valid, so the missing fourth price is the only reason to refuse.
    refused("records.json", {{"CostWarrior", {110, 100, 275}}, {"WaitNextTechLevel", {1, 1}}}, "CostWarrior must hold 4");
    refused("records.json", {{"CostWarrior", {110, 100, 275, 900}}, {"WaitNextTechLevel", {1, -1}}},
            "WaitNextTechLevel[1] is -1");
    json units = json::parse(std::ifstream(kData + "/tech/units.json"));
    // Entry 2 is the cavalry; the message has to name the unit that is gone, not the number of
    // units left.
    units["units"].erase(2);
    refused("units.json", units, "unit cavalry is missing");
    // Read again, because the document above has lost a unit and would be refused for that first.
    units = json::parse(std::ifstream(kData + "/tech/units.json"));
    units["units"][0]["Health"] = 0;
    refused("units.json", units, "unit infantry Health must be above 0");
    // A file that does not exist is reported with the same exception type as a broken one.
    EXPECT_THROW(LoadTechStart((dir / "absent.json").string()), TechDataError);
}

}  // namespace
}  // namespace tech
