#include "campaign/recruit_menu.h"

#include <string>

#include "campaign/game_master.h"
#include "campaign/scene_parts.h"
#include "lords/lord_master.h"
#include "platform/ui.h"
#include "tech/equipment.h"
#include "tech/unit_figure.h"

namespace campaign {

using platform::AnimationClip;
using platform::AnimatorTransition;
using platform::Color;
using platform::GameObject;
using platform::Vec2;

using parts::AddImage;
using parts::AddLabel;
using parts::Child;

namespace {
using platform::palette::kInk;
constexpr Vec2 kButtonSize{176, 214};
constexpr float kGap = 14;
constexpr float kStripPad = 18;
constexpr float kTabWidth = 54;
constexpr const char* kTabAway = "menus/recruit_tab_away";  // "<": a press puts the strip away
constexpr const char* kTabOut = "menus/recruit_tab_out";    // ">": a press brings it out
// The menu rises this far from below the edge as it slides in.
constexpr float kSlideInFrom = 320;
constexpr float kSlideInSeconds = 0.28f;
constexpr float kStripSlideSeconds = 0.22f;

// Height of a unit's figure on its button, reference pixels.
constexpr float kFigureHeight = 124;

const char* const kUnitNames[4] = {"Infantry", "Archers", "Cavalry", "Lord"};
const char* const kUnitArt[4] = {"menus/recruit_infantry", "menus/recruit_archer", "menus/recruit_cavalry",
                                 "menus/recruit_lord"};

AnimationClip Still(const char* name) { return AnimationClip{name, 1, true, {}, {}, {}, {}, {}}; }
AnimationClip Once(const char* name, float length) { return AnimationClip{name, length, false, {}, {}, {}, {}, {}}; }

// Three keys: the start, 86 percent of the way at 60 percent of the time, and the end. For the
// menu's 320 to 0 in 0.28 s the middle key is 320 - 275.2 = 44.8 at 0.168 s.
platform::Curve Ease(float from, float to, float seconds) {
    // Fast start, soft landing.
    return platform::Curve{{{0, from}, {seconds * 0.6f, from + (to - from) * 0.86f}, {seconds, to}}};
}
}  // namespace

// Fills in just the pointers the builder left empty, so an element can follow another object's
// animator, as the tab does with the strip's.
void UISlide::Awake() {
    if (!animator) animator = gameObject().GetComponent<platform::Animator>();
    if (!element) element = gameObject().GetComponent<platform::UIElement>();
}

void UISlide::Update(float /*dt*/) {
    if (!element || !animator) return;
    // The resting position is read once, at the first update, before an offset has been added.
    // Reading it again later would take an already shifted position as the rest, and the element
    // would drift. A later change of anchoredPosition from outside is therefore overwritten.
    if (!rested_) {
        rest_ = element->anchoredPosition;
        rested_ = true;
    }
    Vec2 off{};
    // A state without a track gives a zero offset, so the element returns to its resting place.
    // This is why "Shown" and "Out" need no track, while "Away" needs a constant one to stay put.
    if (auto it = tracks.find(animator->CurrentState()); it != tracks.end()) {
        const float t = animator->StateTime();
        off = {it->second.x.Evaluate(t), it->second.y.Evaluate(t)};
    }
    offset_ = off;
    // Set from the rest each time instead of added to the last position, so offsets do not pile up
    // from frame to frame.
    element->anchoredPosition = rest_ + off;
}

namespace {

// One recruit button: its price (the first label below it, which SetPrice writes), the unit's
// picture, its name and a coin.
GameObject& MakeRecruitButton(GameObject& strip, int type, float x, GameMaster& gm, const tech::RigManifest* rigs) {
    GameObject& b = Child(strip, kRecruitButtonNames[type]);
    auto& img = AddImage(b, "menus/recruit_button", {x, 0}, kButtonSize);
    img.anchorMin = img.anchorMax = {0, 0.5f};
    img.pivot = {0, 0.5f};
    auto& button = b.AddComponent<platform::Button>();
    GameMaster* gmp = &gm;
    if (type == 3)
        button.onClick.push_back([gmp] { gmp->RecruitLord(); });
    else
        button.onClick.push_back([gmp, type] { gmp->RecruitUnit(type); });

    GameObject& unit = Child(b, "Unit");
    const tech::Rig* rig = rigs ? rigs->ForType(type) : nullptr;
    if (rig && rig->height > 0) {
        // The figure stands on the name plate, as tall as the space above it allows.
        auto& place = unit.AddComponent<platform::UIElement>();
        place.anchoredPosition = {0, 2};
        place.sizeDelta = {150, 124};
        tech::FigureOptions options;
        options.space = tech::FigureSpace::Screen;
        options.pixelsPerUnit = kFigureHeight / rig->height;
        tech::UnitFigure& figure = tech::BuildUnitFigure(unit, *rig, options);
        figure.gameObject().AddComponent<tech::RecruitSpriteChanger>().Inx = type;
    } else {
        auto& pic = AddImage(unit, kUnitArt[type], {0, -8}, {132, 132});
        pic.anchorMin = pic.anchorMax = {0.5f, 0.5f};
    }
    // The price after the figure, so a horse's hoof never covers it (and still the first label).
    GameObject& priceRow = Child(b, "PriceRow");
    auto& row = AddImage(priceRow, "menus/price_plate", {0, -12}, {148, 44});
    row.anchorMin = row.anchorMax = {0.5f, 1};
    row.pivot = {0.5f, 1};
    AddLabel(Child(priceRow, "Price"), 30, kInk, {16, 0}, {96, 40});
    AddImage(Child(priceRow, "Coin"), "ui/coin", {-44, 0}, {32, 32});

    auto& name = AddLabel(Child(b, "Name"), 24, kInk, {0, 14}, {160, 32});
    name.text = kUnitNames[type];
    name.anchorMin = name.anchorMax = {0.5f, 0};
    name.pivot = {0.5f, 0};
    return b;
}

}  // namespace

void BuildRecruitMenu(GameObject& canvasRoot, GameMaster& gm, const tech::RigManifest* rigs) {
    const float stripWidth = 4 * kButtonSize.x + 3 * kGap + 2 * kStripPad;
    const float stripHeight = kButtonSize.y + 2 * kStripPad;

    // The whole menu, anchored to the bottom-left corner; it slides up into place on "Click".
    GameObject& menu = Child(canvasRoot, "MenuRecruit");
    auto& frame = menu.AddComponent<platform::UIElement>();
    frame.anchorMin = frame.anchorMax = {0, 1};
    frame.pivot = {0, 1};
    frame.anchoredPosition = {28, -22};
    frame.sizeDelta = {stripWidth + kTabWidth, stripHeight};
    auto& anim = menu.AddComponent<platform::Animator>();
    anim.states["Shown"] = Still("Shown");
    anim.states["SlideIn"] = Once("SlideIn", kSlideInSeconds);
    anim.entryState = "Shown";
    anim.transitions.push_back({"", "SlideIn", AnimatorTransition::When::Trigger, "Click", 0});
    anim.transitions.push_back({"SlideIn", "Shown", AnimatorTransition::When::ClipEnd, "", 0});
    auto& slide = menu.AddComponent<UISlide>();
    slide.tracks["SlideIn"].y = Ease(kSlideInFrom, 0, kSlideInSeconds);

    // The button strip, which the tab puts away to the left and brings back.
    GameObject& strip = Child(menu, "SubstratRecruitMenu");
    auto& back = AddImage(strip, "menus/recruit_menu", {0, 0}, {stripWidth, stripHeight});
    back.anchorMin = back.anchorMax = {0, 0.5f};
    back.pivot = {0, 0.5f};
    back.raycastTarget = true;  // presses between the buttons do not reach the map
    auto& stripAnim = strip.AddComponent<platform::Animator>();
    stripAnim.states["Out"] = Still("Out");
    stripAnim.states["Away"] = Still("Away");
    stripAnim.states["Hiding"] = Once("Hiding", kStripSlideSeconds);
    stripAnim.states["Showing"] = Once("Showing", kStripSlideSeconds);
    stripAnim.entryState = "Out";
    stripAnim.transitions.push_back({"Out", "Hiding", AnimatorTransition::When::FlagTrue, "Hide", 0});
    stripAnim.transitions.push_back({"Showing", "Hiding", AnimatorTransition::When::FlagTrue, "Hide", 0});
    stripAnim.transitions.push_back({"Hiding", "Away", AnimatorTransition::When::ClipEnd, "", 0});
    stripAnim.transitions.push_back({"Away", "Showing", AnimatorTransition::When::FlagTrue, "Show", 0});
    stripAnim.transitions.push_back({"Hiding", "Showing", AnimatorTransition::When::FlagTrue, "Show", 0});
    stripAnim.transitions.push_back({"Showing", "Out", AnimatorTransition::When::ClipEnd, "", 0});
    auto& stripSlide = strip.AddComponent<UISlide>();
    const float away = -(stripWidth + 40);
    stripSlide.tracks["Hiding"].x = Ease(0, away, kStripSlideSeconds);
    stripSlide.tracks["Away"].x = platform::Curve{{{0, away}}};
    stripSlide.tracks["Showing"].x = Ease(away, 0, kStripSlideSeconds);

    gm.EditParts().Buttons.clear();
    for (int type = 0; type < 4; ++type) {
        const float x = kStripPad + static_cast<float>(type) * (kButtonSize.x + kGap);
        gm.EditParts().Buttons.push_back(&MakeRecruitButton(strip, type, x, gm, rigs));
    }

    // The tab beside the strip.
    GameObject& tab = Child(menu, "RecruitMenuToggle");
    auto& tabImg = AddImage(tab, "menus/recruit_tab", {stripWidth + 4, 0}, {kTabWidth - 4, 120});
    tabImg.anchorMin = tabImg.anchorMax = {0, 0.5f};
    tabImg.pivot = {0, 0.5f};
    auto& tabButton = tab.AddComponent<platform::Button>();
    // Its chevron points where a press moves the strip: left while it is out, right while away.
    auto& chevron = AddImage(Child(tab, "Chevron"), kTabOut, {0, 0}, {0, 0});
    chevron.Stretch();
    // The tab follows the strip to the edge and back.
    auto& tabSlide = tab.AddComponent<UISlide>();
    tabSlide.animator = &stripAnim;
    const float tabAway = -(stripWidth + 4);
    tabSlide.tracks["Hiding"].x = Ease(0, tabAway, kStripSlideSeconds);
    tabSlide.tracks["Away"].x = platform::Curve{{{0, tabAway}}};
    tabSlide.tracks["Showing"].x = Ease(tabAway, 0, kStripSlideSeconds);

    auto& lordButton = menu.AddComponent<lords::LordRecruitButton>();
    lordButton.LordBuyButton = gm.Parts().Buttons[3];
    lordButton.SubstratRecruitMenu = &strip;
    // The strip starts out, so the first press of the tab puts it away.
    lordButton.IsOpen = true;
    lords::LordRecruitButton* lbp = &lordButton;
    platform::Image* cp = &chevron;
    auto showState = [lbp, cp] { cp->sprite = lbp->IsOpen ? kTabAway : kTabOut; };
    showState();
    tabButton.onClick.push_back([lbp, showState] {
        lbp->ShowHideMenu();
        showState();
    });

    gm.EditParts().MenuRecruit = &menu;
    gm.EditParts().MenuRecruitAnimator = &anim;
    gm.EditParts()._lordRecruitButton = &lordButton;
    gm.EditParts().MateriaEffectlList = {"fx/purchase_infantry", "fx/purchase_archer", "fx/purchase_cavalry"};
    menu.SetActive(false);
}

}  // namespace campaign
