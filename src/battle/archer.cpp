/*
 * Moves archers along their row, picks their targets and looses their arrows. In each battle step
 * an archer first asks RowTargets for the nearest enemy of its row; one within the radius becomes
 * CurrentEnemy and triggers the shooting clip, while without a target the archer checks the way
 * ahead and walks. The arrow leaves later, when the clip's blow event reaches ToAttackRange.
 * RowTargets is one sorted index shared by the archers and rebuilt when the battle time or the
 * number of units changes. The underscored base values are kept apart from the live ones, so
 * bonuses can be put on and taken off.
 */
#include "battle/archer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/sound_kartateka.h"
#include "battle/animation_scrpt.h"
#include "battle/arrow.h"
#include "battle/soldier_health.h"
#include "battle/tactic_master.h"
#include "battle/unit_templates.h"
#include "campaign/army.h"
#include "campaign/tech_records.h"
#include "lords/lord_global.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "tech/skill.h"

namespace battle {

using platform::GameObject;
using platform::Vec2;

namespace {
constexpr float kRayLength = 25;
constexpr float kFieldHalf = 13.5f;
// How far a unit may have walked since the row index was taken in this step.
constexpr float kStepTravel = 0.5f;

Vec2 Flat(platform::Vec3 v) { return {v.x, v.y}; }
}  // namespace

// ---- start

float MoveArcher::FieldHalf() const { return kFieldHalf; }

// Clearing _runSent makes the first step in which the archer walks send the run flag to the
// animator.
void MoveArcher::BattleStart() {
    if (_health) _levelInx = _health->LevelInx;
    StartFromTemplate();
    if (!_pool) _pool = scene().FindObjectOfType<ArrowPool>(true);
    if (!_targets) _targets = scene().FindObjectOfType<RowTargets>(true);
    _runSent = false;
}

void MoveArcher::TakeOwnValues() {
    MoveSoldier::TakeOwnValues();
    _rangeAttackRadius = RangeAttackRadius;
}

void MoveArcher::FillModifStatWithLordGlobal() {
    if (!_lordGlobal) return;
    _speedPlus = _lordGlobal->ModifSpeedRun;
    _attackPlus = _lordGlobal->ModifAttackRange;
    _defencePlus = _lordGlobal->ModifDefence;
    _speedAttackPlus = _lordGlobal->ModifSpeedAtack;
    _rangeAttackRadiusPlus = _lordGlobal->ModifRadiusRange;
}

void MoveArcher::GetValueFromSkillTree() {
    // A positive speed walks toward smaller x, because BattleStep subtracts it. Multiplying the
    // bonus by the sign makes either side faster: -2 with a bonus of 0.5 becomes -2.5.
    _sign = _speed >= 0 ? 1.0f : -1.0f;
    if (const std::vector<float>* tp = TechParams(_health ? _health->IndexWarrior : 1)) {
        const std::vector<float>& t = *tp;
        // A record shorter than expected counts as zeros for its absent entries.
        auto at = [&](size_t i) { return i < t.size() ? t[i] : 0.0f; };
        _attack += at(0);
        _speedAttack += at(1);
        _defence += at(2);
        _speed += at(3) * _sign;
        _rangeAttackRadius += at(5);
    }
    // The run clip keeps pace with the walk: a speed of 2.5 over an original 2 plays at 1.25. An
    // original speed of zero gives 1 and avoids the division.
    if (animator) animator->SetFloat(_animRunRate, _speedOrigin != 0 ? _speed / _speedOrigin : 1);
    // The melee soldiers' drawn spread of the attack rate; an archer's rate is its own value.
    (void)engine().Rng().Range(-5, 4);
    if (animator) animator->SetFloat(_animAttackRate, _speedAttack);
    Speed = SpeedOnStart = _speed;
    AttackValue = _attack;
    Defence = _defence;
    AnimatorSpeedRun = _speedOrigin != 0 ? Speed / _speedOrigin : 1;
    AnimatorSpeedAttack = _speedAttack;
    RangeAttackRadius = _rangeAttackRadius;
}

// ---- every battle step

void MoveArcher::BattleStep(float dt) {
    GameObject& o = gameObject();
    const bool mine = PlayerOwn == 1;
    if (_tm && _levelInx >= 0 && _levelInx < kRowCount) {
        // The opposite side's count is read, so a row without enemies costs no search.
        const auto& counts = mine ? _tm->Counts().LevelAmountEnemyArmy : _tm->Counts().LevelAmountMyArmy;
        if (static_cast<size_t>(_levelInx) < counts.size() && counts[_levelInx] > 0) FindLoopEnemyOnLevel(_levelInx);
    }
    bool running = false;
    // The search comes first, so a target found in this step already stops the walk. RaycastCheck
    // must run before Speed is read, since it sets Speed to zero when the way is blocked and
    // restores it when it is clear.
    if (!CurrentEnemy) {
        CheckAnimationAttackPlayedYet();
        RaycastCheck();
        running = Speed != 0;
        if (running) o.localPosition.x -= Speed * dt;
    }
    // An archer with a target stands.
    if (animator && running != _runSent) {
        animator->SetBool(_animRun, running);
        _runSent = running;
    }
    const float x = o.Position().x;
    // A unit already marked as dead is not counted as having crossed the edge.
    if ((x < MinX || x > MaxX) && _health && !_health->IsYetDied) {
        _health->DestroyAnyState(false);
        if (_tm && _tm->Parts().SoundKartateka) {
            const auto& bells = _tm->Parts().SoundKartateka->Bell;
            const size_t b = mine ? 1 : 0;
            if (b < bells.size() && bells[b]) bells[b]->Play();
        }
        if (_tm && _tm->Hooks().MakeTerritoryVal) _tm->Hooks().MakeTerritoryVal(mine ? 1 : -1);
        if (_tm) _tm->RemoveAtEndOfStep(o);
    }
    if (_tm && (!_health || _health->IndexWarrior != kLordType)) {
        _isFormationGlobal = mine ? _tm->ReturnFormationMy() : _tm->ReturnFormationEnemy();
        _isLordOnField = mine ? _tm->Lords().IsMyLordOnField : _tm->Lords().IsEnemyLordOnField;
        // Only a change of the lord's presence switches the values. Doing it in each step would
        // overwrite the Speed that RaycastCheck set and draw a new random attack rate each time.
        if (_isLordOnField != _isLordOnFieldOld) {
            if (_isLordOnField)
                SetParametrPlus(_speedPlus, _attackPlus, _speedAttackPlus, _defencePlus, _rangeAttackRadiusPlus);
            else
                SetParmetrNorma();
        }
        _isLordOnFieldOld = _isLordOnField;
    }
    StepAnimator(dt);
}

MoveUnit* MoveArcher::FindLoopEnemyOnLevel(int /*inx*/) {
    if (!_tm) return nullptr;
    if (!_targets) _targets = scene().FindObjectOfType<RowTargets>(true);
    if (!_targets) return nullptr;
    float d = 0;
    MoveUnit* nearest = _targets->Nearest(*_tm, _levelInx, PlayerOwn, Flat(gameObject().Position()), d);
    // An enemy beyond the radius changes nothing: an earlier target stays, and no shot is asked
    // for.
    if (!nearest || d > RangeAttackRadius) return nullptr;
    if (CurrentEnemy.Get() != nearest) CurrentEnemy = nearest;
    CurrentDistance = d;
    // Asked for again in each step with an enemy in range. AddArcherClips gives this trigger
    // transitions from Idle and Run, none from the shot itself.
    if (animator) animator->SetTrigger(_animAttackRange);
    return nearest;
}

void MoveArcher::RaycastCheck() {
    const platform::Vec3 p = PointRayTransform ? PointRayTransform->Position() : gameObject().Position();
    // The ray points the way the archer walks, against the sign of its speed. _speed is used
    // because Speed is zero while the archer is blocked.
    const float dir = _speed >= 0 ? -1.0f : 1.0f;
    float dist = 0;
    MoveUnit* hit =
        _tm && _health ? _tm->FirstUnitAhead(_levelInx, {p.x, p.y}, dir, kRayLength, this, dist) : nullptr;
    if (hit) {
        CurrentDistance = dist;
        if (CurrentDistance < DistanceLimit) {
            Speed = 0;
            // A unit of the same owner within DistanceLimit also stops the archer, but does not
            // become its target.
            if (hit->PlayerOwn != PlayerOwn && CurrentEnemy.Get() != hit) CurrentEnemy = hit;
            return;
        }
    }
    CurrentEnemy.Reset();
    Speed = SpeedOnStart;
}

void MoveArcher::ToAttackRange() {
    MoveUnit* enemy = CurrentEnemy.Get();
    // The target may have died or gone between the start of the clip and the release.
    if (!enemy || !enemy->Health() || enemy->Health()->IsYetDied) return;
    if (PuskSound) PuskSound->Play();
    if (!_pool) _pool = scene().FindObjectOfType<ArrowPool>(true);
    if (!_pool) return;
    const platform::Vec3 at = PointRayTransform ? PointRayTransform->Position() : gameObject().Position();
    ArcherArrow& arrow = _pool->Take(Arrow, at);
    const Vec2 me = Flat(gameObject().Position()), it = Flat(enemy->gameObject().Position());
    // Measured anew, as the target may have moved since the search. It runs between the two units'
    // positions, although the arrow starts at the ray point.
    CurrentDistance = std::hypot(me.x - it.x, me.y - it.y);
    arrow.GetFirstTarget(this, enemy, CurrentDistance, _speed >= 0 ? 1.0f : -1.0f);
}

// ---- the lord's bonus

void MoveArcher::SetParametrPlus(float speed, float attack, float speedAttack, float defence, float rangeRadius) {
    // Soldiers in a formation do not get the lord's bonus. For the others each value is built from
    // its base, so repeated calls do not add up: a base radius of 6 with a bonus of 1.5 stays 7.5.
    if (IsFormationSoldier) return;
    if (LordsImage) LordsImage->SetActive(true);
    AnimatorSpeedAttack = _speedAttack + speedAttack;
    if (animator) animator->SetFloat(_animAttackRate, AnimatorSpeedAttack);
    Speed = SpeedOnStart = _speed + speed * _sign;
    AttackValue = _attack + attack;
    AnimatorSpeedRun = _speedOrigin != 0 ? Speed / _speedOrigin : 1;
    if (animator) animator->SetFloat(_animRunRate, AnimatorSpeedRun);
    Defence = _defence + defence;
    RangeAttackRadius = _rangeAttackRadius + rangeRadius;
}

void MoveArcher::SetParmetrNorma() {
    if (LordsImage) LordsImage->SetActive(false);
    Speed = SpeedOnStart = _speed;
    AttackValue = _attack;
    // The drawn whole number becomes hundredths, so the rate shifts by -0.05 to 0.04 at most.
    AnimatorSpeedAttack = _speedAttack + static_cast<float>(engine().Rng().Range(-5, 4)) * 0.01f;
    if (animator) animator->SetFloat(_animAttackRate, AnimatorSpeedAttack);
    Defence = _defence;
    RangeAttackRadius = _rangeAttackRadius;
    // Comes last, so that the resets above cannot overwrite what the grant sets.
    if (IsFormationSoldier) ApplyFormationGrant();
}

// ---- the rows by position

void RowTargets::Take(const TacticMaster& tm) {
    _rows.resize(kRowCount);
    // Only the inner lists are emptied, so their storage can serve the next step.
    for (auto& r : _rows)
        for (auto& side : r) side.clear();
    const auto& units = tm.Units();
    for (size_t i = 0; i < units.size(); ++i) {
        MoveUnit* u = units[i];
        if (!u || u->gameObject().IsDestroyed()) continue;
        SoldierHealth* h = u->Health();
        if (!h || h->IsYetDied || h->LevelInx < 0 || h->LevelInx >= kRowCount) continue;
        // The index in the controller's list is kept as the order that settles equal distances.
        _rows[h->LevelInx][u->PlayerOwn == 1 ? 0 : 1].push_back({u->gameObject().Position().x, static_cast<int>(i), u});
    }
    for (auto& r : _rows)
        for (auto& side : r)
            std::sort(side.begin(), side.end(),
                      [](const Entry& a, const Entry& b) { return a.x < b.x || (a.x == b.x && a.order < b.order); });
    _units = units.size();
}

MoveUnit* RowTargets::Nearest(const TacticMaster& tm, int row, int playerOwn, Vec2 at, float& distance) {
    if (row < 0 || row >= kRowCount) return nullptr;
    // The count is compared as well because units can be added within one battle time; _step
    // starts at -1 and the rows empty, so the first call builds the index.
    if (_step != tm.BattleTime() || _units != tm.Units().size() || _rows.empty()) {
        Take(tm);
        _step = tm.BattleTime();
    }
    const std::vector<Entry>& list = _rows[row][playerOwn == 1 ? 1 : 0];
    // Outward from the archer's x, nearer taken x first, until no entry can be nearer than the
    // best found (an entry may have walked kStepTravel since it was taken).
    const auto mid = std::lower_bound(list.begin(), list.end(), at.x, [](const Entry& e, float x) { return e.x < x; });
    // For entries at x 1, 4 and 6 and an archer at 5, left is 1 (x 4) and right is 2 (x 6). A left
    // of -1 or a right of n means that side is used up.
    ptrdiff_t left = mid - list.begin() - 1, right = mid - list.begin();
    const ptrdiff_t n = static_cast<ptrdiff_t>(list.size());
    float best = std::numeric_limits<float>::infinity();
    int bestOrder = std::numeric_limits<int>::max();
    MoveUnit* found = nullptr;
    while (left >= 0 || right < n) {
        // A used-up side gets an infinite gap, so the other side is taken.
        const float gl = left >= 0 ? at.x - list[left].x : std::numeric_limits<float>::infinity();
        const float gr = right < n ? list[right].x - at.x : std::numeric_limits<float>::infinity();
        const bool takeLeft = gl <= gr;
        const float gap = takeLeft ? gl : gr;
        // Gaps only grow outward, so the search can end here. With a best of 2, an entry taken at
        // a gap of 2.4 may now be 1.9 away and is still checked, while one at 2.6 can be no nearer
        // than 2.1.
        if (gap - kStepTravel > best) break;
        const Entry& e = list[takeLeft ? left-- : right++];
        SoldierHealth* h = e.unit->Health();
        // Skips units that died after the index was taken; the side's position has already moved
        // on, so the loop advances.
        if (e.unit->gameObject().IsDestroyed() || !h || h->IsYetDied) continue;
        const Vec2 q = Flat(e.unit->gameObject().Position());
        const float d = std::hypot(q.x - at.x, q.y - at.y);  // exact along a level row
        if (d < best || (d == best && e.order < bestOrder)) {
            best = d;
            bestOrder = e.order;
            found = e.unit;
        }
    }
    // Stays infinite when no unit was found.
    distance = best;
    return found;
}

// ---- template and field parts

MoveArcher& AddArcherMover(GameObject& root, float rangeAttack) {
    auto& mover = root.AddComponent<MoveArcher>();
    mover.RangeAttackRadius = rangeAttack;
    mover.Arrow = MakeArrowPrefab();
    auto& pusk = root.AddComponent<platform::AudioSource>();
    pusk.clip = "sfx/bow";
    pusk.volume = 0.3f;
    mover.PuskSound = &pusk;
    return mover;
}

void AddArcherClips(platform::AnimatorStates& a) {
    // The shot: the melee clip's draw and loose of the bow, with the archers' moments (the start,
    // the release at the blow's time, the end).
    if (auto it = a.states.find("Attack"); it != a.states.end()) {
        // A copy, so the melee clip keeps its own name and events.
        platform::AnimationClip shot = it->second;
        shot.name = "AttackRange";
        shot.speedParameter = "AnimAttack";
        // The closing event sits at the clip's full length; its handler shows the nocked arrow
        // that the release hid.
        shot.events = {{0, kEventShootOn}, {kAttackBlowTime, kEventBlow}, {shot.length, kEventShootOff}};
        a.states["AttackRange"] = shot;
        using When = platform::AnimatorTransition::When;
        a.transitions.push_back({"Idle", "AttackRange", When::Trigger, "AttackRange", 0});
        a.transitions.push_back({"Run", "AttackRange", When::Trigger, "AttackRange", 0});
        a.transitions.push_back({"AttackRange", "Idle", When::Trigger, "FinishAttack", 0});
        a.transitions.push_back({"AttackRange", "Idle", When::ClipEnd, "", 0});
    }
}

void AddArchery(GameObject& field) {
    ArrowPool& pool = AddArrowPool(field);
    pool.gameObject().AddComponent<RowTargets>();
}

}  // namespace battle
