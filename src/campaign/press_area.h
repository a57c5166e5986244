#pragma once
// Finger-sized press areas: every button catches presses over at least kFingerPx reference pixels
// each way (48 dp on a 6.1-inch 2340x1080 phone, where a reference pixel is a screen pixel), through
// an invisible child around its art when the art is smaller. The art keeps its size.
#include "platform/scene.h"

namespace platform { class Button; }

namespace campaign {

inline constexpr float kFingerPx = 126;

// Adds the child "PressArea" to `button` when its art is smaller than kFingerPx either way.
void EnsurePressArea(platform::Button& button);

// Gives every button of the scene its press area, also buttons made later (menus filled at run time).
class PressAreas : public platform::Component {
public:
    void Update(float dt) override;

private:
    size_t _buttons = 0;
};

void AddPressAreas(platform::Scene& scene);

}  // namespace campaign
