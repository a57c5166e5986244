#pragma once
// Input as the game sees it: one snapshot per frame, filled by the backend.
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace platform {

enum class Key : uint8_t {
    Space, Num1, Num2, Num3, Num4, Escape, F3, F11, Enter, Left, Right, Up, Down, Tab, Count
};

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int64_t fingerId = 0;
    Vec2 position{};  // screen pixels
    Vec2 delta{};     // pixels moved since last frame
    TouchPhase phase = TouchPhase::Began;
};

// Raw events that a backend pushes during a frame; the Engine folds them into InputState.
struct InputEvent {
    enum class Type : uint8_t {
        PointerMove, PointerDown, PointerUp, Wheel, KeyDown, KeyUp,
        TouchDown, TouchMove, TouchUp, Resize, Quit
    } type = Type::PointerMove;
    Vec2 position{};  // pixels (pointer and touches), or new size (Resize)
    float wheel = 0;  // notches, positive = away from the user (zoom in)
    Key key = Key::Count;
    int64_t fingerId = 0;
};

class InputState {
public:
    // Primary pointer: the mouse, or the first finger when there is no mouse.
    bool PointerPressed() const { return pointerPressed_; }   // went down this frame
    bool PointerReleased() const { return pointerReleased_; }
    bool PointerHeld() const { return pointerHeld_; }
    Vec2 PointerPosition() const { return pointer_; }         // pixels
    Vec2 PointerDelta() const { return pointerDelta_; }       // pixels moved this frame, y down
    float Wheel() const { return wheel_; }
    const std::vector<Touch>& Touches() const { return touches_; }
    int TouchCount() const { return static_cast<int>(touches_.size()); }
    bool KeyPressed(Key k) const { return keyPressed_[static_cast<int>(k)]; }
    bool KeyHeld(Key k) const { return keyHeld_[static_cast<int>(k)]; }
    // A mouse has sent events (then it, not the first finger, is the primary pointer).
    bool MouseSeen() const { return mouseSeen_; }

    // Folding of backend events; called by the Engine at the start of every frame.
    void BeginFrame();
    void Apply(const InputEvent& e);
    void EndFrame();  // settles phases (Began -> Stationary next frame, Ended removed)

private:
    bool pointerPressed_ = false, pointerReleased_ = false, pointerHeld_ = false;
    Vec2 pointer_{}, pointerDelta_{}, pointerAtFrameStart_{};
    float wheel_ = 0;
    std::vector<Touch> touches_;
    bool keyPressed_[static_cast<int>(Key::Count)] = {};
    bool keyHeld_[static_cast<int>(Key::Count)] = {};
    bool mouseSeen_ = false;
    bool primaryFromTouch_ = false;  // the primary pointer follows a finger
    int64_t primaryFinger_ = 0;
};

}  // namespace platform
