#pragma once
// A JSON snapshot of the campaign for scripted runs: whose turn, treasuries, provinces, armies,
// the status bar as the player reads it, the selection, lines, the camera, the clouds, the sounds
// played (clip and scene time) and the log.
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine.h"

namespace frontend {

nlohmann::json MakeDump(platform::Engine& engine);
// Writes next to `path` and renames over it, so a reader never sees half a file. Throws
// std::runtime_error naming the file when it cannot be written.
void WriteFileAtomically(const std::string& path, const std::string& content);

}  // namespace frontend
