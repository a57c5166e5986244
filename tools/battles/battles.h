#pragma once
// The battle harness: staged fought battles between two armies of given compositions, on the real
// campaign scene of the headless backend, through the pre-battle menu, the battle controller and
// the results panel. The enemy side is deployed by the controller's own pacing and placing; the
// human side by one of the policies below, pressing the deployment boxes and row arrows as a
// player would.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace battles {

// How the human side sends its soldiers (see README.md for the exact rules).
enum class Policy {
    Mirror,    // the enemy's own rule, with the two sides' counts swapped
    Line,      // as soon as the morale covers the price: melee where the enemy is strongest
    OneByOne,  // the next soldier only once none of ours stands on the field
    Block,     // as Line, holding a line: a melee screen first, the enemy nearest our side blocked
};

// An army composition: soldiers per unit type (0 infantry, 1 archers, 2 cavalry).
struct Army {
    int count[3] = {0, 0, 0};
    int Soldiers() const { return count[0] + count[1] + count[2]; }
    int Value(const std::vector<int>& prices) const;
    std::vector<int> UnitsList() const;  // in type order
    std::string Text() const;            // "6i+7a+3c"
    bool operator==(const Army&) const = default;
};
// "20i", "8c", "6i+7a+3c" (i infantry, a archers, c cavalry); throws std::invalid_argument.
Army ParseArmy(const std::string& text);

struct Setup {
    Army human, enemy;
    bool humanAttacks = true;
    Policy policy = Policy::Mirror;
    uint64_t seed = 1;
    float maxSeconds = 600;  // battle time after which the battle counts as unended
    int map = 0;
    int tech = 0;  // both sides have studied the first `tech` skills of the computer players' queue
    bool lords = false;  // each army gets a new lord (as recruiting one gives him)
    float aspect = 16.0f / 9;  // screen width / height: the field's width
    std::filesystem::path assets;
};

struct Outcome {
    int winner = 0;              // 1 the human side, 2 the enemy side, 0 unended
    std::string cause;           // the controller's cause text
    int humanLeft = 0, enemyLeft = 0;  // soldiers in each army's list when the battle ended
    bool forecastHuman = false;  // the automatic resolution's forecast names the human side
    float seconds = 0;           // battle time
    int humanCrossings = 0, enemyCrossings = 0;
    bool humanLord = false, enemyLord = false;  // the side's lord stood on the field
};

struct DataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Fights one staged battle. Throws DataError when the game's data cannot be read.
Outcome Fight(const Setup& setup);

// The prices in player 1's record of a new campaign once the first `tech` skills of the computer
// players' queue are studied (each raises the prices of the types it covers), as a staged
// battle's sides pay them. Throws DataError.
std::vector<int> Prices(const std::filesystem::path& assets, int tech = 0);

// Wilson score interval (95 %) of k successes in n.
struct Interval {
    double lo = 0, hi = 0;
};
Interval Wilson(int k, int n);

}  // namespace battles
