#pragma once
// The campaign scene "_Scene_0": the three maps with their provinces and placed armies, the
// backdrop, clouds, camera, sound directors, status bar and end-turn control.
#include "platform/engine.h"

namespace campaign {

inline constexpr const char* kCampaignSceneName = "_Scene_0";

void RegisterCampaignScene(platform::Engine& engine);
// The builder registered under kCampaignSceneName.
platform::Co BuildCampaignScene(platform::Scene& scene, float& progress);

}  // namespace campaign
