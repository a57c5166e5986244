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

TEST_F(SimProgram, ParallelGamesGiveTheSameCsvWhateverTheJobsAndASummaryAndChart) {
    const std::string common = "--map 1 --seed 11 --turns 15 --games 4 --human ai";
    const auto one = Sim(common + " --jobs 1 --csv " + Path("one.csv") + " --chart " + Path("chart.svg"));
    ASSERT_EQ(one.status, 0) << one.err;
    const auto eight = Sim(common + " --jobs 8 --csv " + Path("eight.csv"));
    ASSERT_EQ(eight.status, 0) << eight.err;
    const std::string csv = ReadAll(Path("one.csv"));
    EXPECT_EQ(csv, ReadAll(Path("eight.csv")));
    EXPECT_EQ(csv.rfind("game,turn,player,treasury,provinces,armies,soldiers,tech_level,lords,battles_won,battles_lost\n", 0), 0u);
    // One header line plus 4 games of 15 turns with 5 players make 301 line ends. This holds only
    // while none of these games ends before turn 15 and the last row ends with a newline.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 4 * 15 * 5);
    // The leading newline ties the match to the start of a row. Games count from 0, turns and
    // players from 1.
    EXPECT_NE(csv.find("\n3,15,5,"), std::string::npos) << "the last row: game 3, turn 15, player 5";
    // Only the first run drew a chart and the CSV names differ, so the summary must mention
    // neither.
    EXPECT_EQ(one.out, eight.out);
    for (int g = 0; g < 4; ++g) EXPECT_NE(one.out.find("game " + std::to_string(g) + ": winner "), std::string::npos);
    EXPECT_NE(one.out.find("map 1: 4 games;"), std::string::npos) << one.out;
    // Not a terminal: no progress bar.
    EXPECT_EQ(one.err.find('\r'), std::string::npos);

    const std::string svg = ReadAll(Path("chart.svg"));
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    size_t lines = 0;
    // Moving on by one character after a match keeps find from returning the same position for
    // ever.
    for (size_t at = 0; (at = svg.find("<polyline", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 5u) << "one line per player";
    EXPECT_NE(svg.find("stroke=\"#548ae7\""), std::string::npos) << "player 2 in its colour";
}

TEST_F(SimProgram, BadInputPrintsTheUsageOrNamesTheFile) {
    const std::string csv = " --csv " + Path("x.csv");
    struct Case {
        std::string args;
        int status;
        std::string err;  // part of what it writes
    };
    // Status 2 stands for a bad command line, status 1 for a file that cannot be read or written.
    // Each case spoils one thing in an otherwise valid call, so the message can be tied to it.
    const Case cases[] = {
        {"--map 0 --seed 1 --turns 5 --frobnicate" + csv, 2, "Usage"},
        {"--map 3 --seed 1 --turns 5" + csv, 2, "--map"},
        {"--map 0 --seed 1 --turns 0" + csv, 2, "--turns"},
        {"--map 0 --seed 1 --turns 5 --jobs 0" + csv, 2, "--jobs"},
        {"--map 0 --seed 1 --turns 5 --human nobody" + csv, 2, "--human"},
        {"--map 0 --seed x --turns 5" + csv, 2, "--seed"},
        {"--map 0 --seed 1 --turns 5", 2, "--csv"},
        {"--map 0 --seed 1 --turns 5 --assets " + Path("nowhere") + csv, 1, Path("nowhere") + "/campaign.json"},
        {"--map 0 --seed 1 --turns 5 --csv " + Path("no/such/folder.csv"), 1, Path("no/such/folder.csv")},
    };
    for (const auto& c : cases) {
        const auto r = Sim(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
    }
    EXPECT_EQ(Sim("--help").status, 0);
}

}  // namespace
}  // namespace sim::test
