// The campaign simulator: reproducible games, its invariant checks, and the program's output and
// exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "campaign/army.h"
#include "campaign/province.h"
#include "platform/scene.h"
#include "sim.h"

namespace sim::test {
namespace {

namespace fs = std::filesystem;
using campaign::Army;
using campaign::Province;

// The human side is not set here and keeps its default, so a test that wants computer routines for
// player 1 must set it afterwards.
GameSettings Settings(int map, uint64_t seed, int turns, bool check = false) {
    GameSettings s;
    s.map = map;
    s.seed = seed;
    s.turns = turns;
    s.check = check;
    s.assets = ML_DATA_DIR;
    return s;
}

TEST(Sim, TheSameSeedGivesTheSameGameAndAnotherSeedAnother) {
    const auto a = PlayGame(Settings(0, 5, 25), 0);
    const auto b = PlayGame(Settings(0, 5, 25), 0);
    const auto c = PlayGame(Settings(0, 6, 25), 0);
    // Five rows are expected per turn played, one for each player. The count uses the turns the
    // game reports, not the 25 asked for, so a game won early still fits: 25 turns give 125 rows,
    // 20 would give 100.
    ASSERT_EQ(a.rows.size(), static_cast<size_t>(a.turns) * 5);
    EXPECT_EQ(a.rows, b.rows);
    EXPECT_NE(a.rows, c.rows);
    // Games of one run share the base seed, so the game's index has to change the derived seed;
    // otherwise a run of several games would repeat one game.
    EXPECT_NE(GameSeed(5, 0), GameSeed(5, 1));
    // The computer players do something: they take land and fight.
    int battles = 0, most = 0;
    for (const auto& r : a.rows) {
        battles += r.battlesWon;
        most = std::max(most, r.provinces);
    }
    EXPECT_GT(battles, 0);
    EXPECT_GT(most, 3);
}

TEST(Sim, AfterThePassiveHumanPlayersDefeatTheComputerPlayersPlayOnToAWinner) {
    // The defeat comes in the middle of a computer turn (the encounter that takes the last
    // province), which holds the computer turns for good in the game itself.
    const auto g = PlayGame(Settings(0, 2026, 300), 0);
    // The campaign declares no defeat during its first three turns, even for a human player
    // without land.
    EXPECT_GT(g.humanDefeatedAt, 2);
    EXPECT_GE(g.winner, 2);
    EXPECT_GE(g.turns, g.humanDefeatedAt);
    // The last row must belong to the final turn, which shows that recording goes on after the
    // defeat.
    EXPECT_EQ(g.rows.back().turn, g.turns);
}

TEST(Sim, ComputerPlayersPlayingTheHumanSideToo) {
    // With the check on, a broken invariant throws CheckFailure out of PlayGame. Nothing here
    // catches it, so this test also fails on an inconsistent state in any of its 40 turns.
    auto s = Settings(1, 3, 40, /*check=*/true);
    s.human = Human::Ai;
    const auto g = PlayGame(s, 0);
    int humanMost = 0;
    for (const auto& r : g.rows)
        if (r.player == 1) humanMost = std::max(humanMost, r.provinces);
    EXPECT_GT(humanMost, 1) << "player 1 expands under the computer routines";
}

// Player 1 played by the computer routines goes through the perks menu after a battle its lord
// lived through (common: the first game of a seed that has one).
TEST(Sim, AComputerPlayedHumanGoesThroughThePerksMenu) {
    auto s = Settings(2, 1, 300);
    s.human = Human::Ai;
    int game = 0, menus = 0;
    for (; game < 40 && menus == 0; ++game) menus = PlayGame(s, game).perksMenus;
    EXPECT_GT(menus, 0) << "no perks menu in " << game << " games";
}

// A game over inside an encounter of player 1's own march drops the end of turn the encounter held
// (the player sees the end screen); the simulator passes the turn. On a map of two provinces,
// player 1's 20 soldiers take player 2's last province in round 1: the campaign's victory.
TEST(Sim, AGameOverInAnEncounterThatHeldTheEndOfTheTurnDoesNotStopTheGame) {
    const fs::path assets = fs::temp_directory_path() / ("ml_sim_tiny_" + std::to_string(::getpid()));
    fs::remove_all(assets);
    fs::create_directories(assets / "maps");
    for (const auto& e : fs::directory_iterator(ML_DATA_DIR))
        if (e.path().filename() != "maps") fs::create_directory_symlink(e.path(), assets / e.path().filename());
    for (int m = 1; m <= 2; ++m) {
        const std::string name = "map" + std::to_string(m) + ".json";
        fs::copy_file(fs::path(ML_DATA_DIR) / "maps" / name, assets / "maps" / name);
    }
    std::ofstream(assets / "maps" / "map0.json") << R"({
  "index": 0,
  "backdrop": {"sprite": "maps/backdrop_0", "center": [-4.3, 5.6], "size": [46.0, 20.5]},
  "provinces": [
    {"name": "West", "sprite": "maps/backdrop_0", "spriteRect": [-7, 3, 3, 4], "polygon": [[-7, 3], [-4, 3], [-4, 7], [-7, 7]],
     "center": [-5.5, 4.5], "income": 10, "owner": 1, "neighbours": ["East"], "bgNum": 0, "hoverColor": "#ffffff"},
    {"name": "East", "sprite": "maps/backdrop_0", "spriteRect": [-4, 3, 3, 4], "polygon": [[-4, 3], [-1, 3], [-1, 7], [-4, 7]],
     "center": [-2.5, 4.5], "income": 10, "owner": 2, "neighbours": ["West"], "bgNum": 0, "hoverColor": "#ffffff"}
  ],
  "armies": [
    {"owner": 1, "province": "West", "units": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]},
    {"owner": 2, "province": "East", "units": [0]}
  ]
}
)";
    auto s = Settings(0, 1, 10);
    s.assets = assets;
    s.human = Human::Ai;
    const auto g = PlayGame(s, 0);
    fs::remove_all(assets);
    EXPECT_TRUE(g.humanWon);
    EXPECT_EQ(g.turnsPassedAfterGameOver, 1);
    EXPECT_EQ(g.winner, 1);
    EXPECT_EQ(g.turns, 1);
}

// The human player's army (player 1 is passive, so it never moves), for the faults below.
Army* HumanArmy(platform::Scene& s) {
    for (auto* a : s.FindObjectsOfType<Army>())
        if (a->PlayerOwn == 1 && !a->IsDead()) return a;
    return nullptr;
}

struct Fault {
    const char* expected;  // part of the violation's message
    std::function<void(platform::Scene&, Army&)> apply;
};

// Each fault gets a new game with the same seed, so faults cannot add up and the army found is the
// same one each time.
TEST(Sim, CheckStopsAtTheFirstBrokenInvariantAndNamesIt) {
    // Unit type 3 is the lord. The expected counts 1 and 2 rely on this army starting without a
    // lord entry: adding one 3 gives one entry with no record, adding two gives two entries.
    const Fault faults[] = {
        {"lists a destroyed army", [](platform::Scene&, Army& a) { a.MyProvince->ArmyList.push_back(nullptr); }},
        {"of player 1", [](platform::Scene& s, Army& a) {
             for (auto* p : s.FindObjectsOfType<Province>())
                 if (p->PlayerOwn > 1) {
                     // The army also stays in its own province's list, so it is now listed twice;
                     // the message expected is still the one about its owner.
                     p->ArmyList.push_back(&a);
                     return;
                 }
         }},
        {"is listed by 0 provinces", [](platform::Scene&, Army& a) { a.MyProvince->ArmyList.clear(); }},
        {"stands on no province", [](platform::Scene&, Army& a) { a.gameObject().SetPosition({500, 500, 0}); }},
        {"holds 1 lord entries and no lord record", [](platform::Scene&, Army& a) { a.UnitsList.push_back(3); }},
        {"holds 2 lord entries", [](platform::Scene&, Army& a) { a.UnitsList.insert(a.UnitsList.end(), {3, 3}); }},
    };
    for (const auto& f : faults) {
        // If no CheckFailure comes, this stays empty and both expectations below fail, so an
        // undetected fault cannot pass.
        std::string message;
        try {
            PlayGame(Settings(0, 2, 10, /*check=*/true), 0, [&](platform::Scene& s) {
                if (Army* a = HumanArmy(s); a && a->MyProvince) f.apply(s, *a);
            });
        } catch (const CheckFailure& e) {
            message = e.what();
        }
        EXPECT_NE(message.find(f.expected), std::string::npos) << f.expected << " / got: " << message;
        EXPECT_EQ(message.rfind("game 0 turn 1 ", 0), 0u) << message;
    }
}

// --- The program.

struct Outcome {
    int status = -1;
    std::string out, err;
};

// A file that cannot be opened reads as an empty string, so callers assert the exit status before
// they compare contents.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class SimProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name and the process id keep tests that run at the same time out of each
        // other's files.
        dir = fs::temp_directory_path() /
              ("ml_sim_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing, so cleanup cannot
        // fail a test.
        fs::remove_all(dir, ec);
    }
    // The arguments go through the shell unquoted, so spaces separate them. Each call overwrites
    // the files out and err, which is why both are read before returning.
    Outcome Sim(const std::string& args) {
        const std::string cmd = std::string(SIM_PROGRAM) + " " + args + " >" + (dir / "out").string() + " 2>" +
                                (dir / "err").string() + " </dev/null";
        Outcome r;
        const int raw = std::system(cmd.c_str());
        // std::system returns a wait status, not the exit code, so it has to be unpacked; -1 marks
        // a command that did not exit normally.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = ReadAll(dir / "out");
        r.err = ReadAll(dir / "err");
        return r;
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    fs::path dir;
};

TEST_F(SimProgram, ParallelGamesAndShardsGiveTheSameCsvWhateverTheJobsAndASummaryChartAndReport) {
    const std::string common = "--map 1 --seed 11 --turns 15 --human ai";
    const auto one = Sim(common + " --games 4 --jobs 1 --csv " + Path("one.csv") + " --report " + Path("run.md"));
    ASSERT_EQ(one.status, 0) << one.err;
    const auto eight = Sim(common + " --games 4 --jobs 8 --csv " + Path("eight.csv"));
    ASSERT_EQ(eight.status, 0) << eight.err;
    // Two shards by game index: only the first writes the header.
    ASSERT_EQ(Sim(common + " --games 1 --csv " + Path("a.csv")).status, 0);
    ASSERT_EQ(Sim(common + " --games 3 --first-game 1 --jobs 3 --csv " + Path("b.csv")).status, 0);
    const std::string csv = ReadAll(Path("one.csv"));
    EXPECT_EQ(csv, ReadAll(Path("eight.csv")));
    EXPECT_EQ(csv, ReadAll(Path("a.csv")) + ReadAll(Path("b.csv")));
    EXPECT_EQ(csv.rfind("game,seed,turn,player,treasury,provinces,armies,soldiers,tech_level,lords,battles_won,battles_lost\n", 0), 0u);
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 4 * 15 * 5);
    EXPECT_NE(csv.find("\n3," + std::to_string(GameSeed(11, 3)) + ",15,5,"), std::string::npos)
        << "the last row: game 3 with its seed, turn 15, player 5";
    EXPECT_EQ(one.out, eight.out);
    for (int g = 0; g < 4; ++g) EXPECT_NE(one.out.find("game " + std::to_string(g) + ": winner "), std::string::npos);
    EXPECT_NE(one.out.find("map 1: 4 games;"), std::string::npos) << one.out;
    // Not a terminal: no progress bar redrawn.
    EXPECT_EQ(one.err.find('\r'), std::string::npos);

    // The report and its picture beside it (the .svg of the report's name).
    const std::string md = ReadAll(Path("run.md"));
    for (const char* part : {"# Balance report: map 1", "4 games", "## Wins", "## Game length", "## Homes falling",
                             "## Hoarding", "![the run](run.svg)", "95%"})
        EXPECT_NE(md.find(part), std::string::npos) << part << "\n" << md;
    const std::string svg = ReadAll(Path("run.svg"));
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    for (const char* part : {"Wins per home", "Wins per seat", "Game length", "player 1 ai"})
        EXPECT_NE(svg.find(part), std::string::npos) << part;
    EXPECT_EQ(svg.find("(human)"), std::string::npos) << "player 1 is played by the computer routines";
    ASSERT_EQ(Sim("--map 1 --seed 11 --turns 3 --csv " + Path("p.csv") + " --chart " + Path("p.svg")).status, 0);
    EXPECT_NE(ReadAll(Path("p.svg")).find("seat 1 (human)"), std::string::npos) << "a passive player 1 is the human";
}

// The home band of the sample check: a share outside it is exit status 4, naming the home.
TEST_F(SimProgram, AHomeShareOutsideTheExpectedBandFailsTheRun) {
    const std::string run = "--map 0 --seed 3 --turns 200 --games 3 --human ai --csv " + Path("x.csv");
    EXPECT_EQ(Sim(run + " --expect-home-share 0:100").status, 0);
    const auto narrow = Sim(run + " --expect-home-share 40:60");
    EXPECT_EQ(narrow.status, 4) << narrow.err;
    EXPECT_NE(narrow.err.find("map 0: home "), std::string::npos) << narrow.err;
    EXPECT_NE(narrow.err.find("outside 40%..60%"), std::string::npos) << narrow.err;
}

TEST_F(SimProgram, BadInputPrintsTheUsageOrNamesTheFile) {
    const std::string csv = " --csv " + Path("x.csv");
    struct Case {
        std::string args;
        int status;
        std::string err;  // part of what it writes
    };
    const Case cases[] = {
        {"--map 0 --seed 1 --turns 5 --frobnicate" + csv, 2, "Usage"},
        {"--map 3 --seed 1 --turns 5" + csv, 2, "--map"},
        {"--map 0 --seed 1 --turns 0" + csv, 2, "--turns"},
        {"--map 0 --seed 1 --turns 5 --jobs 0" + csv, 2, "--jobs"},
        {"--map 0 --seed 1 --turns 5 --human nobody" + csv, 2, "--human"},
        {"--map 0 --seed x --turns 5" + csv, 2, "--seed"},
        {"--map 0 --seed -1 --turns 5" + csv, 2, "--seed"},
        {"--map 0 --seed 18446744073709551616 --turns 5" + csv, 2, "--seed"},
        {"--map 0 --seed 1 --turns 5 --first-game -1" + csv, 2, "--first-game"},
        {"--map 0 --seed 1 --turns 5 --games 100 --first-game 2147483600" + csv, 2, "--first-game"},
        {"--map 0 --seed 1 --turns 5 --chart " + Path("x.csv") + csv, 2, "name the same file"},
        {"--map 0 --seed 1 --turns 5 --chart " + Path("sub/../x.csv") + csv, 2, "name the same file"},
        {"--map 0 --seed 1 --turns 5 --report " + Path("x.csv") + csv, 2, "name the same file"},
        {"--map 0 --seed 1 --turns 5 --report " + Path("r.svg") + csv, 2, "name the same file"},
        {"--map 0 --seed 1 --turns 5 --expect-home-share 50:10" + csv, 2, "--expect-home-share"},
        {"--map 0 --seed 1 --turns 5 --difficulty easy" + csv, 2, "--difficulty"},
        {"--map 0 --seed 1 --turns 5 --hard-seat 6" + csv, 2, "--hard-seat"},
        {"--map 0 --seed 1 --turns 5", 2, "--csv"},
        {"--map 0 --seed 1 --turns 5 --assets " + Path("nowhere") + csv, 1, Path("nowhere") + "/campaign.json"},
        {"--map 0 --seed 1 --turns 5 --csv " + Path("no/such/folder.csv"), 1, Path("no/such/folder.csv")},
    };
    fs::create_directories(dir / "sub");
    for (const auto& c : cases) {
        const auto r = Sim(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
    }
    EXPECT_EQ(Sim("--help").status, 0);
    // The largest seed is one.
    EXPECT_EQ(Sim("--map 0 --seed 18446744073709551615 --turns 1" + csv).status, 0);
}

// Games finishing out of order are written in order as soon as their predecessors are; after a
// failure the games that finished are all written.
TEST(OrderedWriter, WritesEachGameOnceEveryEarlierGameIsWritten) {
    auto game = [](int g) {
        GameResult r;
        r.game = g;
        r.seed = GameSeed(1, g);
        r.winner = 2;
        r.turns = 1;
        TurnRow row;
        row.game = g;
        row.seed = r.seed;
        row.turn = 1;
        row.player = 1;
        r.rows = {row};
        return r;
    };
    std::ostringstream csv, out;
    std::vector<GameResult> kept;
    OrderedWriter w(csv, out, 5);
    w.Add(game(6), kept);
    EXPECT_EQ(csv.str(), "") << "game 5 is not done yet";
    w.Add(game(5), kept);
    EXPECT_EQ(csv.str(), CsvLine(game(5).rows[0]) + CsvLine(game(6).rows[0]));
    EXPECT_EQ(out.str(), "game 5: winner 2 in 1 turns\ngame 6: winner 2 in 1 turns\n");
    w.Add(game(9), kept);  // games 7 and 8 failed or still run
    EXPECT_EQ(kept.size(), 2u);
    w.FlushAll(kept);
    EXPECT_EQ(csv.str().substr(csv.str().rfind('\n', csv.str().size() - 2) + 1), CsvLine(game(9).rows[0]));
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_TRUE(kept[2].rows.empty()) << "rows are dropped once written";
    EXPECT_EQ(kept[2].game, 9);
}

// Wins are counted per home (the faction) and per seat (the player index): with player 1 on home
// 3, a win of seat 3 is a win of home 1. The intervals are Wilson's.
TEST(Summary, CountsHomesSeatsLengthsAndEarlyFalls) {
    auto game = [](int color, int winner, int turns, int outOfSeat2) {
        GameResult r;
        r.color = color;
        r.winner = winner;
        r.turns = turns;
        for (int p = 0; p <= 5; ++p) r.homeOf.push_back(p ? HomeOf(p, color) : 0);
        r.outAt.assign(6, -1);
        r.outAt[2] = outOfSeat2;
        r.homeAttackedAt.assign(6, -1);
        r.homeAttackedAt[2] = 4;
        r.decisionTurns.assign(6, 10);
        r.hoardTurns.assign(6, 1);
        r.longestHoard.assign(6, 1);
        return r;
    };
    const std::vector<GameResult> games{game(1, 3, 40, 10), game(3, 3, 60, 20), game(3, 1, 35, 12), game(2, 0, 300, -1)};
    const RunSummary s = Summarize(games, 5);
    EXPECT_EQ(s.games, 4);
    EXPECT_EQ(s.unended, 1);
    EXPECT_EQ(s.byHome[3].wins, 2) << "seat 3 on home 3, and seat 1 on home 3";
    EXPECT_EQ(s.byHome[1].wins, 1) << "seat 3 on home 1";
    EXPECT_EQ(s.bySeat[3].wins, 2);
    EXPECT_EQ(s.bySeat[1].wins, 1);
    EXPECT_EQ(s.lengths, (std::vector<int>{35, 40, 60}));
    EXPECT_EQ(s.lengthHistogram[3], 1);
    EXPECT_EQ(s.lengthHistogram[4], 1);
    EXPECT_EQ(s.lengthHistogram[6], 1);
    // Seat 2 played home 2 twice (out in rounds 10 and 12) and home 1 once (the game of colour 2).
    EXPECT_EQ(s.outBefore15[2], 2);
    EXPECT_EQ(s.outBefore15[1], 0);
    EXPECT_EQ(s.attackedGames[2], 3);
    EXPECT_EQ(s.decisionTurns[4], 40);
    const Share w = WilsonShare(10, 40);
    EXPECT_NEAR(w.low, 0.1419, 1e-3);
    EXPECT_NEAR(w.high, 0.4019, 1e-3);
    EXPECT_EQ(WilsonShare(0, 100).low, 0);
    EXPECT_NEAR(WilsonShare(0, 100).high, 0.0370, 1e-3);
}

}  // namespace
}  // namespace sim::test
