/*
 * Works out what a blow costs a battle unit and what follows from it: the defence is taken off,
 * the lords' experience is credited, the bar is redrawn, and the unit then either flashes with a
 * floating number or dies. BattleStart has to run before the first blow, since it fetches the
 * owner, the sounds and the full health the bar is measured against. Death and leaving the field
 * alive both end in DestroyAnyState, which books the unit with TacticMaster, breaks its formation
 * and sets IsYetDied so that this happens once.
 */
#include "battle/soldier_health.h"

#include <algorithm>

#include "audio/sound_kartateka.h"
#include "battle/move_unit.h"
#include "battle/tactic_master.h"
#include "campaign/tech_records.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "tech/number_text.h"
#include "tech/skill.h"

namespace battle {

using platform::GameObject;
using platform::Vec3;

namespace {
constexpr float kHitBlink = 0.22f, kDeathBlink = 0.3f;
constexpr float kPopLife = 1.05f;
// A blow costs at least 0.3 however high the defence is, so defence alone cannot make a unit
// invulnerable.
constexpr float kMinDamage = 0.3f, kMaxDamage = 9999;

// Slot 4 of the type's parameter list is its health bonus; a missing record, unknown type or short
// list counts as 0.
float TechHealth(tech::SkillManager* sm, int owner, int type) {
    const tech::SkillArr* rec = campaign::TechRecordOf(sm, owner);
    if (!rec || type < 0 || type >= static_cast<int>(rec->SkillParamGrantList.size()) || !rec->SkillParamGrantList[type])
        return 0;
    const auto& t = *rec->SkillParamGrantList[type];
    return t.size() > 4 ? t[4] : 0.0f;
}
}  // namespace

MoveUnit* SoldierHealth::Mover() const { return gameObject().GetComponent<MoveUnit>(); }

void SoldierHealth::Awake() {
    _tm = scene().FindObjectOfType<TacticMaster>(true);
    if (MoveUnit* mu = Mover()) _playerOwn = mu->PlayerOwn;
}

void SoldierHealth::BattleStart() {
    if (!_tm) _tm = scene().FindObjectOfType<TacticMaster>(true);
    if (!_sm && _tm) _sm = _tm->Setup().Skills;
    // MakeEnemyUnit sets the owner after Instantiate returns, so it is read again here instead of
    // relying on Awake.
    if (MoveUnit* mu = Mover()) _playerOwn = mu->PlayerOwn;
    if (_tm) SK = _tm->Parts().SoundKartateka;
    if (IndexWarrior != kLordType) {
        const float h = TechHealth(_sm, _playerOwn, IndexWarrior);
        // Health 10 with a tech bonus of 3 makes both values 13. A second call would add the bonus
        // again.
        Health = HealthFull = Health + h;
    } else if (_tm) {
        HealthFull = _playerOwn == 1 ? _tm->Lords().MyLordHealthFull : _tm->Lords().EnemyLordHealthFull;
    }
    SetBarHealth();
    if ((_playerOwn == 1 || IndexWarrior == kLordType) && SK) SK->MakeWalking(IndexWarrior);
}

void SoldierHealth::SetHealth(float plusHealth) { Health += TechHealth(_sm, _playerOwn, kLordType) + plusHealth; }

void SoldierHealth::GetDamage(float dmg, MoveUnit* attacker) {
    if (IsYetDied) {
        engine().Log("Yet_Dead");
        return;
    }
    // The spread is -0.10 to +0.09. A blow of 2 that draws -10 is 1.9 raw; defence 0.5 leaves 1.4,
    // defence 5 leaves the minimum 0.3.
    const float raw = dmg + static_cast<float>(engine().Rng().Range(-10, 9)) * 0.01f;
    MoveUnit* me = Mover();
    const float defence = me ? me->Defence : 0;
    const float d = std::clamp(raw - defence, kMinDamage, kMaxDamage);
    GetLordPrecent(d);
    Health -= d;
    SetBarHealth();
    if (Health <= 0) {
        // The attacker drops its target and its pending attack trigger, so neither still refers to
        // this dead unit.
        if (attacker) {
            attacker->ClearCurrentEnemy();
            if (attacker->animator) attacker->animator->ResetTrigger(attacker->IsArcher() ? "AttackRange" : "Attack");
        }
        ToKillOnBattlefield();
    } else {
        StartDamageEffects(d);
    }
    // A lord who strikes earns the raw blow, before defence, besides any share credited by
    // GetLordPrecent.
    if (attacker && attacker->Health() && attacker->Health()->IndexWarrior == kLordType && _tm)
        _tm->ExpaUp(raw, attacker->PlayerOwn);
}

// A tenth of the damage done goes to the lord opposing the hurt unit's side, provided he is on the
// field: 1.4 gives 0.14.
void SoldierHealth::GetLordPrecent(float dmg) {
    if (!_tm) return;
    const float share = dmg / 10;
    if (_playerOwn == 1) {
        if (_tm->Lords().IsEnemyLordOnField) _tm->ExpaUp(share, _tm->EnemyIndex);
    } else if (_tm->Lords().IsMyLordOnField) {
        _tm->ExpaUp(share, 1);
    }
}

void SoldierHealth::GetDamageWithoutAttacker(float dmg) {
    MoveUnit* me = Mover();
    const float defence = me ? me->Defence : 0;
    const float d = std::clamp(dmg + static_cast<float>(engine().Rng().Range(-10, 9)) * 0.01f - defence, kMinDamage,
                               kMaxDamage);
    Health -= d;
    SetBarHealth();
    const Vec3 p = gameObject().Position();
    if (DmgEffect) scene().Instantiate(DmgEffect, {p.x + 0.3f, p.y + 1.3f, 0}, gameObject().Parent());
    // IsYetDied keeps a unit that is already booked as dead from being queued and booked again.
    if (Health <= 0 && !IsYetDied) {
        if (_tm) _tm->RemoveAtEndOfStep(gameObject());
        DestroyAnyState(true);
    }
}

void SoldierHealth::SetBarHealth() {
    const float ratio = HealthFull != 0 ? Health / HealthFull : 0;
    if (BarHealth) {
        // 7.5 of 10 scales the bar to 0.75 of BarWidth; at or below 0 it is forced to 0 so it
        // cannot turn negative.
        if (Health <= 0)
            BarHealth->localScale.x = 0;
        else if (ratio > 0)
            BarHealth->localScale.x = ratio * BarWidth;
    }
    if (IndexWarrior == kLordType && _playerOwn == 1 && _tm && _tm->Hooks().OnLordHealth) _tm->Hooks().OnLordHealth(ratio * 100);
}

void SoldierHealth::MakeEffect(const platform::Prefab& prefab, Vec3 at, Vec3 mirroredLocal) {
    if (!prefab) return;
    GameObject& fx = scene().Instantiate(prefab, at, &gameObject());
    // For the other side the effect is flipped in x and placed by a local offset instead of `at`.
    if (_playerOwn != 1) {
        fx.localScale = {-1, 1, 1};
        fx.localPosition = mirroredLocal;
    }
}

void SoldierHealth::StartDamageEffects(float damage) {
    const Vec3 p = gameObject().Position();
    MakeEffect(DmgEffect, {p.x + 0.3f, p.y + 1.3f, 0}, {0.24f, 1.3f, 0});
    ChangeMaterial(kHitBlink);
    if (!DmgPopPrefab) return;
    GameObject& pop = scene().Instantiate(DmgPopPrefab, {p.x, p.y, 0}, &gameObject());
    if (auto* dp = pop.GetComponent<DmgPop>()) {
        std::string text = tech::FixedText(damage, 1);
        text.insert(text.begin(), '-');
        dp->SetText(text);
        // The hit sound and its pitch are drawn now, on the battle clock.
        if (!dp->SoundHitList.empty()) {
            const int pick = engine().Rng().Range(0, static_cast<int>(dp->SoundHitList.size()) - 1);
            // DmgPop::Start plays the front clip, so the pick is rotated there: [a, b, c] with
            // pick 2 becomes [c, a, b].
            std::rotate(dp->SoundHitList.begin(), dp->SoundHitList.begin() + pick, dp->SoundHitList.end());
        }
        dp->Pitch = engine().Rng().Range(0.9f, 1.15f);
    }
}

void SoldierHealth::ToKillOnBattlefield() {
    if (IsYetDied) return;
    const Vec3 p = gameObject().Position();
    MakeEffect(DmgEffect, {p.x + 0.3f, p.y + 1.3f, -2}, {0.3f, 1.3f, 0});
    MakeEffect(DeathParticle, {p.x, p.y + 1, -2}, {0.3f, 1.3f, 0});
    ChangeMaterial(kDeathBlink);
    DestroyAnyState(true);
    if (auto* mu = dynamic_cast<MoveSoldier*>(Mover())) mu->Speed = mu->SpeedOnStart = 0;
    if (MoveUnit* mu = Mover())
        if (mu->animator) mu->animator->SetTrigger("Death");
    if (SK) SK->MakeDeadSound(IndexWarrior);
}

void SoldierHealth::ChangeMaterial(float timeBlink) { StartCoroutine(Blink(timeBlink)); }

platform::Co SoldierHealth::Blink(float timeBlink) {
    // Fixed colours are written instead of saving the old ones, so overlapping blinks still end on
    // the normal emission rather than on red.
    for (auto* s : PartsOfBody)
        if (s) s->emission = {1, 0, 0, 1};
    co_await platform::WaitSeconds{timeBlink};
    for (auto* s : PartsOfBody)
        if (s) s->emission = {0, 0, 0, 1};
}

void SoldierHealth::DestroyAnyState(bool isDead) {
    if (IsYetDied) return;
    // A unit taken off before its first step books under the owner it was given.
    if (MoveUnit* mu = Mover(); mu && !mu->IsBattleStarted()) _playerOwn = mu->PlayerOwn;
    // Booked before the flag is set; if this was the side's last soldier, the call ends the battle
    // from in here.
    if (_tm) _tm->SubstractSoldier(IndexWarrior, LevelInx, _playerOwn, isDead, &gameObject());
    IsYetDied = true;
    if (IndexWarrior == kLordType) {
        if (!isDead) {
            if (_tm) _tm->RefreshLordHealthandExp(Health, _playerOwn);
        } else if (SK) {
            SK->DeathLord();
        }
    }
    if (IndexWarrior >= 0 && IndexWarrior < kLordType) {
        auto* me = dynamic_cast<MoveSoldier*>(Mover());
        if (me && me->IsFormationSoldier && _tm) {
            // The formation breaks: its side may form a new one, whoever of it is still there.
            _playerOwn == 1 ? _tm->SetFormationMy(false) : _tm->SetFormationEnemy(false);
            // The loop runs over a copy, so a change to the member list during DisableFormation
            // cannot break the iteration.
            for (MoveUnit* c : std::vector<platform::ObjectRef<MoveUnit>>(me->FormationCompanionList)) {
                auto* s = dynamic_cast<MoveSoldier*>(c);
                if (s && s != me) s->DisableFormation();
            }
            me->IsFormationSoldier = false;
            me->FormationCompanionList.clear();
            if (me->FormationsImage) me->FormationsImage->SetActive(false);
            engine().Log("DisableFormation");
        }
    }
}

// ---- DmgPop

void DmgPop::Start() {
    scene().Destroy(gameObject(), kPopLife);
    if (!SoundHitList.empty()) engine().PlaySound(SoundHitList.front(), 0.35f, Pitch);
}

// At the default rate it climbs 0.9 x 1.05 = 0.945 units before it is removed.
void DmgPop::Update(float dt) { gameObject().localPosition.y += Rise * dt; }

void DmgPop::SetText(const std::string& txt) {
    if (FloatText) FloatText->text = txt;
}

}  // namespace battle
