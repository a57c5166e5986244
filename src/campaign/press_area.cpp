#include "campaign/press_area.h"

#include <algorithm>

#include "platform/ui.h"

namespace campaign {

void EnsurePressArea(platform::Button& button) {
    platform::GameObject& o = button.gameObject();
    if (o.Find("PressArea")) return;
    // The object's rectangle is its first element (the art the button sits on).
    const auto* rect0 = o.GetComponent<platform::UIElement>();
    if (!rect0) rect0 = &button;
    // A button stretched over its parent has no size of its own here; those are large anyway.
    if (!(rect0->anchorMin == rect0->anchorMax)) return;
    const platform::Vec2 art = rect0->sizeDelta;
    if (art.x >= kFingerPx && art.y >= kFingerPx) return;
    auto& area = o.scene().CreateObject("PressArea", &o);
    auto& rect = area.AddComponent<platform::UIElement>();
    rect.Stretch();
    rect.sizeDelta = {std::max(0.0f, kFingerPx - art.x), std::max(0.0f, kFingerPx - art.y)};
    rect.raycastTarget = true;  // a press on it goes to the button above it
}

void PressAreas::Update(float /*dt*/) {
    const auto buttons = scene().FindObjectsOfType<platform::Button>(true);
    if (buttons.size() == _buttons) return;
    _buttons = buttons.size();
    for (auto* b : buttons) EnsurePressArea(*b);
}

void AddPressAreas(platform::Scene& scene) {
    auto& o = scene.CreateObject("PressAreas");
    o.AddComponent<PressAreas>();
    for (auto* b : scene.FindObjectsOfType<platform::Button>(true)) EnsurePressArea(*b);
}

}  // namespace campaign
