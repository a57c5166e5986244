#pragma once
// Unit figures: the rigs of data/units/rigs.json built as scene objects. A figure is a tree of
// parts (legs, torso, arms, head, weapon hand; horse body, legs, head and croup for the mounted
// types); equipment parts are part selectors (platform::SpriteResolver) over the figure's
// platform::SpriteLibrary, the shield shows one picture of its list, the infantry has a mantle.
//
// A figure is built either in the world (sprites drawn by order, for the map and the battle) or
// on a screen canvas (images, for the recruitment menu and the parameter panels).
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render.h"
#include "platform/scene.h"
#include "platform/types.h"

namespace platform {
class Image;
}  // namespace platform

namespace tech {

// A manifest that cannot be used; the message starts with the file's name and names the entry.
class RigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RigPart {
    std::string name;
    std::string parent;        // "" for the root
    platform::Vec2 offset;     // joint relative to the parent's joint (root: to the foot point), y up
    platform::Vec2 pivot;      // the joint inside the picture, 0..1 from the bottom-left
    platform::Vec2 size;       // picture size at figure scale 1
    int order = 0;             // drawing order inside the figure
    std::string sprite;        // art shown at first
    std::string category;      // equipment category; empty for a plain part
    std::string label;         // variant shown at first
    std::map<std::string, std::string> labels;  // variant label -> art
    bool ownerColour = false;  // drawn in greys to take the owner's colour (shield, saddle cloth, ...)
};

struct Rig {
    int type = 0;              // 0 infantry, 1 archers, 2 cavalry, 3 lord
    std::string rig;           // art folder name below units/
    float height = 0;          // top of the tallest variant above the foot point
    std::vector<RigPart> parts;  // parents before their children
    std::string shieldPart;    // part that carries the shield's pictures; empty: no shield
    std::vector<std::string> shieldSprites;
    std::string mantle;        // the cloak part; empty: none

    const RigPart* Find(std::string_view name) const;
    // The selector part of a category, or null.
    const RigPart* Selector(std::string_view category) const;
};

struct RigManifest {
    std::vector<Rig> rigs;  // by unit type: rigs[t].type == t
    const Rig* ForType(int type) const;
};

// Parses a manifest. `file` names it in errors. With `artDir` set, every art name must be a file
// "<artDir>/<name>.svg".
RigManifest ParseRigManifest(const std::string& text, const std::string& file, const std::string& artDir = "");
RigManifest LoadRigManifest(const std::string& path, const std::string& artDir = "");

// The shield of a figure: shows entry i of its picture list.
class ShieldScrpt : public platform::Component {
public:
    std::vector<std::string> SpriteList;
    // The object's sprite becomes SpriteList[inx]; an index outside the list changes nothing.
    void SetSprite(int inx);
    int Current() const { return _current; }

private:
    int _current = 0;
};

enum class FigureSpace { World, Screen };

struct FigureOptions {
    FigureSpace space = FigureSpace::World;
    // World: map units per figure unit (the figure's root scale); the sprites' drawing orders are
    // baseOrder + the part's order.
    float scale = 1;
    int baseOrder = 0;
    // Screen: reference pixels per figure unit. The figure's rectangle is its own object's
    // (anchored by the caller); the foot point is the middle of its bottom edge.
    float pixelsPerUnit = 100;
};

// On the root of a built figure.
class UnitFigure : public platform::Component {
public:
    int IndexWarrior = 0;
    FigureSpace space = FigureSpace::World;
    int baseOrder = 0;
    std::vector<platform::SpriteResolver*> SpritesReslover;  // the selectors, in manifest order
    platform::GameObject* Shield = nullptr;
    platform::GameObject* Mantle = nullptr;

    platform::GameObject* Part(std::string_view name) const;
    // Drawing order of a part inside the figure (without baseOrder); -1 for an unknown part.
    int PartOrder(std::string_view name) const;
    // Sets the drawing order of the part that carries `sprite` (figure-relative, baseOrder added).
    void SetOrder(platform::Sprite& sprite, int order);
    // Screen figures: copies the parts' current pictures to their images and restacks them by
    // order. World figures need nothing. Update runs it every frame; dressing calls it at once.
    void Sync();
    void Update(float dt) override;
    // Every part: the owner's colour on the parts that carry it, white on the others, each times
    // `shade` (a spent army's grey).
    void Paint(platform::Color owner, platform::Color shade = platform::Color::White());
    platform::Color OwnerColour() const { return _owner; }
    // Screen figures: when set, Update paints the figure in the colour it gives (the human
    // player's, whose colour is settled after the figure is built).
    std::function<platform::Color()> OwnerColourSource;

    // Built parts in manifest order (objects and their sprites).
    struct Built {
        std::string name;
        platform::GameObject* object = nullptr;
        platform::Sprite* sprite = nullptr;
        platform::Image* image = nullptr;  // screen figures only
        bool ownerColour = false;
    };
    std::vector<Built> parts;

private:
    std::vector<int> _stacked;  // screen figures: the orders of the last restack
    platform::Color _owner = platform::Color::White();
};

// Builds the figure of `rig` as a new child "Figure_<rig>" of `parent`. In the world the child
// sits at the parent's position; on a screen it is a rectangle in the parent's rectangle
// (centred, as tall as the rig; re-anchor it through its first UIElement).
UnitFigure& BuildUnitFigure(platform::GameObject& parent, const Rig& rig, const FigureOptions& options = {});

}  // namespace tech
