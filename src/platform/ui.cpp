/*
 * Works out where interface elements land, in screen pixels or map units, and from that the
 * drawing order and the elements under a point. A rectangle is first laid out in the canvas's
 * reference pixels, going down from the canvas object through each parent, and then scaled by that
 * canvas's one factor. Single queries climb the parents anew, while the whole-subtree walk reads a
 * flat node list kept on the canvas and carries placements down. Both paths must give the same
 * numbers, so a layout change has to reach both. Remembered canvases and nodes hold only for the
 * scene and generation they were stored with.
 */
#include "platform/ui.h"

#include <algorithm>
#include <cmath>


namespace platform {

namespace {
// Takes the first element even when it is disabled, so switching an element off does not move the
// others on its object.
const UIElement* RectSource(const GameObject& o) {
    for (auto& c : o.Components())
        if (c->IsUIElement()) return static_cast<const UIElement*>(c.get());
    return nullptr;
}

struct CanvasFrame {
    Vec2 refSize;  // the canvas rectangle in reference pixels
    float scale;   // reference px -> screen px (Screen) or map units (World)
};

// Screen mode fits the reference inside the screen and widens the looser axis: 1600x1200 against
// 1920x1080 gives scale 0.833 and a 1920x1440 rectangle. World mode ignores the screen and takes
// the larger of the object's x and y scales.
CanvasFrame FrameOf(const Canvas& c, Vec2 screen) {
    Vec2 ref{c.referenceSize.x > 0 ? c.referenceSize.x : 1920, c.referenceSize.y > 0 ? c.referenceSize.y : 1080};
    if (c.mode == Canvas::Mode::World) {
        Vec3 s = c.gameObject().WorldScale();
        return {ref, c.worldUnitsPerPixel * std::max(std::fabs(s.x), std::fabs(s.y))};
    }
    // With no screen size yet, scale 1 avoids a division by a zero scale below.
    if (screen.x <= 0 || screen.y <= 0) return {ref, 1};
    float s = std::min(screen.x / ref.x, screen.y / ref.y);
    return {{screen.x / s, screen.y / s}, s};
}

// An element's rectangle in its own layout space and the map from that space to the canvas's
// reference pixels (origin top-left, y down): final = offset + scale * rect. An object's scale
// acts about its pivot and on everything below it.
struct Placement {
    Rect rect;
    Vec2 offset{0, 0}, scale{1, 1};
    Rect Final() const {
        Rect r{offset.x + scale.x * rect.x, offset.y + scale.y * rect.y, scale.x * rect.w, scale.y * rect.h};
        // A negative scale mirrors the rectangle; moving the origin keeps sizes positive: x 100, w
        // -50 becomes x 50, w 50.
        if (r.w < 0) { r.x += r.w; r.w = -r.w; }
        if (r.h < 0) { r.y += r.h; r.h = -r.h; }
        return r;
    }
};

// The placement of `o` (whose first element is `e`) given its parent's.
Placement Apply(const Placement& parent, const GameObject& o, const UIElement& el) {
    const UIElement* e = &el;
    const Rect& p = parent.rect;
    Vec2 aMin{p.x + e->anchorMin.x * p.w, p.y + e->anchorMin.y * p.h};
    Vec2 aMax{p.x + e->anchorMax.x * p.w, p.y + e->anchorMax.y * p.h};
    // The size is the anchor span plus sizeDelta. With both anchors at 0.5 the span is zero and
    // sizeDelta is the whole size; with stretched anchors a negative sizeDelta insets the element.
    float w = aMax.x - aMin.x + e->sizeDelta.x, h = aMax.y - aMin.y + e->sizeDelta.y;
    // The pivot also picks the point within the anchor span that anchoredPosition counts from. In
    // a parent 200 wide at x 0, with anchors and pivot 0.5, position 10 and size 100, the pivot
    // lands at 110 and the left edge at 60.
    Vec2 ref{aMin.x + (aMax.x - aMin.x) * e->pivot.x, aMin.y + (aMax.y - aMin.y) * e->pivot.y};
    Vec2 piv = ref + e->anchoredPosition;
    Placement out{{piv.x - e->pivot.x * w, piv.y - e->pivot.y * h, w, h}, parent.offset, parent.scale};
    Vec2 k{o.localScale.x, o.localScale.y};
    // The rectangle itself stays unscaled so children lay out against plain sizes; scale gathers
    // only in the map. With pivot 110 and k 2 the offset is -110, so edges 60 and 160 go to 10 and
    // 210 and the pivot stays put.
    if (k.x != 1 || k.y != 1) {
        // x -> piv + k (x - piv) inside the parent's space, then the parent's own map.
        Vec2 a{piv.x * (1 - k.x), piv.y * (1 - k.y)};
        out.offset = {parent.offset.x + parent.scale.x * a.x, parent.offset.y + parent.scale.y * a.y};
        out.scale = {parent.scale.x * k.x, parent.scale.y * k.y};
    }
    return out;
}

// The canvas object, or a root when there is no canvas, fills the whole reference rectangle
// whatever its own anchors or localScale say. An object without elements hands its parent's
// placement on unchanged, so its localScale has no effect either.
Placement Place(const GameObject& o, const GameObject* canvasObject, Vec2 canvasRef) {
    if (&o == canvasObject || !o.Parent()) return {{0, 0, canvasRef.x, canvasRef.y}};
    Placement parent = Place(*o.Parent(), canvasObject, canvasRef);
    const UIElement* e = RectSource(o);
    return e ? Apply(parent, o, *e) : parent;
}

Rect RefRect(const GameObject& o, const GameObject* canvasObject, Vec2 canvasRef) {
    return Place(o, canvasObject, canvasRef).Final();
}

bool Shown(const Component* c) { return c->enabled && !c->gameObject().IsDestroyed() && c->gameObject().ActiveInHierarchy(); }

void Collect(const GameObject& o, std::vector<UIElement*>& out) {
    // ActiveSelf is enough because the walk comes from above: callers check the top object with
    // Shown, and an inactive parent ends the descent here.
    if (o.IsDestroyed() || !o.ActiveSelf()) return;
    for (auto& c : o.Components())
        if (c->IsUIElement() && c->enabled) out.push_back(static_cast<UIElement*>(c.get()));
    // Children come after their parent's elements, which makes the list back to front. A disabled
    // element drops out alone; its object's children are still visited.
    for (auto* ch : o.Children()) Collect(*ch, out);
}

// Canvases below another one are already reached by the outer canvas's walk, so listing them
// separately would yield their elements twice. The outer canvas counts even when disabled.
bool HasCanvasAbove(const GameObject& o) {
    for (auto* p = o.Parent(); p; p = p->Parent())
        if (Canvas::On(*p)) return true;
    return false;
}
}  // namespace

Canvas* UIElement::GetCanvas() const {
    // Adding a component, re-parenting, showing, hiding or destroying anything bumps the
    // generation, so a remembered canvas is the one a walk would find.
    const Scene& s = gameObject().scene();
    // A null result is remembered too, so an element without a canvas does not climb again until
    // the generation changes.
    if (canvasScene_ == &s && canvasGeneration_ == s.Generation()) return canvas_;
    canvas_ = nullptr;
    for (const GameObject* o = &gameObject(); o && !canvas_; o = o->Parent()) canvas_ = Canvas::On(*o);
    canvasScene_ = &s;
    canvasGeneration_ = s.Generation();
    return canvas_;
}

float UIElement::CanvasScale() const {
    const Canvas* c = GetCanvas();
    if (!c) return 1;
    Vec2 screen = c->layoutScreen_.x > 0 ? c->layoutScreen_ : host().ScreenSize();
    return FrameOf(*c, screen).scale;
}

Rect UIElement::ScreenRect() const {
    const Canvas* c = GetCanvas();
    Vec2 screen = c && c->layoutScreen_.x > 0 ? c->layoutScreen_ : host().ScreenSize();
    if (!c) {
        return RefRect(gameObject(), nullptr, screen);  // no canvas: plain screen pixels
    }
    CanvasFrame f = FrameOf(*c, screen);
    Rect r = RefRect(gameObject(), &c->gameObject(), f.refSize);
    if (c->mode == Canvas::Mode::Screen) return {r.x * f.scale, r.y * f.scale, r.w * f.scale, r.h * f.scale};
    // World: the canvas object's position is the centre of its rectangle; y up.
    Vec2 centre = c->gameObject().Position().xy();
    // The lower edge, r.y + r.h, becomes the smallest y once the axis flips. With a 1920x1080
    // reference, scale 0.01 and centre (5, 5), a rectangle at (960, 540) sized 100x50 gives x 5, y
    // 4.5, w 1, h 0.5.
    return {centre.x + (r.x - f.refSize.x / 2) * f.scale, centre.y + (f.refSize.y / 2 - (r.y + r.h)) * f.scale,
            r.w * f.scale, r.h * f.scale};
}

std::string Label::PlainText() const {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 7, "<color=") == 0) {
            size_t close = text.find('>', i);
            // A tag that is never closed by '>' stays in the output as ordinary text.
            if (close != std::string::npos) { i = close + 1; continue; }
        }
        if (text.compare(i, 8, "</color>") == 0) { i += 8; continue; }
        out += text[i++];
    }
    return out;
}

void Button::Click() {
    // Tested once, before the first handler; the remaining handlers still run if one of them
    // disables or hides the button.
    if (!interactable || !Shown(this)) return;
    auto handlers = onClick;  // a handler may destroy the button or edit the list
    for (auto& h : handlers)
        if (h) h();
}

float Slider::Normalized() const {
    // An empty range would divide by zero. A reversed range works: min 10, max 0, value 7.5 gives
    // 0.25.
    if (maxValue == minValue) return 0;
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetValue(float v) {
    // std::clamp needs its bounds in order, and minValue may be the larger one.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    // Returning on an unchanged value also lets a handler set the same value again without calling
    // itself forever.
    if (v == value) return;
    value = v;
    if (onValueChanged) onValueChanged(v);
}

std::vector<UIElement*> UISystem::ElementsOf(const Canvas& canvas) {
    std::vector<UIElement*> out;
    if (!Shown(&canvas)) return out;
    Collect(canvas.gameObject(), out);
    return out;
}

std::vector<UIElement*> UISystem::ScreenElements() const {
    std::vector<UIElement*> out;
    ScreenElements(out);
    return out;
}

void UISystem::ScreenElements(std::vector<UIElement*>& out) const {
    out.clear();
    std::vector<Canvas*> canvases;
    scene_.ForEachObjectOfType<Canvas>([&](Canvas* c) {
        if (c->enabled && c->mode == Canvas::Mode::Screen && !HasCanvasAbove(c->gameObject())) canvases.push_back(c);
    });
    // Stable, so canvases with equal sortOrder keep the order in which the scene visited them.
    std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    for (auto* c : canvases)
        if (Shown(c)) Collect(c->gameObject(), out);
}

// Rebuilds in place when the scene or generation differs, so a reference from an earlier call then
// shows the new list. Disabled elements are kept in it; PlacedElementsOf tests the flag at each
// read.
const std::vector<Canvas::Node>& Canvas::Nodes() const {
    const Scene& s = scene();
    if (nodesScene_ == &s && nodesGeneration_ == s.Generation()) return nodes_;
    nodes_.clear();
    elements_.clear();
    // Collect's walk: an object that is destroyed or inactive hides its subtree.
    struct Walk {
        std::vector<Node>& nodes;
        std::vector<UIElement*>& elements;
        void Visit(const GameObject& o, int32_t parent) {
            if (o.IsDestroyed() || !o.ActiveSelf()) return;
            const auto here = static_cast<int32_t>(nodes.size());
            Node n{&o, RectSource(o), Canvas::On(o), parent, static_cast<uint32_t>(elements.size()), 0};
            for (auto& c : o.Components())
                if (c->IsUIElement()) elements.push_back(static_cast<UIElement*>(c.get()));
            // Counted before the children are visited, since their elements are appended to the
            // same vector; this keeps each node's elements one contiguous range.
            n.count = static_cast<uint32_t>(elements.size()) - n.first;
            // Pushed ahead of its children, so a parent's index is always lower than its child's,
            // which PlacedElementsOf relies on.
            nodes.push_back(n);
            for (auto* ch : o.Children()) Visit(*ch, here);
        }
    };
    Walk{nodes_, elements_}.Visit(gameObject(), -1);
    nodesScene_ = &s;
    nodesGeneration_ = s.Generation();
    return nodes_;
}

void UISystem::PlacedElementsOf(const Canvas& canvas, std::vector<Placed>& out, uint64_t pass) {
    if (!Shown(&canvas)) return;
    // The walk of Collect, carrying each object's placement down instead of working it out again
    // from the canvas for every element (the same arithmetic, so the same rectangles).
    struct Space {
        const Canvas* canvas;
        CanvasFrame frame;
        Vec2 centre;  // World: the canvas object's position
    };
    auto spaceOf = [pass](const Canvas& c) -> Space {
        Vec2 screen = c.layoutScreen_.x > 0 ? c.layoutScreen_ : c.host().ScreenSize();
        // The other branch repeats FrameOf's World arithmetic on the pass's pose, so a change to
        // FrameOf must be made there as well.
        if (pass == 0 || c.mode != Canvas::Mode::World) {
            CanvasFrame f = FrameOf(c, screen);
            Vec2 centre = c.mode == Canvas::Mode::World ? c.gameObject().Position().xy() : Vec2{};
            return {&c, f, centre};
        }
        const GameObject::Pose& pose = c.gameObject().PassPose(pass);  // FrameOf's and Position's numbers
        Vec2 ref{c.referenceSize.x > 0 ? c.referenceSize.x : 1920, c.referenceSize.y > 0 ? c.referenceSize.y : 1080};
        return {&c, {ref, c.worldUnitsPerPixel * std::max(std::fabs(pose.scale.x), std::fabs(pose.scale.y))},
                pose.position.xy()};
    };
    const std::vector<Canvas::Node>& nodes = canvas.Nodes();
    // Per node: its placement and the space it lies in (scratch kept between calls).
    struct Scratch {
        std::vector<Placement> placements;
        std::vector<Space> spaces;
        std::vector<uint32_t> spaceOfNode;
    };
    thread_local Scratch scratch;
    auto& [placements, spaces, spaceOfNode] = scratch;
    placements.resize(nodes.size());
    spaceOfNode.resize(nodes.size());
    // Only this one is filled by push_back and needs emptying; the other two are resized, and each
    // slot is written before it is read.
    spaces.clear();
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Canvas::Node& n = nodes[i];
        Placement& here = placements[i];
        // A nested canvas opens its own space and drops the placement gathered above it, just as
        // Place stops at the canvas object.
        if (n.canvas) {
            spaceOfNode[i] = static_cast<uint32_t>(spaces.size());
            spaces.push_back(spaceOf(*n.canvas));
            const Space& sp = spaces.back();
            here = {{0, 0, sp.frame.refSize.x, sp.frame.refSize.y}};
        } else if (n.parent < 0 || !n.object->Parent()) {
            spaceOfNode[i] = n.parent < 0 ? 0 : spaceOfNode[static_cast<size_t>(n.parent)];
            const Space& sp = spaces[spaceOfNode[i]];
            here = {{0, 0, sp.frame.refSize.x, sp.frame.refSize.y}};
        } else {
            // The parent's slot is already filled in this call, because nodes are listed parents
            // first.
            spaceOfNode[i] = spaceOfNode[static_cast<size_t>(n.parent)];
            const Placement& parent = placements[static_cast<size_t>(n.parent)];
            here = n.rect ? Apply(parent, *n.object, *n.rect) : parent;
        }
        bool placed = false;
        Rect screen{};
        const Space& space = spaces[spaceOfNode[i]];
        for (uint32_t k = n.first; k < n.first + n.count; ++k) {
            UIElement* e = canvas.elements_[k];
            if (!e->enabled) continue;
            // The output rectangle is worked out at the first enabled element and shared by the
            // rest of the object, so objects with nothing to show skip it.
            if (!placed) {
                placed = true;
                const Rect r = here.Final();
                const CanvasFrame& f = space.frame;
                if (space.canvas->mode == Canvas::Mode::Screen)
                    screen = {r.x * f.scale, r.y * f.scale, r.w * f.scale, r.h * f.scale};
                else
                    screen = {space.centre.x + (r.x - f.refSize.x / 2) * f.scale,
                              space.centre.y + (f.refSize.y / 2 - (r.y + r.h)) * f.scale, r.w * f.scale,
                              r.h * f.scale};
            }
            out.push_back({e, screen, space.frame.scale, space.canvas});
        }
    }
}

// Must choose and sort canvases as ScreenElements does, or presses and drawing would disagree on
// what lies on top.
void UISystem::PlacedScreenElements(std::vector<Placed>& out) const {
    out.clear();
    std::vector<Canvas*> canvases;
    scene_.ForEachObjectOfType<Canvas>([&](Canvas* c) {
        if (c->enabled && c->mode == Canvas::Mode::Screen && !HasCanvasAbove(c->gameObject())) canvases.push_back(c);
    });
    std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    for (auto* c : canvases) PlacedElementsOf(*c, out);
}

namespace {
// A press passes through a display-only bar and everything inside it.
bool InDisplayBar(const UIElement& e) {
    for (const GameObject* o = &e.gameObject(); o; o = o->Parent()) {
        if (auto* s = o->GetComponent<Slider>(); s && s->displayOnly) return true;
        // Checked after the slider test, so a bar on the canvas object itself still counts, but
        // one outside a nested canvas does not.
        if (Canvas::On(*o)) break;
    }
    return false;
}
}  // namespace

std::vector<UIElement*> UISystem::RaycastAll(Vec2 px) const {
    std::vector<UIElement*> out;
    // The screen elements with their rectangles from one walk (the same numbers ScreenRect gives).
    thread_local std::vector<Placed> all;
    PlacedScreenElements(all);
    // Walks the drawing order backwards, since what is drawn last lies on top. The climb through
    // the parents is tested last, only for targets that contain the point.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->element->raycastTarget && it->rect.Contains(px) && !InDisplayBar(*it->element))
            out.push_back(it->element);
    return out;
}

void UISystem::Layout(Vec2 screenSize) {
    // Only the size is stored here; rectangles are worked out from it when they are asked for.
    for (auto* c : scene_.FindObjectsOfType<Canvas>(true)) c->layoutScreen_ = screenSize;
}

}  // namespace platform
