/*
 * Drives the map camera's dragging, pinching, wheel zoom and limits, and a drifting cloud, on a
 * headless screen, and compares the results with numbers worked out by hand. A test builds its
 * view first, then queues input events and steps frames; queued events take effect in the next
 * frame. The backdrop's size and centre, the screen's shape and the camera's half-height together
 * decide the limits, so the expected values follow from the arguments to `Build`. The check of the
 * static pointer function needs no view, and the cloud test adds its cloud to the same scene.
 */
#include <gtest/gtest.h>

#include <memory>

#include "campaign/camera_drag.h"
#include "campaign/cloud.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"

namespace {

using campaign::CameraDrag;
using campaign::Cloud;
using platform::InputEvent;
using platform::Vec2;

// Reports full progress and ends at once, leaving the scene empty for `Build` to fill. The
// co_return is what makes this function a coroutine.
platform::Co EmptyScene(platform::Scene&, float& progress) {
    progress = 1;
    co_return;
}

// A map backdrop, a camera over it and the drag component, on a headless screen.
class MapView : public ::testing::Test {
protected:
    // Can be called again within one test: it replaces the engine and resets all the pointers
    // below, so nothing taken from the earlier scene may be used after that. The backdrop is
    // centred on (2, 1), which puts its edges at 2 ± half its width and 1 ± half its height.
    void Build(Vec2 screen, Vec2 backdropSize, float orthoSize, uint64_t seed = 1) {
        auto b = std::make_unique<platform::HeadlessBackend>(screen, 1.0f / 60);
        backend = b.get();
        engine = std::make_unique<platform::Engine>(std::move(b), seed, "", "");
        engine->SetLogQuiet(true);
        engine->RegisterScene("t", EmptyScene);
        scene = &engine->LoadSceneNow("t");
        auto& bg = scene->CreateObject("Backdrop");
        bg.SetPosition({2, 1, 0});
        backdrop = &bg.AddComponent<platform::Sprite>();
        backdrop->size = backdropSize;
        auto& camObj = scene->CreateObject("Camera");
        camObj.SetPosition({2, 1, -10});
        camera = &camObj.AddComponent<platform::Camera>();
        camera->orthoSize = orthoSize;
        drag = &camObj.AddComponent<CameraDrag>();
        // The camera and backdrop must be set before the first frame, because the component's
        // start-up measures the backdrop there.
        drag->mycamera = camera;
        drag->MapRender = backdrop;
        drag->MinZoomWheel = 2;
        drag->MaxZoomWheel = 9;
        drag->SpeedZoom = 0.03f;
        engine->Frame();  // start-up
    }
    // Only queues the event. Several pushed before one Frame call arrive together in that frame,
    // in the order pushed.
    void Push(InputEvent::Type type, Vec2 pos = {}, int64_t finger = 0, float wheel = 0) {
        InputEvent e;
        e.type = type;
        e.position = pos;
        e.fingerId = finger;
        e.wheel = wheel;
        backend->Push(e);
    }
    Vec2 CamPos() const { return camera->gameObject().Position().xy(); }

    platform::HeadlessBackend* backend = nullptr;
    std::unique_ptr<platform::Engine> engine;
    platform::Scene* scene = nullptr;
    platform::Sprite* backdrop = nullptr;
    platform::Camera* camera = nullptr;
    CameraDrag* drag = nullptr;
};

TEST_F(MapView, ViewWiderThanTheMapClampsToTheLowerLimitUnlessAboveIt) {
    // Screen 2:1, half-height 4: the view is 16 wide, the map 10 (centre x 2, so limits 5 and -1).
    Build({1000, 500}, {10, 40}, 4);
    struct Case { float x, expected; };
    // With the view wider than the map the lower limit is 2 - 5 + 8 = 5 and the upper one 2 + 5 -
    // 8 = -1. The lower one is tested first: 4.9 is below 5 and goes to 5, while 5.5 is not, but
    // lies above -1 and goes there.
    for (Case c : {Case{-20, 5}, Case{2, 5}, Case{4.9f, 5}, Case{5.5f, -1}, Case{30, -1}}) {
        camera->gameObject().SetPosition({c.x, 1, -10});
        drag->LevelOffCamera();
        EXPECT_FLOAT_EQ(CamPos().x, c.expected) << "from x = " << c.x;
        EXPECT_FLOAT_EQ(camera->gameObject().Position().z, -10);  // depth kept
    }
    EXPECT_FLOAT_EQ(drag->minZoomX, 5);
    EXPECT_FLOAT_EQ(drag->maxZoomX, -1);
    // Vertically the map is 40 high and the view 8, so the limits keep their normal order, -15 and
    // 17.
    EXPECT_FLOAT_EQ(drag->minZoomY, 1 - 20 + 4);
    EXPECT_FLOAT_EQ(drag->maxZoomY, 1 + 20 - 4);
}

TEST_F(MapView, TheMapFollowsTheDragOneToOneAtAnyZoomScreenAndFrameRate) {
    struct Case { Vec2 screen; float ortho; float frameSeconds; Vec2 from, to; };
    const Case cases[] = {
        {{1280, 720}, 5, 1.0f / 60, {600, 300}, {700, 380}},
        {{1920, 1080}, 3, 1.0f / 30, {900, 500}, {650, 620}},
        {{720, 1280}, 8, 1.0f / 144, {300, 700}, {360, 500}},
    };
    for (const Case& c : cases) {
        // The 200 by 200 backdrop leaves the limits far away, so clamping can't disturb the drag.
        Build(c.screen, {200, 200}, c.ortho);
        backend->SetFrameSeconds(c.frameSeconds);
        Push(InputEvent::Type::PointerMove, {0, 0});
        engine->Frame();
        // Press somewhere else at once: moving there before the press is not a drag.
        Push(InputEvent::Type::PointerMove, c.from);
        Push(InputEvent::Type::PointerDown, c.from);
        engine->Frame();
        // One to one means that the world point under the pointer at the press is still under it
        // at the end. In the first case 10 units span 720 px, so dragging 100 px to the right
        // moves the camera about 1.39 units left.
        const Vec2 grabbed = camera->ScreenToWorld(c.from);
        // Seven partial moves, each in its own frame, so an error in a single step would add up.
        for (int i = 1; i <= 7; ++i) {
            Push(InputEvent::Type::PointerMove, c.from + (c.to - c.from) * (i / 7.0f));
            engine->Frame();
        }
        Push(InputEvent::Type::PointerUp, c.to);
        engine->Frame();
        const Vec2 under = camera->ScreenToWorld(c.to);
        EXPECT_NEAR(under.x, grabbed.x, 1e-3) << c.screen.x << "x" << c.screen.y;
        EXPECT_NEAR(under.y, grabbed.y, 1e-3) << c.screen.x << "x" << c.screen.y;
    }
}

// Each call sets one of the last three arguments to zero: the frame time, the screen height, then
// the final factor. The result has to be an exact zero vector, not infinity or NaN, which would
// ruin the camera's position.
TEST_F(MapView, PointerAxisIsZeroForDegenerateFrames) {
    EXPECT_EQ(CameraDrag::PointerAxis({10, 10}, 5, 720, 0, 2), Vec2{});
    EXPECT_EQ(CameraDrag::PointerAxis({10, 10}, 5, 0, 0.016f, 2), Vec2{});
    EXPECT_EQ(CameraDrag::PointerAxis({10, 10}, 5, 720, 0.016f, 0), Vec2{});
}

TEST_F(MapView, DragStaysOffForThePinchFrameAndTheTwoAfterIt) {
    Build({1000, 500}, {200, 200}, 5);
    Push(InputEvent::Type::PointerMove, {500, 250});
    Push(InputEvent::Type::PointerDown, {500, 250});
    Push(InputEvent::Type::TouchDown, {400, 250}, 1);
    Push(InputEvent::Type::TouchDown, {600, 250}, 2);
    engine->Frame();  // fingers begin: the pinch only records its start
    EXPECT_EQ(drag->FrameWait, 0);
    // The fingers at x = 400 and 600 have their centre at 500, and each is 100 px away from it.
    EXPECT_FLOAT_EQ(drag->StartSummdistance, 100);
    EXPECT_EQ(drag->StartCenter, (Vec2{500, 250}));
    engine->Frame();  // a pinch step (fingers still)
    EXPECT_EQ(drag->FrameWait, 2);
    Push(InputEvent::Type::TouchUp, {400, 250}, 1);
    Push(InputEvent::Type::TouchUp, {600, 250}, 2);
    Vec2 pointer{500, 250};
    // The pointer is still down from the start, so its 20 px moves would normally drag the map.
    // The wait of 2 uses up frames 1 and 2, and in frame 3 the camera moves left as the pointer
    // goes right.
    for (int frame = 1; frame <= 3; ++frame) {
        const Vec2 before = CamPos();
        pointer = pointer + Vec2{20, 0};
        Push(InputEvent::Type::PointerMove, pointer);
        engine->Frame();
        if (frame < 3) EXPECT_EQ(CamPos(), before) << "frame " << frame << " after the pinch step";
        else EXPECT_LT(CamPos().x, before.x) << "dragging is back on";
    }
}

TEST_F(MapView, StillFingersKeepTheZoomAndAThirdFingerRestartsThePinch) {
    Build({1000, 500}, {200, 200}, 5);
    Push(InputEvent::Type::TouchDown, {400, 250}, 1);
    Push(InputEvent::Type::TouchDown, {600, 250}, 2);
    // The spread equals the one recorded at the start, so however many frames pass there is
    // nothing to zoom by.
    for (int i = 0; i < 10; ++i) engine->Frame();
    EXPECT_FLOAT_EQ(camera->orthoSize, 5);

    // Spread apart: zooms in while they stay apart.
    Push(InputEvent::Type::TouchMove, {300, 250}, 1);
    Push(InputEvent::Type::TouchMove, {700, 250}, 2);
    engine->Frame();
    const float afterSpread = camera->orthoSize;
    // The fingers went from 100 to 200 px off the centre. That difference of 100, times the zoom
    // speed 0.03 and the frame's 1/60 s, takes 0.05 off the size: 5 becomes 4.95.
    EXPECT_NEAR(afterSpread, 5 - 100 * 0.03f / 60, 1e-5);
    engine->Frame();
    // The spread is compared with the pinch's start, not with the previous frame, so fingers held
    // apart keep on zooming.
    EXPECT_LT(camera->orthoSize, afterSpread);

    // A third finger: only the start is taken again, no zoom this frame.
    const float before = camera->orthoSize;
    Push(InputEvent::Type::TouchDown, {500, 550}, 3);
    engine->Frame();
    EXPECT_FLOAT_EQ(camera->orthoSize, before);
    // The new centre is the mean of all three fingers: (300 + 700 + 500) / 3 = 500 and (250 + 250
    // + 550) / 3 = 350.
    EXPECT_EQ(drag->StartCenter, (Vec2{500, 350}));
    engine->Frame();  // three still fingers at their new start spread
    EXPECT_FLOAT_EQ(camera->orthoSize, before);
}

TEST_F(MapView, WheelStepsWithoutClampingAndStopsBeyondTheLimits) {
    Build({1000, 500}, {200, 200}, 2.1f);
    Push(InputEvent::Type::Wheel, {}, 0, 1);
    engine->Frame();
    EXPECT_FLOAT_EQ(camera->orthoSize, 2.1f - 0.15f);  // one step past the smallest size
    Push(InputEvent::Type::Wheel, {}, 0, 1);
    engine->Frame();
    // At 1.95 the size is already below the minimum of 2, so another step the same way is ignored.
    EXPECT_FLOAT_EQ(camera->orthoSize, 2.1f - 0.15f);  // no further
    camera->orthoSize = 8.9f;
    Push(InputEvent::Type::Wheel, {}, 0, -2);
    engine->Frame();
    // A wheel value of -2 still gives a single step of 0.15, so only its sign counts. The result,
    // 9.05, lies past the maximum of 9 and blocks the next step.
    EXPECT_FLOAT_EQ(camera->orthoSize, 8.9f + 0.15f);
    Push(InputEvent::Type::Wheel, {}, 0, -1);
    engine->Frame();
    EXPECT_FLOAT_EQ(camera->orthoSize, 8.9f + 0.15f);
}

TEST_F(MapView, StartFitsTheMapAndAResizedWindowMovesTheLimits) {
    Build({1000, 500}, {30, 20}, 5);
    EXPECT_FLOAT_EQ(drag->BoundX, 30);
    EXPECT_FLOAT_EQ(drag->BoundY, 20);
    EXPECT_FLOAT_EQ(drag->CoofWH, 2);
    drag->SetCameraStart(1);
    // Has to be checked before the other maps, which overwrite the value `Build` set.
    EXPECT_FLOAT_EQ(drag->MaxZoomWheel, 9);  // map 1 keeps the scene's value
    drag->SetCameraStart(0);
    EXPECT_FLOAT_EQ(drag->MaxZoomWheel, 8.75f);
    drag->SetCameraStart(2);
    EXPECT_FLOAT_EQ(drag->MaxZoomWheel, 10.65f);

    drag->LevelOffCamera();
    // Centre plus half the backdrop minus half the view: the view is 5 high each way and twice as
    // wide, so 2 + 15 - 10 = 7.
    EXPECT_FLOAT_EQ(drag->maxZoomX, 2 + 15 - 10);
    Push(InputEvent::Type::Resize, {500, 500});
    engine->Frame();
    EXPECT_FLOAT_EQ(drag->_widthScreen, 500);
    EXPECT_FLOAT_EQ(drag->CoofWH, 1);
    // The square window halves the view's width, which moves the limit to 12. The resize alone
    // does this, without another call to LevelOffCamera.
    EXPECT_FLOAT_EQ(drag->maxZoomX, 2 + 15 - 5);
}

TEST_F(MapView, CloudDriftsLeftAndWrapsToTheRightEdgeInsideTheMargins) {
    Build({1000, 500}, {20, 3}, 5);  // backdrop x -8..12, y -0.5..2.5
    auto& cloudObj = scene->CreateObject("Cloud");
    cloudObj.SetPosition({0, 1, 0});
    auto& cloud = cloudObj.AddComponent<Cloud>();
    cloud.BG = &backdrop->gameObject();
    cloud.MinSpeed = 30;
    cloud.MaxSpeed = 60;
    engine->Frame();  // start-up
    EXPECT_GE(cloud.speed, 30);
    EXPECT_LE(cloud.speed, 60);
    EXPECT_FLOAT_EQ(cloud.MinX, -8);
    EXPECT_FLOAT_EQ(cloud.MaxX, 12);
    EXPECT_FLOAT_EQ(cloud.MinY, -0.5f);
    EXPECT_FLOAT_EQ(cloud.MaxY, 2.5f);
    float x = cloudObj.Position().x;
    int wraps = 0;
    for (int i = 0; i < 3000; ++i) {
        engine->Frame();
        const auto p = cloudObj.Position();
        // The cloud only drifts left, so a larger x can only be a wrap to the right edge. The new
        // height lies 0.5 inside the backdrop's edges, hence 0 to 2 rather than -0.5 to 2.5.
        if (p.x > x) {
            ++wraps;
            EXPECT_FLOAT_EQ(p.x, 12);
            EXPECT_GE(p.y, 0.0f);
            EXPECT_LE(p.y, 2.0f);
            EXPECT_FLOAT_EQ(p.z, 0);
        } else {
            // Speed is in units per second, so 30 to 60 gives 0.5 to 1 unit a frame.
            EXPECT_NEAR(x - p.x, cloud.speed / 60, 1e-4);
        }
        x = p.x;
    }
    // Even at the lowest speed, crossing 20 units takes about 40 frames, so 3000 frames hold over
    // 70 wraps.
    EXPECT_GT(wraps, 50);

    // A backdrop lower than both margins keeps the cloud on its middle line.
    backdrop->size = {20, 0.6f};
    cloud.SetCloudStart();
    // Only 0.01 short of the left edge, so the very next frame wraps it. With a height of 0.6 the
    // two margins of 0.5 leave no room, and y falls back to the backdrop's centre, 1.
    cloudObj.SetPosition({-7.99f, 0, 0});
    engine->Frame();
    EXPECT_FLOAT_EQ(cloudObj.Position().y, 1);
}

}  // namespace
