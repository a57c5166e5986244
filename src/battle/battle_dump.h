#pragma once
// The battle in the scripted runs' snapshot: phase, speed, morale of both sides, the territory
// bar, the units on the field (type, side, row, x, health) and the reserves.
#include <nlohmann/json.hpp>

#include "platform/scene.h"

namespace battle {

// null when the scene has no battle controller.
nlohmann::json BattleToJson(const platform::Scene& scene);

}  // namespace battle
