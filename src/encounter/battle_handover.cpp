#include "encounter/battle_handover.h"

#include "campaign/computer_turn.h"
#include "campaign/game_master.h"

namespace campaign {

battle::BattleSetup HandOverToBattle(GameMaster& gm) {
    battle::BattleSetup s;
    s.PlayerColor = &gm.PlayerColor;
    s.ListSprites = &gm.Parts().ListSprites;
    s.Skills = gm.Parts().SM;
    s.GlobalMap = gm.Parts().GlobalMap;
    GameMaster* g = &gm;
    s.IsGameOver = [g] { return g->IsGameOver; };
    // The computer players are set up after the scene is built (and again on a load): asked then.
    s.ReleaseComputerTurn = [g] {
        if (g->Parts().AI) g->Parts().AI->OffIsBattleBool();
    };
    return s;
}

}  // namespace campaign
