#pragma once
// The Engine's private state (Engine::Pending), shared by its source files only (not for game code).
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/async_load.h"
#include "platform/coroutine.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/types.h"
#include "platform/ui.h"

namespace platform {

struct EnginePending {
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

    // Draw-list building scratch, kept between frames so a frame allocates nothing.
    struct DrawRec {
        int order;
        uint64_t serial;
        const Component* source;  // Sprite, LineRenderer or world Canvas
        Rect bounds;              // sprites: world bounds
        float rotation;
        bool flip;
        uint32_t group;           // slot + 1 of its sorting group, 0 = none
        enum class Kind : uint8_t { Sprite, Line, Canvas } kind;
    };
    struct DrawTop {
        int order;
        uint64_t serial;
        uint32_t first, count;    // a range of `drawOrder` (a group) or one record
        bool group;
    };
    std::vector<DrawRec> drawRecs;
    std::vector<DrawTop> drawTops, topScratch;
    // The keys (order, serial) of last frame's unsorted tops and the permutation that sorted them.
    std::vector<std::pair<int, uint64_t>> topKeys;
    std::vector<uint32_t> topPermutation;
    std::vector<uint32_t> groupStart, groupCursor, drawOrder;
    std::vector<const SortingGroup*> groups;
    std::vector<UISystem::Placed> drawPlaced;  // the interface elements of one canvas walk
    uint64_t drawStamp = 0;
};

}  // namespace platform
