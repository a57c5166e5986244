/*
 * Converts between screen pixels and map units, works out world rectangles, and resolves rig
 * labels to art names. Each camera call takes a fresh View of position, screen size and scale, so
 * a resized screen or moved camera counts at once. A resolver finds its library at Awake and
 * writes the art name into the Sprite beside it.
 */
#include "platform/render.h"

#include <cmath>


namespace platform {

Rect Sprite::WorldBounds() const {
    Vec3 p = gameObject().Position(), s = gameObject().WorldScale();
    float w = size.x * std::fabs(s.x), h = size.y * std::fabs(s.y);
    return {p.x - pivot.x * w, p.y - pivot.y * h, w, h};
}

namespace {
struct View {
    Vec2 center, screen;
    float unitsPerPixel;
};
View ViewOf(const Camera& cam) {
    Vec2 screen = cam.host().ScreenSize();
    if (screen.x <= 0 || screen.y <= 0) screen = {1, 1};
    return {cam.gameObject().Position().xy(), screen, 2 * cam.orthoSize / screen.y};
}
}  // namespace

Vec2 Camera::ScreenToWorld(Vec2 px) const {
    View v = ViewOf(*this);
    return {v.center.x + (px.x - v.screen.x / 2) * v.unitsPerPixel,
            v.center.y - (px.y - v.screen.y / 2) * v.unitsPerPixel};
}

Vec2 Camera::WorldToScreen(Vec2 w) const {
    View v = ViewOf(*this);
    // An orthoSize of 0 makes the scale zero; the screen centre is returned instead of dividing by
    // it.
    if (v.unitsPerPixel == 0) return v.screen / 2;
    return {v.screen.x / 2 + (w.x - v.center.x) / v.unitsPerPixel,
            v.screen.y / 2 - (w.y - v.center.y) / v.unitsPerPixel};
}

Rect Camera::ViewRect() const {
    View v = ViewOf(*this);
    float halfH = orthoSize, halfW = orthoSize * v.screen.x / v.screen.y;
    return {v.center.x - halfW, v.center.y - halfH, 2 * halfW, 2 * halfH};
}

const std::string* SpriteLibrary::Lookup(const std::string& category, const std::string& label) const {
    auto it = entries.find({category, label});
    return it == entries.end() ? nullptr : &it->second;
}

bool SpriteResolver::SetCategoryAndLabel(const std::string& cat, const std::string& lab) {
    if (!library) return false;
    const std::string* art = library->Lookup(cat, lab);
    if (!art) return false;
    category = cat;
    label = lab;
    if (auto* s = gameObject().GetComponent<Sprite>()) s->sprite = *art;
    return true;
}

void SpriteResolver::Awake() {
    if (!library)
        for (GameObject* o = &gameObject(); o && !library; o = o->Parent()) library = o->GetComponent<SpriteLibrary>();
    if (!category.empty() && !label.empty()) SetCategoryAndLabel(category, label);
}

}  // namespace platform
