/*
 * Turns the loaded skill tree data into UI objects wired to one SkillManager. BuildTechScene
 * drives the work: it creates the controller, sizes a grid from the node cells, builds the
 * description panel and then the nodes, and only afterwards links prerequisites and draws their
 * lines. The nodes share one set of description labels, so that panel has to exist before them.
 * Clicks reach the controller, the node buttons and the menus through references captured by the
 * handlers. Art that is missing is replaced by stock sprites or a flat tint, so a partly drawn art
 * folder still gives a complete panel.
 */
#include "tech/tree_panel.h"

#include <algorithm>
#include <filesystem>

#include "platform/engine.h"
#include "platform/ui.h"
#include "platform/ui_parts.h"
#include "tech/equipment.h"
#include "tech/param_panels.h"
#include "tech/skill.h"
#include "tech/unit_figure.h"

namespace tech {
namespace {

using platform::parts::Child;

using platform::Color;
using platform::GameObject;
using platform::Vec2;

using platform::palette::kInk;
using platform::palette::kParchment;
using platform::palette::kGold;
constexpr Color kLineDim{0.45f, 0.4f, 0.33f, 0.85f};
constexpr Color kVeil{0.16f, 0.14f, 0.12f, 0.72f};
constexpr Color kShade = platform::palette::Veil(0.78f);
constexpr float kNodeSize = 92;
constexpr float kLineWidth = 6;
// Indexed by unit type, in the same order as SkillDef::types and TechData::units; the child names
// below follow that order too and must change with it.
const char* const kTypeIcons[kUnitTypeCount] = {"ui/icon_inf", "ui/icon_arc", "ui/icon_cav", "ui/icon_lord"};
const char* const kTypeChildNames[kUnitTypeCount] = {"Inf", "Arc", "Cav", "Lord"};
// Rows of a unit panel in display order. Row 3, the range, is the one that BuildDetailMenu's
// layout treats specially, so moving it means changing the row arithmetic there.
const char* const kLineNames[7] = {"Attack", "Attack speed", "Attacks/sec", "Range", "Defence", "Speed", "Health"};

// Art by role, with what stands in while a piece of art is not drawn yet.
class ArtPicker {
public:
    // The art map is held by reference, so a picker must not outlive the TechData it came from.
    // BuildTechScene keeps it as a local used only during the build.
    ArtPicker(const TreeArt& art, std::filesystem::path artDir) : art_(art), dir_(std::move(artDir)) {}

    // The fallback serves both a role absent from the map and a role whose file is missing. It is
    // returned unchecked, so callers pass stock art, or an empty name where they can do without a
    // sprite.
    std::string Get(const std::string& role, const std::string& fallback) const {
        auto it = art_.find(role);
        if (it == art_.end()) return fallback;
        return Exists(it->second) ? it->second : fallback;
    }
    // Without an art folder every name counts as present. With one, the error code overload makes
    // a failed file query read as "missing" instead of throwing in the middle of the build.
    bool Exists(const std::string& sprite) const {
        if (dir_.empty()) return true;
        std::error_code ec;
        return std::filesystem::is_regular_file(dir_ / (sprite + ".svg"), ec);
    }

private:
    const TreeArt& art_;
    std::filesystem::path dir_;
};

// An element anchored at a point of its parent (fractions, y down), of a fixed size in reference px.
template <class T>
T& At(GameObject& o, Vec2 anchor, Vec2 size, Vec2 offset = {}) {
    auto& e = o.AddComponent<T>();
    // With both anchors on one point the parent's size adds nothing, so sizeDelta is the element's
    // whole size.
    e.anchorMin = e.anchorMax = anchor;
    e.sizeDelta = size;
    e.anchoredPosition = offset;
    return e;
}

// An element spanning a part of its parent (fractions, y down).
template <class T>
T& Span(GameObject& o, Vec2 from, Vec2 to, Vec2 inset = {}) {
    auto& e = o.AddComponent<T>();
    e.anchorMin = from;
    e.anchorMax = to;
    // Between spread anchors sizeDelta is added to the anchored span, so the inset comes off once
    // per side: an inset of 10 gives -20, and a 92 px node holds a 72 px icon.
    e.sizeDelta = {-2 * inset.x, -2 * inset.y};
    return e;
}

platform::Label& Text(GameObject& o, float size, Color color, int align = 0, bool bold = true) {
    auto& l = o.AddComponent<platform::Label>();
    l.Stretch();
    l.fontSize = size;
    l.color = color;
    l.align = align;
    l.bold = bold;
    return l;
}

// Colours the segments of a prerequisite line after the prerequisite's state.
class PrereqLine : public platform::Component {
public:
    // Borrowed, not owned. Null leaves the line dim and keeps it out of the PrereqLines result.
    const Skill* from = nullptr;
    std::vector<platform::Image*> segments;
    // The state is polled each frame, so nothing has to notify the lines when a skill becomes
    // studied.
    void Update(float) override {
        Color c = from && from->IsUpgrade ? kGold : kLineDim;
        for (auto* s : segments) s->color = c;
    }
};

// Maps tree cells to fractions of the tree area, inside a small margin. The counts start at 1, so
// an empty tree cannot cause a division by zero.
struct Grid {
    Vec2 min{0.02f, 0.03f}, max{0.98f, 0.97f};
    int cols = 1, rows = 1;
    // Gives the centre of a cell. With 4 columns, column 1 lies at 0.02 + 0.96 * 1.5 / 4 = 0.38 of
    // the width.
    Vec2 Cell(std::pair<int, int> c) const {
        return {min.x + (max.x - min.x) * (c.first + 0.5f) / cols, min.y + (max.y - min.y) * (c.second + 0.5f) / rows};
    }
    // Distance from a cell's centre to its edge: 0.12 with 4 columns, so the border left of column
    // 1 is at 0.38 - 0.12 = 0.26.
    float HalfCellX() const { return (max.x - min.x) * 0.5f / cols; }
};

// Takes its end points in either order, since anchorMin has to hold the smaller coordinate on both
// axes. A horizontal or vertical segment has anchors of zero extent on one axis and gets its
// thickness from sizeDelta alone.
void Segment(GameObject& parent, PrereqLine& line, Vec2 a, Vec2 b) {
    GameObject& o = Child(parent, "Segment");
    auto& img = o.AddComponent<platform::Image>();
    img.anchorMin = {std::min(a.x, b.x), std::min(a.y, b.y)};
    img.anchorMax = {std::max(a.x, b.x), std::max(a.y, b.y)};
    // The segment spans a..b; the width added both ways gives it its thickness and closes the
    // corners where segments meet.
    img.sizeDelta = {kLineWidth, kLineWidth};
    img.color = kLineDim;
    line.segments.push_back(&img);
}

// From the prerequisite's cell to the node's: straight within a row, else along the gap before
// the node's column.
void BuildLine(GameObject& area, const Grid& g, const Skill& from, std::pair<int, int> fromCell,
               std::pair<int, int> toCell) {
    GameObject& o = Child(area, "Line_" + from.Id);
    auto& line = o.AddComponent<PrereqLine>();
    // The line keeps the address of the Skill component, so it relies on the node living as long
    // as the line does.
    line.from = &from;
    Vec2 a = g.Cell(fromCell), b = g.Cell(toCell);
    if (fromCell.second == toCell.second) {
        Segment(o, line, a, b);
        return;
    }
    // The bend runs along the left border of the target's column. From column 0, row 0 to column
    // 1, row 1 of a four column grid, the path goes right to x = 0.26, down to the target's row,
    // then right to 0.38, which keeps the vertical part clear of the nodes.
    float gapX = b.x - g.HalfCellX();
    // A target in the same or an earlier column has no gap on its left that lies ahead of the
    // prerequisite. The first segment then shrinks to a dot under the node and the last one runs
    // back to the target, or is a dot too when the columns match.
    if (toCell.first <= fromCell.first) gapX = a.x;  // straight down from the prerequisite
    Segment(o, line, a, {gapX, a.y});
    Segment(o, line, {gapX, a.y}, {gapX, b.y});
    Segment(o, line, {gapX, b.y}, b);
}

// Tries the skill's own art first, then the icon of the first unit type it applies to, then a
// plain flag. A skill for archers and cavalry without art of its own therefore shows the archers'
// icon.
std::string IconOf(const SkillDef& d, const ArtPicker& art) {
    std::string icon = "skills/" + d.id;
    if (art.Exists(icon)) return icon;
    for (int t = 0; t < kUnitTypeCount; ++t)
        if (d.types[t]) return kTypeIcons[t];
    return "ui/flag";
}

// Pointers into the one description panel. BuildNode copies the label and image pointers into each
// SkillButton, and BuildTechScene passes the objects that get shown and hidden to the controller.
struct Description {
    GameObject* root = nullptr;
    platform::Image* image = nullptr;
    platform::Label *name = nullptr, *text = nullptr, *cost = nullptr, *noBuy = nullptr;
    GameObject *buy = nullptr, *noMoney = nullptr;
    std::vector<GameObject*> types;
};

// Fills the strip to the right of the tree: the tree area ends at 0.71 of the panel's width and
// this panel starts at 0.72. Everything is laid out as fractions of the panel except the icons and
// badges, which keep a fixed size.
Description BuildDescription(GameObject& panel, SkillManager& sm, const ArtPicker& art) {
    Description d;
    GameObject& root = Child(panel, "DescriptionMenu");
    Span<platform::Image>(root, {0.72f, 0.02f}, {0.99f, 0.98f}).sprite = art.Get("description", "ui/panel");
    d.root = &root;

    GameObject& icon = Child(root, "SkillImage");
    d.image = &At<platform::Image>(icon, {0.5f, 0.24f}, {170, 170});

    GameObject& name = Child(root, "SkillNameText");
    Span<platform::UIElement>(name, {0.05f, 0.02f}, {0.95f, 0.115f});
    d.name = &Text(name, 40, kInk);

    GameObject& types = Child(root, "TypesDescription");
    Span<platform::UIElement>(types, {0.1f, 0.36f}, {0.9f, 0.42f});
    for (int t = 0; t < kUnitTypeCount; ++t) {
        GameObject& ti = Child(types, kTypeChildNames[t]);
        At<platform::Image>(ti, {0.125f + 0.25f * t, 0.5f}, {52, 52}).sprite = kTypeIcons[t];
        d.types.push_back(&ti);
    }

    GameObject& text = Child(root, "SkillDescriptionText");
    Span<platform::UIElement>(text, {0.1f, 0.45f}, {0.92f, 0.8f});
    d.text = &Text(text, 32, kInk, -1, false);

    GameObject& buy = Child(root, "ButtonBuy");
    At<platform::Image>(buy, {0.5f, 0.89f}, {260, 86}).sprite = art.Get("buy", "ui/badge");
    auto& button = buy.AddComponent<platform::Button>();
    // The handler captures the controller by reference, so the SkillManager must stay alive for as
    // long as this button can be pressed.
    button.onClick.push_back([&sm] { sm.BuyButton(); });
    GameObject& coin = Child(buy, "Coin");
    At<platform::Image>(coin, {0.25f, 0.5f}, {48, 48}).sprite = "ui/coin";
    GameObject& cost = Child(buy, "CostButtonText");
    Span<platform::UIElement>(cost, {0.38f, 0.1f}, {0.92f, 0.9f});
    d.cost = &Text(cost, 40, kParchment, -1);
    buy.SetActive(false);
    d.buy = &buy;

    GameObject& no = Child(root, "NoMoney");
    // Occupies the same spot as the buy button, so at most one of the two should be active. Both
    // start hidden, and so does the whole panel.
    At<platform::Image>(no, {0.5f, 0.89f}, {300, 86}).sprite = art.Get("noMoney", "ui/badge");
    GameObject& noText = Child(no, "TextNoBuy");
    Span<platform::UIElement>(noText, {0.05f, 0.1f}, {0.95f, 0.9f});
    d.noBuy = &Text(noText, 36, Color{0.95f, 0.45f, 0.35f, 1});
    d.noBuy->text = "No Money";
    no.SetActive(false);
    d.noMoney = &no;

    root.SetActive(false);
    return d;
}

// Builds one node and its press handler. The returned Skill has no NeugbSkills yet: BuildTechScene
// links them once all nodes exist. Children are added back to front, with the veil over the icon
// and the price badge over the veil.
Skill& BuildNode(GameObject& area, const Grid& g, const SkillDef& def, SkillManager& sm, const Description& desc,
                 const ArtPicker& art) {
    GameObject& o = Child(area, "Skill_" + def.id);
    At<platform::Image>(o, g.Cell(def.cell), {kNodeSize, kNodeSize}).sprite = art.Get("node", "ui/panel");
    auto& skill = o.AddComponent<Skill>();
    skill.Configure(def);
    skill._sm = &sm;

    GameObject& icon = Child(o, "SkillIcon");
    Span<platform::Image>(icon, {0, 0}, {1, 1}, {10, 10}).sprite = IconOf(def, art);

    GameObject& types = Child(o, "IconTypes");
    Span<platform::UIElement>(types, {0, 0.78f}, {1, 1.05f});
    // All four type icons are created whatever the skill's flags say, so the child order matches
    // the unit type index on each node.
    for (int t = 0; t < kUnitTypeCount; ++t) {
        GameObject& ti = Child(types, kTypeChildNames[t]);
        At<platform::Image>(ti, {0.14f + 0.24f * t, 0.5f}, {22, 22}).sprite = kTypeIcons[t];
    }

    GameObject& veil = Child(o, "CloudyGlass");
    auto& veilImg = Span<platform::Image>(veil, {0, 0}, {1, 1});
    veilImg.sprite = art.Get("veil", "");
    // Veil art is used untinted; without it the image has no sprite and the translucent colour
    // does the dimming.
    if (veilImg.sprite.empty()) veilImg.color = kVeil;

    GameObject& badge = Child(o, "CostImage");
    At<platform::Image>(badge, {0.5f, 0}, {84, 34}).sprite = art.Get("badge", "ui/badge");
    GameObject& costText = Child(badge, "CostText");
    Span<platform::UIElement>(costText, {0, 0}, {1, 1});
    Text(costText, 24, kParchment);

    auto& button = o.AddComponent<platform::Button>();
    auto& sb = o.AddComponent<SkillButton>();
    sb.skill = &skill;
    sb.SM = &sm;
    // The press animation gets the node object itself, so the icon, veil and badge scale along
    // with it.
    sb.Scaled = &o;
    sb.InxSound = def.InxSound;
    sb.SkillImage = desc.image;
    sb.SkillNameText = desc.name;
    sb.SkillDescriptionText = desc.text;
    sb.CostButtonText = desc.cost;
    sb.TextNoBuy = desc.noBuy;
    button.onClick.push_back([&sb] { sb.PressSkillButton(); });
    return skill;
}

// Shared by both menus; the handler is moved into the button, so whatever it captured has to
// outlive the menu.
GameObject& CloseButton(GameObject& parent, std::function<void()> onClose) {
    GameObject& o = Child(parent, "Close");
    At<platform::Image>(o, {0.5f, 0.93f}, {260, 80}).sprite = "ui/badge";
    o.AddComponent<platform::Button>().onClick.push_back(std::move(onClose));
    GameObject& t = Child(o, "Text");
    Span<platform::UIElement>(t, {0, 0}, {1, 1});
    Text(t, 38, kParchment).text = "OK";
    return o;
}

GameObject& MenuBackground(GameObject& parent, const std::string& name) {
    GameObject& menu = Child(parent, name);
    auto& shade = menu.AddComponent<platform::Image>();
    shade.Stretch();
    shade.color = kShade;
    shade.raycastTarget = true;  // presses stop here while the menu is open
    return menu;
}

// The DetailMenu component sits on a holder that stays active, and only the Menu child below it is
// switched. Each unit type gets a quarter of the width, centred at 0.125, 0.375, 0.625 and 0.875.
DetailMenu& BuildDetailMenu(GameObject& parent, const TechData& data, SkillManager& sm, const ArtPicker& art) {
    GameObject& holder = Child(parent, "DetailMenu");
    holder.AddComponent<platform::UIElement>().Stretch();
    auto& dm = holder.AddComponent<DetailMenu>();
    GameObject& menu = MenuBackground(holder, "Menu");
    dm.Menu = &menu;
    for (int t = 0; t < kUnitTypeCount; ++t) {
        const UnitBase& u = data.units[t];
        // The highlight glows behind the panel while it shows a gain.
        GameObject& fx = Child(menu, "PlusFX_" + std::to_string(t));
        // Larger than the panel by 26 px in each direction and created before it, so only a rim 13
        // px wide shows around the panel.
        At<platform::Image>(fx, {0.125f + 0.25f * t, 0.45f}, {456, 826}).color = Color{0.55f, 1, 0.45f, 0.55f};
        fx.SetActive(false);
        GameObject& panel = Child(menu, "WarriorParam_" + std::to_string(t));
        At<platform::Image>(panel, {0.125f + 0.25f * t, 0.45f}, {430, 800}).sprite = art.Get("paramPanel", "ui/panel");
        auto& wp = panel.AddComponent<WarriorParam>();
        wp._sm = &sm;
        wp.IndexWarrior = t;
        // The panel receives the unit's base values here, before any tech bonus.
        wp.Attack = u.Attack;
        wp.SpeedAttack = u.SpeedAttack;
        wp.RangeAttack = u.RangeAttack;
        wp.Defence = u.Defence;
        wp.SpeedRun = u.SpeedRun;
        wp.Health = u.Health;
        wp.OldPerSec = u.OldPerSec;

        wp.PlusFX = &fx;

        GameObject& title = Child(panel, "Title");
        Span<platform::UIElement>(title, {0.05f, 0.025f}, {0.95f, 0.12f});
        Text(title, 40, kInk).text = u.name;
        GameObject& figure = Child(panel, "Figure");
        // Two cases lead to the plain icon: no rigs were loaded, or this type has none of usable
        // height. The height test also protects the division that sets the figure's scale.
        const Rig* rig = data.rigs ? data.rigs->ForType(t) : nullptr;
        if (rig && rig->height > 0) {
            // The unit in the human player's equipment, dressed whenever the menu opens.
            At<platform::UIElement>(figure, {0.5f, 0.22f}, {220, 190});
            FigureOptions o;
            o.space = FigureSpace::Screen;
            // Scales each rig to the same 180 px whatever its own height, to fit the 190 px box: a
            // rig 2 units high gets 90 px per unit.
            o.pixelsPerUnit = 180 / rig->height;
            UnitFigure& f = BuildUnitFigure(figure, *rig, o);
            auto& dresser = f.gameObject().AddComponent<SpriteChangerInterior>();
            dresser._mySh = &wp;
            dresser._inx = t;
            dresser._sm = &sm;
        } else {
            At<platform::Image>(figure, {0.5f, 0.22f}, {170, 170}).sprite = kTypeIcons[t];
        }
        GameObject& price = Child(panel, "Price");
        Span<platform::UIElement>(price, {0.2f, 0.35f}, {0.8f, 0.42f});
        GameObject& coin = Child(price, "Coin");
        At<platform::Image>(coin, {0.2f, 0.5f}, {44, 44}).sprite = "ui/coin";
        GameObject& cost = Child(price, "TextCost");
        Span<platform::UIElement>(cost, {0.35f, 0}, {1, 1});
        wp.TextCost = &Text(cost, 36, kInk, -1);

        for (int i = 0; i < 7; ++i) {
            GameObject& line = Child(panel, "Line" + std::to_string(i));
            // Only archers show the range line: the other panels close the gap it leaves.
            int slot = (t != 1 && i > 3) ? i - 1 : i;
            // In the archers' panel row 4 starts at 0.46 + 0.073 * 4 = 0.752. Elsewhere it moves
            // up to slot 3 and starts at 0.46 + 0.219 + 0.036 = 0.715, the extra 0.036 being half
            // a row that centres the six remaining rows. Row 3 has that same slot there, so it
            // must stay hidden in those panels.
            float y = 0.46f + 0.073f * static_cast<float>(slot) + (t != 1 ? 0.036f : 0.0f);
            Span<platform::UIElement>(line, {0.09f, y}, {0.93f, y + 0.065f});
            GameObject& label = Child(line, "Name");
            Span<platform::UIElement>(label, {0, 0}, {0.5f, 1});
            Text(label, 25, kInk, -1, false).text = kLineNames[i];
            GameObject& value = Child(line, "TextValue");
            Span<platform::UIElement>(value, {0.5f, 0}, {0.75f, 1});
            Text(value, 28, kInk, 1);
            GameObject& plus = Child(line, "TextPlus");
            Span<platform::UIElement>(plus, {0.76f, 0}, {1, 1});
            Text(plus, 26, kGainColor, -1);
            // Only the row object is handed over, in kLineNames order; the value and gain labels
            // below it stay without text here and are reached through the row.
            wp.LineTextList.push_back(&line);
        }
        // Pushed in unit type order, so a panel's position equals its IndexWarrior.
        dm.Panels.push_back(&wp);
    }
    CloseButton(menu, [&dm] { dm.HideMenu(); });
    menu.SetActive(false);
    return dm;
}

// Builds three pages stacked on the same spot, all inactive, so opening the menu means activating
// Menu and the page wanted.
FormationMenu& BuildFormationMenu(GameObject& parent, const TechData& data, SkillManager& sm, const ArtPicker& art) {
    GameObject& holder = Child(parent, "FormationMenu");
    holder.AddComponent<platform::UIElement>().Stretch();
    auto& fm = holder.AddComponent<FormationMenu>();
    GameObject& menu = MenuBackground(holder, "Menu");
    fm.Menu = &menu;
    // One page per formation level, each showing its formation node's icon.
    std::vector<const SkillDef*> byLevel(3, nullptr);
    // The first skill in tree order wins a level; later skills with the same level and levels
    // outside 1..3 are ignored. A level that no skill has keeps null, and its page shows the flag.
    for (const SkillDef& d : data.tree.skills)
        if (d.Formation >= 1 && d.Formation <= 3 && !byLevel[static_cast<size_t>(d.Formation - 1)])
            byLevel[static_cast<size_t>(d.Formation - 1)] = &d;
    for (int level = 1; level <= 3; ++level) {
        GameObject& page = Child(menu, "Formation_" + std::to_string(level));
        At<platform::Image>(page, {0.5f, 0.45f}, {760, 760}).sprite = art.Get("formationPage", "ui/panel");
        auto& fp = page.AddComponent<FormationParam>();
        fp._sm = &sm;
        GameObject& title = Child(page, "TitleText");
        Span<platform::UIElement>(title, {0.05f, 0.03f}, {0.95f, 0.125f});
        fp.TitleText = &Text(title, 48, kInk);
        GameObject& pic = Child(page, "Picture");
        const SkillDef* def = byLevel[static_cast<size_t>(level - 1)];
        At<platform::Image>(pic, {0.5f, 0.3f}, {200, 200}).sprite = def ? IconOf(*def, art) : "ui/flag";
        // Same order as bonus slots 0..3, and TextParamVal is filled in that order. The range and
        // health slots have no row.
        const char* names[4] = {"Attack", "Attack speed", "Defence", "Speed"};
        for (int i = 0; i < 4; ++i) {
            GameObject& row = Child(page, "Param" + std::to_string(i));
            float y = 0.5f + 0.1f * static_cast<float>(i);
            Span<platform::UIElement>(row, {0.15f, y}, {0.85f, y + 0.08f});
            GameObject& name = Child(row, "Name");
            Span<platform::UIElement>(name, {0, 0}, {0.65f, 1});
            Text(name, 34, kInk, -1, false).text = names[i];
            GameObject& val = Child(row, "TextParamVal");
            Span<platform::UIElement>(val, {0.65f, 0}, {1, 1});
            fp.TextParamVal.push_back(&Text(val, 36, kGainColor, 1));
        }
        page.SetActive(false);
        // Level n is at position n - 1 of the list.
        fm.FormationMenuList.push_back(&page);
    }
    CloseButton(menu, [&fm] { fm.HideMenu(); });
    menu.SetActive(false);
    return fm;
}

}  // namespace

// Gives outside code a view of the lines, whose component type is private to this file. The image
// pointers still belong to the scene and are valid only while the panel exists.
std::vector<PrereqLineView> PrereqLines(const GameObject& treePanel) {
    std::vector<PrereqLineView> out;
    for (auto* line : treePanel.GetComponentsInChildren<PrereqLine>())
        if (line->from) out.push_back({line->from->Id, line->segments});
    return out;
}

// The order of steps matters: grid size before any cell is placed, description panel before the
// nodes that point into it, and all nodes before links, since a prerequisite may come later in the
// list than the skill needing it.
TechSceneParts BuildTechScene(platform::Scene& scene, const TechData& data, GameObject& treeParent,
                              GameObject& menuParent, int recordCount, const SideMenuParts& side) {
    TechSceneParts parts;
    ArtPicker art(data.tree.art, data.artDir);

    GameObject& smObj = scene.CreateObject("SkillManager");
    auto& sm = smObj.AddComponent<SkillManager>();
    sm.AnimationCurve = data.tree.AnimationCurve;
    // Held at 1 or more, even if the caller passes zero or a negative number.
    sm.RecordCount = std::max(recordCount, 1);
    sm.StartValues = data.start;
    parts.manager = &sm;

    GameObject& panel = Child(treeParent, "SkillTreePanel");
    Span<platform::Image>(panel, {0, 0}, {1, 1}).sprite = art.Get("panel", "ui/panel");
    parts.treePanel = &panel;

    GameObject& area = Child(panel, "Tree");
    Span<platform::UIElement>(area, {0.01f, 0.02f}, {0.71f, 0.98f});
    Grid g;
    for (const SkillDef& d : data.tree.skills) {
        // Cells count from 0, so a node at column 3, row 2 asks for at least 4 columns and 3 rows.
        g.cols = std::max(g.cols, d.cell.first + 1);
        g.rows = std::max(g.rows, d.cell.second + 1);
    }

    Description desc = BuildDescription(panel, sm, art);
    sm.DescriptionMenu = desc.root;
    sm.ButtonBuy = desc.buy;
    sm.NoMoney = desc.noMoney;
    sm.TypesDescriptionList = desc.types;

    // Lines first, so the nodes are drawn over them.
    GameObject& lines = Child(area, "Lines");
    Span<platform::UIElement>(lines, {0, 0}, {1, 1});
    GameObject& nodes = Child(area, "Nodes");
    Span<platform::UIElement>(nodes, {0, 0}, {1, 1});
    // AllSkills is filled in the order of data.tree.skills; the linking loop below relies on both
    // lists sharing one index.
    for (const SkillDef& d : data.tree.skills) sm.AllSkills.push_back(&BuildNode(nodes, g, d, sm, desc, art));
    for (size_t i = 0; i < data.tree.skills.size(); ++i) {
        const SkillDef& d = data.tree.skills[i];
        for (const std::string& pre : d.NeugbSkills) {
            Skill* p = sm.FindSkill(pre);
            // An id without a node is skipped, leaving neither a link nor a line.
            if (!p) continue;
            sm.AllSkills[i]->NeugbSkills.push_back(p);
            BuildLine(lines, g, *p, data.tree.Find(pre)->cell, d.cell);
        }
    }
    // Keeps the configured study order. An id without a node is dropped, which moves the later
    // entries forward by one position.
    for (const std::string& id : data.tree.QueueAISkill)
        if (Skill* s = sm.FindSkill(id)) sm.QueueAISkill.push_back(s);

    parts.detail = &BuildDetailMenu(menuParent, data, sm, art);
    parts.formation = &BuildFormationMenu(menuParent, data, sm, art);
    parts.detail->SetSideMenuParts(side);
    parts.formation->SetSideMenuParts(side);
    // Set last, because the menus need the controller while they are built and the controller
    // needs the finished menus.
    sm.DM = parts.detail;
    sm.FM = parts.formation;
    return parts;
}

}  // namespace tech
