#include "campaign/campaign_templates.h"

#include <string>

#include "campaign/army.h"
#include "campaign/emblems.h"
#include "campaign/line.h"
#include "campaign/province.h"
#include "campaign/scene_parts.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace campaign {

using platform::Color;
using platform::GameObject;
using platform::Vec2;
using platform::Vec3;

using parts::AddImage;
using parts::AddLabel;
using parts::AddSprite;
using parts::AddWorldCanvas;
using parts::Child;

namespace {
constexpr Color kText = platform::palette::kCream;
// The army icon is about this tall.
constexpr Vec2 kIconSize{0.8f, 0.8f};
// The army stands on its province's centre, where the province's income label hangs just below
// (0.22 to 0.52 under it). Icon, counts, lord badge and press area are drawn this much higher, so
// the foot of the icon (0.12 under the centre) stays clear of the label.
constexpr float kArmyLift = 0.28f;
// Press area of an army around its icon: a finger's width (126 px on a 2340x1080 phone) at the
// zoom a campaign opens with.
constexpr Vec2 kArmyPressBox{1.2f, 1.2f};

constexpr int kIconFront = draw_order::kArmy + 40;
// The foot point of the unit figure in the icon: the bottom of the drawn soldiers' box.
constexpr float kFigureFoot = kArmyLift - 0.385f;

// One icon of the army: the drawn soldiers (shown without unit figures), its flag and its shield (the last two take the owner's colour).
GameObject& MakeIcon(GameObject& root, const char* name, const std::string& prefix) {
    GameObject& icon = Child(root, name, {0, kArmyLift, 0});
    AddSprite(Child(icon, "Army"), "army/" + prefix + "_army", kIconSize, draw_order::kArmy);
    // Above the unit figure's parts (kArmy + their orders).
    AddSprite(Child(icon, "Flag"), "army/" + prefix + "_flag", kIconSize, kIconFront);
    AddSprite(Child(icon, "ShieldColor"), "army/" + prefix + "_shield", kIconSize, kIconFront + 1);
    AddEmblemSprites(icon, prefix, kIconSize, kIconFront + 2);
    return icon;
}

// A small count box of the per-type panel: unit icon and number.
void MakeTypeBox(GameObject& panel, const char* name, const char* art, float y, GameObject*& box,
                 platform::Label*& text) {
    GameObject& o = Child(panel, name);
    AddImage(o, "ui/badge", {0, y}, {66, 30});
    GameObject& icon = Child(o, "Icon");
    AddImage(icon, art, {-16, 0}, {24, 24});
    GameObject& label = Child(o, "Text");
    text = &AddLabel(label, 22, kText, {14, 0}, {34, 28});
    box = &o;
}

platform::AnimationClip Bounce() {
    platform::AnimationClip clip;
    clip.name = "Click";
    clip.length = 0.25f;
    clip.scale.keys = {{0, 1}, {0.08f, 1.18f}, {0.16f, 0.94f}, {0.25f, 1}};
    return clip;
}
}  // namespace

platform::Prefab MakeProvincePrefab(const ProvinceData& data) {
    return [data](GameObject& root) {
        root.name = data.name;
        const Vec3 origin{data.spriteRect.x, data.spriteRect.y, 0};
        auto& sprite = AddSprite(root, data.sprite, {data.spriteRect.w, data.spriteRect.h}, draw_order::kProvince);
        sprite.pivot = {0, 0};
        auto& col = root.AddComponent<platform::PolygonCollider2D>();
        for (const Vec2 p : data.polygon) col.points.push_back({p.x - origin.x, p.y - origin.y});

        auto& prov = root.AddComponent<Province>();
        prov.PlayerOwn = data.owner;
        prov.MoneyIncome = data.income;
        prov.BGNum = data.bgNum;
        prov.HiglightedColor = data.hoverColor;
        Child(root, "CentreProvince", {data.center.x - origin.x, data.center.y - origin.y, 0});

        // Income label: a coin and the number, on a small dark plate.
        GameObject& money = Child(root, "CanvasMoney");
        GameObject& following = Child(money, "FollowingCanvas");
        AddWorldCanvas(following, {84, 30}, draw_order::kIncomeLabel);
        GameObject& inner = Child(following, "Canvas");
        GameObject& panel = Child(inner, "ArmyPanel");
        GameObject& inf = Child(panel, "InfPanel");
        AddImage(inf, "ui/badge", {0, 0}, {84, 30}, Color::White());
        AddImage(Child(inf, "Coin"), "ui/coin", {-24, 0}, {24, 24}, Color::White());
        AddLabel(Child(inf, "TextMoney"), 22, kText, {12, 0}, {54, 30});
        prov.CanvasMoney = &money;
    };
}

platform::Prefab MakeArmyPrefab(float speed, platform::Prefab linePrefab, const tech::RigManifest* rigs) {
    return [speed, linePrefab, rigs](GameObject& root) {
        root.name = "Army";
        auto& army = root.AddComponent<Army>();
        army.SpeedPlayer = speed;
        army.LinePrefab = linePrefab;
        auto& box = root.AddComponent<platform::BoxCollider2D>();
        box.size = kArmyPressBox;
        box.offset = {0, kArmyLift};
        Child(root, "CentreObj");

        army.LordIcon = &MakeIcon(root, "LordIcon", "lord");
        army.AloneIcon = &MakeIcon(root, "AloneIcon", "alone");
        // The leading unit's figure, built and dressed by the army.
        Child(root, "ArmyFigure", {0, kFigureFoot, 0});
        army.Rigs = rigs;

        // Counts beside the icon, the lord's level badge above it.
        GameObject& canvasObj = Child(root, "Canvas", {0.62f, 0.05f + kArmyLift, 0});
        AddWorldCanvas(canvasObj, {70, 100}, draw_order::kArmyCounts);

        GameObject& all = Child(canvasObj, "StrenghtAllObj");
        AddImage(all, "ui/badge", {0, 0}, {60, 34}, Color::White());
        army.TextArmyStrenght = &AddLabel(Child(all, "TextArmyStrenght"), 26, kText);
        army.StrenghtAllObj = &all;

        GameObject& byType = Child(canvasObj, "ArmyPanelByTypeObj");
        army.ArmyPanelByTypeObj = &byType;
        MakeTypeBox(byType, "InfObj", "ui/icon_inf", -32, army.InfObj, army.InfText);
        MakeTypeBox(byType, "ArcObj", "ui/icon_arc", 0, army.ArcObj, army.ArcText);
        MakeTypeBox(byType, "CavObj", "ui/icon_cav", 32, army.CavObj, army.CavText);

        GameObject& starCanvasObj = Child(root, "StarCanvas", {-0.36f, 0.36f + kArmyLift, 0});
        AddWorldCanvas(starCanvasObj, {36, 36}, draw_order::kArmyCounts);
        GameObject& star = Child(starCanvasObj, "StarObj");
        // The lord's level sits in the badge's dark middle.
        auto& starImg = AddImage(star, "lords/star_badge", {0, 0}, {36, 36}, Color::White());
        starImg.Stretch();
        army.StarText = &AddLabel(Child(star, "StarText"), 18, kText);
        army.StarObj = &star;

        auto& anim = root.AddComponent<platform::Animator>();
        anim.states["Idle"] = platform::AnimationClip{"Idle", 1, true, {}, {}, {}, {}, {}};
        anim.states["Click"] = Bounce();
        anim.entryState = "Idle";
        anim.transitions.push_back({"", "Click", platform::AnimatorTransition::When::Trigger, "Click", 0});
        anim.transitions.push_back({"Click", "Idle", platform::AnimatorTransition::When::ClipEnd, "", 0});
        army.AnimatorArmy = &anim;
    };
}

platform::Prefab MakeLinePrefab() {
    return [](GameObject& root) {
        root.name = "Line";
        auto& line = root.AddComponent<Line>();
        auto& lr = root.AddComponent<platform::LineRenderer>();
        lr.texture = "line/dash";
        lr.width = 0.2f;
        lr.tileLength = 0.5f;  // the dash art is 2.5 times as long as it is wide
        lr.color = {1, 0.96f, 0.85f, 0.95f};
        lr.order = draw_order::kLine;
        line.LineRender = &lr;
        GameObject& start = Child(root, "CircleStart");
        AddSprite(start, "line/end_start", {0.3f, 0.3f}, draw_order::kLine + 1);
        GameObject& end = Child(root, "CircleEnd");
        AddSprite(end, "line/end_target", {0.42f, 0.42f}, draw_order::kLine + 1);
        line.CircleStart = &start;
        line.CircleEnd = &end;
    };
}

}  // namespace campaign
