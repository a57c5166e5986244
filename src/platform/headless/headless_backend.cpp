/*
 * Feeds queued events and a fixed frame time to the engine and counts the draw lists it hands
 * back.
 */
#include "platform/headless/headless_backend.h"

#include <utility>

namespace platform {

HeadlessBackend::HeadlessBackend(Vec2 screenSize, float frameSeconds, std::filesystem::path audioFolder)
    : screen_(screenSize), frameSeconds_(frameSeconds), audio_(std::move(audioFolder)) {}

float HeadlessBackend::BeginFrame(std::vector<InputEvent>& events) {
    while (!queue_.empty()) {
        const InputEvent& e = queue_.front();
        // A resize without a positive width and height leaves the screen size alone but is still
        // passed on.
        if (e.type == InputEvent::Type::Resize && e.position.x > 0 && e.position.y > 0) screen_ = e.position;
        events.push_back(e);
        queue_.pop_front();
    }
    return frameSeconds_;
}

void HeadlessBackend::Present(const DrawList& list) {
    last_ = list;
    ++presented_;
}

void HeadlessBackend::PresentAndKeep(DrawList& list) {
    // Swapping hands the previous list's storage back for reuse.
    std::swap(last_, list);
    ++presented_;
}

}  // namespace platform
