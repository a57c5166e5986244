#pragma once
// A decorative cloud drifting right to left over the map backdrop, wrapping to the right edge at
// a random height.
#include "platform/render.h"
#include "platform/scene.h"

namespace campaign {

class Cloud : public platform::Component {
public:
    float MaxSpeed = 0.6f, MinSpeed = 0.2f;  // map units per second
    float speed = 0;
    platform::Sprite* _mapRender = nullptr;  // sprite of BG
    platform::GameObject* BG = nullptr;      // the backdrop that bounds the clouds
    float MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
    float BoundX = 0, BoundY = 0;

    void Start() override;
    void Update(float dt) override;
    // Reads the backdrop's bounds and draws a new speed (again after the map is chosen).
    void SetCloudStart();
};

}  // namespace campaign
