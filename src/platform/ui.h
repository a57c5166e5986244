#pragma once
// User interface: elements laid out by anchors inside their parent's rectangle, like a
// rect transform. Sizes and positions are in reference pixels of a 1920x1080 canvas; the canvas
// scales them by min(screenW/1920, screenH/1080) so every aspect from 4:3 to 21:9 shows it whole.
//
// A Canvas on a root object makes the user interface below it. Screen canvases draw over the
// world; a world canvas is placed at its object's world position (income labels, army counts)
// and never catches presses.
#include <functional>
#include <string>
#include <vector>

#include "platform/scene.h"

namespace platform {

class UIElement;

class Canvas : public Component {
public:
    Canvas() { isCanvas_ = true; }
    // The first canvas on `o`, found without a cast.
    static Canvas* On(const GameObject& o) {
        for (auto& c : o.Components())
            if (c->IsCanvas()) return static_cast<Canvas*>(c.get());
        return nullptr;
    }
    enum class Mode { Screen, World } mode = Mode::Screen;
    int sortOrder = 0;                   // screen canvases draw in ascending order
    float worldUnitsPerPixel = 0.01f;    // World mode: size of one reference pixel in map units
    Vec2 referenceSize{1920, 1080};

private:
    friend class UISystem;
    friend class UIElement;
    Vec2 layoutScreen_{};  // screen size of the last Layout (0: ask the Engine)
    // The shown objects of this canvas's subtree in walking order, kept until the scene changes
    // shape (an object or component added or destroyed, shown, hidden or moved to another
    // parent), so a frame's walk reads a flat list instead of every object's children and
    // components. What is worked out from the elements' fields is worked out every frame.
    struct Node {
        const GameObject* object;
        const UIElement* rect;  // the object's first element (its rect transform), or nullptr
        const Canvas* canvas;   // a canvas on the object (the root's own, or a nested one)
        int32_t parent;         // index of the parent's node, -1 for the root
        uint32_t first, count;  // its elements in `elements_`
    };
    mutable std::vector<Node> nodes_;
    mutable std::vector<UIElement*> elements_;
    mutable const Scene* nodesScene_ = nullptr;
    mutable uint64_t nodesGeneration_ = 0;
    const std::vector<Node>& Nodes() const;
};

// The object's localScale (x, y) scales an element and everything below it about its pivot
// (a pulse, a growing flag), hit area included.
class UIElement : public Component {
public:
    UIElement() { uiElement_ = true; }
    // What the draw list makes of it (the class it is, or derives from), set by the constructors.
    enum class DrawKind : uint8_t { None, Label, Image, Slider };
    DrawKind GetDrawKind() const { return drawKind_; }

    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};  // 0..1 of the parent rect, (0,0) top-left
    Vec2 pivot{0.5f, 0.5f};                              // 0..1 of own rect, (0,0) top-left
    Vec2 anchoredPosition{};                             // reference px from the anchor point
    Vec2 sizeDelta{100, 100};                            // reference px added to the anchor span
    bool raycastTarget = false;                          // catches presses (buttons, panels)

    // Laid-out rectangle in screen pixels (Screen mode), or in map units (World mode, y up).
    // The first UIElement of an object is its rect transform: every element on the object
    // shares that rectangle (an Image and a Button on one object cover the same area).
    Rect ScreenRect() const;
    // Screen canvases: reference pixels to screen pixels (min(W/1920, H/1080)); world: map units.
    float CanvasScale() const;
    // Anchors stretched over the whole parent.
    void Stretch() { anchorMin = {0, 0}; anchorMax = {1, 1}; sizeDelta = {0, 0}; }
    // The nearest canvas on this object or above; remembered until the scene changes shape.
    Canvas* GetCanvas() const;

protected:
    DrawKind drawKind_ = DrawKind::None;

private:
    mutable Canvas* canvas_ = nullptr;
    mutable const Scene* canvasScene_ = nullptr;
    mutable uint64_t canvasGeneration_ = 0;
};

// Text. Supports "<color=#rrggbb[aa]>...</color>" runs.
class Label : public UIElement {
public:
    Label() { drawKind_ = DrawKind::Label; }
    std::string text;
    float fontSize = 36;   // reference px
    Color color{1, 1, 1, 1};
    int align = 0;         // -1 left, 0 centre, 1 right
    bool bold = false;
    // The text without colour markup, as a reader sees it.
    std::string PlainText() const;
};

class Image : public UIElement {
public:
    Image() { drawKind_ = DrawKind::Image; }
    std::string sprite;    // art name; empty = flat colour rectangle
    Color color{1, 1, 1, 1};
    float fillAmount = 1;  // share of the width drawn, from the left (a bar's fill)
};

class Button : public UIElement {
public:
    Button() { raycastTarget = true; }
    bool interactable = true;  // `enabled` (Component) false hides its effect too
    std::vector<std::function<void()>> onClick;
    // Runs the handlers when the button is enabled, interactable and shown.
    void Click();
};

class Slider : public UIElement {
public:
    Slider() { raycastTarget = true; drawKind_ = DrawKind::Slider; }
    float minValue = 0, maxValue = 1, value = 0;
    std::function<void(float)> onValueChanged;
    bool dragable = true;               // a press and drag sets the value (left = min, right = max)
    // A bar that only shows its value (morale, health, territory): never dragged, and a press
    // on it goes to whatever lies below, as if it were not there.
    bool displayOnly = false;
    // The flat fill grows from the right end instead of the left (a bar read from the right).
    bool fillFromRight = false;
    // When set, this image shows the value (its fillAmount follows Normalized() every frame)
    // instead of the slider's own flat fill.
    ObjectRef<Image> fillImage;
    Color trackColor{0.15f, 0.15f, 0.15f, 0.9f};
    Color fillColor{0.85f, 0.75f, 0.35f, 1};
    // The value's share of the track, 0..1.
    float Normalized() const;
    void SetValue(float v);  // clamps, calls onValueChanged when it changes
};

// Hit testing of screen canvases, used by the Engine for presses and by the game's
// "pointer over the user interface" tests.
class UISystem {
public:
    explicit UISystem(const Scene& scene) : scene_(scene) {}
    // Raycast targets under the screen point, topmost first.
    std::vector<UIElement*> RaycastAll(Vec2 screenPx) const;
    bool IsOverUI(Vec2 screenPx) const { return !RaycastAll(screenPx).empty(); }
    // Lays out every canvas for the screen size (the Engine calls it each frame).
    void Layout(Vec2 screenSize);
    // Visible elements of the screen canvases in drawing order (back to front).
    std::vector<UIElement*> ScreenElements() const;
    void ScreenElements(std::vector<UIElement*>& out) const;  // into `out`, reusing its storage
    // Visible elements of one canvas subtree in drawing order.
    static std::vector<UIElement*> ElementsOf(const Canvas& canvas);

    // An element with what ScreenRect, CanvasScale and GetCanvas return for it, worked out for a
    // whole subtree in one walk from the top (the draw list reads these every frame).
    struct Placed {
        UIElement* element;
        Rect rect;
        float scale;
        const Canvas* canvas;
    };
    // `pass` (see GameObject::PassPose): a world canvas's pose is read through the pass's poses.
    static void PlacedElementsOf(const Canvas& canvas, std::vector<Placed>& out, uint64_t pass = 0);  // appends
    void PlacedScreenElements(std::vector<Placed>& out) const;                       // replaces

private:
    const Scene& scene_;
};

}  // namespace platform
