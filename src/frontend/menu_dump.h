#pragma once
// The dump's view of the front end and the campaign's overlays: the scene, the main menu (continue
// shown, map choice, flags, credits, the save message), the loading screen, the tutorial, the
// game-over screens and the exchange menu.
#include <nlohmann/json.hpp>

#include "platform/engine.h"

namespace frontend {

// Adds "scene", "levelManager", "menu", "tutorial", "gameOverScreen" and "exchange" to `d`.
void AddMenusToDump(platform::Engine& engine, nlohmann::json& d);

}  // namespace frontend
