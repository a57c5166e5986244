// The perks menu's layout: a parchment panel on its own screen canvas, in reference pixels of the
// 1920x1080 canvas (which scales to fit every screen from 4:3 to 21:9).
//
//   ribbon "Level N", the lord's name
//   "Experience" [=========bar=========] 12.3
//   Lord (five personal stats)     Army (seven modifiers)     name  value  +increment
//   [picture  title] [picture  title]   two perk offers, ringed by the alert frame
//                    [ OK ]
#include <array>

#include "lords/lord_global.h"
#include "lords/lord_master.h"
#include "lords/perks_menu.h"
#include "platform/ui.h"
#include "platform/ui_parts.h"

namespace lords {

using platform::Color;
using platform::GameObject;
using platform::Vec2;

namespace {

using platform::parts::Child;
using platform::parts::AddImage;

using platform::palette::kInk;
constexpr Color kLight{0.98f, 0.94f, 0.84f, 1};
constexpr Color kGain{0.14f, 0.45f, 0.14f, 1};
constexpr Color kVeil = platform::palette::Veil(0.6f);
constexpr Color kBarTrack{0.2f, 0.16f, 0.12f, 0.9f};
constexpr Color kBarFill{0.86f, 0.66f, 0.2f, 1};
// Above the results panel (45) and everything of the battle.
constexpr int kCanvasOrder = 46;

// Positions below are offsets from the parent's centre with y growing downward, so the panel
// reaches from -520 to 520 in height and -860 to 860 in width.
constexpr Vec2 kPanelSize{1720, 1040};
constexpr float kLevelY = -440;
constexpr float kNameY = -362;
constexpr float kBarY = -300;
constexpr Vec2 kBarSize{1000, 36};
constexpr float kHeaderY = -242;
constexpr float kFirstLineY = -190;
// Lines are 46 high, which leaves 4 between rows. The seventh modifier sits at -190 + 6 x 50 = 110
// and ends at 133, just above the alert frame's top edge at 135; another row or a larger step
// would run into the offers.
constexpr float kLineStep = 50;
constexpr Vec2 kLineSize{700, 46};
constexpr float kColumnX = 400;
// The offers: finger-sized plates (at least 126 reference px either way), side by side.
constexpr float kOfferY = 240;
// With plates 600 wide, the offers cover -620 to -20 and 20 to 620, a gap of 40 between them.
constexpr float kOfferX = 320;
constexpr Vec2 kOfferSize{600, 170};
// Rings both offers with a margin of 30 at the sides and 20 above and below; change it together
// with the offers' size and spacing.
constexpr Vec2 kAlertSize{1300, 210};
constexpr float kOkY = 408;
constexpr Vec2 kOkSize{320, 130};

// Names of the stat lines by stat index.
constexpr std::array<const char*, kStatCount> kStatCaptions{
    "Attack",       "Defence",         "Run speed",       "Attack speed",  "Health",
    "Melee attack", "Attack speed",    "Archers' attack", "Shooting range", "Defence",
    "Run speed",    "Morale growth",
};

platform::Label& Text(GameObject& parent, const std::string& name, float size, Color color, Vec2 pos, Vec2 box,
                      int align = 0, const std::string& text = {}) {
    auto& l = Child(parent, name).AddComponent<platform::Label>();
    l.anchoredPosition = pos;
    l.sizeDelta = box;
    l.fontSize = size;
    l.color = color;
    l.align = align;
    l.bold = true;
    l.text = text;
    return l;
}

// Lays three boxes side by side inside the 700 wide line: name from -302 to 54, value from 65 to
// 215, increment from 221 to 347. Only value and increment are handed back, as the name never
// changes.
StatLine MakeLine(GameObject& panel, int inx, Vec2 pos) {
    auto& line = Child(panel, "Stat" + std::to_string(inx));
    AddImage(line, "menus/perks_line", pos, kLineSize);
    Text(line, "Name", 28, kInk, {-124, 0}, {356, 44}, -1, kStatCaptions[inx]);
    StatLine s;
    s.Value = &Text(line, "Value", 28, kInk, {140, 0}, {150, 44}, 1);
    s.Increment = &Text(line, "Increment", 26, kGain, {284, 0}, {126, 44}, -1);
    return s;
}

}  // namespace

// The canvas object is also the menu's own object and its `Menu`, so switching it off hides
// everything built here. `lm` is only passed on to the offers.
PerksMenu& BuildPerksMenu(platform::Scene& scene, LordMaster* lm) {
    auto& root = scene.CreateObject("PerksMenuCanvas");
    root.AddComponent<platform::Canvas>().sortOrder = kCanvasOrder;
    auto& m = root.AddComponent<PerksMenu>();
    m.Menu = &root;

    platform::parts::AddVeil(Child(root, "Veil"), kVeil);  // nothing under the menu is pressed
    auto& panel = Child(root, "Panel");
    AddImage(panel, "menus/perks_menu", {0, 0}, kPanelSize);

    auto& ribbon = Child(panel, "Ribbon");
    AddImage(ribbon, "menus/perks_ribbon", {0, kLevelY}, {620, 110});
    m.LevelText = &Text(ribbon, "LevelText", 52, kLight, {0, -12}, {500, 70});
    m.LordName = &Text(panel, "LordName", 34, kInk, {0, kNameY}, {900, 50});

    // The caption's box ends at -535, short of the bar's frame, which starts at -520; the score's
    // box begins at 520, where the frame ends.
    Text(panel, "ExperienceCaption", 30, kInk, {-kBarSize.x / 2 - 150, kBarY}, {230, 50}, 1, "Experience");
    auto& bar = Child(panel, "ExperienceBar");
    auto& slider = bar.AddComponent<platform::Slider>();
    slider.anchoredPosition = {0, kBarY};
    slider.sizeDelta = kBarSize;
    // The bar only shows the count: its value comes from the menu's code, never from the player's
    // pointer.
    slider.dragable = false;
    slider.displayOnly = true;
    slider.raycastTarget = false;
    slider.trackColor = kBarTrack;
    slider.fillColor = kBarFill;
    // The same 25 a new lord needs for its first level; UpdateLevelAndMax replaces it.
    slider.maxValue = 25;
    m.Slider = &slider;
    AddImage(Child(bar, "Frame"), "menus/perks_bar", {0, 0}, {kBarSize.x + 40, kBarSize.y + 34});
    m.ScoreText = &Text(panel, "ScoreText", 40, kInk, {kBarSize.x / 2 + 120, kBarY}, {200, 56}, -1, "0.0");

    Text(panel, "LordCaption", 36, kInk, {-kColumnX, kHeaderY}, {600, 50}, 0, "Lord");
    Text(panel, "ArmyCaption", 36, kInk, {kColumnX, kHeaderY}, {600, 50}, 0, "Army");
    for (int i = 0; i < kStatCount; ++i) {
        const bool personal = i < kPersonalStatCount;
        // Rows start again at 0 for the second column: stat 5 is the first modifier row and stat
        // 11 the seventh.
        const int row = personal ? i : i - kPersonalStatCount;
        // Pushed in stat order, so an index into StatsList is the stat index itself.
        m.StatsList.push_back(MakeLine(panel, i, {personal ? -kColumnX : kColumnX, kFirstLineY + kLineStep * row}));
    }

    auto& alert = Child(panel, "AlertFrame");
    m.AlertFrame = &AddImage(alert, "menus/perks_alert", {0, kOfferY}, kAlertSize);
    alert.SetActive(false);
    for (int pos = 0; pos < 2; ++pos) {
        auto& o = Child(panel, "Perk" + std::to_string(pos));
        AddImage(o, "menus/perks_offer", {pos == 0 ? -kOfferX : kOfferX, kOfferY}, kOfferSize);
        auto& button = o.AddComponent<platform::Button>();
        auto& perk = o.AddComponent<Perk>();
        perk.LM = lm;
        perk.Menu = &m;
        // The picture covers -275 to -155 and the title -115 to 265, both within the plate's half
        // width of 300.
        perk.Picture = &AddImage(Child(o, "Picture"), "", {-215, -3}, {120, 120});
        perk.TitleText = &Text(o, "TitleText", 32, kInk, {75, -10}, {380, 100});
        // The handler keeps its own copy of the pointer because it runs long after this pass of
        // the loop has ended.
        Perk* pp = &perk;
        button.onClick.push_back([pp] { pp->PressButton(); });
        o.SetActive(false);
        // Position 0 is the left offer and 1 the right one, the order in which PerkList is
        // indexed.
        m.PerkList.push_back(&perk);
    }

    auto& ok = Child(panel, "PerksOk");
    AddImage(ok, "menus/battle_ok", {0, kOkY}, kOkSize);
    m.OkButton = &ok.AddComponent<platform::Button>();
    Text(ok, "Caption", 46, kLight, {0, 0}, {0, 0}, 0, "OK").Stretch();
    PerksMenu* mp = &m;
    m.OkButton->onClick.push_back([mp] { mp->PerksPressOk(); });

    // Hidden only once everything is built. Until the menu is opened, a lord that levels up takes
    // an automatic perk.
    root.SetActive(false);
    return m;
}

}  // namespace lords
