#include "battle/unit_templates.h"

#include <cmath>

#include "battle/animation_scrpt.h"
#include "battle/battle_data.h"
#include "battle/lord_unit.h"
#include "battle/move_unit.h"
#include "battle/soldier_health.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "tech/equipment.h"
#include "tech/unit_figure.h"

namespace battle {

using platform::AnimationClip;
using platform::AnimatorTransition;
using platform::Curve;
using platform::GameObject;
using platform::Vec2;
using When = platform::AnimatorTransition::When;

namespace {

constexpr int kRingOrder = -5;
constexpr int kBarOrder = 40;
constexpr float kBarWidth = 0.7f;

GameObject& Child(GameObject& parent, const char* name, platform::Vec3 local = {}) {
    GameObject& o = parent.scene().CreateObject(name, &parent);
    o.localPosition = local;
    return o;
}

platform::Sprite& AddSprite(GameObject& o, const std::string& art, Vec2 size, int order, Vec2 pivot = {0.5f, 0.5f}) {
    auto& s = o.AddComponent<platform::Sprite>();
    s.sprite = art;
    s.size = size;
    s.order = order;
    s.pivot = pivot;
    return s;
}

Curve Keys(std::initializer_list<Curve::Key> k) { return Curve{std::vector<Curve::Key>(k)}; }

platform::Prefab HitEffectPrefab() {
    return [](GameObject& root) {
        AddSprite(root, "battle/hit_spark", {0.55f, 0.55f}, 60);
        root.scene().Destroy(root, 0.18f);
    };
}

platform::Prefab DeathEffectPrefab() {
    return [](GameObject& root) {
        AddSprite(root, "battle/death_dust", {1.1f, 1.1f}, 55);
        root.scene().Destroy(root, 0.6f);
    };
}

platform::Prefab DmgPopPrefab() {
    return [](GameObject& root) {
        auto& canvas = root.AddComponent<platform::Canvas>();
        canvas.mode = platform::Canvas::Mode::World;
        canvas.referenceSize = {160, 60};
        canvas.worldUnitsPerPixel = 0.01f;
        canvas.sortOrder = 70;
        GameObject& text = Child(root, "FloatText");
        auto& l = text.AddComponent<platform::Label>();
        l.Stretch();
        l.fontSize = 40;
        l.bold = true;
        l.color = {0.95f, 0.2f, 0.15f, 1};
        auto& pop = root.AddComponent<DmgPop>();
        pop.FloatText = &l;
        pop.SoundHitList = {"sfx/sword"};
    };
}

}  // namespace

Vec2 UnitBodySize(int type, float figureScale) {
    const bool mounted = type == 2 || type == kLordType;
    return Vec2{mounted ? 0.95f : 0.42f, mounted ? 1.35f : 1.15f} * figureScale;
}

void AddUnitClips(platform::Animator& a, int type, const tech::Rig* /*rig*/) {
    // Idle: the figure breathes; Run: it bobs with its stride.
    AnimationClip idle{"Idle", 1.2f, true, {}, {}, {}, {}, {}};
    AnimationClip run{"Run", 0.6f, true, {}, {}, Keys({{0, 0}, {0.15f, 0.05f}, {0.3f, 0}, {0.45f, 0.05f}, {0.6f, 0}}), {}, {}};
    AnimationClip attack{"Attack", kAttackClipLength, false, {}, {}, {}, {}, {}};
    attack.events = {{0, kEventAttackOn}, {kAttackBlowTime, kEventBlow}, {kAttackClipLength, kEventAttackOff}};
    AnimationClip death{"Death", kDeathClipLength, false, {}, {}, {}, Keys({{0, 1}, {0.55f, 1}, {kDeathClipLength, 0}}), {}};
    death.events = {{kDeathClipLength, kEventDie}};
    a.states["Idle"] = idle;
    a.states["Run"] = run;
    a.states["Attack"] = attack;
    a.states["Death"] = death;
    (void)type;
    a.entryState = "Idle";
    a.transitions = {
        {"", "Death", When::Trigger, "Death", 0},
        {"Idle", "Attack", When::Trigger, "Attack", 0},
        {"Run", "Attack", When::Trigger, "Attack", 0},
        {"Attack", "Idle", When::Trigger, "FinishAttack", 0},
        {"Attack", "Idle", When::ClipEnd, "", 0},
        {"Idle", "Run", When::FlagTrue, "Run", 0},
        {"Run", "Idle", When::FlagFalse, "Run", 0},
    };
}

platform::Prefab MakeUnitPrefab(const UnitTemplate& t) {
    return [t](GameObject& root) {
        root.name = std::string("Unit") + (t.human ? "My" : "Enemy") + std::to_string(t.type);
        const float dir = t.human ? -1.0f : 1.0f;  // direction of travel
        const Vec2 body = UnitBodySize(t.type, t.figureScale);

        auto& group = root.AddComponent<platform::SortingGroup>();
        group.order = 0;
        auto& box = root.AddComponent<platform::BoxCollider2D>();
        box.size = body;
        box.offset = {0, body.y / 2};
        auto& anim = root.AddComponent<platform::Animator>();
        AddUnitClips(anim, t.type, t.rig);

        // The figure faces +x as drawn; the human side's is mirrored.
        GameObject& figureRoot = Child(root, "Body");
        figureRoot.localScale = {t.human ? -1.0f : 1.0f, 1, 1};
        tech::UnitFigure* figure = nullptr;
        if (t.rig) {
            tech::FigureOptions opt;
            opt.scale = t.figureScale;
            opt.baseOrder = 10;
            figure = &tech::BuildUnitFigure(figureRoot, *t.rig, opt);
        }

        GameObject& ray = Child(root, "PointRay", {dir * (body.x / 2 + 0.02f), body.y * 0.5f, 0});
        GameObject& ring = Child(root, "UnderRing", {0, 0.02f, 0});
        AddSprite(ring, "battle/under_ring", Vec2{body.x + 0.45f, 0.3f}, kRingOrder);
        GameObject& barBack = Child(root, "HealthBack", {0, body.y + 0.22f, 0});
        AddSprite(barBack, "battle/bar_back", {kBarWidth + 0.06f, 0.13f}, kBarOrder);
        GameObject& bar = Child(barBack, "HealthBar", {-kBarWidth / 2, 0, 0});
        auto& barSprite = AddSprite(bar, "battle/bar", {1, 0.08f}, kBarOrder + 1, {0, 0.5f});
        barSprite.color = t.human ? platform::Color{0.35f, 0.85f, 0.3f, 1} : platform::Color{0.9f, 0.3f, 0.2f, 1};
        GameObject& lordMark = Child(root, "LordsImage", {0.3f * -dir, body.y + 0.5f, 0});
        AddSprite(lordMark, "battle/marker_lord", {0.32f, 0.32f}, kBarOrder);
        lordMark.SetActive(false);
        GameObject& formMark = Child(root, "FormationsImage", {-0.3f * -dir, body.y + 0.5f, 0});
        AddSprite(formMark, "battle/marker_formation", {0.3f, 0.3f}, kBarOrder);
        formMark.SetActive(false);

        auto& health = root.AddComponent<SoldierHealth>();
        health.Health = health.HealthFull = t.base.Health;
        health.IndexWarrior = t.type;
        health.BarHealth = &bar;
        health.BarWidth = kBarWidth;
        health.DmgEffect = HitEffectPrefab();
        health.DeathParticle = DeathEffectPrefab();
        health.DmgPopPrefab = DmgPopPrefab();
        if (figure)
            for (const auto& p : figure->parts)
                if (p.sprite) health.PartsOfBody.push_back(p.sprite);

        // Archers get their own mover with the archers' part of the battle; until then they walk
        // and fight as melee soldiers at their bow's reach of a blow.
        auto& mover = root.AddComponent<MoveSoldier>();
        mover.PlayerOwn = t.human ? 1 : 2;
        mover.animator = &anim;
        mover.Speed = -dir * t.base.SpeedRun;
        mover.AttackValue = t.base.Attack;
        mover.DistanceLimit = t.type == 1 ? 0.6f : t.base.RangeAttack;
        mover.AnimatorSpeedAttack = t.base.SpeedAttack;
        mover.Defence = t.base.Defence;
        mover.MoraleCost = t.moraleCost;
        mover.PointRayTransform = &ray;
        mover.LordsImage = &lordMark;
        mover.FormationsImage = &formMark;

        auto& relay = root.AddComponent<AnimationScrpt>();
        relay.soldierHealth = &health;
        relay.moveSoldier = &mover;

        if (t.type == kLordType) root.AddComponent<Lord>();

        auto& under = ring.AddComponent<UnderRing>();
        under.MU = &mover;

        if (figure) {
            auto& dress = root.AddComponent<tech::SpriteChange>();
            dress.Figure = figure;
            dress._inx = t.type;
            dress._playerOwn = mover.PlayerOwn;
            MoveSoldier* m = &mover;
            dress.TurnSwap = [m](bool sw) { m->TurnSwap(sw); };
        }
    };
}

}  // namespace battle
