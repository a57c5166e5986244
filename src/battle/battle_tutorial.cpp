/*
 * Builds the tutorial panel, hidden, under the battle canvas and closes it on request. The layout
 * is computed from the table of rows: their number gives the panel's height, and the title, rows
 * and button are placed from its top edge. While the controller's IsTutorialTactic is set, Update
 * recolours the arrow picture and watches for Escape; the key and the button both end in Close,
 * which leaves the rest to the controller's FinishTutorial.
 */
#include "battle/battle_tutorial.h"

#include <iterator>
#include <string>

#include "battle/move_arrow.h"
#include "battle/tactic_master.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "platform/ui_parts.h"

namespace battle {

using platform::Color;
using platform::GameObject;
using platform::Vec2;

namespace {

using platform::parts::Child;

using platform::palette::kInk;
using platform::palette::kParchment;
constexpr float kPanelWidth = 1340;
constexpr float kHeadHeight = 128;  // the title band above the rows
constexpr float kRowStep = 104;     // one explanation row
constexpr float kFootHeight = 148;  // the "Fight!" button below them
constexpr float kIconX = -540;
// The columns meet exactly: the widest picture, 180 around -540, ends at -450, and the 1060 wide
// text box around 80 begins there. Widening either one makes them overlap.
constexpr float kTextX = 80;      // centre of the text column
constexpr Vec2 kTextBox{1060, 100};

platform::Image& Img(GameObject& o, const std::string& art, Vec2 pos, Vec2 size, Color color = {1, 1, 1, 1}) {
    auto& i = o.AddComponent<platform::Image>();
    i.sprite = art;
    i.anchoredPosition = pos;
    i.sizeDelta = size;
    i.color = color;
    // Pictures do not catch presses; the panel's background switches this on again for itself.
    i.raycastTarget = false;
    return i;
}

platform::Label& Text(GameObject& o, const std::string& text, float size, Color color, Vec2 pos, Vec2 box, int align,
                      bool bold) {
    auto& l = o.AddComponent<platform::Label>();
    l.text = text;
    l.fontSize = size;
    l.color = color;
    l.anchoredPosition = pos;
    l.sizeDelta = box;
    l.align = align;
    l.bold = bold;
    return l;
}

// A small bar: its track and a fill of `share` in `fill`.
void MiniBar(GameObject& parent, const std::string& name, Vec2 pos, Vec2 size, float share, Color fill) {
    GameObject& bar = Child(parent, name);
    auto& s = bar.AddComponent<platform::Slider>();
    s.anchoredPosition = pos;
    s.sizeDelta = size;
    s.dragable = false;
    s.raycastTarget = false;
    // The share goes in as the raw value with the slider's range left at its default, so 0.4 is
    // meant as 40 percent.
    s.value = share;
    s.fillColor = fill;
    s.trackColor = {0.16f, 0.13f, 0.1f, 0.85f};
}

}  // namespace

void BattleTutorial::Update(float /*dt*/) {
    if (!_tm || !_tm->IsTutorialTactic) return;
    // Done on each update and not at building, because the campaign fills its colour list later.
    // HasColor guards the index that ColorOf uses unchecked.
    if (ArrowIcon && _tm->Setup().HasColor(1)) {
        ArrowIcon->color = _tm->Setup().ColorOf(1);
        // Replaces the alpha of the player's colour, making the picture a little more opaque than
        // the base arrow alpha.
        ArrowIcon->color.a = Arrow::kArrowAlpha + 0.2f;
    }
    if (engine().Input().KeyPressed(platform::Key::Escape)) Close();
}

void BattleTutorial::Close() {
    if (_tm) _tm->FinishTutorial();
}

BattleTutorial& BuildBattleTutorial(TacticMaster& tm) {
    // The canvas must already be in the controller's parts; it is dereferenced without a check.
    GameObject& canvas = *tm.Parts().BattleCanvas;
    GameObject& root = Child(canvas, "Tutorial");
    root.AddComponent<platform::UIElement>().Stretch();
    auto& tutorial = root.AddComponent<BattleTutorial>();
    tutorial._tm = &tm;
    // The field dimmed behind the panel; presses still reach the boxes and the arrows (which send
    // nothing until the panel is closed).
    GameObject& dim = Child(root, "Dim");
    auto& di = dim.AddComponent<platform::Image>();
    di.Stretch();
    di.color = {0.08f, 0.06f, 0.04f, 0.45f};
    di.raycastTarget = false;

    GameObject& panel = Child(root, "Panel");
    // The height of 0 is a placeholder until the rows are counted, as is the title's y below.
    auto& pi = Img(panel, "battle/panel", {0, -20}, {kPanelWidth, 0});
    // Unlike the dimmed field, the panel takes presses, so a tap on it does not reach a box or an
    // arrow behind it.
    pi.raycastTarget = true;
    GameObject& title = Child(panel, "Title");
    Text(title, "Your first battle", 50, kInk, {0, 0}, {1200, 66}, 0, true);

    // One row per explanation, the picture on the left; the panel grows with the rows.
    enum class Picture { Box, Arrow, Morale, Territory, Pause };
    struct Row {
        const char* name;
        Picture picture;
        const char* text;
    };
    // The order here is the order on screen. A new entry makes the panel taller by one row step,
    // and a new kind of picture also needs its case in the switch below.
    const Row rows[] = {
        {"ChooseType", Picture::Box,
         "Tap a box along the bottom to choose a soldier (keys 1 to 4).\n"
         "The number is how many are left; the bar under him, his price in morale."},
        {"Launch", Picture::Arrow,
         "Tap the arrow at the right end of a row to send him into that row.\n"
         "The arrow hides while someone stands at the row's entrance."},
        {"Morale", Picture::Morale,
         "Morale, top right, pays for every soldier you send and grows by itself.\n"
         "A box greys over (\"Morale\") until you have enough for its soldier."},
        {"Territory", Picture::Territory,
         "Crossings win or lose the battle: a soldier who walks off the far side\n"
         "moves the territory bar his way. Fill it, or beat every enemy, to win."},
        {"Pause", Picture::Pause,
         "Pause (bottom left, or Enter) stops the battle and Resume goes on;\n"
         "the speed button beside it runs the battle at 1x, 2x or 3x."},
    };
    const int count = static_cast<int>(std::size(rows));
    // With five rows: 128 + 5 * 104 + 148 = 796.
    const float height = kHeadHeight + static_cast<float>(count) * kRowStep + kFootHeight;
    pi.sizeDelta = {kPanelWidth, height};
    // Positions count from the panel's centre with y growing downward, so the top edge is
    // negative: -398 for a height of 796.
    const float top = -height / 2;
    title.GetComponent<platform::Label>()->anchoredPosition.y = top + 66;
    for (int i = 0; i < count; ++i) {
        // The centre of row i, hence the half step: the first is at -398 + 128 + 52 = -218, the
        // fifth at 198.
        const float y = top + kHeadHeight + (static_cast<float>(i) + 0.5f) * kRowStep;
        GameObject& row = Child(panel, rows[i].name);
        // Stretched over the whole panel, so the children can use panel coordinates directly. The
        // picture cases that stretch their icon do it for the same reason.
        row.AddComponent<platform::UIElement>().Stretch();
        GameObject& icon = Child(row, "Icon");
        switch (rows[i].picture) {
        case Picture::Box: {
            Img(icon, "battle_ui/box_back", {kIconX, y}, {100, 100});
            GameObject& figure = Child(icon, "Figure");
            // The box icon is placed at its own spot and not stretched, so the figure's offset
            // counts from the box.
            Img(figure, "ui/icon_inf", {0, -4}, {78, 78});
            break;
        }
        // Kept on the component, since Update gives it the player's colour later.
        case Picture::Arrow: tutorial.ArrowIcon = &Img(icon, "battle_ui/row_arrow", {kIconX, y}, {120, 84}); break;
        case Picture::Morale: {
            icon.AddComponent<platform::UIElement>().Stretch();
            Text(Child(icon, "Word"), "47/120", 28, {0.34f, 0.22f, 0.02f, 1}, {kIconX, y - 22}, {160, 36}, 0, true);
            // The fill agrees with the text above it: 47 of 120 is about 0.4.
            MiniBar(icon, "Bar", {kIconX, y + 16}, {150, 18}, 0.4f, {0.85f, 0.66f, 0.2f, 1});
            break;
        }
        case Picture::Territory: {
            icon.AddComponent<platform::UIElement>().Stretch();
            MiniBar(icon, "Bar", {kIconX, y}, {160, 20}, 0.7f, {0.85f, 0.66f, 0.2f, 1});
            Img(Child(icon, "Frame"), "battle_ui/territory_frame", {kIconX, y}, {180, 40});
            break;
        }
        case Picture::Pause: {
            icon.AddComponent<platform::UIElement>().Stretch();
            // As the field's button draws it.
            Img(Child(icon, "Button"), "battle/button", {kIconX, y}, {176, 66});
            Text(Child(icon, "Word"), "Pause", 34, kParchment, {kIconX, y}, {176, 66}, 0, true);
            break;
        }
        }
        GameObject& text = Child(row, "Text");
        Text(text, rows[i].text, 28, kInk, {kTextX, y}, kTextBox, -1, false);
    }

    GameObject& close = Child(panel, "TacticTutorialClose");
    auto& ci = close.AddComponent<platform::Image>();
    ci.sprite = "battle/button";
    // From the bottom edge, half the foot and 6 more upward: 398 - 74 - 6 = 318. The 96 high
    // button then covers 270 to 366, clear of the last row, which ends at 250.
    ci.anchoredPosition = {0, -top - kFootHeight / 2 - 6};
    ci.sizeDelta = {300, 96};
    auto& cb = close.AddComponent<platform::Button>();
    cb.onClick.push_back([t = &tutorial] { t->Close(); });
    GameObject& closeText = Child(close, "Text");
    auto& ct = closeText.AddComponent<platform::Label>();
    ct.Stretch();
    ct.fontSize = 46;
    ct.bold = true;
    ct.color = kParchment;
    ct.text = "Fight!";
    GameObject& hint = Child(panel, "KeyHint");
    // The button reaches 150 to the right of the centre, and this 100 wide box around 230 starts
    // at 180, beside it.
    Text(hint, "Esc", 26, {0.3f, 0.24f, 0.18f, 1}, {230, -top - kFootHeight / 2 - 1}, {100, 40}, -1, false);

    // The root is registered and hidden, not the panel, so the dimming goes with it.
    tm.EditParts().Tutorial = &root;
    root.SetActive(false);
    return tutorial;
}

}  // namespace battle
