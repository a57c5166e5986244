#pragma once
// A movement indicator: a textured line from an army to a province it can reach, with a marker
// at each end and a pattern that scrolls along it.
#include "platform/scene.h"
#include "platform/types.h"

namespace platform { class LineRenderer; }

namespace campaign {

class Line : public platform::Component {
public:
    platform::LineRenderer* LineRender = nullptr;  // also carries the scrolled texture offset
    platform::GameObject* CircleStart = nullptr;
    platform::GameObject* CircleEnd = nullptr;

    // Distance from the army's foot at which the line begins.
    static constexpr float kStartGap = 0.16f;
    // Texture units per second that the pattern scrolls.
    static constexpr float kScrollSpeed = 0.2f;

    void FixedUpdate(float dt) override;

    void Draw(platform::Vec2 ponitA, platform::Vec2 pointB, int colorInx = 0);
    static platform::Vec2 FindPoint(platform::Vec2 pA, platform::Vec2 pB);
    void Colorifer();
    void DestroySelf();

    bool IsScrolling() const { return _scrolling; }

private:
    bool _scrolling = false;
};

}  // namespace campaign
