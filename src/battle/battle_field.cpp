/*
 * Builds everything a battle is shown with and hands it to one controller, TacticMaster.
 * BuildBattleField creates the controller first and fills its parts, because the helpers after it
 * read them back: BuildField takes the sound from there, and the tutorial takes the battle canvas.
 * The field and the canvas are built in full and then switched off, while the controller's own
 * object stays active. The speed and pause buttons keep no state of their own: a press goes to the
 * controller, and each Update writes its current speed back into the label.
 */
#include "battle/battle_field.h"

#include <memory>
#include <string>

#include "audio/sound_kartateka.h"
#include "battle/ai_formation.h"
#include "battle/archer.h"
#include "battle/battle_tutorial.h"
#include "battle/formation.h"
#include "battle/morale.h"
#include "battle/tactic_master.h"
#include "battle/unit_templates.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/ui_parts.h"
#include "tech/unit_figure.h"

namespace battle {

using platform::Color;
using platform::GameObject;
using platform::Vec2;

namespace {

using platform::parts::Child;

constexpr int kBackdropOrder = -200;
constexpr int kCanvasOrder = 20;
using platform::palette::kParchment;
constexpr float kSpeedFont = 40, kPausedFont = 30;

using platform::parts::AddLabel;

// A morale bar in a top corner: on the right for the human side, on the left for the enemy.
Morale& BuildMorale(GameObject& canvas, int player) {
    // Player 1 gets the right corner and any other value the left one. The anchor and pivot share
    // the same side, so the bar grows inward from its edge, and each x offset below changes sign
    // with it: -40 moves the human bar left, +40 the enemy bar right.
    const bool mine = player == 1;
    const float side = mine ? 1.0f : 0.0f;
    const int align = mine ? 1 : -1;
    const float inset = mine ? -40.0f : 40.0f;
    GameObject& holder = Child(canvas, mine ? "MyMorale" : "EnemyMorale");
    auto& morale = holder.AddComponent<Morale>();
    morale.Player = player;

    GameObject& sliderObj = Child(holder, "MoraleSlider");
    auto& slider = sliderObj.AddComponent<platform::Slider>();
    slider.anchorMin = slider.anchorMax = {side, 0};
    slider.pivot = {side, 0};
    slider.anchoredPosition = {inset, 74};
    slider.sizeDelta = {440, 30};
    // The bar only displays: it cannot be dragged, and presses pass through it.
    slider.dragable = false;
    slider.raycastTarget = false;
    slider.maxValue = 120;
    slider.trackColor = {0.16f, 0.13f, 0.1f, 0.85f};
    morale.Slider = &sliderObj;
    // A dark plate under the bar and its texts, so that the side's colour reads on any sky.
    GameObject& plate = Child(sliderObj, "Plate");
    auto& pi = plate.AddComponent<platform::Image>();
    pi.sprite = "battle/plate";
    pi.anchorMin = pi.anchorMax = {side, 0};
    pi.pivot = {side, 0};
    // The plate sticks out 24 beyond both ends of the 440 wide bar: 440 + 2 * 24 = 488, shifted 24
    // outward from the anchored side. Downwards it runs from -62 to 134 around the bar's 0 to 30,
    // which leaves room for the title above and the numbers below. Changing the bar's size means
    // changing these values too.
    pi.anchoredPosition = {mine ? 24.0f : -24.0f, -62};
    pi.sizeDelta = {488, 196};
    // The bar's fill, in the side's colour.
    GameObject& fill = Child(sliderObj, "ImageBar");
    auto& img = fill.AddComponent<platform::Image>();
    img.Stretch();
    // The slider and the Morale component point to the same image, so a colour set through either
    // one shows on the bar.
    slider.fillImage = &img;
    morale.ImageBar = &img;

    auto corner = [&](const char* name, float size, Vec2 pos, Vec2 box) -> platform::Label& {
        GameObject& o = Child(sliderObj, name);
        auto& l = AddLabel(o, size, kParchment, pos, box, align);
        l.anchorMin = l.anchorMax = {side, 0};
        // The pivot is on the bottom edge, so a text's y is where its box ends. The title at -4
        // with height 44 covers -48 to -4, just above the bar; TextNow at 80 with height 46 covers
        // 34 to 80, just below it.
        l.pivot = {side, 1};
        return l;
    };
    auto& title = corner("Title", 32, {0, -4}, {300, 44});
    title.text = "Morale";
    title.color = kParchment;
    morale.TextNow = &corner("TextNow", 36, {0, 80}, {200, 46});
    // Placed 210 inward, past the 200 wide TextNow box, which leaves a gap of 10 between the two
    // numbers.
    morale.TextIncrease = &corner("TextIncrease", 30, {mine ? -210.0f : 210.0f, 80}, {160, 46});
    // Only the bar with its children is switched off; the holder, which carries the Morale
    // component, is left active.
    sliderObj.SetActive(false);
    return morale;
}

}  // namespace

void BattleSpeedButton::Press() {
    if (!_tm) return;
    if (_tm->BattleSpeed == 0)
        _tm->TogglePause();
    else
        _tm->SetBattleSpeed(_tm->ChosenSpeed() % 3 + 1);
}

// Polls the controller instead of being told of changes, so the text is also right after a pause
// made with the other button or a key. If Text is unset or is not a Label, the cast gives null and
// nothing is written.
void BattleSpeedButton::Update(float) {
    auto* label = dynamic_cast<platform::Label*>(Text);
    if (!_tm || !label) return;
    const bool paused = _tm->BattleSpeed == 0;
    label->text = paused ? "Paused" : std::to_string(_tm->BattleSpeed) + "x";
    label->fontSize = paused ? kPausedFont : kSpeedFont;
}

void BattlePauseButton::Press() {
    if (_tm) _tm->TogglePause();
}

void BattlePauseButton::Update(float) {
    auto* label = dynamic_cast<platform::Label*>(Text);
    if (!_tm || !label) return;
    label->text = _tm->BattleSpeed == 0 ? "Resume" : "Pause";
}

namespace {

// The field: its backdrop, side markers, the archery pieces, the formation builders.
GameObject& BuildField(platform::Scene& scene, TacticMaster& tm, const FieldData& f) {
    GameObject& field = scene.CreateObject("BattleField");
    tm.EditParts().BattleField = &field;
    GameObject& back = Child(field, "Background", {0, f.BackdropY, 0});
    auto& bg = back.AddComponent<platform::Sprite>();
    // Calling front() on an empty list is undefined, hence the check. The first backdrop is only
    // the starting one: the renderer and the whole list are both kept in the controller's parts.
    bg.sprite = f.Backdrops.empty() ? "" : f.Backdrops.front();
    bg.size = f.BackdropSize;
    bg.order = kBackdropOrder;
    tm.EditParts().BG_spriteRender = &bg;
    tm.EditParts().RightSide = &Child(field, "RightSide", {f.RightSide, 0, 0});
    // The two markers lie symmetrically around x = 0.35, not around 0: with RightSide at 10 the
    // left one is at -9.3.
    tm.EditParts().LeftSide = &Child(field, "LeftSide", {0.7f - f.RightSide, 0, 0});
    AddArchery(field);
    // The formation builder (both sides) and the enemy's formations.
    auto& formation = Child(field, "Formation").AddComponent<Formation>();
    formation.TM = &tm;
    formation.MinDist = f.MinDist;
    formation.SpritesList.assign(f.FormationMarkers.begin(), f.FormationMarkers.end());
    // Read back from the controller, so BuildBattleField must store the sound before it calls this
    // function; otherwise the formation gets null.
    formation.SoundKartateka = tm.Parts().SoundKartateka;
    auto& aif = Child(field, "AIFormation").AddComponent<AIFormation>();
    aif.TM = &tm;
    tm.EditParts().AIF = &aif;
    return field;
}

// The battle units' templates of both sides by unit type code.
void AddUnitTemplates(TacticMaster& tm, const FieldParts& parts, const FieldData& f) {
    // The templates keep their own copy of the rigs: the scene's loaded data goes after building.
    std::shared_ptr<const tech::RigManifest> rigs;
    // One copy is made and shared by the templates of both sides; it lives as long as any of them
    // holds it. Without rigs the pointer stays null.
    if (parts.rigs) rigs = std::make_shared<const tech::RigManifest>(*parts.rigs);
    for (int human = 1; human >= 0; --human) {
        auto& list = human ? tm.EditParts().PrefabsWarriorList : tm.EditParts().PrefabsEnemyWarriorList;
        // Templates are pushed in type order into lists that start empty, so the index in a list
        // is the unit type code. Skipping or reordering a type would shift the lookups.
        for (int t = 0; t < kTypeCount; ++t) {
            UnitTemplate u;
            u.type = t;
            u.human = human == 1;
            // Without unit records the template keeps the default values of its base.
            if (parts.units) u.base = (*parts.units)[t];
            u.moraleCost = f.MoraleCost[t];
            u.rigs = rigs;
            u.figureScale = f.FigureScale;
            list.push_back(MakeUnitPrefab(u));
        }
    }
}

void BuildEnemyReserve(GameObject& canvas, TacticMaster& tm) {
    // The enemy's reserve under its morale: a banner and the count, on the morale's dark plate so
    // that the count reads over any backdrop (sky, sea or sand).
    GameObject& reservePlate = Child(canvas, "EnemyReservePlate");
    auto& rp = reservePlate.AddComponent<platform::Image>();
    rp.sprite = "battle/plate";
    rp.anchorMin = rp.anchorMax = {0, 0};
    rp.pivot = {0, 0};
    // The plate and the banner are siblings on the canvas, so their positions must be moved
    // together: the 56 high banner at y 222 sits 8 inside the 72 high plate at 214. The count is a
    // child of the plate, and its x of 78 clears the banner, which ends 66 from the plate's left
    // edge.
    rp.anchoredPosition = {100, 214};
    rp.sizeDelta = {176, 72};
    GameObject& reserve = Child(canvas, "EnemyReserve");
    auto& ri = reserve.AddComponent<platform::Image>();
    ri.sprite = "battle/marker_formation";
    ri.anchorMin = ri.anchorMax = {0, 0};
    ri.pivot = {0, 0};
    ri.anchoredPosition = {110, 222};
    ri.sizeDelta = {56, 56};
    GameObject& enemyCount = Child(reservePlate, "EnemyArmyText");
    auto& ec = AddLabel(enemyCount, 44, kParchment, {78, 8}, {90, 56}, -1);
    ec.anchorMin = ec.anchorMax = {0, 0};
    ec.pivot = {0, 0};
    tm.EditParts().EnemyArmyText = &ec;
}

// The speed and pause buttons, bottom left.
void BuildSpeedButtons(GameObject& canvas, TacticMaster& tm) {
    GameObject& speed = Child(canvas, "BattleSpeed");
    auto& si = speed.AddComponent<platform::Image>();
    si.sprite = "battle/button";
    // Bottom left, clear of the boxes along the bottom edge and of the field's entry.
    si.anchorMin = si.anchorMax = {0, 1};
    si.pivot = {0, 1};
    // Anchor y 1 is the bottom edge and y grows downward, so -40 lifts the button 40 above it.
    si.anchoredPosition = {40, -40};
    si.sizeDelta = {150, 66};
    auto& sb = speed.AddComponent<platform::Button>();
    auto& sbc = speed.AddComponent<BattleSpeedButton>();
    sbc._tm = &tm;
    GameObject& speedText = Child(speed, "Text");
    auto& st = speedText.AddComponent<platform::Label>();
    st.Stretch();
    st.fontSize = kSpeedFont;
    st.bold = true;
    st.color = kParchment;
    st.text = "1x";
    sbc.Text = &st;
    // The callback keeps a plain pointer to the component. Both sit on the same object, so the
    // button does not outlive what it calls.
    sb.onClick.push_back([b = &sbc] { b->Press(); });

    GameObject& pause = Child(canvas, "BattlePause");
    auto& pi = pause.AddComponent<platform::Image>();
    pi.sprite = "battle/button";
    pi.anchorMin = pi.anchorMax = {0, 1};
    pi.pivot = {0, 1};
    // The speed button ends at 40 + 150 = 190; 206 leaves a gap of 16. Widening that button means
    // moving this one.
    pi.anchoredPosition = {206, -40};
    pi.sizeDelta = {176, 66};
    auto& pb = pause.AddComponent<platform::Button>();
    auto& pbc = pause.AddComponent<BattlePauseButton>();
    pbc._tm = &tm;
    auto& pt = Child(pause, "Text").AddComponent<platform::Label>();
    pt.Stretch();
    pt.fontSize = 34;
    pt.bold = true;
    pt.color = kParchment;
    pt.text = "Pause";
    pbc.Text = &pt;
    pb.onClick.push_back([b = &pbc] { b->Press(); });
}

}  // namespace

TacticMaster& BuildBattleField(platform::Scene& scene, const FieldParts& parts) {
    // Must live to the end of the function, since f may refer to it when no field data is given.
    const FieldData defaults;
    const FieldData& f = parts.field ? *parts.field : defaults;

    GameObject& tmObj = scene.CreateObject("TacticMaster");
    auto& tm = tmObj.AddComponent<TacticMaster>();
    tm.TakeSetup(parts.setup);
    tm.EditParts().GlobalMap = parts.setup.GlobalMap;
    tm.EditParts().ArrayLevelY = f.ArrayLevelY;
    tm.EditParts().EnemyMoraleThreshold = f.EnemyMoraleThreshold;
    tm.EditParts().MoraleCostList = f.MoraleCost;
    tm.EditParts().BGListSprites = f.Backdrops;
    tm.EditParts().Camera = parts.camera;
    tm.EditParts().CameraSize = f.CameraSize;
    tm.EditParts().CameraY = f.CameraY;
    tm.EditParts().SoundKartateka = parts.sound;
    // Found by name at this moment, so the campaign's canvas has to exist before the battlefield
    // is built; if it does not, nothing is added to the list of interface to hide.
    if (GameObject* ui = scene.FindByName("CampaignCanvas")) tm.EditParts().MapInterface.push_back(ui);

    GameObject& field = BuildField(scene, tm, f);
    AddUnitTemplates(tm, parts, f);

    GameObject& canvas = scene.CreateObject("BattleCanvas");
    canvas.AddComponent<platform::Canvas>().sortOrder = kCanvasOrder;
    tm.EditParts().BattleCanvas = &canvas;
    tm.EditParts().MyMoraleScrpt = &BuildMorale(canvas, 1);
    tm.EditParts().EnemyMoraleScrpt = &BuildMorale(canvas, 2);
    BuildEnemyReserve(canvas, tm);

    GameObject& endReason = Child(canvas, "TextCasusEndBattle");
    auto& cl = AddLabel(endReason, 64, kParchment, {0, -60}, {1400, 90});
    tm.EditParts().TextCasusEndBattle = &cl;

    BuildSpeedButtons(canvas, tm);

    // Needs BattleCanvas to be set already, because the panel is attached to it.
    BuildBattleTutorial(tm);

    field.SetActive(false);
    canvas.SetActive(false);
    return tm;
}

}  // namespace battle
