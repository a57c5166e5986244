#pragma once
// The campaign scene "_Scene_0": the three maps with their provinces and placed armies, the
// backdrop, clouds, camera, sound directors, status bar and end-turn control.
#include "platform/engine.h"

namespace battle {
class EndBattleMenu;
class TacticMaster;
}  // namespace battle
namespace lords { class PerksMenu; }

namespace campaign {

class BattleMenu;
class GameMaster;

inline constexpr const char* kCampaignSceneName = "_Scene_0";

void RegisterCampaignScene(platform::Engine& engine);
// The builder registered under kCampaignSceneName.
platform::Co BuildCampaignScene(platform::Scene& scene, float& progress);

// The panels of an encounter, as players reach them: the pre-battle menu, the results panel that
// closes every battle (fought or automatic), and the human lord's perks menu after it. The scene
// builds them with this; so do the tests that press them.
struct EncounterMenus {
    BattleMenu* menu = nullptr;
    battle::EndBattleMenu* results = nullptr;
    lords::PerksMenu* perks = nullptr;
};
EncounterMenus BuildEncounterMenus(platform::Scene& scene, GameMaster& gm, battle::TacticMaster& tm);

}  // namespace campaign
