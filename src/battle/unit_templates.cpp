/*
 * Turns a unit template into a prefab in two stages: the template's clips become one shared
 * animator definition, and the returned function then assembles a scene object from it for each
 * spawn. Clip tracks address rig parts by path below the unit, so the names given to objects
 * during assembly and the paths written into tracks have to agree. Assembly runs from collider,
 * animator and figure through markers and health to the mover, because the relay, the ring and the
 * dresser keep pointers to components added before them. The template's side decides direction and
 * colours; its type decides clips, body size and mover.
 */
#include "battle/unit_templates.h"

#include <cmath>

#include "battle/animation_scrpt.h"
#include "battle/archer.h"
#include "battle/battle_data.h"
#include "battle/lord_unit.h"
#include "battle/move_unit.h"
#include "battle/soldier_health.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/ui_parts.h"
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

using platform::parts::AddSprite;
using platform::parts::Child;

// Draw orders are chosen around the figure's base order of 10: the ring at -5 lies beneath it, the
// bar's back at 40 and its fill at 41 lie over it.
constexpr int kRingOrder = -5;
constexpr int kBarOrder = 40;
constexpr float kBarWidth = 0.7f;

Curve Keys(std::initializer_list<Curve::Key> k) { return Curve{std::vector<Curve::Key>(k)}; }

// The spark schedules its own removal as it is built, so the code that spawns it has nothing to
// clean up.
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

// The canvas is laid out in pixels and scaled to the map: 160 by 60 at 0.01 gives 1.6 by 0.6 map
// units. Order 70 keeps the number over the dust (55), the spark (60) and the health bar.
platform::Prefab DmgPopPrefab() {
    return [](GameObject& root) {
        auto& canvas = root.AddComponent<platform::Canvas>();
        canvas.mode = platform::Canvas::Mode::World;
        canvas.referenceSize = {160, 60};
        canvas.worldUnitsPerPixel = 0.01f;
        canvas.sortOrder = 70;
        // A dark plate under the number keeps it readable over grass, sky and soldiers alike.
        GameObject& plate = Child(root, "Plate");
        auto& back = plate.AddComponent<platform::Image>();
        back.sizeDelta = {100, 46};
        back.color = {0.1f, 0.05f, 0.04f, 0.78f};
        GameObject& text = Child(root, "FloatText");
        auto& l = text.AddComponent<platform::Label>();
        l.Stretch();
        l.fontSize = 34;
        l.bold = true;
        l.color = {1, 0.62f, 0.55f, 1};
        auto& pop = root.AddComponent<DmgPop>();
        pop.FloatText = &l;
        pop.SoundHitList = {"sfx/sword"};
        pop.Rise = 1.3f;
    };
}

}  // namespace

// The scale applies to both sides of the box. At 1.25, a type 0 unit gets 0.525 by 1.4375 and a
// mounted one 1.1875 by 1.6875.
Vec2 UnitBodySize(int type, float figureScale) {
    const bool mounted = type == 2 || type == kLordType;
    return Vec2{mounted ? 0.95f : 0.42f, mounted ? 1.35f : 1.15f} * figureScale;
}

namespace {

// The path of a rig part below the unit ("Body/Figure_<rig>/Torso/ArmFront"), or "" without one.
std::string PartPath(const tech::Rig* rig, const std::string& part) {
    if (!rig) return "";
    std::vector<std::string> chain;
    // Climbs from the part to the rig's topmost ancestor, putting each name in front, so the chain
    // ends up ordered from the top down. The climb stops at an empty or unknown parent, so the
    // parent links must not form a loop.
    for (const tech::RigPart* p = rig->Find(part); p; p = p->parent.empty() ? nullptr : rig->Find(p->parent))
        chain.insert(chain.begin(), p->name);
    if (chain.empty()) return "";
    std::string path = "Body/Figure_" + rig->rig;
    for (const auto& n : chain) path += "/" + n;
    return path;
}

float RestY(const tech::Rig* rig, const std::string& part) {
    const tech::RigPart* p = rig ? rig->Find(part) : nullptr;
    return p ? p->offset.y : 0;
}

// A looping or one-shot rotation track of a part, keys in seconds and degrees.
void Turn(AnimationClip& c, const tech::Rig* rig, const std::string& part, std::initializer_list<Curve::Key> keys) {
    const std::string path = PartPath(rig, part);
    // A part the rig lacks, or a missing rig, drops the track silently, so the same clip code
    // serves every rig and units without a figure.
    if (path.empty()) return;
    platform::ChildTrack t;
    t.path = path;
    t.rotation = Keys(keys);
    c.children.push_back(std::move(t));
}

// A vertical track of a part about its rest height.
void Lift(AnimationClip& c, const tech::Rig* rig, const std::string& part, std::initializer_list<Curve::Key> keys) {
    const std::string path = PartPath(rig, part);
    if (path.empty()) return;
    platform::ChildTrack t;
    t.path = path;
    const float rest = RestY(rig, part);
    // Keys are given as offsets and stored as full heights, because the track sets the part's own
    // y: with a rest height of 0.4, a key of 0.012 is stored as 0.412. Without the addition the
    // part would drop to its parent's origin.
    for (const auto& k : keys) t.y.keys.push_back({k.time, rest + k.value});
    c.children.push_back(std::move(t));
}

// Repeats the test in UnitBodySize. A new mounted type has to be added in both places, or its
// collider and its clips will disagree.
bool Mounted(int type) { return type == 2 || type == kLordType; }

}  // namespace

void AddUnitClips(platform::AnimatorStates& a, int type, const tech::Rig* rig) {
    const bool mounted = Mounted(type);
    const std::string body = mounted ? "HorseBody" : "Torso";
    const float T = kAttackClipLength, B = kAttackBlowTime;

    AnimationClip idle{"Idle", 1.2f, true, {}, {}, {}, {}, {}};
    // In the looping clips the first and last keys of a track are equal, so the loop restarts
    // without a jump.
    Lift(idle, rig, body, {{0, 0}, {0.6f, 0.012f}, {1.2f, 0}});
    Turn(idle, rig, "ArmFront", {{0, 0}, {0.6f, 4}, {1.2f, 0}});
    if (mounted) Turn(idle, rig, "HorseHead", {{0, 0}, {0.6f, -4}, {1.2f, 0}});

    AnimationClip run{"Run", 0.6f, true, {}, {}, {}, {}, {}};
    run.speedParameter = "AnimRun";
    if (mounted) {
        // The body rises twice per cycle, at 0.15 and 0.45, midway between the legs' extreme
        // angles at 0, 0.3 and 0.6.
        Lift(run, rig, body, {{0, 0}, {0.15f, 0.045f}, {0.3f, 0}, {0.45f, 0.045f}, {0.6f, 0}});
        // Diagonal legs swing together: front near with back far, front far with back near.
        Turn(run, rig, "HorseLegFrontNear", {{0, 28}, {0.3f, -28}, {0.6f, 28}});
        Turn(run, rig, "HorseLegFrontFar", {{0, -22}, {0.3f, 22}, {0.6f, -22}});
        Turn(run, rig, "HorseLegBackNear", {{0, -26}, {0.3f, 26}, {0.6f, -26}});
        Turn(run, rig, "HorseLegBackFar", {{0, 22}, {0.3f, -22}, {0.6f, 22}});
        Turn(run, rig, "HorseHead", {{0, 4}, {0.3f, -6}, {0.6f, 4}});
        Turn(run, rig, "ArmFront", {{0, 6}, {0.3f, -4}, {0.6f, 6}});
    } else {
        Lift(run, rig, body, {{0, 0}, {0.15f, 0.035f}, {0.3f, 0}, {0.45f, 0.035f}, {0.6f, 0}});
        Turn(run, rig, "LegFront", {{0, 28}, {0.3f, -28}, {0.6f, 28}});
        Turn(run, rig, "LegBack", {{0, -28}, {0.3f, 28}, {0.6f, -28}});
        Turn(run, rig, "ArmBack", {{0, -18}, {0.3f, 18}, {0.6f, -18}});
        Turn(run, rig, "ArmFront", {{0, 14}, {0.3f, -14}, {0.6f, 14}});
        // The torso now has two tracks under one path, the height from Lift above and this
        // rotation; each fills a different curve.
        Turn(run, rig, "Torso", {{0, -4}, {0.3f, -6}, {0.6f, -4}});
    }

    // The blow: the weapon arm rises, comes down hard at the blow's moment and settles back.
    auto blow = [&](const char* name, float raise, float strike) {
        AnimationClip c{name, T, false, {}, {}, {}, {}, {}};
        c.speedParameter = "AnimAttack";
        // Event times are clip times at rate 1, so the attack rate moves them too: at rate 2 the
        // blow at 0.5 comes after 0.25 seconds and the end at 0.8 after 0.4.
        c.events = {{0, kEventAttackOn}, {B, kEventBlow}, {T, kEventAttackOff}};
        // This branch returns early and ignores raise and strike, so the angles passed in have no
        // effect on archers.
        if (type == 1) {
            // Archers at close quarters: the bow comes up, the string is drawn and let go.
            Turn(c, rig, "ArmBack", {{0, 0}, {0.3f, 85}, {B, 90}, {T, 0}});
            Turn(c, rig, "ArmFront", {{0, 0}, {0.3f, 70}, {B - 0.02f, 95}, {B + 0.04f, 60}, {T, 0}});
            Turn(c, rig, "Torso", {{0, 0}, {0.3f, 4}, {B, 2}, {T, 0}});
            return c;
        }
        // With raise 150 and strike 35, the arm is up at 0.34, down to 35 degrees at 0.5, follows
        // through to 27 at 0.62 and is back at 0 when the clip ends.
        Turn(c, rig, "ArmFront", {{0, 0}, {0.34f, raise}, {B, strike}, {B + 0.12f, strike - 8}, {T, 0}});
        Turn(c, rig, "Torso", {{0, 0}, {0.34f, 9}, {B, -12}, {B + 0.12f, -10}, {T, 0}});
        Turn(c, rig, "ArmBack", {{0, 0}, {0.34f, -12}, {B, 18}, {T, 0}});
        if (mounted) {
            Turn(c, rig, "HorseHead", {{0, 0}, {0.34f, 8}, {B, -6}, {T, 0}});
        } else {
            Turn(c, rig, "LegFront", {{0, 0}, {0.34f, -6}, {B, 18}, {T, 0}});
            Turn(c, rig, "LegBack", {{0, 0}, {0.34f, 6}, {B, -10}, {T, 0}});
        }
        return c;
    };

    AnimationClip death{"Death", kDeathClipLength, false, {}, {}, {}, {}, {}};
    // The event sits on the clip's last moment, so the end of the death is reported only once the
    // fall has played out.
    death.events = {{kDeathClipLength, kEventDie}};
    {
        platform::ChildTrack fall;
        // The fall moves the whole "Body" object, whose path needs no rig, so even a unit without
        // a figure has a death track. Mounted units tip to 34 degrees and sink further; those on
        // foot go down to 86.
        fall.path = "Body";
        fall.rotation = Keys({{0, 0}, {0.12f, -10}, {0.55f, mounted ? 30.0f : 82.0f}, {kDeathClipLength, mounted ? 34.0f : 86.0f}});
        fall.y = Keys({{0, 0}, {0.55f, mounted ? -0.15f : -0.05f}, {kDeathClipLength, mounted ? -0.3f : -0.08f}});
        death.children.push_back(std::move(fall));
        Turn(death, rig, "ArmFront", {{0, 0}, {0.5f, 120}, {kDeathClipLength, 130}});
        if (mounted) Turn(death, rig, "HorseHead", {{0, 0}, {0.5f, -25}, {kDeathClipLength, -30}});
    }

    a.states["Idle"] = idle;
    a.states["Run"] = run;
    a.states["Attack"] = blow("Attack", 150, 35);
    a.states["Death"] = death;
    a.entryState = "Idle";
    using C = AnimatorTransition::Condition;
    // This assigns the list and discards earlier transitions, so it must come before the additions
    // below and before any made by other code.
    a.transitions = {{"", "Death", When::Trigger, "Death", 0}};
    if (type == 0) {
        // Infantry with the two-handed sword swings wide: the other attack ("Swap" false).
        a.states["AttackSwing"] = blow("AttackSwing", 205, 20);
        for (const char* from : {"Idle", "Run"}) {
            // The two conditions are opposites, so an "Attack" trigger has exactly one matching
            // transition from either state.
            a.transitions.push_back({from, "Attack", When::Trigger, "Attack", 0, {C{When::FlagTrue, "Swap", 0}}});
            a.transitions.push_back({from, "AttackSwing", When::Trigger, "Attack", 0, {C{When::FlagFalse, "Swap", 0}}});
        }
        a.transitions.push_back({"AttackSwing", "Idle", When::Trigger, "FinishAttack", 0});
        a.transitions.push_back({"AttackSwing", "Idle", When::ClipEnd, "", 0});
    } else {
        a.transitions.push_back({"Idle", "Attack", When::Trigger, "Attack", 0});
        a.transitions.push_back({"Run", "Attack", When::Trigger, "Attack", 0});
    }
    // An attack can be cut short by the trigger or run to its end; both lead to "Idle", from where
    // the "Run" flag, if set, takes the unit on to "Run".
    a.transitions.push_back({"Attack", "Idle", When::Trigger, "FinishAttack", 0});
    a.transitions.push_back({"Attack", "Idle", When::ClipEnd, "", 0});
    a.transitions.push_back({"Idle", "Run", When::FlagTrue, "Run", 0});
    a.transitions.push_back({"Run", "Idle", When::FlagFalse, "Run", 0});
}

platform::Prefab MakeUnitPrefab(const UnitTemplate& t) {
    // Every unit of the template plays one animator definition, built here once.
    platform::AnimatorStates clips;
    AddUnitClips(clips, t.type, t.rigs ? t.rigs->ForType(t.type) : nullptr);
    // Has to follow AddUnitClips, which replaces the transition list, and precede Build, which
    // takes the finished states.
    if (t.type == 1) AddArcherClips(clips);
    std::shared_ptr<const platform::AnimatorDefinition> animation = platform::AnimatorDefinition::Build(clips);
    // The template is captured by value and the definition by shared pointer, so the prefab can
    // outlive the caller's template and still keep the rigs alive.
    return [t, animation](GameObject& root) {
        const tech::Rig* rig = t.rigs ? t.rigs->ForType(t.type) : nullptr;
        root.name = std::string("Unit") + (t.human ? "My" : "Enemy") + std::to_string(t.type);
        const float dir = t.human ? -1.0f : 1.0f;  // direction of travel
        const Vec2 body = UnitBodySize(t.type, t.figureScale);

        auto& group = root.AddComponent<platform::SortingGroup>();
        group.order = 0;
        auto& box = root.AddComponent<platform::BoxCollider2D>();
        box.size = body;
        // Raising the box by half its height puts its lower edge at the unit's origin, the level
        // of the ground.
        box.offset = {0, body.y / 2};
        auto& anim = root.AddComponent<platform::Animator>();
        anim.UseDefinition(animation);

        // The figure faces +x as drawn; the human side's is mirrored.
        GameObject& figureRoot = Child(root, "Body");
        figureRoot.localScale = {t.human ? -1.0f : 1.0f, 1, 1};
        tech::UnitFigure* figure = nullptr;
        if (rig) {
            tech::FigureOptions opt;
            opt.scale = t.figureScale;
            opt.baseOrder = 10;
            figure = &tech::BuildUnitFigure(figureRoot, *rig, opt);
            // Drawn as one picture of its pose, filed by the state of the unit's animator.
            if (auto* group = figure->gameObject().GetComponent<platform::SortingGroup>()) {
                group->onePicture = true;
                group->poseAnimator = &anim;
            }
        }

        // Placed 0.02 beyond the collider's front edge, so the point lies outside the unit's own
        // box. For type 0 at scale 1.25 on the human side, x is -(0.2625 + 0.02) = -0.2825.
        GameObject& ray = Child(root, "PointRay", {dir * (body.x / 2 + 0.02f), body.y * 0.5f, 0});
        GameObject& ring = Child(root, "UnderRing", {0, 0.02f, 0});
        AddSprite(ring, "battle/under_ring", Vec2{body.x + 0.45f, 0.3f}, kRingOrder);
        GameObject& barBack = Child(root, "HealthBack", {0, body.y + 0.22f, 0});
        AddSprite(barBack, "battle/bar_back", {kBarWidth + 0.06f, 0.13f}, kBarOrder);
        // The fill starts half a bar width left of centre and is anchored at its left end, so a
        // change of width moves only the right end.
        GameObject& bar = Child(barBack, "HealthBar", {-kBarWidth / 2, 0, 0});
        auto& barSprite = AddSprite(bar, "battle/bar", {1, 0.08f}, kBarOrder + 1, {0, 0.5f});
        barSprite.color = t.human ? platform::Color{0.35f, 0.85f, 0.3f, 1} : platform::Color{0.9f, 0.3f, 0.2f, 1};
        // The two markers stand on opposite sides: this one 0.3 behind the unit in its direction
        // of travel, the formation's 0.3 ahead. Both start hidden.
        GameObject& lordMark = Child(root, "LordsImage", {0.3f * -dir, body.y + 0.5f, 0});
        AddSprite(lordMark, "battle/marker_lord", {0.32f, 0.32f}, kBarOrder);
        lordMark.SetActive(false);
        // The formation's own marker replaces this sprite when the soldier joins one; large
        // enough to tell the three apart on a phone.
        GameObject& formMark = Child(root, "FormationsImage", {-0.3f * -dir, body.y + 0.58f, 0});
        AddSprite(formMark, "battle/marker_formation", {0.46f, 0.46f}, kBarOrder);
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

        // Archers shoot through their own mover (battle/archer.h).
        auto& mover = t.type == 1 ? AddArcherMover(root, t.base.RangeAttack) : root.AddComponent<MoveSoldier>();
        mover.PlayerOwn = t.human ? 1 : 2;
        mover.animator = &anim;
        // The sign is the reverse of the x direction: a SpeedRun of 2 gives +2 to the human side,
        // which walks toward -x, and -2 to the enemy.
        mover.Speed = -dir * t.base.SpeedRun;
        mover.AttackValue = t.base.Attack;
        // An archer's RangeAttack has already gone to AddArcherMover, so its DistanceLimit is a
        // fixed 0.6 instead.
        mover.DistanceLimit = t.type == 1 ? 0.6f : t.base.RangeAttack;
        mover.AnimatorSpeedAttack = t.base.SpeedAttack;
        mover.Defence = t.base.Defence;
        mover.MoraleCost = t.moraleCost;
        mover.PointRayTransform = &ray;
        mover.LordsImage = &lordMark;
        mover.FormationsImage = &formMark;
        // The starting kit's weapon (a short sword) strikes overhead; the dresser says otherwise.
        mover.Swap = t.type == 0;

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
            // The callback keeps a pointer to the mover, which sits on the same object as the
            // dresser that holds the callback.
            MoveSoldier* m = &mover;
            dress.TurnSwap = [m](bool sw) { m->TurnSwap(sw); };
        }
    };
}

}  // namespace battle
