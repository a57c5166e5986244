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
// [1, soldiers], floored, then scaled by `luck` (drawn in [0.95, 1]) and floored again.
int SurvivorsOfWinner(float winnerStrength, float loserStrength, int soldiers, float luck);

// Experience a lord earns for beating an army of `loserSoldiers`.
float ExperienceForVictory(int loserSoldiers);

}  // namespace campaign
