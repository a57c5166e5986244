#pragma once
// The campaign simulator: whole campaigns between the computer players on the headless backend,
// in simulated time (the engine's frames and fixed steps with no clock behind them).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform { class Scene; }

namespace sim {

enum class Human { Passive, Ai };

struct GameSettings {
    int map = 0;
    int color = 1;          // the starting faction player 1 takes (the others keep their order)
    uint64_t seed = 1;      // of the run; each game draws its own from it
    int turns = 100;        // turn cycles at most
    Human human = Human::Passive;
    bool check = false;     // test the scene's invariants after every player's turn
    std::filesystem::path assets;  // the game data (maps, campaign, tech, lords, art)
    std::filesystem::path audio;   // the sound clips (may be missing: sounds are then silent)
};

// One CSV row: a player's standing after a turn cycle.
struct TurnRow {
    int game = 0, turn = 0, player = 0;
    int treasury = 0, provinces = 0, armies = 0, soldiers = 0, techLevel = 0, lords = 0;
    int battlesWon = 0, battlesLost = 0;
    bool operator==(const TurnRow&) const = default;
};

struct GameResult {
    int game = 0;
    uint64_t seed = 0;
    int winner = 0;          // 0: none by the turn limit
    int turns = 0;           // turn cycles played
    int humanDefeatedAt = -1;  // the turn of the campaign's defeat, if it came
    bool humanWon = false;     // the campaign's victory
    std::vector<TurnRow> rows;
    std::vector<std::string> colors;  // "#rrggbb" per player index 0..P
};

// A data file could not be read; the message names it.
struct DataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// An invariant of the scene broke; the message names it, with game, turn and player.
struct CheckFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The seed of game `game` of a run seeded `runSeed`: independent of how games are spread over
// threads.
uint64_t GameSeed(uint64_t runSeed, int game);

// Plays one game to its end: one player holds every owned province, or the turn limit. The
// campaign's own game over (the human player's defeat) does not stop it: the computer players
// play on. `onTurn` (optional) is given the scene after every turn cycle. Throws DataError or
// CheckFailure.
using TurnHook = std::function<void(platform::Scene&)>;
GameResult PlayGame(const GameSettings& settings, int game, const TurnHook& onTurn = {});

// Output.
std::string CsvHeader();
std::string CsvLine(const TurnRow& row);
std::string SummaryLine(const GameResult& result);
// Provinces per player over the turns of one game, a line per player in its colour.
std::string ProvinceChartSvg(const GameResult& result, int map);

}  // namespace sim
