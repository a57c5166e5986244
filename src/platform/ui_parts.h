#pragma once
// Small builders for scenes made in code: a named child at a local position, a world sprite and
// an interface image. Every scene builder of the game uses these rather than its own copy.
#include <string>

#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"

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

}  // namespace platform::parts
