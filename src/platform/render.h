#pragma once
// Drawing components and the draw list that a backend presents.
// World space: y up, map units. Screen space: pixels, origin top-left, y down.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene.h"

namespace platform {

class Animator;

// The two looks every sprite has: its own art, or the art's outline only (a highlight).
enum class Look { Normal, Outline };

// A picture in the world. `sprite` names an art file below data/art without ".svg"
// ("army/icon_lord"); the backend rasterises it at the display's resolution.
class Sprite : public Component {
public:
    std::string sprite;
    Vec2 size{1, 1};          // drawn size in map units (before the object's world scale)
    Vec2 pivot{0.5f, 0.5f};   // 0..1 of size, measured from the bottom-left
    Color color{};            // tint, multiplied with the art
    Color emission{0, 0, 0, 1};  // added glow (black = none)
    int order = 0;            // drawing order; higher draws later (on top)
    Look look = Look::Normal;
    Vec2 textureOffset{};     // scrolls the art inside the quad (wraps), in texture units
    bool flipX = false;

    Rect WorldBounds() const;  // bounds in map units, scale applied
};

// Draws its object's subtree as one block: the sprites below sort among themselves by their
// `order`, and the block sorts among the rest of the world by the group's `order` (then creation),
// so the parts of two overlapping units never interleave. The nearest group above a sprite counts.
class SortingGroup : public Component {
public:
    int order = 0;
    SortingGroup* AsSortingGroup() override { return this; }
    // The block's sprites make one figure (a rig): a backend may draw them as one picture of the
    // whole pose, made once and reused by every figure in the same pose (DrawItem::pictureOf).
    bool onePicture = false;
    // The animator whose state the block's pose follows (an ancestor's, which outlives the
    // block): the pictures of figures in one state are looked through apart from the others.
    const Animator* poseAnimator = nullptr;

private:
    friend class Engine;
    mutable uint64_t drawStamp_ = 0;  // draw-list building: the frame it was last seen
    mutable uint32_t drawSlot_ = 0;
    mutable Vec2 drawOrigin_{};  // its object's world position, taken once a frame
    mutable uint64_t drawState_ = 0;  // its animation's state (DrawItem::pictureState)
};

// A textured two-point line.
class LineRenderer : public Component {
public:
    Vec3 start{}, end{};      // world positions (z is drawing depth: nearer = more negative)
    float width = 0.08f;
    std::string texture;      // art name, repeated along the line
    float tileLength = 0.3f;  // map units per repetition of the texture
    Color color{};
    Vec2 textureOffset{};     // scrolled by the game
    int order = 0;
};

// Orthographic view. The Engine uses the first enabled camera of the scene.
class Camera : public Component {
public:
    float orthoSize = 5;  // half-height of the view in map units
    Color background{0.1f, 0.12f, 0.16f, 1};

    Vec2 ScreenToWorld(Vec2 screenPx) const;
    Vec2 WorldToScreen(Vec2 world) const;
    Rect ViewRect() const;  // visible world rectangle
};

// Sprite rig support: a library maps (category, label) to art; a resolver on a part of the rig
// shows its category's sprite for a label on the Sprite of its own object.
class SpriteLibrary : public Component {
public:
    std::map<std::pair<std::string, std::string>, std::string> entries;  // (category,label) -> art
    const std::string* Lookup(const std::string& category, const std::string& label) const;
};

class SpriteResolver : public Component {
public:
    std::string category, label;
    SpriteLibrary* library = nullptr;  // found among the ancestors at Awake when left empty
    // Shows the sprite of (category, label); false (and nothing changes) when the library has none.
    bool SetCategoryAndLabel(const std::string& category, const std::string& label);
    void Awake() override;
};

// What a backend draws for one frame, already sorted back to front. (The draw list reuses last
// frame's items and sets every field itself on its busy paths: a new field is set there too.)
struct DrawItem {
    enum class Kind { Sprite, Line, Text, Rect } kind = Kind::Sprite;
    bool screenSpace = false;  // true: positions in screen pixels (user interface)
    std::string asset;         // art name (Sprite, Line) or text (Text, with its
                               // "<color=#rrggbbaa>..</color>" markup left in for the backend)
    Vec2 pos{};                // Sprite/Rect/Text: bottom-left (world) or top-left (screen) corner
    Vec2 size{};               // drawn size in the same space
    Vec2 end{};                // Line: second point (pos is the first); size.x = width
    float rotation = 0;        // degrees, about the pivot
    Vec2 pivot{0.5f, 0.5f};
    Color color{};
    Color emission{0, 0, 0, 1};
    Look look = Look::Normal;
    Vec2 textureOffset{};
    float tileLength = 0;      // Line
    bool flipX = false;
    float fontSize = 0;        // Text: height in the item's space (pixels; map units in the world)
    int align = 0;             // Text: -1 left, 0 centre, 1 right
    bool bold = false;
    Rect clip{};               // screen-space clip rectangle when w > 0
    uint64_t objectId = 0;     // GameObject::Id() of the object that drew it (tests, tools)
    int order = 0;             // its drawing order (Sprite/LineRenderer order, a canvas's sortOrder)
    // Sprites of a SortingGroup with onePicture: the group object's id (the items of one block
    // follow one another) and its world position, which the parts' placement is measured from.
    uint64_t pictureOf = 0;
    Vec2 pictureOrigin{};
    // The state of the animation it is in (a number for it), 0 when its group has no poseAnimator.
    uint64_t pictureState = 0;
};

struct DrawList {
    Color clear{};
    Vec2 cameraCenter{};
    float cameraOrthoSize = 5;
    std::vector<DrawItem> items;  // back to front
};

}  // namespace platform
