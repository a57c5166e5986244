#include "campaign/line.h"

#include "platform/engine.h"
#include "platform/render.h"

namespace campaign {

using platform::Vec2;

namespace {
// The army's position is the middle of its icon; the line starts at the icon's foot.
constexpr Vec2 kFootOffset{-0.05f, -0.4f};
constexpr float kStartDepth = -1.0f, kEndDepth = -1.1f, kEndMarkerDepth = -1.0f;
// Lines fade out of existence a short, slightly varied moment after they are dismissed.
constexpr float kDestroyDelayMin = 0.2f, kDestroyDelayMax = 0.25f;
}  // namespace

Vec2 Line::FindPoint(Vec2 pA, Vec2 pB) {
    const Vec2 d = pB - pA;
    const float len = d.Length();
    if (len <= 0) return pA;  // no direction to step in
    return pA + d * (kStartGap / len);
}

void Line::Draw(Vec2 ponitA, Vec2 pointB, int /*colorInx*/) {
    const Vec2 foot = ponitA + kFootOffset;
    if (LineRender) {
        LineRender->start = {FindPoint(foot, pointB), kStartDepth};
        LineRender->end = {pointB, kEndDepth};
    }
    if (CircleStart) CircleStart->SetPosition({foot.x, foot.y, 0});
    if (CircleEnd) CircleEnd->SetPosition({pointB.x, pointB.y, kEndMarkerDepth});
    Colorifer();
}

void Line::Colorifer() { _scrolling = true; }

void Line::FixedUpdate(float dt) {
    if (_scrolling && LineRender) LineRender->textureOffset.x -= kScrollSpeed * dt;
}

void Line::DestroySelf() {
    scene().Destroy(gameObject(), engine().Rng().Range(kDestroyDelayMin, kDestroyDelayMax));
}

}  // namespace campaign
