#pragma once
// Movement of a battle unit. MoveUnit is the base every unit carries; MoveSoldier walks infantry,
// cavalry and the lord along their row: it looks ahead every step, stops behind anything within
// its reach, strikes an enemy within reach at the blow of its attack animation, and leaves the
// battle over the far edge of the field (a territory point for its side). Its values are the
// template's plus its owner's tech record, plus its lord's bonus while that lord is on the field,
// or its formation's bonus.
//
// Units do not tick on their own: the battle controller starts them and steps them (and their
// animators) in its battle steps.
#include <string>
#include <vector>

#include "platform/animation.h"
#include "platform/scene.h"
#include "platform/types.h"

namespace lords { class LordGlobal; }

namespace battle {

class Formation;
class SoldierHealth;
class TacticMaster;

class MoveUnit : public platform::Component {
public:
    int PlayerOwn = 1;
    platform::Animator* animator = nullptr;
    platform::ObjectRef<MoveUnit> CurrentEnemy;
    float MoraleCost = 0;
    float Defence = 0;
    float MinX = -13.2f, MaxX = 13.45f;

    void ClearCurrentEnemy() { CurrentEnemy.Reset(); }

    // The unit's own start, run by the battle controller before its first battle step.
    virtual void BattleStart() {}
    // One battle step of the unit (movement, look-ahead) and then of its animator.
    virtual void BattleStep(float dt) = 0;
    virtual bool IsArcher() const { return false; }

    SoldierHealth* Health() const { return _health; }
    // Half the width of the unit's body collider in map units (for the row look-ahead).
    float HalfWidth() const { return _halfWidth; }
    bool IsBattleStarted() const { return _battleStarted; }
    // +1 when the unit walks toward -x (its own speed is 0 or more), -1 otherwise.
    float Sign() const { return _sign; }
    // Row look-ahead slot, kept by the controller.
    int _rowSlot = -1;
    float _rowX = 0;  // x at the start of the step
    // Row upkeep from one step to the next: the row it belongs in this step (-1: none), its place
    // in the controller's list (which breaks ties of x), and the step these were set in.
    int _rowWanted = -1;
    uint32_t _rowOrder = 0;
    uint64_t _rowStamp = 0;

    void Awake() override;
    void OnDestroy() override;
    void StartBattleUnit();

    // The controller's loops over every unit ask for the memory of the units a few places ahead,
    // so the cache misses of one unit overlap the work on the ones before it: the row sort reads
    // a unit, its object and its health; the step also its animator and rig parts.
    static void PrefetchForRows(const std::vector<MoveUnit*>& units, size_t i);
    static void PrefetchForStep(const std::vector<MoveUnit*>& units, size_t i);

protected:
    void StepAnimator(float dt);
    TacticMaster* _tmBase = nullptr;
    SoldierHealth* _health = nullptr;
    float _halfWidth = 0.3f;
    float _sign = 1;
    bool _battleStarted = false;
    // The animator's parameters the step sets, looked up once.
    platform::Animator::Parameter _animRun{"Run"}, _animSwap{"Swap"}, _animAttack{"Attack"},
        _animAttackRange{"AttackRange"}, _animFinishAttack{"FinishAttack"}, _animRunRate{"AnimRun"},
        _animAttackRate{"AnimAttack"};
};

class MoveSoldier : public MoveUnit {
public:
    float Speed = 1.2f;
    float AttackValue = 2;
    float DistanceLimit = 0.6f;
    platform::GameObject* PointRayTransform = nullptr;
    float CurrentDistance = 0;
    float AnimatorSpeedRun = 1;
    float AnimatorSpeedAttack = 1.5f;
    float SpeedOnStart = 0;
    TacticMaster* _tm = nullptr;
    bool _isLordOnField = false;
    bool _isLordOnFieldOld = false;
    lords::LordGlobal* _lordGlobal = nullptr;
    platform::GameObject* LordsImage = nullptr;
    float _speed = 0, _attack = 0, _defence = 0, _speedAttack = 0;
    float _speedPlus = 0, _attackPlus = 0, _defencePlus = 0, _speedAttackPlus = 0;
    bool _isAttackinAnimationPlayed = false;
    float _speedOrigin = 1;
    Formation* _fm = nullptr;
    bool _isFormationGlobal = false;
    platform::GameObject* FormationsImage = nullptr;
    bool IsFormationSoldier = false;
    std::vector<platform::ObjectRef<MoveUnit>> FormationCompanionList;
    int FormatioInx = 0;
    bool Swap = false;

    void BattleStart() override;
    void BattleStep(float dt) override;

    void RaycastCheck();
    void ToAttack();
    void AnimationAttackOnOff(bool param) { _isAttackinAnimationPlayed = param; }
    void CheckAnimationAttackPlayedYet();
    void TurnSwap(bool sw) { Swap = sw; }
    virtual void SetParametrPlus(float speed, float attack, float speedAttack, float defence);
    virtual void SetParmetrNorma();
    void DistributeFormation();
    void GetFormationList(std::vector<platform::ObjectRef<MoveUnit>> FormationCompanionListSended, int inx);
    void SetParametrFormation(float speed, float attack, float speedAttack, float defence);
    void DisableFormation();
    void GetSpriteFromFormation(const std::string& spFormation, int inx);
    void SetParametrPlusLord(float speed, float attack, float speedAttack, float defence);
    virtual void FillModifStatWithLordGlobal();
    virtual void GetValueFromSkillTree();
    void SetMinMax();
    // Half the field's width at 16:9, out to where this kind of unit leaves it.
    virtual float FieldHalf() const;
    // The last part of the start: a soldier that was taken into a formation before its own start
    // takes the bonus now; otherwise, when its side has no formation standing, it asks the
    // formation builder for partners and hands them the formation.
    void AskFormation();

protected:
    // The start every mover shares: field edges, the side's lord and formation flags from the
    // battle controller, the lord's modifiers, the own values (TakeOwnValues) and the tech record.
    void StartFromTemplate();
    virtual void TakeOwnValues();
    // The unit type's parameter list in its owner's tech record, or null.
    const std::vector<float>* TechParams(int type);
    // The formation's bonus again (after the lord's bonus was taken off).
    void ApplyFormationGrant();

private:
    bool _runSent = false, _swapSent = false;
    void SendRates();
    float AttackJitter();
};

}  // namespace battle
