#pragma once
// The game's interface palette and small builders for scenes made in code: a named child at a
// local position, a world sprite, an interface image, a label, a world canvas. Every scene
// builder and menu of the game uses these rather than its own copy.
#include <string>

#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"

// The colours the menus share. Text colours are chosen for at least 4.5:1 on the panels they sit on.
namespace platform::palette {

inline constexpr Color kInk{0.23f, 0.18f, 0.13f, 1};        // dark text on parchment
inline constexpr Color kDeepInk{0.1f, 0.08f, 0.06f, 1};     // small figures on parchment (thin strokes)
inline constexpr Color kParchment{0.94f, 0.89f, 0.77f, 1};  // parchment panels, light text on the field
inline constexpr Color kLightParchment{0.97f, 0.93f, 0.83f, 1};
inline constexpr Color kCream{0.97f, 0.94f, 0.86f, 1};      // light text on dark panels
inline constexpr Color kSea{0.11f, 0.2f, 0.27f, 1};
inline constexpr Color kGold{0.83f, 0.65f, 0.22f, 1};
// The warm dark veil behind a panel, and the cool one over the map, at a given opacity.
constexpr Color Veil(float alpha) { return {0.05f, 0.04f, 0.03f, alpha}; }
constexpr Color Dim(float alpha) { return {0.04f, 0.07f, 0.09f, alpha}; }

}  // namespace platform::palette

namespace platform::parts {

inline GameObject& Child(GameObject& parent, std::string name, Vec3 local = {}) {
    GameObject& o = parent.scene().CreateObject(std::move(name), &parent);
    o.localPosition = local;
    return o;
}

inline Sprite& AddSprite(GameObject& o, const std::string& art, Vec2 size, int order, Vec2 pivot = {0.5f, 0.5f}) {
    auto& s = o.AddComponent<Sprite>();
    s.sprite = art;
    s.size = size;
    s.order = order;
    s.pivot = pivot;
    return s;
}

inline Image& AddImage(GameObject& o, const std::string& art, Vec2 pos, Vec2 size, Color color = Color::White()) {
    auto& img = o.AddComponent<Image>();
    img.sprite = art;
    img.anchoredPosition = pos;
    img.sizeDelta = size;
    img.color = color;
    return img;
}

// A flat colour over the whole of its parent that takes every press meant for what lies under it:
// the veil behind a menu panel.
inline Image& AddVeil(GameObject& o, Color color) {
    auto& veil = o.AddComponent<Image>();
    veil.Stretch();
    veil.color = color;
    veil.raycastTarget = true;
    return veil;
}

// A canvas in the world at its object's position: one reference pixel is 0.01 map units.
inline Canvas& AddWorldCanvas(GameObject& o, Vec2 referenceSize, int sortOrder) {
    auto& canvas = o.AddComponent<Canvas>();
    canvas.mode = Canvas::Mode::World;
    canvas.referenceSize = referenceSize;
    canvas.worldUnitsPerPixel = 0.01f;
    canvas.sortOrder = sortOrder;
    return canvas;
}

// Bold text in `color`; with no size it fills its parent.
inline Label& AddLabel(GameObject& o, float fontSize, Color color, Vec2 pos = {}, Vec2 size = {}, int align = 0) {
    auto& l = o.AddComponent<Label>();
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

// A named child holding bold text (AddLabel) that reads `text`.
inline Label& AddText(GameObject& parent, std::string name, float fontSize, Color color, Vec2 pos, Vec2 size,
                      const std::string& text = {}) {
    auto& l = AddLabel(Child(parent, std::move(name)), fontSize, color, pos, size);
    l.text = text;
    return l;
}

}  // namespace platform::parts
