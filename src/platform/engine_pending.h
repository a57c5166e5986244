#pragma once
// The Engine's private state, shared by its source files only (not for game code).
#include <memory>
#include <optional>
#include <string>

#include "platform/engine.h"

namespace platform {

struct Engine::Pending {
    std::optional<std::string> load;  // LoadScene: switch at the start of the next frame
    struct Async {
        std::string name;
        std::shared_ptr<AsyncLoad> op;
        std::unique_ptr<Scene> scene;
        Co co;
        float progress = 0;
        bool begun = false;
    };
    std::unique_ptr<Async> async;
    bool inFrame = false;
    uint64_t hovered = 0;      // object under the pointer (collider routing)
    uint64_t dragSlider = 0;   // object of the slider being dragged
};

}  // namespace platform
