#pragma once
// What a battle hands back besides the two armies: who attacked, both armies' composition lists
// as they were when the battle opened, who won, whether the human lord lived. The battle
// controller writes it (at set-up and at the end); the results panel, the perks menu and the
// snapshot read it through `TacticMaster::Outcome()`.
#include <vector>

namespace battle {

struct BattleOutcome {
    // The human player is the attacker.
    bool IsAttack = false;
    std::vector<int> PrimalArmyAttackList;
    std::vector<int> PrimalArmyDefenceList;
    // The human side won the battle that ended last.
    bool MyArmyWon = false;
    bool IsMyLordLiveAfterBattle = false;
};

}  // namespace battle
