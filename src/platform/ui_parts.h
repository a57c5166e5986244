#pragma once
// Small builders for scenes made in code: a named child at a local position, and an interface
// image. Every scene builder of the game uses these rather than its own copy.
#include <string>

#include "platform/scene.h"
#include "platform/ui.h"

namespace platform::parts {

inline GameObject& Child(GameObject& parent, std::string name, Vec3 local = {}) {
    GameObject& o = parent.scene().CreateObject(std::move(name), &parent);
    o.localPosition = local;
    return o;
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
