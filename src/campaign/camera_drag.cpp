/*
 * Turns touches, pointer drags and wheel motion into position and zoom of the map camera, and
 * clamps the position against the backdrop. Update handles a resized window first, then the pinch,
 * the drag and the wheel. Backdrop size and screen aspect are cached by ReadBounds and ReadScreen,
 * so Start or SetCameraStart has to run before the limits mean anything. The limits also depend on
 * the zoom, which is why a zoom step is followed by LevelOffCamera.
 */
#include "campaign/camera_drag.h"

#include <algorithm>

#include "campaign/army.h"
#include "platform/engine.h"

namespace campaign {

using platform::Touch;
using platform::TouchPhase;
using platform::Vec2;
using platform::Vec3;

namespace {
constexpr int kMaxPinchTouches = 4;
constexpr float kWheelStep = 0.15f;
// The pinch frame itself uses up one of these: 3 becomes 2 in the same Update, so two more frames
// pass without a drag.
constexpr int kFramesWithoutDragAfterPinch = 3;

bool BeganOrEnded(const Touch& t) {
    return t.phase == TouchPhase::Began || t.phase == TouchPhase::Ended ||
           t.phase == TouchPhase::Canceled;
}

// Centroid of the first touches and their mean distance from it.
void Spread(const std::vector<Touch>& touches, Vec2& center, float& meanDistance) {
    const int n = std::min(static_cast<int>(touches.size()), kMaxPinchTouches);
    center = {};
    meanDistance = 0;
    if (n == 0) return;
    for (int i = 0; i < n; ++i) center = center + touches[i].position;
    center = center / static_cast<float>(n);
    for (int i = 0; i < n; ++i) meanDistance += (touches[i].position - center).Length();
    meanDistance /= static_cast<float>(n);
}
}  // namespace

// With orthoSize 5 and a height of 1000 a pixel is 0.01 units; at speed 2 and dt 0.02, 10 pixels
// give 0.1 / 0.04 = 2.5, which MoveCamera multiplies back to 0.1 units.
Vec2 CameraDrag::PointerAxis(Vec2 deltaPx, float orthoSize, float screenHeight, float dt,
                             float cameraSpeed) {
    if (!(dt > 0) || !(screenHeight > 0) || cameraSpeed == 0) return {};
    const float unitsPerPixel = 2 * orthoSize / screenHeight;
    const float perAxisUnit = cameraSpeed * dt;
    // Screen y grows downwards, world y upwards: dragging down moves the view up.
    return {deltaPx.x * unitsPerPixel / perAxisUnit, -deltaPx.y * unitsPerPixel / perAxisUnit};
}

float CameraDrag::ClampView(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

void CameraDrag::ReadBounds() {
    if (!MapRender) return;
    const auto b = MapRender->WorldBounds();
    // These are extents, not edges. RecomputeLimits lays them around the backdrop's current
    // centre, so a backdrop of another size needs this read again.
    BoundX = b.w;
    BoundY = b.h;
}

void CameraDrag::ReadScreen() {
    const Vec2 s = engine().ScreenSize();
    _widthScreen = s.x;
    _heightScreen = s.y;
    CoofWH = s.y > 0 ? s.x / s.y : 1;
}

void CameraDrag::Start() {
    ReadBounds();
    ReadScreen();
}

void CameraDrag::SetCameraStart(int mapNum) {
    ReadBounds();
    ReadScreen();
    // Other map numbers leave the zoom-out limit as it was.
    if (mapNum == 0) MaxZoomWheel = 8.75f;
    else if (mapNum == 2) MaxZoomWheel = 10.65f;
}

void CameraDrag::SetCameraOnMyArmy() {
    if (!mycamera) return;
    for (Army* army : scene().FindObjectsOfType<Army>()) {
        if (army->PlayerOwn != 1) continue;
        auto& cam = mycamera->gameObject();
        const Vec3 p = army->gameObject().Position();
        cam.SetPosition({p.x, p.y, cam.Position().z});
        break;
    }
    LevelOffCamera();
}

bool CameraDrag::RecomputeLimits() {
    if (!mycamera || !MapRender) return false;
    const float s = mycamera->orthoSize;
    const Vec2 m = MapRender->WorldBounds().Center();
    // The limits apply to the camera's centre: a backdrop 40 wide around x = 0, seen with
    // half-height 5 and aspect 2, allows x from -10 to 10.
    minZoomX = m.x - BoundX / 2 + s * CoofWH;
    maxZoomX = m.x + BoundX / 2 - s * CoofWH;
    minZoomY = m.y - BoundY / 2 + s;
    maxZoomY = m.y + BoundY / 2 - s;
    return true;
}

void CameraDrag::LevelOffCamera() {
    if (!RecomputeLimits()) return;
    auto& cam = mycamera->gameObject();
    const Vec3 p = cam.Position();
    cam.SetPosition({ClampView(p.x, minZoomX, maxZoomX), ClampView(p.y, minZoomY, maxZoomY), p.z});
}

void CameraDrag::Recalculate() {
    Spread(engine().Input().Touches(), StartCenter, StartSummdistance);
}

void CameraDrag::ZoomCameraToch() {
    const auto& touches = engine().Input().Touches();
    if (touches.size() < 2 || !mycamera) return;
    const int n = std::min(static_cast<int>(touches.size()), kMaxPinchTouches);
    for (int i = 0; i < n; ++i) {
        // A finger landing or lifting makes the mean distance jump, so this frame sets a new
        // baseline instead of zooming.
        if (BeganOrEnded(touches[i])) {
            Recalculate();
            return;
        }
    }
    Vec2 c;
    float d = 0;
    Spread(touches, c, d);
    const float dt = engine().FrameDuration();
    // The baseline stays put during the pinch, so zooming goes on while the fingers are held
    // apart: 50 pixels over it at 0.03 and dt 0.02 takes 0.03 off orthoSize per frame. The inner
    // min keeps std::clamp's bounds in order.
    mycamera->orthoSize = std::clamp(
        mycamera->orthoSize - (d - StartSummdistance) * SpeedZoom * dt,
        std::min(MinZoomWheel, MaxZoomWheel), MaxZoomWheel);
    LevelOffCamera();
    FrameWait = kFramesWithoutDragAfterPinch;
}

void CameraDrag::MoveCamera() {
    const auto& input = engine().Input();
    if (input.TouchCount() > 1 || !RecomputeLimits()) return;
    // Movement before the button went down is not part of a drag.
    if (!input.PointerHeld() || input.PointerPressed()) return;
    const float dt = engine().FrameDuration();
    const Vec2 axis =
        PointerAxis(input.PointerDelta(), mycamera->orthoSize, _heightScreen, dt, CameraSpeed);
    auto& cam = mycamera->gameObject();
    const Vec3 p = cam.Position();
    // Subtracting moves the camera against the pointer, so the map goes with it.
    const float x = p.x - axis.x * CameraSpeed * dt;
    const float y = p.y - axis.y * CameraSpeed * dt;
    cam.SetPosition({ClampView(x, minZoomX, maxZoomX), ClampView(y, minZoomY, maxZoomY), p.z});
}

void CameraDrag::Update(float /*dt*/) {
    // The window can change size while playing; the limits follow it.
    const Vec2 s = engine().ScreenSize();
    if (s.x != _widthScreen || s.y != _heightScreen) {
        ReadScreen();
        LevelOffCamera();
    }
    // The pinch comes before the drag so that the FrameWait it sets already blocks the drag in
    // this frame.
    ZoomCameraToch();
    if (FrameWait <= 0) MoveCamera();
    else FrameWait -= 1;
    if (!mycamera) return;
    const float wheel = engine().Input().Wheel();
    if (wheel > 0 && mycamera->orthoSize > MinZoomWheel) {
        mycamera->orthoSize -= kWheelStep;
        LevelOffCamera();
    } else if (wheel < 0 && mycamera->orthoSize < MaxZoomWheel) {
        mycamera->orthoSize += kWheelStep;
        LevelOffCamera();
    }
}

}  // namespace campaign
