#pragma once
// The driver of the computer players' turns: starts a computer turn and ends it when it is due,
// unless a battle with the human player holds it open.
#include "platform/scene.h"

namespace campaign { class GameMaster; }

namespace ai {

class AI : public platform::Component {
public:
    int PlayerOwn = 0;
    campaign::GameMaster* _gm = nullptr;
    float _timerAIMove = 0;
    bool IsEndAIMove = false;
    bool IsBattleWithPlayer = false;

    // A computer turn is not passed before this much time has gone by since it started.
    static constexpr float kTurnMinSeconds = 0.72f;

    void Awake() override;
    void FixedUpdate(float dt) override;

    void StartAI(int playerOwn);
    int GetNumProv() const;
    // A march still under way holds the turn: its arrival belongs to the turn that ordered it.
    bool IsAnyArmyMarching() const;
    void SetMoveCompleted(bool boolVal) { IsEndAIMove = boolVal; }
    void OffIsBattleBool() { IsBattleWithPlayer = false; }
};

}  // namespace ai
