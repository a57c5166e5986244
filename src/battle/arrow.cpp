/*
 * Flies pooled arrows from an archer to its target and leaves a stuck arrow where they land. Take
 * positions and launches an arrow, GetFirstTarget lays out its arc and hangs a mark on the target,
 * and BattleStep follows the curve almost to its end and then goes straight for the mark until
 * HitOnEnemy deals the damage. A finished or abandoned flight ends in Remove, which hands the
 * arrow back for reuse. While the pool steps its arrows, the flying list is not shortened; it is
 * swept afterwards. The last part builds the arrow template, the default curve and the pool.
 */
#include "battle/arrow.h"

#include <algorithm>
#include <cmath>

#include "battle/archer.h"
#include "battle/move_unit.h"
#include "battle/soldier_health.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui_parts.h"

namespace battle {

using platform::GameObject;
using platform::Vec2;
using platform::Vec3;

namespace {

using platform::parts::AddSprite;

constexpr float kPi = 3.14159265f;
// The arc is left just short of its full length, where s would be 1.
constexpr float kArcEnd = 0.99f;
constexpr float kStickReach = 0.03f;
constexpr int kMaxMarkDraws = 64;
// A long-lived unit (a lord, a tough cavalryman) keeps its latest stuck arrows only.
constexpr int kMaxStuck = 8;

Vec2 Flat(Vec3 v) { return {v.x, v.y}; }

float Deg(Vec2 d) { return std::atan2(d.y, d.x) * 180 / kPi; }

// The signed turn from `from` to `to` in degrees, in (-180, 180].
float DeltaAngle(float from, float to) {
    // fmod leaves a value between -360 and 360, so one correction is enough: from 170 to -170
    // gives -340, which becomes a turn of 20.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

}  // namespace

// ---- the flight

void ArcherArrow::Launch(Curve* curve) {
    // The whole arc is measured from this point, so the arrow must be in place before it is
    // launched.
    OriginPosition = Flat(gameObject().Position());
    _myCurve = curve;
    _t = 0;
    IsFlyFirstStep = IsFlyEndStep = false;
    _inFlight = true;
}

void ArcherArrow::GetFirstTarget(MoveArcher* thisArcher, MoveUnit* currentenemy, float dist, float sign) {
    const Vec2 p = Flat(gameObject().Position());
    _sign = sign;
    // Dist is the horizontal length of the arc, a part of the way only: a target 5.4 away gives 2,
    // and the rest is flown straight. The floor keeps the divisions by Dist valid at zero
    // distance.
    Dist = std::max(dist / 2.7f, 0.01f);
    // The formula of CalculateCurve with _t at 0.62, so TargetQuarta is the point the arrow will
    // pass at that time.
    const float h = _myCurve ? _myCurve->GetValue(Speed * 0.62f / Dist) : 0;
    TargetQuarta = {p.x - Speed * 0.62f * _sign, p.y + h * Dist * 0.9f};
    ToTargetStep1 = TargetQuarta - p;
    _currentEnemy = currentenemy;
    Target = currentenemy ? &currentenemy->gameObject() : nullptr;
    _parentArcher = thisArcher;
    // Copied at release, so a bonus gained or lost during the flight does not change this arrow's
    // damage.
    _attackValue = thisArcher ? thisArcher->AttackValue : 0;
    // The arrow leaves the bow pointing up its arc.
    gameObject().rotation = Deg(ToTargetStep1);
    GetTargetPoint();
    // GetTargetPoint removes the arrow if the target is gone; an arrow back in the pool must not
    // be marked as flying.
    if (!_inFlight) return;
    IsFlyFirstStep = true;
}

void ArcherArrow::GetTargetPoint() {
    GameObject* target = Target.Get();
    if (!target) {
        Remove();
        return;
    }
    const Vec3 at = target->Position();
    auto* box = target->GetComponent<platform::BoxCollider2D>();
    platform::Random& rng = engine().Rng();
    Vec2 p{};
    // Points on the target's body; a target whose box misses the square above its feet (never one
    // of the unit templates) takes the box's point nearest the last draw.
    int draws = 0;
    do {
        const float u = rng.Range(-0.5f, 0.5f), v = rng.Range(-0.5f, 0.5f);
        // The draw covers half a unit to each side and heights from 0.4 to 1.4 above the target's
        // position.
        p = {at.x + u, at.y + 0.9f + v};
    } while (box && !box->OverlapPoint(p) && ++draws < kMaxMarkDraws);
    if (box && draws >= kMaxMarkDraws) p = box->ClosestPoint(p);
    // The mark is a child of the target, so it moves along and the arrow follows a walking unit.
    GameObject& mark = RedPoint ? scene().Instantiate(RedPoint, {p.x, p.y, 0}, target, "RedPoint")
                                : [&]() -> GameObject& {
                                      GameObject& m = scene().CreateObject("RedPoint", target);
                                      m.SetPosition({p.x, p.y, 0});
                                      return m;
                                  }();
    if (GameObject* circle = mark.Find("Circle")) circle->SetActive(false);
    // _mark is kept for the clean-up in Remove, while Target changes from the unit to the mark and
    // becomes the point steered at.
    _mark = &mark;
    Target = &mark;
}

void ArcherArrow::CalculateCurve() {
    // s times Dist equals _t times Speed, so the arrow covers ground evenly. With Dist 2, s 0.5
    // and the default curve it is 1 along and 0.24 * 2 * 0.9 = 0.432 up.
    const float s = _t * Speed / Dist;
    const float h = _myCurve ? _myCurve->GetValue(s) : 0;
    gameObject().SetPosition({OriginPosition.x - s * Dist * _sign, OriginPosition.y + h * Dist * 0.9f, 0});
}

void ArcherArrow::GetEndTarget() {
    IsFlyFirstStep = false;
    IsFlyEndStep = true;
}

void ArcherArrow::TurnToward(Vec2 dir, float fraction) {
    if (dir.SqrLength() <= 0) return;
    float& r = gameObject().rotation;
    // Turns by a share of what is left: 50 degrees off with a share of 0.18 turns 9. The clamp
    // stops a long step from swinging past the direction.
    r += DeltaAngle(r, Deg(dir)) * std::clamp(fraction, 0.0f, 1.0f);
}

void ArcherArrow::BattleStep(float dt) {
    if (!_inFlight) return;
    GameObject* mark = Target.Get();
    MoveArcher* archer = _parentArcher.Get();
    // This asks about the archer's present target, which may differ from the one aimed at. If the
    // archer itself is gone, the arrow flies on.
    if (!mark || (archer && archer->CurrentEnemy && archer->CurrentEnemy->Health() &&
                  archer->CurrentEnemy->Health()->IsYetDied)) {
        Remove();
        return;
    }
    const Vec2 markAt = Flat(mark->Position());
    if (IsFlyFirstStep) {
        _t += dt;
        CalculateCurve();
        const Vec2 p = Flat(gameObject().Position());
        // Until the arrow is within 0.2 of the height of TargetQuarta it holds its launch
        // direction; from then on the nose swings toward the mark.
        if (TargetQuarta.y - p.y < 0.2f)
            TurnToward(markAt - p, 9 * dt);
        else
            TurnToward(ToTargetStep1, 7 * dt);
        if (_t * Speed / Dist >= kArcEnd) GetEndTarget();
    }
    // Not an else branch: the step that finishes the arc also makes the first straight move.
    if (IsFlyEndStep) {
        const Vec2 p = Flat(gameObject().Position());
        const Vec2 to = markAt - p;
        TurnToward(to, 7 * dt);
        // A length per battle step, not scaled by dt: Speed 6 moves about 0.22 each time.
        const float step = Speed / 27.3f;
        const float len = to.Length();
        // The last move lands exactly on the mark, which also avoids dividing by a zero length.
        const Vec2 next = len <= step ? markAt : p + to * (step / len);
        gameObject().SetPosition({next.x, next.y, 0});
        // Positive _sign flies toward smaller x, so reaching or passing the mark's x in that
        // direction counts as the hit.
        if (_sign > 0 ? next.x <= markAt.x : next.x >= markAt.x) HitOnEnemy();
    }
}

void ArcherArrow::HitOnEnemy() {
    const float tilt = engine().Rng().Range(-8.0f, 12.0f);
    MoveArcher* archer = _parentArcher.Get();
    MoveUnit* struck = archer ? archer->CurrentEnemy.Get() : nullptr;
    // With the archer still there, its current target takes the damage and learns who shot.
    // Otherwise the unit aimed at takes it without an attacker.
    if (archer) {
        if (struck && struck->Health() && !struck->Health()->IsYetDied) struck->Health()->GetDamage(_attackValue, archer);
    } else if (MoveUnit* aimed = _currentEnemy.Get()) {
        if (aimed->Health()) aimed->Health()->GetDamageWithoutAttacker(_attackValue);
    }
    // Where it sticks: here when the archer's target's body is within reach, else on that body's
    // nearest point; it stays on the unit whose body it sits on.
    const Vec2 p = Flat(gameObject().Position());
    Vec2 stick = p;
    GameObject* holder = _currentEnemy ? &_currentEnemy->gameObject() : nullptr;
    if (archer && struck) {
        if (auto* box = struck->gameObject().GetComponent<platform::BoxCollider2D>()) {
            const Vec2 c = box->ClosestPoint(p);
            if ((c - p).Length() > kStickReach) stick = c;
            holder = &struck->gameObject();
        }
    }
    if (ArrowAfterHit && holder && !holder->IsDestroyed()) {
        GameObject* oldest = nullptr;
        int stuck = 0;
        for (GameObject* c : holder->Children())
            if (!c->IsDestroyed() && c->name == "ArrowAfterHit" && stuck++ == 0) oldest = c;
        // One goes before the new one is added: with eight already stuck, the count stays at
        // eight.
        if (stuck >= kMaxStuck && oldest) scene().Destroy(*oldest);
        const float pitch = gameObject().rotation - tilt * _sign;
        scene().Instantiate(ArrowAfterHit, {stick.x, stick.y, 0}, holder, "ArrowAfterHit", pitch);
    }
    Remove();
}

void ArcherArrow::Remove() {
    if (GameObject* m = _mark.Get()) scene().Destroy(*m);
    _mark.Reset();
    Target.Reset();
    _parentArcher.Reset();
    _currentEnemy.Reset();
    IsFlyFirstStep = IsFlyEndStep = false;
    // Remembered before the flag is cleared, so a second call cannot put the arrow on the idle
    // list twice and have it serve two shots at once.
    const bool was = _inFlight;
    _inFlight = false;
    if (was && _pool) _pool->Give(*this);
}

void ArcherArrow::OnDestroy() {
    if (GameObject* m = _mark.Get()) scene().Destroy(*m);
    if (_pool) _pool->Forget(*this);
    _pool = nullptr;
}

// ---- the pool

ArcherArrow& ArrowPool::Take(const platform::Prefab& arrowTemplate, Vec3 position) {
    ArcherArrow* a = nullptr;
    // Empty entries are skipped, and a new arrow is made only when no idle one is left.
    while (!a && !_idle.empty()) {
        a = _idle.back();
        _idle.pop_back();
    }
    if (!a) {
        GameObject& o = scene().Instantiate(arrowTemplate ? arrowTemplate : MakeArrowPrefab(), position, &gameObject());
        a = o.GetComponent<ArcherArrow>();
        if (!a) a = &o.AddComponent<ArcherArrow>();
        a->_pool = this;
    }
    GameObject& o = a->gameObject();
    // A reused arrow still has the angle, place and inactive state of its last flight. The
    // position must be set before Launch, which reads it as the origin.
    o.rotation = 0;
    o.SetPosition(position);
    o.SetActive(true);
    a->Launch(FlightCurve);
    _flying.push_back(a);
    return *a;
}

void ArrowPool::Give(ArcherArrow& arrow) {
    arrow.gameObject().SetActive(false);
    _idle.push_back(&arrow);
    // During a step the entry stays, since erasing would shift the list under the running loop;
    // BattleStep sweeps it out afterwards.
    if (!_stepping) _flying.erase(std::remove(_flying.begin(), _flying.end(), &arrow), _flying.end());
}

void ArrowPool::Forget(ArcherArrow& arrow) {
    // Emptied in place first, so the indices of a running step stay valid.
    std::replace(_flying.begin(), _flying.end(), &arrow, static_cast<ArcherArrow*>(nullptr));
    _idle.erase(std::remove(_idle.begin(), _idle.end(), &arrow), _idle.end());
    if (!_stepping) _flying.erase(std::remove(_flying.begin(), _flying.end(), nullptr), _flying.end());
}

void ArrowPool::BattleStep(float dt) {
    _stepping = true;
    // Arrows launched during this loop wait for the next step.
    const size_t n = _flying.size();
    // Goes by index because a launch during the loop may make the vector grow and move.
    for (size_t i = 0; i < n; ++i)
        if (ArcherArrow* a = _flying[i]) a->BattleStep(dt);
    _stepping = false;
    _flying.erase(std::remove_if(_flying.begin(), _flying.end(), [](ArcherArrow* a) { return !a || !a->InFlight(); }),
                  _flying.end());
}

void ArrowPool::Clear() {
    // Swapped out first, so the loop runs over a list that Give does not touch. The arrows land on
    // the idle list and can be used again.
    std::vector<ArcherArrow*> flying;
    flying.swap(_flying);
    _stepping = true;
    for (ArcherArrow* a : flying)
        if (a) a->Remove();
    _stepping = false;
    _flying.clear();
}

void ArrowPool::OnDestroy() {
    // An arrow can outlive the pool; without its pointer, its OnDestroy does not call back into a
    // pool that is gone.
    for (ArcherArrow* a : _flying)
        if (a) a->_pool = nullptr;
    for (ArcherArrow* a : _idle)
        if (a) a->_pool = nullptr;
    _flying.clear();
    _idle.clear();
}

// ---- templates

namespace {

constexpr Vec2 kArrowSize{0.62f, 0.09f};
constexpr int kFlyingOrder = 900;  // over the rows
constexpr int kStuckOrder = 30;    // over the unit's figure, under its bars

}  // namespace

platform::Prefab MakeArrowPrefab() {
    return [](GameObject& root) {
        root.name = "ArcherArrow";
        // The head leads: the pivot sits at the head so the arrow points where it is.
        AddSprite(root, "battle/arrow", kArrowSize, kFlyingOrder, {0.85f, 0.5f});
        auto& a = root.AddComponent<ArcherArrow>();
        a.RedPoint = [](GameObject& m) {
            GameObject& circle = m.scene().CreateObject("Circle", &m);
            AddSprite(circle, "battle/arrow_mark", {0.18f, 0.18f}, kStuckOrder + 1);
        };
        a.ArrowAfterHit = [](GameObject& s) {
            // The head is buried: only the shaft and fletching show, from the point of entry back.
            AddSprite(s, "battle/arrow_stuck", {0.4f, 0.09f}, kStuckOrder, {1.0f, 0.5f});
        };
    };
}

platform::Curve DefaultFlightCurve() {
    // A rise that flattens toward the end of the arc: h(s) = 0.32 (1 - (1 - s)^2).
    platform::Curve c;
    // Eleven evenly spaced keys: the height is 0 at the start, 0.24 halfway and 0.32 at the end.
    for (int i = 0; i <= 10; ++i) {
        const float s = i / 10.0f;
        c.keys.push_back({s, 0.32f * (1 - (1 - s) * (1 - s))});
    }
    return c;
}

ArrowPool& AddArrowPool(GameObject& field) {
    GameObject& o = field.scene().CreateObject("Arrows", &field);
    // The curve sits on the pool's own object, as the pool keeps only a plain pointer to it.
    auto& curve = o.AddComponent<Curve>();
    curve.MyCurve = DefaultFlightCurve();
    auto& pool = o.AddComponent<ArrowPool>();
    pool.FlightCurve = &curve;
    return pool;
}

}  // namespace battle
