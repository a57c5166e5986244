#pragma once
// Battles decided on the map by strength: the strength of an army and the share of soldiers a
// winner keeps. The operations themselves belong to Army (map_battle.cpp); these are the pure
// rules they follow, for the tactical controller's automatic resolution too.
#include <vector>

namespace campaign {

// Strength of an army, in single precision: every soldier counts alike, each studied skill of the
// owner adds 8 % per soldier, a lord adds a flat 1.1 on top of counting as one soldier.
float ArmyStrength(int techLevel, int soldiers, bool hasLord);

// Soldiers a winner keeps: its margin over the loser measured in its own soldiers, clamped to
// [1, soldiers], floored, then scaled by `luck` (drawn in [0.95, 1]) and floored again; a winner
// keeps at least one soldier (a narrow win would otherwise leave it nobody to hold the field).
int SurvivorsOfWinner(float winnerStrength, float loserStrength, int soldiers, float luck);

// What the automatic resolution of the tactical controller will do, from the same strengths and
// the same rule: the winner and the range of soldiers it keeps over the draw from 0.95 to 1 (its
// lord, who always comes back from an automatic battle, included).
struct AutoPrediction {
    bool attackerWins = false;
    float attackStrength = 0, defenceStrength = 0;
    int survivorsMin = 0, survivorsMax = 0;
    int winnerCount = 0;  // the winner's soldiers before the battle
};
// `...HasLordRecord`: that army has a lord record (its code is put back when the draw took it).
AutoPrediction PredictAuto(float attackStrength, float defenceStrength, int attackCount, int defenceCount,
                           bool attackerHasLordRecord, bool defenderHasLordRecord);

// Experience a lord earns for beating an army of `loserSoldiers`.
float ExperienceForVictory(int loserSoldiers);

}  // namespace campaign
