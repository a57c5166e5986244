// Scripted games on map 0 through the headless program, checked on their dumps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "campaign/map_data.h"
#include "frontend/runner.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Outcome {
    int status = -1;
    std::string err;
    json dump;
};

// Runs `script` (a file in this folder, or the text of a script when it holds a newline).
Outcome Play(const std::string& script, uint64_t seed = 1, int map = 0, int color = 1, bool passiveComputers = false) {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // One folder per process: other builds may run the same test at the same time.
    const fs::path work =
        fs::temp_directory_path() / ("ml_scenario_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    std::string scriptPath = std::string(SCENARIO_DIR) + "/" + script;
    if (script.find('\n') != std::string::npos) {
        scriptPath = (work / "generated.script").string();
        // Every new campaign opens with the tutorial; the player closes it first.
        std::ofstream(scriptPath) << (script.find("TutorialClose") == std::string::npos ? "press button TutorialClose\n" : "")
                                  << script;
    }
    frontend::Options o;
    o.headless = true;
    o.seed = seed;
    o.map = map;
    o.color = color;
    o.passiveComputers = passiveComputers;
    o.script = scriptPath;
    o.dump = (work / "dump.json").string();
    o.dataDir = (work / "data").string();
    Outcome out;
    std::ostringstream err;
    out.status = frontend::RunHeadless(o, err);
    out.err = err.str();
    if (std::ifstream in(o.dump); in) out.dump = json::parse(in);
    std::error_code ec;
    fs::remove_all(work, ec);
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

// The sound effects played, in order (the music left out), and when the first of a clip began.
std::vector<std::string> Cues(const json& dump) {
    std::vector<std::string> out;
    for (const auto& s : dump["sounds"]) {
        const std::string clip = s["clip"];
        if (clip.rfind("sfx/", 0) == 0) out.push_back(clip);
    }
    return out;
}
long FirstMs(const json& dump, const std::string& clip) {
    for (const auto& s : dump["sounds"])
        if (s["clip"] == clip) return s["ms"].get<long>();
    return -1;
}

// What map 0 gives the human player: the province of its army and an empty neighbour.
struct HumanStart {
    const campaign::ProvinceData* home = nullptr;
    const campaign::ProvinceData* emptyNeighbour = nullptr;
    int provinces = 0;
};

const campaign::MapData& Map0() {
    static const campaign::MapData map = campaign::LoadMapData(std::string(ML_DATA_DIR) + "/maps/map0.json");
    return map;
}

HumanStart FindHumanStart() {
    const auto& map = Map0();
    HumanStart h;
    h.provinces = static_cast<int>(map.provinces.size());
    auto occupied = [&](const std::string& name) {
        for (const auto& a : map.armies)
            if (a.province == name) return true;
        return false;
    };
    for (const auto& a : map.armies)
        if (a.owner == 1) { h.home = map.FindProvince(a.province); break; }
    if (!h.home) return h;
    for (const auto& n : h.home->neighbours) {
        const auto* p = map.FindProvince(n);
        if (p && p->owner == 0 && !occupied(n)) { h.emptyNeighbour = p; break; }
    }
    return h;
}

TEST(Scenario, MarchIntoAnEmptyNeighbourTakesIt) {
    const auto h = FindHumanStart();
    ASSERT_TRUE(h.home && h.emptyNeighbour) << "map 0 gives the human player an army with an empty neighbour";
    const auto r = Play("# march into an empty neighbour\npress army-in " + h.home->name +
                        "\npress province " + h.emptyNeighbour->name + "\nwait 3 s\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto& d = r.dump;
    ASSERT_NE(Province(d, h.emptyNeighbour->name), nullptr);
    EXPECT_EQ((*Province(d, h.emptyNeighbour->name))["owner"], 1);
    EXPECT_EQ((*Province(d, h.home->name))["owner"], 1);  // the old province keeps its owner
    const auto mine = ArmiesOf(d, 1);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0]["province"], h.emptyNeighbour->name);
    EXPECT_EQ(mine[0]["moved"], true);
    EXPECT_EQ(mine[0]["marching"], false);
    EXPECT_EQ(d["statusBar"]["numProv"], "2/" + std::to_string(h.provinces));
    EXPECT_EQ(d["statusBar"]["coins"], "+" + std::to_string(h.home->income + h.emptyNeighbour->income));
    EXPECT_EQ(d["selectedArmy"], nullptr);
    EXPECT_EQ(d["lines"], 0);
    // The selection's cue, then the march's.
    EXPECT_EQ(Cues(d), (std::vector<std::string>{"sfx/press_army", "sfx/marsh"}));
}

TEST(Scenario, AMarchUnderWayWhenTheTurnEndsArrivesFirstAndIsPaidForNextTurn) {
    const auto h = FindHumanStart();
    ASSERT_TRUE(h.home && h.emptyNeighbour);
    const auto r = Play("press army-in " + h.home->name + "\npress province " + h.emptyNeighbour->name +
                        "\nkey Space\nwait 5 s\npress army-in " + h.emptyNeighbour->name + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto& d = r.dump;
    ASSERT_EQ(d["currentPlayer"], 1);
    ASSERT_EQ(d["turn"], 1);
    const auto mine = ArmiesOf(d, 1);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0]["province"], h.emptyNeighbour->name);
    EXPECT_EQ(mine[0]["marching"], false);
    EXPECT_EQ(mine[0]["moved"], false) << "its move is back in the new turn";
    EXPECT_EQ(d["selectedArmy"], mine[0]["name"]) << "pressing the army where it now stands selects it";
    EXPECT_EQ(d["lines"], h.emptyNeighbour->neighbours.size());
    EXPECT_EQ(d["treasuries"][1], 100 + 2 * h.home->income + h.emptyNeighbour->income);
}

TEST(Scenario, EndTurnRunsEveryComputerPlayerAndComesBack) {
    const auto r = Play("end_turn.script");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto& d = r.dump;
    EXPECT_EQ(d["currentPlayer"], 1);
    EXPECT_EQ(d["turn"], 1);
    EXPECT_EQ(d["year"], "A.D 1185");
    EXPECT_EQ(d["statusBar"]["numTurn"], "A.D 1185");
    // Paid for the home province at the start and again at the start of the new turn.
    const auto h = FindHumanStart();
    ASSERT_TRUE(h.home);
    const int expected = 100 + 2 * h.home->income;
    ASSERT_GE(d["treasuries"].size(), 6u);
    EXPECT_EQ(d["treasuries"][1], expected);
    EXPECT_EQ(d["statusBar"]["kazna"], std::to_string(expected));
    // Each computer player was paid once, for the provinces it holds, and spent it on soldiers
    // (never more than it had plus one soldier's price) or kept it.
    const auto config = campaign::LoadCampaignConfig(std::string(ML_DATA_DIR) + "/campaign.json");
    for (int p = 2; p <= 5; ++p) {
        int income = 0;
        for (const auto& prov : Map0().provinces) {
            int owner = prov.owner;
            for (const auto& a : Map0().armies)
                if (a.province == prov.name) owner = a.owner;
            if (owner == p) income += prov.income;
        }
        EXPECT_GT(income, 0) << "player " << p;
        EXPECT_LE(d["treasuries"][p], config.PlayerMoneyList[p] + income) << "player " << p;
        EXPECT_GT(d["treasuries"][p], -275) << "player " << p;
    }
    // The end-turn cue, the computer armies' marches, then the my-turn cue once every computer
    // player has had its 0.72 s.
    const auto cues = Cues(d);
    ASSERT_GE(cues.size(), 2u);
    EXPECT_EQ(cues.front(), "sfx/end_turn");
    EXPECT_EQ(cues.back(), "sfx/my_turn");
    for (size_t i = 1; i + 1 < cues.size(); ++i) EXPECT_EQ(cues[i], "sfx/marsh");
    EXPECT_GT(FirstMs(d, "sfx/my_turn") - FirstMs(d, "sfx/end_turn"), 4 * 720);
}

// Space during a held computer turn is covered by the campaign tests, where the turn can be held.
TEST(Scenario, SpaceEndsTheHumanTurn) {
    const auto r = Play("space_ends_turn.script");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dump["currentPlayer"], 1);
    EXPECT_EQ(r.dump["turn"], 1);
    EXPECT_EQ(r.dump["statusBar"]["numTurn"], "A.D 1185");
}

TEST(Scenario, PressOnTheArmySelectsItAndShowsItsMoves) {
    const auto h = FindHumanStart();
    ASSERT_TRUE(h.home);
    const auto r = Play("press army-in " + h.home->name + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dump["selectedArmy"], "Army " + h.home->name + " 0");
    EXPECT_EQ(r.dump["selectedProvince"], h.home->name);
    EXPECT_EQ(r.dump["lines"], h.home->neighbours.size());  // one per neighbour
}

TEST(Scenario, PressOnEmptyMapDeselects) {
    const auto h = FindHumanStart();
    ASSERT_TRUE(h.home);
    const auto r = Play("press army-in " + h.home->name + "\npress empty\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dump["selectedArmy"], nullptr);
    EXPECT_EQ(r.dump["selectedProvince"], nullptr);
    EXPECT_EQ(r.dump["lines"], 0);
}

TEST(Scenario, TheSameSeedGivesTheSameGameAndAnotherSeedAnother) {
    // The clouds (start, speed, height after wrapping) and the music drawn depend on the seed.
    const auto h = FindHumanStart();
    ASSERT_TRUE(h.home && h.emptyNeighbour);
    const std::string script = "press army-in " + h.home->name + "\npress province " +
                               h.emptyNeighbour->name + "\npress button EndTurn\nwait 40 s\n";
    const auto a = Play(script, 7);
    const auto b = Play(script, 7);
    const auto c = Play(script, 8);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    ASSERT_EQ(c.status, 0) << c.err;
    ASSERT_FALSE(a.dump["clouds"].empty());
    EXPECT_EQ(a.dump, b.dump);
    EXPECT_NE(a.dump["clouds"], c.dump["clouds"]);
    // The game itself is the same: only what the seed draws differs (clouds, music, and the name
    // and gifts of a lord raised with a new army).
    for (const char* key : {"treasuries", "provinces", "turn"}) EXPECT_EQ(a.dump[key], c.dump[key]) << key;
    auto withoutLords = [](nlohmann::json armies) {
        for (auto& army : armies) army.erase("lord");
        return armies;
    };
    EXPECT_EQ(withoutLords(a.dump["armies"]), withoutLords(c.dump["armies"]));
}

TEST(Scenario, AnUnknownNameStopsTheRunNamingTheLine) {
    const auto r = Play("unknown_province.script");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("unknown_province.script:3: unknown province \"Atlantis\""),
              std::string::npos)
        << r.err;
}

}  // namespace

namespace {

TEST(Scenario, DraggingMovesTheMapWithThePointerAndTheWheelZooms) {
    const auto still = Play("wait 2 frames\n");
    const auto dragged = Play("drag 700 400 600 350 6\n");
    const auto zoomed = Play("wheel 2\n");
    ASSERT_EQ(still.status, 0) << still.err;
    ASSERT_EQ(dragged.status, 0) << dragged.err;
    ASSERT_EQ(zoomed.status, 0) << zoomed.err;
    const auto& c0 = still.dump["camera"];
    const auto& c1 = dragged.dump["camera"];
    // 100 px left and 50 px up on a 720 px high screen: the view moves right and down.
    const double unitsPerPixel = 2 * c0["size"].get<double>() / 720;
    EXPECT_NEAR(c1["x"].get<double>() - c0["x"].get<double>(), 100 * unitsPerPixel, 1e-3);
    EXPECT_NEAR(c1["y"].get<double>() - c0["y"].get<double>(), -50 * unitsPerPixel, 1e-3);
    EXPECT_NEAR(zoomed.dump["camera"]["size"].get<double>(), c0["size"].get<double>() - 0.3, 1e-4);
}

}  // namespace

namespace {

TEST(Scenario, TheChosenMapAndColourReachTheCampaign) {
    struct Case { int map, color; };
    for (Case c : {Case{0, 3}, Case{1, 1}, Case{2, 5}}) {
        const auto r = Play("wait 1 frames\n", 1, c.map, c.color);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto map = campaign::LoadMapData(std::string(ML_DATA_DIR) + "/maps/map" +
                                               std::to_string(c.map) + ".json");
        EXPECT_EQ(r.dump["provinces"].size(), map.provinces.size()) << "map " << c.map;
        // The human player takes over the faction of the chosen colour.
        std::string expected;
        for (const auto& a : map.armies)
            if (a.owner == c.color) { expected = a.province; break; }
        const auto mine = ArmiesOf(r.dump, 1);
        ASSERT_FALSE(mine.empty()) << "map " << c.map << " colour " << c.color;
        EXPECT_EQ(mine[0]["province"], expected) << "map " << c.map << " colour " << c.color;
    }
}

}  // namespace

namespace {

TEST(Scenario, F3ShowsTheFrameRateAndEscapeClosesItWithoutQuitting) {
    const auto shown = Play("key F3\nwait 0.5 s\n");
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.dump["fpsCounter"], "FPS 60 (max 60, min 60)");
    const auto closed = Play("key F3\nkey Escape\nkey Escape\nwait 2 frames\n");
    ASSERT_EQ(closed.status, 0) << closed.err;
    EXPECT_EQ(closed.dump["fpsCounter"], nullptr);
    EXPECT_EQ(closed.dump["quitRequested"], false);  // Escape never quits
    EXPECT_EQ(closed.dump["currentPlayer"], 1);
}

}  // namespace

// Money comes with the turns; the player recruits into the army, founds a second army in the
// province it left, and studies two skills, whose prices reach the recruitment menu.
TEST(Scenario, RecruitFoundAnArmyAndStudyTwoSkills) {
    const auto h = FindHumanStart();
    ASSERT_TRUE(h.home && h.emptyNeighbour);
    const std::string home = h.home->name, taken = h.emptyNeighbour->name;
    std::string script = "press army-in " + home + "\npress province " + taken + "\nwait 3 s\n";
    for (int turn = 0; turn < 20; ++turn) script += "key Space\nwait 4 s\n";
    script += "press army-in " + taken + "\nwait 30 frames\npress recruit infantry\n";
    script += "press army-in " + taken + "\npress province " + home + "\nwait 30 frames\npress recruit archers\n";
    script += "press side-menu\nwait 40 frames\n";
    script += "press node inf_drill\npress buy\nwait 30 frames\npress button Close\nwait 30 frames\n";
    script += "press node arc_drill\npress buy\nwait 30 frames\npress button Close\nwait 30 frames\n";
    script += "press side-menu\nwait 40 frames\npress army-in " + taken + "\nwait 30 frames\n";
    // Twenty idle turns would lose the empty home province to a neighbour: the computer players
    // only pass here.
    const auto r = Play(script, 1, 0, 1, /*passiveComputers=*/true);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto& d = r.dump;

    auto mine = ArmiesOf(d, 1);
    ASSERT_EQ(mine.size(), 2u);
    if (mine[0]["province"] != taken) std::swap(mine[0], mine[1]);
    EXPECT_EQ(mine[0]["province"], taken);
    EXPECT_EQ(mine[0]["units"], (std::vector<int>{0, 0, 0, 1, 1, 2, 0}));
    EXPECT_EQ(mine[1]["province"], home);
    EXPECT_EQ(mine[1]["units"], (std::vector<int>{1}));
    EXPECT_EQ(mine[1]["moved"], true) << "raised this turn";

    const auto& human = d["tech"]["records"][1];
    EXPECT_EQ(human["TechLevel"], 2);
    EXPECT_EQ(human["CostWarrior"], (std::vector<int>{115, 105, 275, 900}));
    EXPECT_EQ(human["statistics"]["WarriorEmployee"], 2);
    const auto& studied = d["tech"]["studied"];
    EXPECT_NE(std::find(studied.begin(), studied.end(), "inf_drill"), studied.end());
    EXPECT_NE(std::find(studied.begin(), studied.end(), "arc_drill"), studied.end());
    EXPECT_EQ(d["tech"]["records"][2]["TechLevel"], 0) << "the computer players' records are their own";
    EXPECT_EQ(d["recruitMenu"]["shown"], true);
    EXPECT_EQ(d["recruitMenu"]["prices"], (std::vector<std::string>{"115", "105", "275", "900"}));
    EXPECT_EQ(d["sideMenuOpen"], false);
    EXPECT_GE(d["treasuries"][1].get<int>(), 0);
    EXPECT_EQ(d["statusBar"]["kazna"], std::to_string(d["treasuries"][1].get<int>()));
}

// A script marches one computer army onto another in the computer's own turns: the battle is
// decided on the map at once, with the swords' sound.
TEST(Scenario, ComputerArmyMarchedOntoAnotherFightsOnTheMap) {
    const auto& map = Map0();
    // Two computer homes with one province between them.
    std::string from, via, to;
    int attacker = 0, defender = 0;
    size_t attackers = 0, defenders = 0;
    for (const auto& a : map.armies)
        for (const auto& b : map.armies) {
            if (!from.empty() || a.owner < 2 || b.owner < 2 || a.owner == b.owner) continue;
            for (const auto& n : map.FindProvince(a.province)->neighbours) {
                const auto& bn = map.FindProvince(b.province)->neighbours;
                if (std::find(bn.begin(), bn.end(), n) == bn.end()) continue;
                from = a.province, via = n, to = b.province, attacker = a.owner, defender = b.owner;
                attackers = a.units.size(), defenders = b.units.size();
                break;
            }
        }
    ASSERT_FALSE(from.empty()) << "map 0 has two computer homes one province apart";
    ASSERT_EQ(attacker, 2) << "the script below reaches player 2's turn right after the human's";
    // Zoomed out and dragged to the map's east edge, where both homes are on screen.
    const std::string script = "wheel -40\ndrag 1200 360 80 360 30\ndrag 1200 360 80 360 30\nkey Space\npress army-in " + from + "\npress province " + via + "\nwait 5 s\n" +
                               "key Space\npress army-in " + via + "\npress province " + to + "\nwait 5 s\n";
    // The computer players themselves stay passive: only the script moves them.
    const auto r = Play(script, 1, 0, 1, /*passiveComputers=*/true);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto& d = r.dump;
    // Both start without tech and lord records: the larger army wins, a tie goes to the defender.
    // The winner stands in the defender's home, the loser is gone.
    const int winner = attackers > defenders ? attacker : defender;
    EXPECT_TRUE(ArmiesOf(d, winner == attacker ? defender : attacker).empty());
    ASSERT_EQ(ArmiesOf(d, winner).size(), 1u);
    EXPECT_EQ(ArmiesOf(d, winner)[0]["province"], to);
    EXPECT_EQ((*Province(d, via))["owner"], attacker) << "the province it took on the way stays its own";
    const auto cues = Cues(d);
    EXPECT_NE(std::find(cues.begin(), cues.end(), "sfx/sword"), cues.end());
}

// The human army marches three provinces onto a computer army of its own size; the computer
// players stay passive.
std::string BattleMenuScript() {
    std::ifstream in(std::string(SCENARIO_DIR) + "/shots/battle_menu.script");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(Scenario, AnAttackOpensThePreBattleMenuAndItsAutomaticResolutionDecidesIt) {
    const auto open = Play(BattleMenuScript(), 5, 0, 1, /*passiveComputers=*/true);
    ASSERT_EQ(open.status, 0) << open.err;
    const auto& menu = open.dump["battleMenu"];
    EXPECT_TRUE(menu["open"].get<bool>());
    EXPECT_EQ(menu["titles"][0], "Attack: Your Army");
    EXPECT_EQ(menu["titles"][1], "Defence: Enemy Army");
    // Equal strengths: the defender wins, keeping 0 or 1 of its 6 over the draw.
    EXPECT_FALSE(menu["forecast"]["attackerWins"].get<bool>());
    EXPECT_EQ(menu["forecast"]["survivorsMax"], 1);

    const auto r = Play(BattleMenuScript() + "press button AutoBattle\nwait 4 s\npress button BattleOk\nwait 10 frames\n", 5, 0,
                        1, true);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(r.dump["battleMenu"]["pending"].get<bool>());
    EXPECT_TRUE(ArmiesOf(r.dump, 1).empty()) << "the attacker lost";
    ASSERT_EQ(ArmiesOf(r.dump, 4).size(), 1u);
    EXPECT_EQ(ArmiesOf(r.dump, 4)[0]["province"], "Kaelstead");
    EXPECT_LE(ArmiesOf(r.dump, 4)[0]["units"].size(), 1u);
    const auto& log = r.dump["log"];
    EXPECT_NE(std::find(log.begin(), log.end(), "AttaclStr: 6   DefStr:6"), log.end());
    EXPECT_EQ(r.dump["battle"]["phase"], "idle");
}

// End Turn pressed while the army still marches onto the computer army: the arrival opens the
// encounter first, and once it is decided and the map is back the turn ends by itself.
TEST(Scenario, EndTurnPressedDuringAMarchIntoABattleCarriesOnAfterTheBattle) {
    std::string script = BattleMenuScript();
    const std::string lastWait = "press province Kaelstead\nwait 2 s\n";
    const auto at = script.rfind(lastWait);
    ASSERT_NE(at, std::string::npos);
    script.replace(at, lastWait.size(), "press province Kaelstead\nkey Space\nwait 1 s\n");
    const auto held = Play(script, 5, 0, 1, /*passiveComputers=*/true);
    ASSERT_EQ(held.status, 0) << held.err;
    EXPECT_TRUE(held.dump["battleMenu"]["open"].get<bool>()) << "the arrival opened the encounter";
    EXPECT_EQ(held.dump["currentPlayer"], 1) << "the turn waits for the encounter";
    const int turn = held.dump["turn"];
    const auto heldCues = Cues(held.dump);
    const auto myTurns = std::count(heldCues.begin(), heldCues.end(), "sfx/my_turn");

    const auto r = Play(script + "press button AutoBattle\nwait 4 s\npress button BattleOk\nwait 10 s\n", 5, 0, 1, true);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(r.dump["battleMenu"]["pending"].get<bool>());
    EXPECT_EQ(r.dump["currentPlayer"], 1);
    EXPECT_EQ(r.dump["turn"], turn + 1) << "every computer player had its turn and it came back, without a second End Turn";
    const auto cues = Cues(r.dump);
    EXPECT_EQ(std::count(cues.begin(), cues.end(), "sfx/my_turn"), myTurns + 1) << "and only once";
}

TEST(Scenario, AFoughtBattleThroughTheMenuBoxesAndArrowsEndsTheSameForTheSameSeed) {
    const auto a = Play("fought_battle.script", 5, 0, 1, /*passiveComputers=*/true);
    ASSERT_EQ(a.status, 0) << a.err;
    const auto& log = a.dump["log"];
    EXPECT_NE(std::find(log.begin(), log.end(), "EndBattleMenu attacker 0/6 defender 3/6"), log.end());
    EXPECT_EQ(a.dump["battle"]["casus"], "Defeat - territory capture");
    EXPECT_TRUE(ArmiesOf(a.dump, 1).empty());
    EXPECT_EQ((*Province(a.dump, "Kaelstead"))["owner"], 4);
    // Back on the map, its music starts again after the end-of-battle track.
    long lastMapTrack = -1;
    for (const auto& snd : a.dump["sounds"])
        if (snd["clip"].get<std::string>().rfind("music/map_", 0) == 0) lastMapTrack = snd["ms"].get<long>();
    ASSERT_GE(FirstMs(a.dump, "music/defeat"), 0);
    EXPECT_GT(lastMapTrack, FirstMs(a.dump, "music/defeat"));
    const auto b = Play("fought_battle.script", 5, 0, 1, true);
    EXPECT_EQ(a.dump["armies"], b.dump["armies"]);
    EXPECT_EQ(a.dump["log"], b.dump["log"]);
}

namespace {

// The square studied and formed on the field by the player's own launches, then broken by a death.
TEST(Scenario, AStudiedSquareFormsFromTheRowArrowsAndBreaksWhenAMemberDies) {
    const auto formed = Play("formation_battle.script", 5, 0, 1, /*passiveComputers=*/true);
    ASSERT_EQ(formed.status, 0) << formed.err;
    const json& b = formed.dump["battle"];
    EXPECT_TRUE(b["formation"]["my"].get<bool>());
    int members = 0;
    for (const auto& u : b["units"])
        if (u["side"] == "my") {
            EXPECT_EQ(u["formation"], 0);
            ++members;
        }
    EXPECT_EQ(members, 4);
    EXPECT_GE(FirstMs(formed.dump, "sfx/formation"), 0);

    std::ifstream in(std::string(SCENARIO_DIR) + "/formation_battle.script");
    std::stringstream text;
    text << in.rdbuf();
    const auto broken = Play(text.str() + "wait 20 s\n", 5, 0, 1, true);
    ASSERT_EQ(broken.status, 0) << broken.err;
    EXPECT_FALSE(broken.dump["battle"]["formation"]["my"].get<bool>());
    const auto& log = broken.dump["log"];
    EXPECT_NE(std::find(log.begin(), log.end(), "DisableFormation"), log.end());
    for (const auto& u : broken.dump["battle"]["units"]) EXPECT_EQ(u["formation"], -1);
}

}  // namespace
