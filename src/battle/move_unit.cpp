/*
 * Moves the soldiers along their rows and decides when they stop, strike or leave the field.
 * StartBattleUnit readies a unit once; after that BattleStep looks ahead, follows changes in the
 * lord's presence, moves the unit and advances its animator. Fields with a leading underscore such
 * as _speed and _attack hold a soldier's base values, while Speed, AttackValue and Defence are the
 * working ones. Lord and formation bonuses are computed from the base, so they can be swapped or
 * withdrawn without piling up. Speed also drops to 0 while the way is blocked, and SpeedOnStart
 * remembers what to return to.
 */
#include "battle/move_unit.h"

#include <algorithm>
#include <cmath>

#include "audio/sound_kartateka.h"
#include "battle/animation_scrpt.h"
#include "battle/formation.h"
#include "battle/lord_unit.h"
#include "battle/soldier_health.h"
#include "battle/tactic_master.h"
#include "campaign/army.h"
#include "campaign/tech_records.h"
#include "lords/lord_global.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "tech/skill.h"

namespace battle {

namespace {
constexpr float kRayLength = 25;
// Half the field's span at a CoofWH of 1.778; SetMinMax scales it for other ratios.
constexpr float kFieldHalf = 13.45f;
constexpr float kFieldLeftInset = 0.25f;
}  // namespace

// ---- MoveUnit

void MoveUnit::Awake() {
    _health = gameObject().GetComponent<SoldierHealth>();
    if (!animator) animator = gameObject().GetComponent<platform::Animator>();
    // The unit's animator runs on the battle clock, not on the frame.
    if (animator) animator->enabled = false;
    // The absolute scale keeps the half width positive for a unit mirrored by a negative x scale.
    if (auto* box = gameObject().GetComponent<platform::BoxCollider2D>())
        _halfWidth = 0.5f * box->size.x * std::fabs(gameObject().WorldScale().x);
    _tmBase = scene().FindObjectOfType<TacticMaster>(true);
    // Paired with UnregisterUnit in OnDestroy, so that the controller does not keep a pointer to a
    // destroyed unit.
    if (_tmBase) _tmBase->RegisterUnit(this);
}

void MoveUnit::OnDestroy() {
    if (_tmBase) _tmBase->UnregisterUnit(this);
}

// Runs once per unit. The animator starts before BattleStart, which writes parameters into it, and
// the lord comes last because his personal stats are added to values the earlier starts have
// settled. The draw order falls as y rises: y = 2.5 gives 975 and y = -2.5 gives 1025.
void MoveUnit::StartBattleUnit() {
    if (_battleStarted) return;
    _battleStarted = true;
    // Lower rows stand nearer the viewer: they draw over the rows behind them.
    if (auto* group = gameObject().GetComponent<platform::SortingGroup>())
        group->order = 1000 - static_cast<int>(std::lround(gameObject().Position().y * 10));
    if (animator) animator->Start();
    BattleStart();
    if (_health) _health->BattleStart();
    if (auto* lord = gameObject().GetComponent<Lord>()) lord->BattleStart();
}

namespace {
// Asks for one address in each 64 bytes, so 200 bytes take four requests, at 0, 64, 128 and 192. A
// prefetch is only a hint: it changes no result.
template <size_t Bytes>
void PrefetchBytes(const void* p) {
    const char* c = static_cast<const char*>(p);
    for (size_t at = 0; at < Bytes; at += 64) __builtin_prefetch(c + at);
}
}  // namespace

// Meant for a loop that raises i by one: unit 12 is requested at i = 4 and its fields are read at
// i = 8. Empty slots and the list's end are skipped.
void MoveUnit::PrefetchForRows(const std::vector<MoveUnit*>& units, size_t i) {
    // Two steps: the unit itself far ahead, then (once it has arrived) what it points to.
    if (i + 8 < units.size() && units[i + 8]) PrefetchBytes<sizeof(MoveUnit)>(units[i + 8]);
    if (i + 4 < units.size() && units[i + 4]) {
        const MoveUnit* u = units[i + 4];
        __builtin_prefetch(&u->gameObject());
        if (u->_health) PrefetchBytes<sizeof(Component) + 128>(u->_health);
    }
}

// For unit 20 the object is requested at i = 12, its health and animator at 16, the animator's
// state at 18 and its parts at 19. Changing one distance means checking the others, as each stage
// reads what an earlier one fetched.
void MoveUnit::PrefetchForStep(const std::vector<MoveUnit*>& units, size_t i) {
    // Each level reads only what the level before asked for.
    const size_t n = units.size();
    if (i + 8 < n && units[i + 8]) PrefetchBytes<sizeof(MoveSoldier)>(units[i + 8]);
    if (i + 4 < n && units[i + 4]) {
        const MoveUnit* u = units[i + 4];
        __builtin_prefetch(&u->gameObject());
        if (u->_health) PrefetchBytes<sizeof(Component) + 128>(u->_health);
        if (u->animator) PrefetchBytes<sizeof(platform::Animator)>(u->animator);
    }
    if (i + 2 < n && units[i + 2] && units[i + 2]->animator) units[i + 2]->animator->PrefetchState();
    if (i + 1 < n && units[i + 1] && units[i + 1]->animator) units[i + 1]->animator->PrefetchParts();
}

void MoveUnit::StepAnimator(float dt) {
    // The animator is disabled for the engine in Awake, so this call is what advances it in
    // battle.
    if (animator && !gameObject().IsDestroyed()) animator->Update(dt);
}

// ---- MoveSoldier: start

namespace {
// Drops every reference to the unit, duplicates included, and keeps the order of the rest.
void RemoveFrom(std::vector<platform::ObjectRef<MoveUnit>>& list, const MoveUnit* unit) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& r) { return r.Refers(unit); }), list.end());
}
}  // namespace

void MoveSoldier::SetMinMax() {
    const float coof = _tm ? _tm->CoofWH : 1.778f;
    // At a ratio of 2.0 the half span is about 15.13, so the field runs from -14.88 to 15.13; the
    // left edge is drawn in by 0.25.
    const float r = coof / 1.778f * FieldHalf();
    MaxX = r;
    MinX = kFieldLeftInset - r;
}

float MoveSoldier::FieldHalf() const { return kFieldHalf; }

// The order matters: the base values are copied from the template, the skill tree raises them, and
// only then can a formation bonus be computed on top. _speedOrigin keeps the template's speed,
// against which the running animation is scaled.
void MoveSoldier::StartFromTemplate() {
    _tm = _tmBase;
    SetMinMax();
    _speedOrigin = SpeedOnStart = Speed;
    if (_tm) {
        const bool mine = PlayerOwn == 1;
        _isLordOnField = mine ? _tm->Lords().IsMyLordOnField : _tm->Lords().IsEnemyLordOnField;
        campaign::Army* army = mine ? _tm->MyArmy : _tm->EnemyArmy;
        _lordGlobal = army ? army->LordGlobal : nullptr;
        _isFormationGlobal = mine ? _tm->ReturnFormationMy() : _tm->ReturnFormationEnemy();
    }
    FillModifStatWithLordGlobal();
    TakeOwnValues();
    GetValueFromSkillTree();
    AskFormation();
}

void MoveSoldier::TakeOwnValues() {
    _speed = Speed;
    _attack = AttackValue;
    _defence = Defence;
    _speedAttack = AnimatorSpeedAttack;
}

void MoveSoldier::BattleStart() {
    StartFromTemplate();
    if (_health && _health->IndexWarrior == 0 && animator) animator->SetBool(_animSwap, true);
    // Both flags record what the animator was last told, so BattleStep writes only differences; a
    // unit that runs in its first step sends its run flag then.
    _swapSent = true;
    _runSent = false;
}

void MoveSoldier::FillModifStatWithLordGlobal() {
    // Without a lord record the bonus fields keep the values they had.
    if (!_lordGlobal) return;
    _speedPlus = _lordGlobal->ModifSpeedRun;
    _attackPlus = _lordGlobal->ModifAttackMelee;
    _speedAttackPlus = _lordGlobal->ModifSpeedAtack;
    _defencePlus = _lordGlobal->ModifDefence;
}

float MoveSoldier::AttackJitter() { return static_cast<float>(engine().Rng().Range(-5, 4)) * 0.01f; }

// Returns null when the side has no record or the type is out of range, and the list entry itself
// may be null, so callers must test the result. The pointer still belongs to the record.
const std::vector<float>* MoveSoldier::TechParams(int type) {
    const TacticMaster* tm = _tm ? _tm : _tmBase;
    const tech::SkillArr* rec = campaign::TechRecordOf(tm ? tm->Setup().Skills : nullptr, PlayerOwn);
    if (!rec || type < 0 || type >= static_cast<int>(rec->SkillParamGrantList.size())) return nullptr;
    return rec->SkillParamGrantList[type];
}

// Raises the base values by the skill tree's grants, read as attack, attack speed, defence and
// speed; entries the list lacks count as 0. The grants are added in place, so TakeOwnValues must
// refill the base before another run.
void MoveSoldier::GetValueFromSkillTree() {
    _sign = _speed >= 0 ? 1.0f : -1.0f;
    if (const std::vector<float>* tp = TechParams(_health ? _health->IndexWarrior : 0)) {
        const std::vector<float>& t = *tp;
        auto at = [&](size_t i) { return i < t.size() ? t[i] : 0.0f; };
        _attack += at(0);
        _speedAttack += at(1);
        _defence += at(2);
        // The sign of speed is the direction, so the bonus takes the same sign: -0.8 with a bonus
        // of 0.2 becomes -1.0, faster the same way. The run rate is then -1.0 / -0.8 = 1.25.
        _speed += at(3) * _sign;
    }
    if (animator) animator->SetFloat(_animRunRate, _speedOrigin != 0 ? _speed / _speedOrigin : 1);
    AnimatorSpeedAttack += AttackJitter();
    if (animator) animator->SetFloat(_animAttackRate, _speedAttack);
    Speed = SpeedOnStart = _speed;
    AttackValue = _attack;
    Defence = _defence;
    AnimatorSpeedRun = _speedOrigin != 0 ? Speed / _speedOrigin : 1;
}

// ---- MoveSoldier: every battle step

void MoveSoldier::BattleStep(float dt) {
    platform::GameObject& o = gameObject();
    const float x = o.Position().x;
    // Crossing either edge ends the unit's run; the owner, not the edge, decides which bell rings
    // and which way the territory moves. A unit already dead no longer counts.
    if ((x < MinX || x > MaxX) && _health && !_health->IsYetDied) {
        _health->DestroyAnyState(false);
        const bool mine = PlayerOwn == 1;
        if (_tm && _tm->Parts().SoundKartateka) {
            const auto& bells = _tm->Parts().SoundKartateka->Bell;
            const size_t b = mine ? 1 : 0;
            if (b < bells.size() && bells[b]) bells[b]->Play();
        }
        if (_tm && _tm->Hooks().MakeTerritoryVal) _tm->Hooks().MakeTerritoryVal(mine ? 1 : -1);
        // Removal waits for the end of the step because the code below still uses this object.
        if (_tm) _tm->RemoveAtEndOfStep(o);
    }
    // Runs before the movement, which relies on the Speed it sets.
    RaycastCheck();
    // The lord himself is left out, so the army modifiers and the return to base values do not
    // overwrite his personal stats.
    if (_tm && (!_health || _health->IndexWarrior != kLordType)) {
        const bool mine = PlayerOwn == 1;
        _isFormationGlobal = mine ? _tm->ReturnFormationMy() : _tm->ReturnFormationEnemy();
        _isLordOnField = mine ? _tm->Lords().IsMyLordOnField : _tm->Lords().IsEnemyLordOnField;
        // Acts only on a change: these setters write Speed, and calling them at each step would
        // undo the stop RaycastCheck makes for a blocked unit.
        if (_isLordOnField != _isLordOnFieldOld) {
            if (_isLordOnField)
                SetParametrPlus(_speedPlus, _attackPlus, _speedAttackPlus, _defencePlus);
            else
                SetParmetrNorma();
        }
        _isLordOnFieldOld = _isLordOnField;
    }
    const bool running = Speed != 0;
    // Positive speed runs left: Speed -1 over 0.02 s moves the unit 0.02 to the right.
    if (running) o.localPosition.x -= Speed * dt;
    // The animator's flags are written when they change.
    if (animator && running != _runSent) {
        animator->SetBool(_animRun, running);
        _runSent = running;
    }
    if (_health && _health->IndexWarrior == 0 && animator && Swap != _swapSent) {
        animator->SetBool(_animSwap, Swap);
        _swapSent = Swap;
    }
    StepAnimator(dt);
}

void MoveSoldier::RaycastCheck() {
    const platform::Vec3 p = PointRayTransform ? PointRayTransform->Position() : gameObject().Position();
    // Direction comes from the base _speed, since Speed is 0 while the unit stands blocked.
    const float dir = _speed >= 0 ? -1.0f : 1.0f;
    float dist = 0;
    MoveUnit* hit = _tm && _health ? _tm->FirstUnitAhead(_health->LevelInx, {p.x, p.y}, dir, kRayLength, this, dist)
                                   : nullptr;
    if (hit) {
        CurrentDistance = dist;
        // Anyone nearer than the limit stops the unit. Behind a comrade it just waits; before a
        // dying enemy it breaks off its attack; a living enemy becomes the target and triggers the
        // strike. A unit exactly at the limit does not stop it.
        if (CurrentDistance < DistanceLimit) {
            Speed = 0;
            if (hit->PlayerOwn == PlayerOwn) return;
            if (hit->Health() && hit->Health()->IsYetDied) {
                CheckAnimationAttackPlayedYet();
                return;
            }
            if (CurrentEnemy.Get() != hit) CurrentEnemy = hit;  // the same target keeps its handle
            if (animator) animator->SetTrigger(_animAttack);
            return;
        }
    }
    // Nobody is near enough: the target is forgotten and the full speed, bonuses included,
    // returns.
    CurrentEnemy.Reset();
    Speed = SpeedOnStart;
}

void MoveSoldier::ToAttack() {
    // The target was chosen in RaycastCheck and may have gone or died before the blow lands, so it
    // is tested again here.
    MoveUnit* enemy = CurrentEnemy.Get();
    if (!enemy || !enemy->Health() || enemy->Health()->IsYetDied) return;
    enemy->Health()->GetDamage(AttackValue, this);
}

void MoveSoldier::CheckAnimationAttackPlayedYet() {
    // Only an attack in progress is cut short; otherwise the finishing trigger would be sent for
    // nothing.
    if (!_isAttackinAnimationPlayed || !animator) return;
    animator->SetTrigger(_animFinishAttack);
    // The shot is cut short before its end: what the release hid (the drawn arrow) comes back.
    if (auto* relay = gameObject().GetComponent<AnimationScrpt>()) relay->SwitchingSprits(true);
}

void MoveSoldier::SendRates() {
    // Call after Speed is set: a speed raised from 1.0 to 1.35 plays the run at 1.35. The signs
    // cancel out, and a template speed of 0 gives 1.
    AnimatorSpeedRun = _speedOrigin != 0 ? Speed / _speedOrigin : 1;
    if (animator) animator->SetFloat(_animRunRate, AnimatorSpeedRun);
}

// ---- lord and formation bonuses

void MoveSoldier::SetParametrPlus(float speed, float attack, float speedAttack, float defence) {
    // A soldier in a formation does not take the plain lord bonus; SetParametrFormation enlarges
    // his formation grant instead.
    if (IsFormationSoldier) return;
    if (LordsImage) LordsImage->SetActive(true);
    AnimatorSpeedAttack = _speedAttack + speedAttack;
    if (animator) animator->SetFloat(_animAttackRate, AnimatorSpeedAttack);
    Speed = SpeedOnStart = _speed + speed * _sign;
    // Computed from the base, so repeating the call does not stack: 10 + 3 stays 13.
    AttackValue = _attack + attack;
    SendRates();
    Defence = _defence + defence;
}

void MoveSoldier::SetParmetrNorma() {
    if (LordsImage) LordsImage->SetActive(false);
    Speed = SpeedOnStart = _speed;
    AttackValue = _attack;
    AnimatorSpeedAttack = _speedAttack + AttackJitter();
    if (animator) animator->SetFloat(_animAttackRate, _speedAttack);
    SendRates();
    Defence = _defence;
    // Returning to the base also wipes the formation bonus, so a soldier still in one gets it
    // back.
    if (IsFormationSoldier) ApplyFormationGrant();
}

void MoveSoldier::ApplyFormationGrant() {
    if (!IsBattleStarted()) {
        // Taken in before its own start: its own values are not known yet; the start applies
        // the bonus (AskFormation).
        IsFormationSoldier = true;
        if (FormationsImage) FormationsImage->SetActive(true);
        return;
    }
    if (!_fm) return;
    const std::vector<float>& g = _fm->Grant(FormatioInx);
    // The grant needs at least four values, ordered speed, attack, attack speed, defence, unlike
    // the skill tree's list.
    SetParametrFormation(g[0], g[1], g[2], g[3]);
}

void MoveSoldier::AskFormation() {
    if (!_fm) _fm = scene().FindObjectOfType<Formation>(true);
    // Partners may have enrolled this soldier before his own start; his base values are known now,
    // so the bonus can be applied.
    if (IsFormationSoldier) {
        ApplyFormationGrant();
        return;
    }
    // A side that already has a formation does not look for another.
    if (_isFormationGlobal || !_fm || !_tm || !_health) return;
    const std::vector<MoveSoldier*> partners =
        _fm->StartCalculate(gameObject().Position().x, _health->LevelInx, PlayerOwn, this);
    if (partners.empty()) return;
    for (MoveSoldier* p : partners) FormationCompanionList.emplace_back(p);
    PlayerOwn == 1 ? _tm->SetFormationMy(true) : _tm->SetFormationEnemy(true);
    DistributeFormation();
}

void MoveSoldier::SetParametrFormation(float speed, float attack, float speedAttack, float defence) {
    // The lord enlarges the grant, not the base: an attack of 10 with a grant of 4 becomes 10 +
    // 5.4 = 15.4.
    if (_isLordOnField) {
        if (LordsImage) LordsImage->SetActive(true);
        defence *= 1.25f;
        speedAttack *= 1.15f;
        speed *= 1.35f;
        attack *= 1.35f;
    }
    IsFormationSoldier = true;
    if (FormationsImage) FormationsImage->SetActive(true);
    AnimatorSpeedAttack = _speedAttack + speedAttack;
    if (animator) animator->SetFloat(_animAttackRate, AnimatorSpeedAttack);
    Speed = SpeedOnStart = _speed + speed * _sign;
    AttackValue = _attack + attack;
    SendRates();
    Defence = _defence + defence;
}

void MoveSoldier::DistributeFormation() {
    // Joins the list for a moment so that partners receive it complete. If A finds B and C, B ends
    // with C and A, C with B and A, and A with B and C.
    FormationCompanionList.emplace_back(this);
    const std::vector<platform::ObjectRef<MoveUnit>> all = FormationCompanionList;
    for (MoveUnit* c : all) {
        if (!c || c == this) continue;  // partners gone meanwhile are skipped
        if (auto* s = dynamic_cast<MoveSoldier*>(c)) s->GetFormationList(all, FormatioInx);
    }
    RemoveFrom(FormationCompanionList, this);
    ApplyFormationGrant();
}

void MoveSoldier::GetFormationList(std::vector<platform::ObjectRef<MoveUnit>> FormationCompanionListSended, int inx) {
    FormatioInx = inx;
    if (!_fm) _fm = scene().FindObjectOfType<Formation>(true);
    // An index without a sprite leaves the badge's picture as it was; the bonus is still applied.
    if (_fm && inx >= 0 && inx < static_cast<int>(_fm->SpritesList.size()))
        GetSpriteFromFormation(_fm->SpritesList[static_cast<size_t>(inx)], inx);
    FormationCompanionList.insert(FormationCompanionList.end(), FormationCompanionListSended.begin(),
                                  FormationCompanionListSended.end());
    RemoveFrom(FormationCompanionList, this);
    ApplyFormationGrant();
}

void MoveSoldier::DisableFormation() {
    // Must be cleared first: while it is set, SetParmetrNorma would apply the grant again and
    // SetParametrPlus would refuse the lord's bonus.
    IsFormationSoldier = false;
    // The old partners are no partners of a formation this soldier may join later.
    FormationCompanionList.clear();
    if (FormationsImage) FormationsImage->SetActive(false);
    SetParmetrNorma();
    // BattleStep reacts only when the lord comes or goes, so a lord already present has to be
    // counted here.
    if (_isLordOnField) SetParametrPlus(_speedPlus, _attackPlus, _speedAttackPlus, _defencePlus);
}

void MoveSoldier::GetSpriteFromFormation(const std::string& spFormation, int inx) {
    FormatioInx = inx;
    if (FormationsImage)
        if (auto* s = FormationsImage->GetComponent<platform::Sprite>()) s->sprite = spFormation;
}

void MoveSoldier::SetParametrPlusLord(float speed, float attack, float speedAttack, float defence) {
    // Adds to the working values, not the base, so a second call would stack. SpeedOnStart is
    // raised too, or RaycastCheck would drop the bonus when it restores Speed.
    Speed = SpeedOnStart = Speed + speed * _sign;
    AttackValue += attack;
    AnimatorSpeedAttack += speedAttack;
    if (animator) animator->SetFloat(_animAttackRate, AnimatorSpeedAttack);
    Defence += defence;
}

}  // namespace battle
