// Scripted games on map 0 through the headless program, checked on their dumps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "frontend/runner.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Outcome {
    int status = -1;
    std::string err;
    json dump;
};

Outcome Play(const std::string& script, uint64_t seed = 1, int map = 0, int color = 1) {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const fs::path work = fs::temp_directory_path() / ("ml_scenario_" + name);
    fs::remove_all(work);
    fs::create_directories(work);
    frontend::Options o;
    o.headless = true;
    o.seed = seed;
    o.map = map;
    o.color = color;
    o.script = std::string(SCENARIO_DIR) + "/" + script;
    o.dump = (work / "dump.json").string();
    o.dataDir = (work / "data").string();
    Outcome out;
    std::ostringstream err;
    out.status = frontend::RunHeadless(o, err);
    out.err = err.str();
    if (std::ifstream in(o.dump); in) out.dump = json::parse(in);
    return out;
}

const json* Province(const json& dump, const std::string& name) {
    for (const auto& p : dump["provinces"])
        if (p["name"] == name) return &p;
    return nullptr;
}

std::vector<json> ArmiesOf(const json& dump, int owner) {
    std::vector<json> out;
    for (const auto& a : dump["armies"])
        if (a["owner"] == owner) out.push_back(a);
    return out;
}

TEST(Scenario, MarchIntoAnEmptyNeighbourTakesIt) {
    const auto r = Play("march.script");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto& d = r.dump;
    ASSERT_NE(Province(d, "Caeldale"), nullptr);
    EXPECT_EQ((*Province(d, "Caeldale"))["owner"], 1);
    EXPECT_EQ((*Province(d, "Gwyrgate"))["owner"], 1);  // the old province keeps its owner
    const auto mine = ArmiesOf(d, 1);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0]["province"], "Caeldale");
    EXPECT_EQ(mine[0]["moved"], true);
    EXPECT_EQ(mine[0]["marching"], false);
    EXPECT_EQ(d["statusBar"]["numProv"], "2/20");
    EXPECT_EQ(d["statusBar"]["coins"], "+24");  // 11 from Gwyrgate and 13 from Caeldale
    EXPECT_EQ(d["selectedArmy"], nullptr);
    EXPECT_EQ(d["lines"], 0);
}

TEST(Scenario, EndTurnRunsEveryComputerPlayerAndComesBack) {
    const auto r = Play("end_turn.script");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto& d = r.dump;
    EXPECT_EQ(d["currentPlayer"], 1);
    EXPECT_EQ(d["turn"], 1);
    EXPECT_EQ(d["year"], "A.D 1185");
    EXPECT_EQ(d["statusBar"]["numTurn"], "A.D 1185");
    // Paid 11 for Gwyrgate at the start and again at the start of the new turn.
    ASSERT_GE(d["treasuries"].size(), 6u);
    EXPECT_EQ(d["treasuries"][1], 100 + 11 + 11);
    EXPECT_EQ(d["statusBar"]["kazna"], "122");
    for (int p = 2; p <= 5; ++p) {
        // Each computer player was paid and may have spent it on soldiers.
        int soldiers = 0;
        for (const auto& a : ArmiesOf(d, p)) soldiers += static_cast<int>(a["units"].size());
        EXPECT_TRUE(d["treasuries"][p] != 100 || soldiers > 6) << "player " << p;
        EXPECT_GE(d["treasuries"][p], 0) << "player " << p;
    }
}

TEST(Scenario, SpaceDuringAComputerTurnEndsItAtOnce) {
    const auto r = Play("space_in_computer_turn.script");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dump["currentPlayer"], 3);
    EXPECT_EQ(r.dump["turn"], 0);
}

TEST(Scenario, PressOnTheArmySelectsItAndShowsItsMoves) {
    const auto r = Play("select_army.script");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dump["selectedArmy"], "Army Gwyrgate 0");
    EXPECT_EQ(r.dump["selectedProvince"], "Gwyrgate");
    EXPECT_EQ(r.dump["lines"], 4);  // one per neighbour of Gwyrgate
}

TEST(Scenario, PressOnEmptyMapDeselects) {
    const auto r = Play("deselect.script");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dump["selectedArmy"], nullptr);
    EXPECT_EQ(r.dump["selectedProvince"], nullptr);
    EXPECT_EQ(r.dump["lines"], 0);
}

TEST(Scenario, TheSameSeedGivesTheSameGame) {
    const auto a = Play("end_turn.script", 7);
    const auto b = Play("end_turn.script", 7);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.dump, b.dump);
}

TEST(Scenario, AnUnknownNameStopsTheRunNamingTheLine) {
    const auto r = Play("unknown_province.script");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("unknown_province.script:3: unknown province \"Atlantis\""),
              std::string::npos)
        << r.err;
}

}  // namespace
