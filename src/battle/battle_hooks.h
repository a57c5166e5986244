#pragma once
// The battle controller's hooks to the interface around the battle: the results panel, the
// pre-battle menu's settling of the outcome on the map, and the deployment interface's boxes,
// territory bar and lord box. Each is assigned once, where its owner is built; the controller
// and the units only call them (`TacticMaster::Hooks()`).
#include <functional>

namespace campaign { class Army; }

namespace battle {

struct BattleHooks {
    // Opens the end-of-battle panel with (attacker, defender); the panel's confirmation calls
    // SetOffTacticMap. Without one the map comes back at once.
    std::function<void(campaign::Army*, campaign::Army*)> OpenEndBattleMenu;
    // Applies the outcome on the map with (attacker, defender): the pre-battle menu's
    // ManualBattleEnd (the loser destroyed, a winning attacker moved into the province).
    std::function<void(campaign::Army*, campaign::Army*)> ManualBattleEnd;
    // The deployment interface's part of the booking: a human soldier of a type came back over
    // the edge (its box gets one back), the human lord's battle experience changed (its box shows
    // the forecast), the human lord's health ratio in percent changed.
    std::function<void(int type)> OnSoldierBack;
    // The territory bar moves by +1 (a human soldier over the far edge) or -1 (an enemy one).
    std::function<void(int val)> MakeTerritoryVal;
    // The territory bar's value (0 to 24), for the snapshot.
    std::function<int()> TerritoryValue;
    std::function<void(float experienceEarned)> OnLordExperience;
    std::function<void(float percent)> OnLordHealth;
};

}  // namespace battle
