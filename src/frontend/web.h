#pragma once
// The game in a browser page (the WebAssembly build): the browser runs the frames, one call per
// display frame, and the page (tools/web/) reads the game through a few exported functions.
#include <memory>

#include "platform/engine.h"

namespace frontend::web {

// The save folder: the page keeps it in the browser's IndexedDB and restores it before the game starts.
inline constexpr const char* kSaveFolder = "/save";

// Hands the engine to the browser's frame loop and returns at once; the game lives on.
void Run(std::unique_ptr<platform::Engine> engine);

}  // namespace frontend::web
