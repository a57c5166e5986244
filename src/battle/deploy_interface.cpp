#include "battle/deploy_interface.h"

#include <algorithm>
#include <array>
#include <string>

#include "battle/battle_bars.h"
#include "battle/deploy_box.h"
#include "battle/lord_panel.h"
#include "battle/move_arrow.h"
#include "battle/tactic_master.h"
#include "campaign/army.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/ui_parts.h"

namespace battle {

using platform::Color;
using platform::GameObject;
using platform::Vec2;

namespace {

using platform::parts::Child;
constexpr int kBoxCount = 4;
constexpr int kTypeCounters = 25;
constexpr std::array<const char*, 4> kTypeIcons{"ui/icon_inf", "ui/icon_arc", "ui/icon_cav", "ui/icon_lord"};
constexpr Vec2 kBoxSize{170, 170};
constexpr float kBoxGap = 20;
constexpr float kBoxBottom = 16;
using platform::palette::kInk;
constexpr Color kParchment = platform::palette::kLightParchment;
constexpr Color kPlate{0.1f, 0.08f, 0.06f, 0.85f};  // under light words on a box
constexpr float kWordY = -14;                        // the cover pane's word
constexpr Vec2 kTerritorySize{900, 30};
constexpr float kTerritoryTop = 46;
// Row arrows: sprite and press collider, in map units; the ray point stands to the right of the
// arrow, so the ray crosses the place where a launched soldier appears and the arrow itself.
// Press area of a row arrow: a finger's size on a phone, and less than the 2 units between rows.
constexpr Vec2 kArrowSize{1.9f, 1.9f};
constexpr float kRayPointOffset = 1.75f;
constexpr int kArrowOrder = 6000;
constexpr int kTintOrder = -90;  // over the backdrop, under the units
constexpr Vec2 kPennantSize{0.7f, 1.2f};
// The press pulse of a row arrow and the lift of the selected box (reference pixels).
constexpr float kClickLength = 0.25f;
constexpr float kSelectPop = 0.22f;
constexpr float kRaisedLift = 12;
constexpr float kRaisedScale = 1.05f;

// Each key is a pair of time in seconds and value.
platform::Curve Keys(std::initializer_list<platform::Curve::Key> k) {
    return platform::Curve{std::vector<platform::Curve::Key>(k)};
}

platform::Image& Img(GameObject& o, const std::string& art, Vec2 pos, Vec2 size, Vec2 anchor = {0.5f, 0.5f}) {
    auto& i = o.AddComponent<platform::Image>();
    i.sprite = art;
    // Both anchors are the same point, so sizeDelta is the picture's real size and does not follow
    // the parent's.
    i.anchorMin = i.anchorMax = anchor;
    i.anchoredPosition = pos;
    i.sizeDelta = size;
    return i;
}

using platform::parts::AddLabel;

platform::Slider& Bar(GameObject& o, Vec2 pos, Vec2 size, Color fill) {
    auto& s = o.AddComponent<platform::Slider>();
    s.anchoredPosition = pos;
    s.sizeDelta = size;
    // The bars only display values. They take no input, so a press on one inside a box is left to
    // the box's button.
    s.dragable = false;
    s.raycastTarget = false;
    s.fillColor = fill;
    s.trackColor = {0.16f, 0.13f, 0.1f, 0.85f};
    return s;
}

BoxSettingTactic& MakeBox(GameObject& canvas, int i, const BattleSetup& setup) {
    GameObject& root = Child(canvas, ("DeployBox" + std::to_string(i)).c_str());
    const float x = (static_cast<float>(i) - (kBoxCount - 1) / 2.0f) * (kBoxSize.x + kBoxGap);
    auto& back = Img(root, "battle_ui/box_back", {x, -kBoxBottom}, kBoxSize, {0.5f, 1});
    back.pivot = {0.5f, 1};
    auto& button = root.AddComponent<platform::Button>();
    auto& box = root.AddComponent<BoxSettingTactic>();
    button.onClick.push_back([b = &box] { b->PressButton(); });

    GameObject& big = Child(root, "BigIcon");
    Img(big, "ui/icon_inf", {0, -24}, {92, 92});
    box.BigIconObj = &big;
    GameObject& little = Child(root, "LittleIcon");
    Img(little, "ui/icon_inf", {-54, -54}, {44, 44});
    box.LittleIcon = &little;
    GameObject& value = Child(root, "TextValue");
    // Right-aligned clear of the box's gilded inner rim.
    box.TextValue = &AddLabel(value, 40, kInk, {30, -52}, {80, 48}, 1);

    // The price: a thin bar and "covered/price" under the icon.
    GameObject& price = Child(root, "Price");
    price.AddComponent<platform::UIElement>().Stretch();
    GameObject& priceBar = Child(price, "PriceBar");
    auto& ps = Bar(priceBar, {0, 52}, {136, 12}, {1, 1, 1, 1});
    auto& price_ = priceBar.AddComponent<SliderMoraleWarrior>();
    price_.MySlider = &ps;
    price_.Setup = &setup;
    GameObject& priceText = Child(price, "SliderText");
    // Left-aligned inside the gilded rim, however wide the price ("48/48").
    box.SliderText = &AddLabel(priceText, 26, kInk, {-12, 30}, {110, 34}, -1);
    box.SliderMoraleWarrior = &price_;

    GameObject& frame = Child(root, "Frame");
    box.FrameImage = &Img(frame, box.Framesprite[0], {0, 0}, kBoxSize);
    GameObject& glass = Child(root, "CloudyGlass");
    Img(glass, "battle_ui/box_glass", {0, 0}, kBoxSize);
    // The word on a dark plate: the grey glass alone leaves light text at 2.5:1. Above the middle,
    // clear of the lord's level below it.
    GameObject& wordPlate = Child(glass, "WordPlate");
    platform::parts::AddImage(wordPlate, "", {0, kWordY}, {150, 46}, kPlate);
    GameObject& word = Child(glass, "Word");
    AddLabel(word, 34, kParchment, {0, kWordY}, {160, 50});
    glass.SetActive(false);
    box.CloudyGlass = &glass;
    // The lord's health and experience forecast (lord box only), in the place of the price and
    // over the cover pane: the lord's health stays readable while he is on the field ("Empty").
    GameObject& health = Child(root, "HealthBarLord");
    auto& hs = Bar(health, {0, 47}, {136, 14}, {0.75f, 0.15f, 0.12f, 1});
    hs.maxValue = 100;
    hs.value = 100;
    box.HealthBarLord = &health;
    GameObject& expa = Child(root, "Expa");
    expa.AddComponent<platform::UIElement>().Stretch();
    box.Expa = &expa;
    GameObject& experienceBar = Child(expa, "ExpaBarLord");
    Bar(experienceBar, {0, 64}, {136, 9}, {0.85f, 0.66f, 0.2f, 1});
    box.ExpaBarLord = &experienceBar;
    // The level in light letters on a dark plate of its own: it reads on the box and on the glass.
    GameObject& levelPlate = Child(expa, "LevelPlate");
    platform::parts::AddImage(levelPlate, "", {-36, 27}, {76, 30}, kPlate);
    GameObject& levelWord = Child(expa, "LevelWord");
    AddLabel(levelWord, 20, kParchment, {-50, 28}, {40, 26}, -1).text = "Lv";
    GameObject& level = Child(expa, "LevelLord");
    box.LevelLord = &AddLabel(level, 25, kParchment, {-16, 27}, {40, 28}, -1);
    box.HideBar();

    // "Select": the box pops up and settles a little above the row of boxes while it stays the
    // selected one ("Selected" flag, kept by the box), then sinks back.
    using When = platform::AnimatorTransition::When;
    auto& anim = root.AddComponent<platform::Animator>();
    anim.states["Idle"] = platform::AnimationClip{"Idle", 1, true, {}, {}, {}, {}, {}};
    platform::AnimationClip select{"Select", kSelectPop, false, {}, {}, {}, {}, {}};
    select.scale = Keys({{0, 1}, {kSelectPop * 0.45f, 1.1f}, {kSelectPop, kRaisedScale}});
    select.offsetY = Keys({{0, 0}, {kSelectPop * 0.45f, -1.8f * kRaisedLift}, {kSelectPop, -kRaisedLift}});
    anim.states["Select"] = select;
    platform::AnimationClip raised{"Raised", 1, true, {}, {}, {}, {}, {}};
    raised.scale = Keys({{0, kRaisedScale}});
    raised.offsetY = Keys({{0, -kRaisedLift}});
    anim.states["Raised"] = raised;
    anim.entryState = "Idle";
    anim.transitions.push_back({"", "Select", When::Trigger, "Select", 0});
    anim.transitions.push_back({"Select", "Raised", When::ClipEnd, "", 0, {{When::FlagTrue, "Selected", 0}}});
    anim.transitions.push_back({"Select", "Idle", When::ClipEnd, "", 0});
    anim.transitions.push_back({"Raised", "Idle", When::FlagFalse, "Selected", 0});
    box.AnimatorSelect = &anim;
    return box;
}

Arrow& MakeArrow(GameObject& field, int row) {
    GameObject& root = Child(field, ("Arrow" + std::to_string(row)).c_str());
    auto& col = root.AddComponent<platform::BoxCollider2D>();
    col.size = kArrowSize;
    auto& arrow = root.AddComponent<Arrow>();
    // The row number is the index into ArrayLevelY from which Place takes the arrow's height.
    arrow.Inx = row;
    GameObject& sprite = Child(root, "Sprite");
    auto& s = sprite.AddComponent<platform::Sprite>();
    s.sprite = "battle_ui/row_arrow";
    s.size = kArrowSize;
    s.order = kArrowOrder;
    arrow.SpriteRnder = &s;
    GameObject& ray = Child(root, "PointRay");
    ray.localPosition = {kRayPointOffset, 0, 0};
    arrow.PointRayTransform = &ray;
    // "ClickTrigg": the arrow's picture is pressed in, springs past its size and settles, and
    // flashes from its resting alpha (0.69) to opaque. It runs on the picture, so the press area
    // and the entrance check keep their size.
    auto& anim = sprite.AddComponent<platform::Animator>();
    anim.states["Idle"] = platform::AnimationClip{"Idle", 1, true, {}, {}, {}, {}, {}};
    platform::AnimationClip click{"Click", kClickLength, false, {}, {}, {}, {}, {}};
    click.scale = Keys({{0, 1}, {0.07f, 0.72f}, {0.16f, 1.14f}, {kClickLength, 1}});
    click.alpha = Keys({{0, Arrow::kArrowAlpha}, {0.05f, 1}, {0.16f, 1}, {kClickLength, Arrow::kArrowAlpha}});
    anim.states["Click"] = click;
    anim.entryState = "Idle";
    anim.transitions.push_back({"", "Click", platform::AnimatorTransition::When::Trigger, "ClickTrigg", 0});
    anim.transitions.push_back({"Click", "Idle", platform::AnimatorTransition::When::ClipEnd, "", 0});
    arrow.Animator = &anim;
    return arrow;
}
}  // namespace

std::vector<BoxSettingTactic*> BoxesOf(const TacticMaster& tm) {
    std::vector<BoxSettingTactic*> out;
    for (auto* o : tm.Parts().ListBox) out.push_back(o ? o->GetComponent<BoxSettingTactic>() : nullptr);
    return out;
}

void FillDeploymentBoxes(TacticMaster& tm, const campaign::Army* army) {
    if (!army) return;
    std::array<int, kTypeCounters> counter;
    counter.fill(-1);
    for (int t : army->UnitsList)
        if (t >= 0 && t < kTypeCounters) counter[t] += 1;
    const auto boxes = BoxesOf(tm);
    const int n = std::min(static_cast<int>(boxes.size()), kBoxCount);
    int b = 0;
    for (int t = 0; t < kTypeCounters && b < n; ++t) {
        if (counter[t] < 0) continue;
        BoxSettingTactic* box = boxes[b];
        if (box) {
            box->gameObject().SetActive(true);
            box->HideBar();
            const std::string* icon = tm.Setup().IconOf(t);
            box->SetSprite(icon ? *icon : (t < 4 ? kTypeIcons[t] : ""));
            box->SetValue(counter[t] + 1, t, tm.MoraleCostOf(t));
        }
        ++b;
    }
    for (; b < n; ++b) {
        if (!boxes[b]) continue;
        if (boxes[b]->LittleIcon) boxes[b]->LittleIcon->SetActive(false);
        boxes[b]->gameObject().SetActive(false);
    }
}

void OpenDeployment(TacticMaster& tm, Color mine, Color enemy) {
    if (tm.Parts().Slider) tm.Parts().Slider->OnStartSlider(mine, enemy);
    if (tm.Parts().LeftColor) tm.Parts().LeftColor->SetColorAllSide(enemy);
    for (Arrow* a : tm.scene().FindObjectsOfType<Arrow>(true)) {
        a->SetColor(mine);
        a->_isPause = false;
        a->_timerAfter = 0;
    }
    if (auto* layout = tm.scene().FindObjectOfType<DeployLayout>(true)) layout->Place();
}

void SetUpLordBox(TacticMaster& tm) {
    const int i = tm.FindIndexInBoxes(3);
    const auto boxes = BoxesOf(tm);
    tm.LordBox = i >= 0 && i < static_cast<int>(boxes.size()) ? boxes[i] : nullptr;
    if (!tm.LordBox) return;
    tm.LordBox->ShowBar();
    tm.LordBox->ShowExpaUp(tm.Lords().MyLordExpEarned);
    tm.LordBox->SetValBoxLord(100);
}

void DeployLayout::Start() {
    if (!_tm) _tm = scene().FindObjectOfType<TacticMaster>(true);
    Place();
}

void DeployLayout::Update(float /*dt*/) {
    // The keys act only in the Fought phase, so digits pressed at other times leave the selection
    // alone.
    if (!_tm || _tm->Phase != BattlePhase::Fought) return;
    // The digit keys choose the boxes; 2 to 4 only while their box is shown.
    static constexpr platform::Key kKeys[kBoxCount] = {platform::Key::Num1, platform::Key::Num2, platform::Key::Num3,
                                                       platform::Key::Num4};
    const auto boxes = BoxesOf(*_tm);
    const auto& input = engine().Input();
    for (int i = 0; i < kBoxCount && i < static_cast<int>(boxes.size()); ++i) {
        if (!input.KeyPressed(kKeys[i]) || !boxes[i]) continue;
        if (i > 0 && !boxes[i]->gameObject().ActiveSelf()) continue;
        boxes[i]->SetSelected();
    }
}

void DeployLayout::Place() {
    if (!_tm) return;
    const float w = _tm->WidthFactor();
    for (auto* a : Arrows) {
        if (!a || a->Inx < 0 || a->Inx >= static_cast<int>(_tm->Parts().ArrayLevelY.size())) continue;
        a->gameObject().SetPosition({kArrowX * w, static_cast<float>(_tm->Parts().ArrayLevelY[a->Inx]), 0});
    }
    if (Tint) {
        // From beyond the left edge of the screen to the tint's right edge.
        const float left = -_tm->CoofWH * _tm->Parts().CameraSize - 1;
        const float right = kTintRight * w;
        Tint->SetPosition({(left + right) / 2, _tm->Parts().CameraY, 0});
        if (auto* s = Tint->GetComponent<platform::Sprite>()) s->size = {right - left, 2 * _tm->Parts().CameraSize + 2};
    }
    for (size_t r = 0; r < Pennants.size() && r < _tm->Parts().ArrayLevelY.size(); ++r)
        if (Pennants[r]) Pennants[r]->SetPosition({kPennantX * w, static_cast<float>(_tm->Parts().ArrayLevelY[r]) - 0.1f, 0});
}

DeployLayout& BuildDeploymentInterface(platform::Scene& scene, TacticMaster& tm) {
    GameObject& holder = scene.CreateObject("DeploymentInterface");
    auto& layout = holder.AddComponent<DeployLayout>();
    layout._tm = &tm;

    if (tm.Parts().BattleCanvas) {
        GameObject& canvas = *tm.Parts().BattleCanvas;
        tm.EditParts().ListBox.clear();
        for (int i = 0; i < kBoxCount; ++i) tm.EditParts().ListBox.push_back(&MakeBox(canvas, i, tm.Setup()).gameObject());

        GameObject& bar = Child(canvas, "SliderDisposition");
        auto& slider = Bar(bar, {0, kTerritoryTop}, kTerritorySize, {1, 1, 1, 1});
        slider.anchorMin = slider.anchorMax = {0.5f, 0};
        slider.pivot = {0.5f, 0};
        slider.minValue = SliderDisposition::kMin;
        slider.maxValue = SliderDisposition::kMax;
        slider.value = SliderDisposition::kStart;
        // The player's colour grows from the player's side (the right, where his soldiers enter)
        // as his crossings push the bar toward 24.
        slider.fillFromRight = true;
        auto& disposition = bar.AddComponent<SliderDisposition>();
        disposition.MySlider = &slider;
        disposition.TextCasusEndBattle = tm.Parts().TextCasusEndBattle;
        disposition._tm = &tm;
        GameObject& frame = Child(bar, "Frame");
        Img(frame, "battle_ui/territory_frame", {0, 0}, {kTerritorySize.x + 40, kTerritorySize.y + 30});
        tm.EditParts().Slider = &disposition;
        tm.EditHooks().MakeTerritoryVal = [d = &disposition](int v) { d->MakeVal(v); };
        tm.EditHooks().TerritoryValue = [d = &disposition] { return d->Value(); };
    }
    BuildLordPanels(tm);
    TacticMaster* tmp = &tm;
    tm.EditHooks().OnSoldierBack = [tmp](int type) {
        const int i = tmp->FindIndexInBoxes(type);
        const auto boxes = BoxesOf(*tmp);
        if (i >= 0 && i < static_cast<int>(boxes.size()) && boxes[i]) boxes[i]->IncreamentArmy(1);
    };
    tm.EditHooks().OnLordExperience = [tmp](float experience) {
        if (tmp->LordBox) tmp->LordBox->ShowExpaUp(experience);
    };
    tm.EditHooks().OnLordHealth = [tmp](float percent) {
        if (tmp->LordBox) tmp->LordBox->SetValBoxLord(percent);
    };

    if (tm.Parts().BattleField) {
        GameObject& field = *tm.Parts().BattleField;
        for (int r = 0; r < static_cast<int>(tm.Parts().ArrayLevelY.size()); ++r) layout.Arrows.push_back(&MakeArrow(field, r));
        GameObject& side = Child(field, "LeftSideColor");
        auto& tint = side.AddComponent<LeftSideColor>();
        GameObject& back = Child(side, "Background");
        auto& bs = back.AddComponent<platform::Sprite>();
        bs.sprite = "battle_ui/side_tint";
        bs.order = kTintOrder;
        tint.Background = &bs;
        layout.Tint = &back;
        for (int r = 0; r < static_cast<int>(tm.Parts().ArrayLevelY.size()); ++r) {
            GameObject& p = Child(side, ("Pennant" + std::to_string(r)).c_str());
            auto& ps = p.AddComponent<platform::Sprite>();
            ps.sprite = "battle_ui/pennant";
            ps.size = kPennantSize;
            ps.pivot = {0.15f, 0};
            ps.order = kTintOrder + 1;
            tint.ListSpriteColor.push_back(&ps);
            layout.Pennants.push_back(&p);
        }
        tm.EditParts().LeftColor = &tint;
    }
    return layout;
}

}  // namespace battle
