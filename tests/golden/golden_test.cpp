// The golden games: each kept script replayed must give the kept dump back, byte for byte. After a
// deliberate change of the rules, tools/update_goldens.sh plays and writes them again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "golden_games.h"

namespace {

namespace fs = std::filesystem;

// A missing file and an empty one both come back as an empty string, which the test's asserts turn
// down. Binary mode keeps line endings as they are on disk, as the byte comparison needs.
std::string Kept(const std::string& file) {
    std::ifstream in(fs::path(GOLDEN_DIR) / file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class GoldenGame : public ::testing::TestWithParam<golden::Game> {};

TEST_P(GoldenGame, ReplaysToTheKeptDump) {
    const auto& game = GetParam();
    const std::string script = Kept(game.name + ".script");
    const std::string dump = Kept(game.name + ".json");
    ASSERT_FALSE(script.empty()) << game.name << ".script is missing: run tools/update_goldens.sh";
    ASSERT_FALSE(dump.empty()) << game.name << ".json is missing: run tools/update_goldens.sh";
    // The process id keeps test processes running at the same time out of each other's saves.
    const fs::path work = fs::temp_directory_path() / ("ml_golden_" + game.name + "_" + std::to_string(::getpid()));
    fs::remove_all(work);
    std::string now;
    try {
        now = golden::Replay(game, script, work.string());
    } catch (const std::exception& e) {
        // FAIL returns from the test, so an unfinished replay is never compared.
        FAIL() << game.name << ": the kept script no longer plays (" << e.what()
               << "). If the rules changed on purpose, run tools/update_goldens.sh (tests/golden/README.md).";
    }
    // With an error code a failed removal doesn't throw, so the comparison below still runs.
    std::error_code ec;
    fs::remove_all(work, ec);
    // EXPECT_EQ would print both whole dumps; this way only the first difference is shown, worked
    // out only on failure.
    EXPECT_TRUE(now == dump) << game.name << ".json differs from the replayed game; "
                             << golden::FirstDifference(dump, now)
                             << "If the rules changed on purpose, run tools/update_goldens.sh (tests/golden/README.md).";
}

// The game's name ends the test's name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Kept, GoldenGame, ::testing::ValuesIn(golden::Games()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
