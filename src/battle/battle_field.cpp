#include "battle/battle_field.h"

#include <string>

#include "audio/sound_kartateka.h"
#include "battle/morale.h"
#include "battle/tactic_master.h"
#include "battle/unit_templates.h"
#include "campaign/game_master.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "tech/unit_figure.h"

namespace battle {

using platform::Color;
using platform::GameObject;
using platform::Vec2;

namespace {

constexpr int kBackdropOrder = -200;
constexpr int kCanvasOrder = 20;
constexpr Color kInk{0.23f, 0.18f, 0.13f, 1};
constexpr Color kParchment{0.94f, 0.89f, 0.77f, 1};

GameObject& Child(GameObject& parent, const char* name, platform::Vec3 local = {}) {
    GameObject& o = parent.scene().CreateObject(name, &parent);
    o.localPosition = local;
    return o;
}

platform::Label& AddLabel(GameObject& o, float size, Color color, Vec2 pos, Vec2 box, int align = 0) {
    auto& l = o.AddComponent<platform::Label>();
    l.anchoredPosition = pos;
    l.sizeDelta = box;
    l.fontSize = size;
    l.color = color;
    l.align = align;
    l.bold = true;
    return l;
}

// A morale bar under the top edge: on the right for the human side, on the left for the enemy.
Morale& BuildMorale(GameObject& canvas, int player) {
    const bool mine = player == 1;
    GameObject& holder = Child(canvas, mine ? "MyMorale" : "EnemyMorale");
    auto& morale = holder.AddComponent<Morale>();
    morale.Player = player;

    GameObject& sliderObj = Child(holder, "MoraleSlider");
    auto& slider = sliderObj.AddComponent<platform::Slider>();
    slider.anchorMin = slider.anchorMax = {mine ? 1.0f : 0.0f, 0};
    slider.pivot = {mine ? 1.0f : 0.0f, 0};
    slider.anchoredPosition = {mine ? -40.0f : 40.0f, 120};
    slider.sizeDelta = {420, 34};
    slider.dragable = false;
    slider.raycastTarget = false;
    slider.maxValue = 120;
    slider.trackColor = {0.16f, 0.13f, 0.1f, 0.85f};
    morale.Slider = &sliderObj;
    // The fill colour follows the side's colour through the bar's image.
    GameObject& fill = Child(sliderObj, "ImageBar");
    auto& img = fill.AddComponent<platform::Image>();
    img.anchorMin = img.anchorMax = {mine ? 1.0f : 0.0f, 0};
    img.pivot = {mine ? 1.0f : 0.0f, 1};
    img.anchoredPosition = {0, 0};
    img.sizeDelta = {420, 6};
    morale.ImageBar = &img;

    GameObject& title = Child(sliderObj, "Title");
    auto& t = AddLabel(title, 30, kParchment, {0, -8}, {420, 40}, mine ? 1 : -1);
    t.anchorMin = t.anchorMax = {mine ? 1.0f : 0.0f, 0};
    t.pivot = {mine ? 1.0f : 0.0f, 1};
    t.text = "Morale";
    GameObject& now = Child(sliderObj, "TextNow");
    auto& n = AddLabel(now, 34, kParchment, {0, 44}, {200, 44}, mine ? 1 : -1);
    n.anchorMin = n.anchorMax = {mine ? 1.0f : 0.0f, 0};
    n.pivot = {mine ? 1.0f : 0.0f, 0};
    morale.TextNow = &n;
    GameObject& inc = Child(sliderObj, "TextIncrease");
    auto& g = AddLabel(inc, 30, kParchment, {mine ? -220.0f : 220.0f, 44}, {200, 44}, mine ? 1 : -1);
    g.anchorMin = g.anchorMax = {mine ? 1.0f : 0.0f, 0};
    g.pivot = {mine ? 1.0f : 0.0f, 0};
    morale.TextIncrease = &g;
    sliderObj.SetActive(false);
    return morale;
}

}  // namespace

void BattleSpeedButton::Press() {
    if (!_tm) return;
    _tm->SetBattleSpeed(_tm->ChosenSpeed() % 3 + 1);
}

void BattleSpeedButton::Update(float) {
    auto* label = dynamic_cast<platform::Label*>(Text);
    if (!_tm || !label) return;
    label->text = _tm->BattleSpeed == 0 ? "||" : std::to_string(_tm->BattleSpeed) + "x";
}

TacticMaster& BuildBattleField(platform::Scene& scene, const FieldParts& parts) {
    const FieldData defaults;
    const FieldData& f = parts.field ? *parts.field : defaults;

    GameObject& tmObj = scene.CreateObject("TacticMaster");
    auto& tm = tmObj.AddComponent<TacticMaster>();
    tm._gm = parts.gm;
    tm.GlobalMap = parts.gm ? parts.gm->GlobalMap : nullptr;
    tm.ArrayLevelY = f.ArrayLevelY;
    tm.EnemyMoraleThreshold = f.EnemyMoraleThreshold;
    tm.MoraleCostList = f.MoraleCost;
    tm.BGListSprites = f.Backdrops;
    tm.Camera = parts.camera;
    tm.CameraSize = f.CameraSize;
    tm.CameraY = f.CameraY;
    tm.SoundKartateka = scene.FindObjectOfType<audio::SoundKartateka>(true);

    GameObject& field = scene.CreateObject("BattleField");
    tm.BattleField = &field;
    GameObject& back = Child(field, "Background", {0, f.BackdropY, 0});
    auto& bg = back.AddComponent<platform::Sprite>();
    bg.sprite = f.Backdrops.empty() ? "" : f.Backdrops.front();
    bg.size = f.BackdropSize;
    bg.order = kBackdropOrder;
    tm.BG_spriteRender = &bg;
    tm.RightSide = &Child(field, "RightSide", {f.RightSide, 0, 0});
    tm.LeftSide = &Child(field, "LeftSide", {0.7f - f.RightSide, 0, 0});

    for (int human = 1; human >= 0; --human) {
        auto& list = human ? tm.PrefabsWarriorList : tm.PrefabsEnemyWarriorList;
        for (int t = 0; t < kTypeCount; ++t) {
            UnitTemplate u;
            u.type = t;
            u.human = human == 1;
            if (parts.units) u.base = (*parts.units)[t];
            u.moraleCost = f.MoraleCost[t];
            u.rig = parts.rigs ? parts.rigs->ForType(t) : nullptr;
            u.figureScale = f.FigureScale;
            list.push_back(MakeUnitPrefab(u));
        }
    }

    GameObject& canvas = scene.CreateObject("BattleCanvas");
    canvas.AddComponent<platform::Canvas>().sortOrder = kCanvasOrder;
    tm.BattleCanvas = &canvas;
    tm.MyMoraleScrpt = &BuildMorale(canvas, 1);
    tm.EnemyMoraleScrpt = &BuildMorale(canvas, 2);

    GameObject& enemyCount = Child(canvas, "EnemyArmyText");
    auto& ec = AddLabel(enemyCount, 44, kParchment, {40, 190}, {300, 56}, -1);
    ec.anchorMin = ec.anchorMax = {0, 0};
    ec.pivot = {0, 0};
    tm.EnemyArmyText = &ec;

    GameObject& casus = Child(canvas, "TextCasusEndBattle");
    auto& cl = AddLabel(casus, 64, kParchment, {0, -60}, {1400, 90});
    tm.TextCasusEndBattle = &cl;

    GameObject& speed = Child(canvas, "BattleSpeed");
    auto& si = speed.AddComponent<platform::Image>();
    si.sprite = "battle/button";
    si.anchorMin = si.anchorMax = {0, 0};
    si.pivot = {0, 0};
    si.anchoredPosition = {40, 260};
    si.sizeDelta = {130, 66};
    auto& sb = speed.AddComponent<platform::Button>();
    auto& sbc = speed.AddComponent<BattleSpeedButton>();
    sbc._tm = &tm;
    GameObject& speedText = Child(speed, "Text");
    auto& st = speedText.AddComponent<platform::Label>();
    st.Stretch();
    st.fontSize = 40;
    st.bold = true;
    st.color = kParchment;
    st.text = "1x";
    sbc.Text = &st;
    sb.onClick.push_back([b = &sbc] { b->Press(); });

    GameObject& tutorial = Child(canvas, "Tutorial");
    auto& ti = tutorial.AddComponent<platform::Image>();
    ti.sprite = "battle/panel";
    ti.sizeDelta = {1000, 500};
    ti.raycastTarget = true;
    GameObject& tt = Child(tutorial, "Text");
    auto& tl = AddLabel(tt, 40, kInk, {0, -40}, {880, 300});
    tl.text = "Pick a soldier in a box below, then press a row's arrow\nto send him. Each soldier costs morale.\n"
              "Push soldiers across the field or beat every enemy.";
    GameObject& close = Child(tutorial, "Close");
    auto& ci = close.AddComponent<platform::Image>();
    ci.sprite = "battle/button";
    ci.anchoredPosition = {0, 170};
    ci.sizeDelta = {220, 90};
    auto& cb = close.AddComponent<platform::Button>();
    cb.onClick.push_back([t = &tm] { t->FinishTutorial(); });
    GameObject& closeText = Child(close, "Text");
    auto& ct = closeText.AddComponent<platform::Label>();
    ct.Stretch();
    ct.fontSize = 44;
    ct.bold = true;
    ct.color = kParchment;
    ct.text = "Fight!";
    tm.Tutorial = &tutorial;
    tutorial.SetActive(false);

    field.SetActive(false);
    canvas.SetActive(false);
    return tm;
}

}  // namespace battle
