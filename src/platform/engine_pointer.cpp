// Routing of the primary pointer to the user interface and to colliders.
#include <algorithm>

#include "platform/engine.h"
#include "platform/engine_pending.h"

namespace platform {

namespace {
template <class Fn>
void SendToObject(Scene& scene, uint64_t id, Fn fn) {
    GameObject* o = scene.FindById(id);
    if (!o) return;
    std::vector<Component*> comps;
    for (auto& c : o->Components()) comps.push_back(c.get());
    for (auto* c : comps) {
        if (o->IsDestroyed()) return;  // a handler removed the object
        if (c->enabled) fn(*c);
    }
}

// The control a press on `hit` works: the element's own object or the nearest ancestor's
// (a label inside a button presses the button).
template <class T>
T* ControlAbove(UIElement* hit) {
    for (GameObject* o = &hit->gameObject(); o; o = o->Parent()) {
        if (auto* t = o->GetComponent<T>()) return t;
        if (Canvas::On(*o)) break;
    }
    return nullptr;
}

void DragSlider(Slider& s, Vec2 px) {
    Rect r = s.ScreenRect();
    if (r.w <= 0) return;
    float t = std::clamp((px.x - r.x) / r.w, 0.0f, 1.0f);
    s.SetValue(s.minValue + (s.maxValue - s.minValue) * t);
}
}  // namespace

void Engine::RoutePointer() {
    Pending& p = *pending_;
    Scene& scene = *scene_;
    const InputState& in = input_;
    Vec2 px = in.PointerPosition();
    bool pointerPresent = in.PointerHeld() || in.PointerReleased() || !in.Touches().empty() || in.MouseSeen();
    // Without a press or a pointer over the window nothing below reads what lies under it.
    std::vector<UIElement*> uiHits;
    if (in.PointerPressed() || pointerPresent) uiHits = UISystem(scene).RaycastAll(px);
    bool overUI = !uiHits.empty();

    // Buttons click on press (touch friendly: no lost taps when the finger slides a little).
    if (in.PointerPressed() && overUI) {
        if (auto* s = ControlAbove<Slider>(uiHits.front()); s && s->dragable && !s->displayOnly && s->enabled) {
            p.dragSlider = s->gameObject().Id();
            DragSlider(*s, px);
        } else if (auto* b = ControlAbove<Button>(uiHits.front())) {
            b->Click();
        }
    }
    if (p.dragSlider) {
        GameObject* o = scene.FindById(p.dragSlider);
        Slider* s = o ? o->GetComponent<Slider>() : nullptr;
        if (!s || !in.PointerHeld() || !o->ActiveInHierarchy()) {
            p.dragSlider = 0;
        } else if (!in.PointerPressed()) {
            DragSlider(*s, px);
        }
    }

    // Colliders: the topmost one under the pointer, unless the interface is in the way.
    uint64_t target = 0;
    if (!overUI && pointerPresent) {
        if (Camera* cam = MainCamera()) {
            if (Collider2D* c = Physics2D(scene).OverlapPoint(cam->ScreenToWorld(px))) target = c->gameObject().Id();
        }
    }
    if (target != p.hovered) {
        uint64_t old = p.hovered;
        p.hovered = target;
        SendToObject(scene, old, [](Component& c) { c.OnPointerExit(); });
        SendToObject(scene, target, [](Component& c) { c.OnPointerEnter(); });
    }
    if (in.PointerPressed() && target) SendToObject(scene, target, [](Component& c) { c.OnPointerDown(); });
}

}  // namespace platform
