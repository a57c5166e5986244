#include "ai/ai.h"

#include "campaign/army.h"
#include "campaign/game_master.h"
#include "campaign/province.h"

namespace ai {

void AI::Awake() { _gm = scene().FindObjectOfType<campaign::GameMaster>(true); }

int AI::GetNumProv() const {
    int n = 0;
    for (auto* p : scene().FindObjectsOfType<campaign::Province>())
        if (p->PlayerOwn == PlayerOwn) ++n;
    return n;
}

void AI::StartAI(int playerOwn) {
    _timerAIMove = 0;
    IsEndAIMove = false;
    PlayerOwn = playerOwn;
    if (GetNumProv() == 0) {
        // Nothing to decide: the turn passes at the next fixed step.
        IsEndAIMove = true;
        _timerAIMove = 10;
        return;
    }
    // The computer player's decisions (skill countdown, danger, purchases, move orders) are taken
    // here once they exist; the turn then waits out its time like any other.
    IsEndAIMove = true;
}

bool AI::IsAnyArmyMarching() const {
    for (auto* a : scene().FindObjectsOfType<campaign::Army>())
        if (a->IsMove && !a->IsDead()) return true;
    return false;
}

void AI::FixedUpdate(float dt) {
    _timerAIMove += dt;
    if (_timerAIMove > kTurnMinSeconds && PlayerOwn >= 2 && IsEndAIMove && !IsBattleWithPlayer && _gm &&
        !IsAnyArmyMarching())
        _gm->EndTurn();
}

}  // namespace ai
