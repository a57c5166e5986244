#pragma once
// Golden games: whole headless games whose scripts and dumps are kept in this folder. A simple
// fixed-minded player plays each one through the real input path and writes down every input it
// gave (the script) and the game's dump at the end; the test replays the kept script and wants the
// kept dump back byte for byte.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace golden {

struct Game {
    std::string name;       // <name>.script and <name>.json in this folder
    int map = 0;
    int color = 1;
    uint64_t seed = 1;
    int turns = 0;          // human turns the player plays before the dump
    bool fight = false;     // fight every battle on the field instead of resolving it
    bool passive = false;   // computer players only pass their turns
    std::string continues;  // a game whose save this one continues (played first in the same folder)
};

const std::vector<Game>& Games();
// For test names and messages.
inline void PrintTo(const Game& game, std::ostream* out) { *out << game.name; }
const Game* FindGame(const std::string& name);

struct Played {
    std::string script;  // the inputs, one script command a line
    std::string dump;    // the dump as `--dump` writes it
};

// Plays `game` with the fixed-minded player in the folder `work` (made; the save lives there).
Played Play(const Game& game, const std::string& work);
// Replays the script text of `game` in `work` and returns the dump.
std::string Replay(const Game& game, const std::string& script, const std::string& work);

// The first difference between two texts, with a few lines around it, for failure messages.
std::string FirstDifference(const std::string& expected, const std::string& actual);

}  // namespace golden
