/*
 * Turns a frame's stream of events into state that can be queried: pointer, wheel, keys and
 * touches. BeginFrame must clear the one-frame values first, Apply then folds in events in order,
 * and EndFrame derives the pointer's movement. Held flags last across frames, while pressed and
 * released flags last for one. Mouse and primary finger share the same pointer fields.
 */
#include "platform/input.h"

#include <algorithm>

namespace platform {

void InputState::BeginFrame() {
    pointerPressed_ = pointerReleased_ = false;
    wheel_ = 0;
    std::fill(std::begin(keyPressed_), std::end(keyPressed_), false);
    // A finger lifted last frame is gone now; the rest hold still until an event moves them.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) {
                                      return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                  }),
                   touches_.end());
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.delta = {};
    }
    pointerAtFrameStart_ = pointer_;
}

void InputState::Apply(const InputEvent& e) {
    using T = InputEvent::Type;
    auto key = static_cast<int>(e.key);
    // The key indexes fixed arrays, so values outside the range are dropped.
    bool keyOk = key >= 0 && key < static_cast<int>(Key::Count);
    auto find = [&](int64_t id) {
        return std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == id; });
    };
    switch (e.type) {
    case T::PointerMove:
        mouseSeen_ = true;
        primaryFromTouch_ = false;
        pointer_ = e.position;
        break;
    case T::PointerDown:
        mouseSeen_ = true;
        primaryFromTouch_ = false;
        pointer_ = e.position;
        // A second down while held is no new press. Down and up within one frame set both flags
        // and leave the pointer not held, so a quick tap is still seen.
        if (!pointerHeld_) pointerPressed_ = true;
        pointerHeld_ = true;
        break;
    case T::PointerUp:
        mouseSeen_ = true;
        primaryFromTouch_ = false;
        pointer_ = e.position;
        if (pointerHeld_) pointerReleased_ = true;
        pointerHeld_ = false;
        break;
    case T::Wheel:
        wheel_ += e.wheel;
        break;
    case T::KeyDown:
        if (!keyOk) break;
        // Key repeat sends further downs while the key is held; only the first counts as pressed.
        if (!keyHeld_[key]) keyPressed_[key] = true;
        keyHeld_[key] = true;
        break;
    case T::KeyUp:
        if (keyOk) keyHeld_[key] = false;
        break;
    case T::TouchDown: {
        auto it = find(e.fingerId);
        if (it == touches_.end()) {
            touches_.push_back({e.fingerId, e.position, {}, TouchPhase::Began});
        } else {  // a repeated id: the old touch ended unseen, this is a new one
            *it = {e.fingerId, e.position, {}, TouchPhase::Began};
        }
        // Without a mouse the first finger down is the primary pointer.
        if (!mouseSeen_ && !pointerHeld_) {
            primaryFromTouch_ = true;
            primaryFinger_ = e.fingerId;
            // Moving the frame's start as well keeps the delta at zero: a finger landing at (500,
            // 300) must not look like a jump from the pointer's last place.
            pointer_ = pointerAtFrameStart_ = e.position;
            pointerPressed_ = pointerHeld_ = true;
        }
        break;
    }
    case T::TouchMove: {
        auto it = find(e.fingerId);
        if (it == touches_.end() || it->phase == TouchPhase::Ended) break;
        // Moves within a frame add up: x going 10, 14, 20 gives a delta of 10.
        it->delta = it->delta + (e.position - it->position);
        it->position = e.position;
        // A touch that starts and moves in one frame stays Began, so its start is not missed.
        if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
        if (primaryFromTouch_ && primaryFinger_ == e.fingerId) pointer_ = e.position;
        break;
    }
    case T::TouchUp: {
        auto it = find(e.fingerId);
        if (it == touches_.end()) break;
        it->delta = it->delta + (e.position - it->position);
        it->position = e.position;
        // The lifted touch stays listed for the rest of this frame, until the next BeginFrame
        // removes it.
        it->phase = TouchPhase::Ended;
        if (primaryFromTouch_ && primaryFinger_ == e.fingerId) {
            pointer_ = e.position;
            if (pointerHeld_) pointerReleased_ = true;
            pointerHeld_ = false;
            primaryFromTouch_ = false;
        }
        break;
    }
    case T::Resize:
    case T::Quit:
        break;
    }
}

void InputState::EndFrame() { pointerDelta_ = pointer_ - pointerAtFrameStart_; }

}  // namespace platform
