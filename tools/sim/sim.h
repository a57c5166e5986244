#pragma once
// The campaign simulator: whole campaigns between the computer players on the headless backend,
// in simulated time (the engine's frames and fixed steps with no clock behind them).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ai/ai.h"

namespace platform { class Scene; }

namespace sim {

enum class Human { Passive, Ai };

struct GameSettings {
    int map = 0;
    // The starting faction (home) player 1 takes; the others keep their order. 0: each game in
    // turn, game g taking home 1 + g % 5, so that every home is played from every seat.
    int color = 1;
    uint64_t seed = 1;      // of the run; each game draws its own from it
    int turns = 100;        // turn cycles at most
    Human human = Human::Passive;
    ai::Difficulty difficulty = ai::Difficulty::Normal;  // of every computer-played seat
    std::vector<int> hardSeats;  // seats (player indices) that play Hard whatever the difficulty
    bool check = false;     // test the scene's invariants after every player's turn
    std::filesystem::path assets;  // the game data (maps, campaign, tech, lords, art)
    std::filesystem::path audio;   // the sound clips (may be missing: sounds are then silent)
};

// One CSV row: a player's standing after a turn cycle.
struct TurnRow {
    int game = 0;
    uint64_t seed = 0;  // of the game
    int turn = 0, player = 0;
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
    int perksMenus = 0;        // perks menus player 1 went through
    int turnsPassedAfterGameOver = 0;  // ends of player 1's turn the game over had dropped
    int color = 1;             // the home player 1 played
    std::vector<TurnRow> rows;
    std::vector<std::string> colors;  // "#rrggbb" per player index 0..P
    // Per player index 0..P (entry 0 unused):
    std::vector<int> homeOf;          // the home (starting faction) the seat played
    std::vector<int> outAt;           // the round after which it held no province, or -1
    std::vector<int> homeAttackedAt;  // the round its home province was first entered by a foe, or -1
    std::vector<int> decisionTurns;   // turns it decided as a computer player while it held land
    std::vector<int> hoardTurns;      // of those: turns it could pay its cheapest unit and bought nothing
    std::vector<int> longestHoard;    // the longest run of such turns
};

// The home played from seat `player` when player 1 takes home `color`.
int HomeOf(int player, int color);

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

// The home player 1 takes in game `game`.
int ColorOfGame(const GameSettings& settings, int game);

// Output.
std::string CsvHeader();
std::string CsvLine(const TurnRow& row);
std::string SummaryLine(const GameResult& result);
// Writes each game's CSV rows and summary line once every game before it is written, so the output
// is in game order whatever the jobs, and what finished is on disk (flushed) even if a later game
// fails. Thread-safe.
class OrderedWriter {
public:
    OrderedWriter(std::ostream& csv, std::ostream& summary, int firstGame)
        : csv_(csv), summary_(summary), next_(firstGame) {}
    // Keeps the written results, less their rows, in `kept`. False once the CSV cannot be written.
    bool Add(GameResult r, std::vector<GameResult>& kept);
    // After a failure: the games that finished after the gap are written too.
    bool FlushAll(std::vector<GameResult>& kept);

private:
    bool Flush(std::vector<GameResult>& kept, bool all);
    std::ostream& csv_;
    std::ostream& summary_;
    int next_;
    std::mutex m_;
    std::map<int, GameResult> pending_;
};

// A whole run, summed up for balancing.
struct RunInfo {
    int map = 0;
    uint64_t seed = 0;
    int firstGame = 0;
    int turns = 0;  // the limit
    Human human = Human::Passive;
    int color = 1;  // 0: every home in turn
    ai::Difficulty difficulty = ai::Difficulty::Normal;
    std::vector<int> hardSeats;
};
struct Share {
    int wins = 0, games = 0;
    double low = 0, high = 0;  // 95% Wilson interval of wins / games
    double Value() const { return games ? double(wins) / games : 0; }
};
Share WilsonShare(int wins, int games);
struct RunSummary {
    int games = 0, players = 0, unended = 0;
    std::vector<Share> byHome, bySeat;  // index 1..P
    std::vector<int> lengths;           // rounds of every ended game, sorted
    std::vector<int> lengthHistogram;   // games per bin of kLengthBin rounds (the last: beyond)
    // Per home 1..P: games in which the home was out before round 15; the median round it fell
    // (-1 if never); the mean round its home province was first entered by a foe, and in how
    // many games it was.
    std::vector<int> outBefore15, medianOut, attackedGames;
    std::vector<double> meanAttacked;
    // Per seat 1..P: turns decided, of them hoarding, the mean and the longest hoarding run.
    std::vector<long> decisionTurns, hoardTurns;
    std::vector<double> meanLongestHoard;
    std::vector<int> longestHoard;
};
inline constexpr int kLengthBin = 10;
inline constexpr int kEarlyRound = 15;
RunSummary Summarize(const std::vector<GameResult>& results, int players);
// The run in one picture: win shares per home and per seat with their intervals, and the
// distribution of game lengths. "(human)" marks seat 1 only when it is passive.
std::string RunChartSvg(const RunSummary& s, const RunInfo& info);
// The balance report in Markdown; `chartName` is the picture it shows (may be empty).
std::string BalanceReport(const RunSummary& s, const RunInfo& info, const std::string& chartName);

}  // namespace sim
