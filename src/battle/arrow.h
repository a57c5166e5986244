#pragma once
// Arrows in flight. An archer's shot takes an arrow from the field's pool at the archer's ray
// point; the arrow marks a random point on its target's body, rises along a short arc shaped by
// the field's flight curve, then homes in on the mark in a straight line. At the mark it deals
// the archer's damage to the archer's current target and sticks in the target. It vanishes without
// effect when the mark is gone (the target removed) or the archer's target is already dying.
//
// Arrows fly on the battle clock: the controller steps the pool after its units in every battle
// step. Idle arrows are hidden and kept, so a battle with hundreds of arrows in the air makes no
// objects after the first volleys (the marks and stuck arrows are small objects under the target,
// gone with it).
#include <vector>

#include "platform/animation.h"
#include "platform/scene.h"
#include "platform/types.h"

namespace battle {

class ArrowPool;
class MoveArcher;
class MoveUnit;

// The field's flight curve: the arc's height over its run, from 0 to about 1 (in units of the arc's
// horizontal length).
class Curve : public platform::Component {
public:
    platform::Curve MyCurve;
    float GetValue(float inquiry) const { return MyCurve.Evaluate(inquiry); }
};

class ArcherArrow : public platform::Component {
public:
    float Speed = 9;  // along x in the arc phase, map units per second
    bool IsFlyFirstStep = false;
    bool IsFlyEndStep = false;
    float Dist = 1;
    platform::Vec2 OriginPosition{};
    platform::Vec2 TargetQuarta{};
    platform::ObjectRef<platform::GameObject> Target;  // the enemy, then the mark on it
    platform::Vec2 ToTargetStep1{};
    platform::Prefab RedPoint;       // the mark; its child "Circle" is hidden on the placed mark
    platform::Prefab ArrowAfterHit;  // the stuck arrow
    Curve* _myCurve = nullptr;
    float _t = 0;
    platform::ObjectRef<MoveArcher> _parentArcher;
    float _sign = 1;
    float _attackValue = 0;
    platform::ObjectRef<MoveUnit> _currentEnemy;

    // The arrow's start at its current position (the pool calls it when it hands the arrow out).
    void Launch(Curve* curve);
    void GetFirstTarget(MoveArcher* thisArcher, MoveUnit* currentenemy, float dist, float sign);
    void GetTargetPoint();
    void CalculateCurve();
    void GetEndTarget();
    void HitOnEnemy();
    // One battle step of the flight.
    void BattleStep(float dt);
    void OnDestroy() override;

    bool InFlight() const { return _inFlight; }
    // The mark (the target's point the arrow flies to), null before the launch or once gone.
    platform::GameObject* Mark() const { return _mark.Get(); }

private:
    friend class ArrowPool;
    void TurnToward(platform::Vec2 dir, float fraction);
    void Remove();
    ArrowPool* _pool = nullptr;
    bool _inFlight = false;
    platform::ObjectRef<platform::GameObject> _mark;
};

// The pool of flying arrows of the field, stepped by the battle controller.
class ArrowPool : public platform::Component {
public:
    Curve* FlightCurve = nullptr;

    // An arrow from the pool (or a new one from `arrowTemplate`) at `position`, shown and started.
    ArcherArrow& Take(const platform::Prefab& arrowTemplate, platform::Vec3 position);
    // The arrow goes back, hidden.
    void Give(ArcherArrow& arrow);
    void Forget(ArcherArrow& arrow);
    void BattleStep(float dt);
    // Every arrow in the air goes back (the battle's end).
    void Clear();

    size_t InFlight() const { return _flying.size(); }
    size_t Pooled() const { return _idle.size(); }
    const std::vector<ArcherArrow*>& Flying() const { return _flying; }

    void OnDestroy() override;

private:
    std::vector<ArcherArrow*> _flying;  // in launch order
    std::vector<ArcherArrow*> _idle;
    bool _stepping = false;
};

// The flying arrow, the mark and the stuck arrow of the field (art "battle/arrow*"), and the
// flight curve.
platform::Prefab MakeArrowPrefab();
platform::Curve DefaultFlightCurve();

// The pool and curve of a field: one object under `field`.
ArrowPool& AddArrowPool(platform::GameObject& field);

}  // namespace battle
