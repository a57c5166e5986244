/*
 * Builds and drives the two lord panels of the battle screen, each a coloured tab that opens a
 * card with seven bonus lines. BuildLordPanels creates both hidden and stores them in the
 * controller's parts. SetColor gives a panel its side's colour and hides it again, so it has to
 * come before SetMenu, which fills the card and shows the tab. Clicking the tab toggles the card,
 * and clicking the card closes it. SetLordOnField later dims the tab and marks the heading without
 * touching the numbers.
 */
#include "battle/lord_panel.h"

#include <fmt/format.h>

#include "battle/tactic_master.h"
#include "platform/ui.h"
#include "platform/ui_parts.h"

namespace battle {

using platform::Color;
using platform::GameObject;
using platform::Vec2;

// SetMenu writes value i of its list on line i, so the order of these titles must match the order
// of that list.
const std::array<const char*, ModifOnLordField::kLineCount> ModifOnLordField::kLineTitles{
    "Attack", "Attack speed", "Ranged attack", "Range", "Defence", "Run speed", "Morale growth"};

namespace {

using platform::parts::Child;

using platform::palette::kInk;
constexpr Color kGain{0.09f, 0.35f, 0.11f, 1};  // both read at 4.5:1 on the card's parchment
constexpr Color kLoss{0.55f, 0.09f, 0.07f, 1};
// Reference pixels of the battle canvas (1920 x 1080 and wider or taller). The tabs hang under
// the territory bar on either side of the middle, the enemy's on the left; the card opens below
// its tab toward its own side, clear of the morale plates in the corners, the row arrows at the
// edges and the boxes along the bottom.
constexpr float kTop = 118;
// Distance of each panel's inner edge from the middle of the screen, leaving 40 between the two
// tabs.
constexpr float kGap = 20;
constexpr Vec2 kTabSize{210, 72};
constexpr Vec2 kCardSize{420, 420};
// The tab ends at 118 + 72 = 190 and the card starts at 202, so 12 pixels stay free between them.
constexpr float kCardTop = kTop + 84;
constexpr float kHeadingHeight = 78;
constexpr float kLineHeight = 44;
constexpr float kAwayAlpha = 0.45f;

platform::Label& Text(GameObject& o, float size, Color color, int align) {
    auto& l = o.AddComponent<platform::Label>();
    l.fontSize = size;
    l.color = color;
    l.align = align;
    l.bold = true;
    return l;
}

std::string Signed(float v) {
    if (v > -0.005f && v < 0.005f) return "0.00";
    return fmt::format("{}{:.2f}", v > 0 ? "+" : "", v);
}

// Both sides share one layout, mirrored about the middle: `side` flips the offset, and the pivot
// moves to the edge facing the middle, so the enemy's tab and card grow to the left and the
// player's to the right.
ModifOnLordField& BuildPanel(GameObject& canvas, bool mine) {
    const float side = mine ? 1.0f : -1.0f;
    GameObject& root = Child(canvas, mine ? "MyLordPanel" : "EnemyLordPanel");
    auto& holder = root.AddComponent<platform::UIElement>();
    holder.Stretch();
    auto& panel = root.AddComponent<ModifOnLordField>();
    panel.Menu = &root;

    GameObject& tab = Child(root, mine ? "MyLordTab" : "EnemyLordTab");
    auto& face = tab.AddComponent<platform::Image>();
    face.sprite = "battle_ui/lord_tab";
    face.anchorMin = face.anchorMax = {0.5f, 0};
    face.pivot = {mine ? 0.0f : 1.0f, 0};
    face.anchoredPosition = {side * kGap, kTop};
    face.sizeDelta = kTabSize;
    face.raycastTarget = true;
    auto& button = tab.AddComponent<platform::Button>();
    // The handler keeps a plain pointer to the panel, which sits on the tab's parent object and
    // must exist as long as the tab can be clicked.
    button.onClick.push_back([p = &panel] { p->Toggle(); });
    panel.ImageBack = &face;
    GameObject& icon = Child(tab, "Icon");
    auto& ii = icon.AddComponent<platform::Image>();
    ii.sprite = "ui/icon_lord";
    ii.anchorMin = ii.anchorMax = {0, 0.5f};
    ii.pivot = {0, 0.5f};
    ii.anchoredPosition = {14, -2};
    ii.sizeDelta = {56, 56};
    ii.raycastTarget = false;
    // The word on a parchment plate: ink on the side's colour reads on some colours only.
    GameObject& plate = Child(tab, "WordPlate");
    auto& pl = plate.AddComponent<platform::Image>();
    pl.sprite = "battle_ui/lord_tab_word";
    pl.anchoredPosition = {34, -2};
    pl.sizeDelta = {122, 50};
    pl.raycastTarget = false;
    GameObject& word = Child(plate, "Word");
    auto& wl = Text(word, 32, kInk, 0);
    wl.Stretch();
    wl.text = "Lord";

    GameObject& card = Child(root, mine ? "MyLordCard" : "EnemyLordCard");
    auto& ci = card.AddComponent<platform::Image>();
    ci.sprite = "battle_ui/lord_card";
    ci.anchorMin = ci.anchorMax = {0.5f, 0};
    ci.pivot = {mine ? 0.0f : 1.0f, 0};
    ci.anchoredPosition = {side * kGap, kCardTop};
    ci.sizeDelta = kCardSize;
    ci.raycastTarget = true;
    auto& close = card.AddComponent<platform::Button>();
    close.onClick.push_back([p = &panel] { p->HideMenu(); });
    panel.IconObj = &card;
    GameObject& heading = Child(card, "Heading");
    auto& hl = Text(heading, 34, kInk, 0);
    hl.anchorMin = {0, 0};
    hl.anchorMax = {1, 0};
    hl.pivot = {0.5f, 0};
    hl.anchoredPosition = {0, 18};
    hl.sizeDelta = {-40, 50};
    panel.Heading = &hl;
    for (int i = 0; i < ModifOnLordField::kLineCount; ++i) {
        GameObject& line = Child(card, "Line" + std::to_string(i));
        auto& le = line.AddComponent<platform::UIElement>();
        le.anchorMin = {0, 0};
        le.anchorMax = {1, 0};
        le.pivot = {0.5f, 0};
        // The first line starts at 78 + 12 = 90 and the seventh at 90 + 6 * 44 = 354, ending at
        // 398 inside the card's 420. Another line would not fit without a taller card.
        le.anchoredPosition = {0, kHeadingHeight + 12 + i * kLineHeight};
        le.sizeDelta = {-60, kLineHeight};
        // The title must be created before the value, because LineLabel finds them by child
        // position, 0 and 1.
        GameObject& title = Child(line, "Title");
        auto& tl = Text(title, 30, kInk, -1);
        tl.Stretch();
        tl.bold = false;
        tl.text = ModifOnLordField::kLineTitles[i];
        GameObject& value = Child(line, "Value");
        auto& vl = Text(value, 30, kInk, 1);
        vl.Stretch();
        vl.text = "0.00";
        panel.ListLine.push_back(&line);
    }
    // The card is switched off on its own as well as with the root; otherwise showing the root in
    // SetMenu would bring the card up already open.
    card.SetActive(false);
    root.SetActive(false);
    return panel;
}

}  // namespace

// The stored colour is kept opaque, whatever alpha comes in, because SetLordOnField starts from it
// each time it sets the tab's alpha.
void ModifOnLordField::SetColor(Color color) {
    _color = color;
    _color.a = 1;
    if (ImageBack) ImageBack->color = _color;
    _onField = false;
    HidePanel();
}

void ModifOnLordField::ShowMenu() {
    if (IconObj) IconObj->SetActive(true);
}

void ModifOnLordField::HideMenu() {
    if (IconObj) IconObj->SetActive(false);
}

// Closes the card before hiding the root, so the next SetMenu shows the tab alone.
void ModifOnLordField::HidePanel() {
    HideMenu();
    if (Menu) Menu->SetActive(false);
}

void ModifOnLordField::Toggle() {
    if (IsOpen())
        HideMenu();
    else
        ShowMenu();
}

// Lines beyond the end of listParam show zero, so a short or empty list is accepted. The card's
// open state is left as it is.
void ModifOnLordField::SetMenu(const std::vector<float>& listParam, const std::string& lordName) {
    for (int i = 0; i < kLineCount; ++i) {
        platform::Label* value = LineLabel(i, 1);
        if (!value) continue;
        const float v = i < static_cast<int>(listParam.size()) ? listParam[i] : 0.0f;
        value->text = Signed(v);
        // The same 0.005 band as in Signed, so a value shown as "0.00" keeps the neutral ink.
        value->color = v > 0.005f ? kGain : v < -0.005f ? kLoss : kInk;
    }
    // A computer player's lord carries the "Enemy_" mark in his record's name.
    std::string name = lordName.rfind("Enemy_", 0) == 0 ? lordName.substr(6) : lordName;
    if (Heading) Heading->text = name.empty() ? "Lord" : name;
    if (Menu) Menu->SetActive(true);
    // Comes after the heading is written, since it edits that text, and restores full opacity if
    // the lord was marked away before.
    SetLordOnField(true);
}

// Can be repeated with the same value: the suffix is added only when absent and removed only when
// present. "Lord" becomes "Lord (off the field)", and coming back cuts the last 16 characters to
// give "Lord" again.
void ModifOnLordField::SetLordOnField(bool onField) {
    _onField = onField;
    if (ImageBack) {
        ImageBack->color = _color;
        ImageBack->color.a = onField ? 1.0f : kAwayAlpha;
    }
    if (Heading) {
        const std::string suffix = " (off the field)";
        std::string& t = Heading->text;
        // The length check comes first because the subtraction is unsigned and would wrap for a
        // heading shorter than the suffix.
        const bool marked = t.size() >= suffix.size() && t.compare(t.size() - suffix.size(), suffix.size(), suffix) == 0;
        if (onField && marked) t.erase(t.size() - suffix.size());
        if (!onField && !marked) t += suffix;
    }
}

bool ModifOnLordField::IsShown() const { return Menu && Menu->ActiveInHierarchy(); }
// Reads the card's own flag, not whether it is visible, so the answer does not depend on the root
// being active.
bool ModifOnLordField::IsOpen() const { return IconObj && IconObj->ActiveSelf(); }

// `part` is 0 for the title and 1 for the value. Null comes back for an unknown line or a missing
// child, and the callers turn that into an empty text or skip the line.
platform::Label* ModifOnLordField::LineLabel(int i, int part) const {
    if (i < 0 || i >= static_cast<int>(ListLine.size()) || !ListLine[i]) return nullptr;
    const auto& children = ListLine[i]->Children();
    if (part >= static_cast<int>(children.size())) return nullptr;
    return children[part]->GetComponent<platform::Label>();
}

std::string ModifOnLordField::LineTitle(int i) const {
    const platform::Label* l = LineLabel(i, 0);
    return l ? l->text : std::string();
}

std::string ModifOnLordField::LineValue(int i) const {
    const platform::Label* l = LineLabel(i, 1);
    return l ? l->text : std::string();
}

// Does nothing without a battle canvas, leaving both panel pointers as they were.
void BuildLordPanels(TacticMaster& tm) {
    if (!tm.Parts().BattleCanvas) return;
    tm.EditParts().EnemyModifLordOnField = &BuildPanel(*tm.EditParts().BattleCanvas, false);
    tm.EditParts().MyModifLordOnField = &BuildPanel(*tm.EditParts().BattleCanvas, true);
}

}  // namespace battle
