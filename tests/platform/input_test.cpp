/*
 * Feeds made-up input events to InputState frame by frame and checks what it reports for touches,
 * pointer, keys and wheel. Each test keeps one state across its frames, so later checks build on
 * earlier events and the order of the frames matters. Presses, releases, deltas and wheel hold for
 * one frame, while held states and positions carry over.
 */
#include <gtest/gtest.h>

#include "platform/input.h"

namespace platform {
namespace {

using T = InputEvent::Type;
InputEvent Ev(T type, Vec2 pos = {}, int64_t finger = 0) {
    InputEvent e;
    e.type = type;
    e.position = pos;
    e.fingerId = finger;
    return e;
}

// Runs one frame in the order the state needs: BeginFrame opens it, the events are applied in the
// order given, and EndFrame closes it.
struct Folder {
    InputState in;
    void Frame(std::initializer_list<InputEvent> events) {
        in.BeginFrame();
        for (auto& e : events) in.Apply(e);
        in.EndFrame();
    }
};

TEST(Input, TouchPhasesAndFirstFingerDrivesPointer) {
    Folder f;
    f.Frame({Ev(T::TouchDown, {100, 100}, 7)});
    ASSERT_EQ(f.in.TouchCount(), 1);
    EXPECT_EQ(f.in.Touches()[0].phase, TouchPhase::Began);
    EXPECT_TRUE(f.in.PointerPressed());
    EXPECT_TRUE(f.in.PointerHeld());
    EXPECT_EQ(f.in.PointerPosition(), (Vec2{100, 100}));
    // A new touch has no earlier position, so the jump to (100, 100) doesn't count as movement.
    EXPECT_EQ(f.in.PointerDelta(), (Vec2{0, 0}));

    f.Frame({Ev(T::TouchDown, {500, 500}, 9)});
    ASSERT_EQ(f.in.TouchCount(), 2);
    EXPECT_EQ(f.in.Touches()[0].phase, TouchPhase::Stationary);
    EXPECT_EQ(f.in.Touches()[1].phase, TouchPhase::Began);
    EXPECT_FALSE(f.in.PointerPressed());
    EXPECT_EQ(f.in.PointerPosition(), (Vec2{100, 100}));  // the second finger does not steer

    f.Frame({Ev(T::TouchMove, {110, 90}, 7), Ev(T::TouchMove, {520, 500}, 9)});
    EXPECT_EQ(f.in.Touches()[0].phase, TouchPhase::Moved);
    // Movement since the last frame: 110 - 100 and 90 - 100.
    EXPECT_EQ(f.in.Touches()[0].delta, (Vec2{10, -10}));
    EXPECT_EQ(f.in.PointerDelta(), (Vec2{10, -10}));

    f.Frame({Ev(T::TouchUp, {110, 90}, 7)});
    // A lifted finger stays listed as Ended for this one frame, so that callers can see it go. The
    // next, empty frame drops it and finger 9 moves to index 0.
    EXPECT_EQ(f.in.Touches()[0].phase, TouchPhase::Ended);
    EXPECT_EQ(f.in.Touches()[1].phase, TouchPhase::Stationary);
    EXPECT_TRUE(f.in.PointerReleased());
    EXPECT_FALSE(f.in.PointerHeld());

    f.Frame({});
    ASSERT_EQ(f.in.TouchCount(), 1);
    EXPECT_EQ(f.in.Touches()[0].fingerId, 9);
    EXPECT_FALSE(f.in.PointerReleased());
}

TEST(Input, MouseKeysWheel) {
    Folder f;
    InputEvent space = Ev(T::KeyDown);
    space.key = Key::Space;
    InputEvent w1 = Ev(T::Wheel), w2 = Ev(T::Wheel);
    w1.wheel = 1;
    w2.wheel = 2;
    // Several events in one frame add up: the wheel gives 1 + 2 = 3, and the pointer delta runs
    // from the starting (0, 0) to the last position, (20, 10).
    f.Frame({Ev(T::PointerMove, {10, 10}), Ev(T::PointerDown, {20, 10}), space, w1, w2});
    EXPECT_TRUE(f.in.PointerPressed());
    EXPECT_EQ(f.in.PointerDelta(), (Vec2{20, 10}));
    EXPECT_TRUE(f.in.KeyPressed(Key::Space));
    EXPECT_FLOAT_EQ(f.in.Wheel(), 3);
    f.Frame({Ev(T::PointerMove, {25, 5})});
    EXPECT_FALSE(f.in.PointerPressed());
    EXPECT_TRUE(f.in.PointerHeld());
    // Pressed lasts only for the frame of the event, while held stays true because no KeyUp has
    // come.
    EXPECT_FALSE(f.in.KeyPressed(Key::Space));
    EXPECT_TRUE(f.in.KeyHeld(Key::Space));
    EXPECT_FLOAT_EQ(f.in.Wheel(), 0);
    // Measured from last frame's end position: 25 - 20 and 5 - 10.
    EXPECT_EQ(f.in.PointerDelta(), (Vec2{5, -5}));
    // With a mouse present, touches no longer move the primary pointer.
    f.Frame({Ev(T::PointerUp, {25, 5}), Ev(T::TouchDown, {900, 900}, 1)});
    EXPECT_TRUE(f.in.PointerReleased());
    EXPECT_EQ(f.in.PointerPosition(), (Vec2{25, 5}));
    InputEvent bad = Ev(T::KeyDown);
    bad.key = Key::Count;
    f.Frame({bad});  // ignored, no out-of-range write
}

}  // namespace
}  // namespace platform
