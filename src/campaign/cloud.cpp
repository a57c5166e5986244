#include "campaign/cloud.h"

#include "platform/engine.h"

namespace campaign {

namespace {
constexpr float kEdgeMargin = 0.5f;  // a wrapped cloud keeps this far from the top and bottom
}

void Cloud::Start() { SetCloudStart(); }

void Cloud::SetCloudStart() {
    _mapRender = BG ? BG->GetComponent<platform::Sprite>() : nullptr;
    speed = engine().Rng().Range(MinSpeed, MaxSpeed);
    if (!_mapRender) return;
    const auto b = _mapRender->WorldBounds();
    BoundX = b.w;
    BoundY = b.h;
    const auto c = b.Center();
    MinX = c.x - BoundX / 2;
    MaxX = c.x + BoundX / 2;
    MinY = c.y - BoundY / 2;
    MaxY = c.y + BoundY / 2;
}

void Cloud::Update(float dt) {
    auto& go = gameObject();
    auto p = go.Position();
    p.x -= speed * dt;
    if (_mapRender && p.x < MinX) {
        float lo = MinY + kEdgeMargin, hi = MaxY - kEdgeMargin;
        // A backdrop lower than the two margins leaves only its middle.
        if (lo > hi) lo = hi = (MinY + MaxY) / 2;
        p = {MaxX, engine().Rng().Range(lo, hi), 0};
    }
    go.SetPosition(p);
}

}  // namespace campaign
