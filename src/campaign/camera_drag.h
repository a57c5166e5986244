#pragma once
// The map view: one-finger (or mouse) drag, pinch and wheel zoom, kept inside the map backdrop.
//
// Drag units: the pointer's pixel movement is turned into axis units so that
// `x -= axis * CameraSpeed * dt` moves the view by exactly the dragged distance in map units
// (one pixel = 2 * orthoSize / screen height map units), whatever the zoom, screen and frame
// rate: the map stays under the finger. See PointerAxis.
#include "platform/render.h"
#include "platform/scene.h"

namespace campaign {

class CameraDrag : public platform::Component {
public:
    platform::Camera* mycamera = nullptr;   // the map view
    float CameraSpeed = 2;
    platform::Sprite* MapRender = nullptr;  // backdrop whose bounds limit the view
    float BoundX = 0, BoundY = 0;
    float minZoomX = 0, maxZoomX = 0, minZoomY = 0, maxZoomY = 0;
    float _widthScreen = 0, _heightScreen = 0;
    float CoofWH = 1;
    float SpeedZoom = 0.03f;
    float MinZoomWheel = 3, MaxZoomWheel = 9.7f;
    platform::Vec2 StartCenter{};
    float StartSummdistance = 0;
    int FrameWait = 0;

    void Start() override;
    void Update(float dt) override;

    void SetCameraStart(int mapNum);
    void SetCameraOnMyArmy();
    void LevelOffCamera();
    void Recalculate();
    void ZoomCameraToch();
    void MoveCamera();

    // Axis units of a pointer movement of `deltaPx` screen pixels (y down) for a view of
    // half-height `orthoSize` on a screen `screenHeight` pixels high in a frame of `dt` seconds.
    // Zero when the frame, the screen or the speed is degenerate.
    static platform::Vec2 PointerAxis(platform::Vec2 deltaPx, float orthoSize, float screenHeight,
                                      float dt, float cameraSpeed);
    // lo when v < lo, else hi when v > hi, else v (a view wider than the map gets the lower limit).
    static float ClampView(float v, float lo, float hi);

private:
    void ReadBounds();
    bool RecomputeLimits();  // false without a camera or backdrop
    void ReadScreen();  // again whenever the window changes size
};

}  // namespace campaign
