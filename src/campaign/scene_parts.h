#pragma once
// Small builders shared by the campaign scene and its templates: a named child, a sprite, an
// image, a label. Internal to src/campaign.
#include <string>

#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/ui_parts.h"

namespace campaign::parts {

using platform::parts::Child;

using platform::parts::AddSprite;
using platform::parts::AddImage;

// A canvas in the world at its object's position: one reference pixel is 0.01 map units.
inline platform::Canvas& AddWorldCanvas(platform::GameObject& o, platform::Vec2 referenceSize, int sortOrder) {
    auto& canvas = o.AddComponent<platform::Canvas>();
    canvas.mode = platform::Canvas::Mode::World;
    canvas.referenceSize = referenceSize;
    canvas.worldUnitsPerPixel = 0.01f;
    canvas.sortOrder = sortOrder;
    return canvas;
}

// Bold text in `color`; with no size it fills its parent.
inline platform::Label& AddLabel(platform::GameObject& o, float fontSize, platform::Color color,
                                 platform::Vec2 pos = {}, platform::Vec2 size = {}, int align = 0) {
    auto& l = o.AddComponent<platform::Label>();
    if (size.x == 0) {
        l.Stretch();
    } else {
        l.anchoredPosition = pos;
        l.sizeDelta = size;
    }
    l.fontSize = fontSize;
    l.align = align;
    l.color = color;
    l.bold = true;
    return l;
}

}  // namespace campaign::parts
