#pragma once
// The computer players' turn driver as the campaign sees it. The turn cycle starts a computer
// player's turn through it, and an encounter with the human player holds that turn here; the
// driver itself (ai::AI) sits above the campaign and reads its map.
#include "platform/scene.h"

namespace campaign {

// How the computer players play. Normal plays by the rules; Hard mends their two known
// weaknesses: a purchase whose unit the treasury cannot pay buys the cheapest unit it can pay
// (instead of trying the same unit again and again), and every army looks for its way to the
// front on its own (the province marks of one army's search do not stop the next army's).
enum class Difficulty { Normal = 0, Hard = 1 };
inline constexpr int kDifficultyCount = 2;
// "Normal", "Hard".
inline const char* DifficultyName(Difficulty d) { return d == Difficulty::Hard ? "Hard" : "Normal"; }

class ComputerTurn : public platform::Component {
public:
    int PlayerOwn = 0;  // the computer player whose turn runs
    bool IsEndAIMove = false;
    // An encounter with the human player is open: the computer turn waits for it.
    bool IsBattleWithPlayer = false;
    // The difficulty of every computer player.
    Difficulty Level = Difficulty::Normal;

    // The whole decision sequence of one computer player's turn.
    virtual void StartAI(int playerOwn) = 0;
    void SetMoveCompleted(bool boolVal) { IsEndAIMove = boolVal; }
    // Releases a computer turn held by an encounter.
    void OffIsBattleBool() { IsBattleWithPlayer = false; }
};

}  // namespace campaign
