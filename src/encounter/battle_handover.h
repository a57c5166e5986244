#pragma once
// The campaign's side of the battle's set-up: what the battle reads from the campaign controller,
// gathered once where the campaign scene is built. The battle gets its armies from the pre-battle
// menu (`StartBattle`, `StartAutoBatle`) and gives the outcome back through `ManualBattleEnd`;
// everything else it reads from the campaign comes through this hand-over.
#include "battle/battle_setup.h"

namespace campaign {

class GameMaster;

// The player colours and unit icons of `gm` (read through), its tech records and map root, its
// end-of-campaign flag and the release of its computer players.
battle::BattleSetup HandOverToBattle(GameMaster& gm);

}  // namespace campaign
