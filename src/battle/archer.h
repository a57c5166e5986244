#pragma once
// Archers. MoveArcher walks its row like a melee soldier (start from the template and the tech
// record, the lord's bonus, formations, leaving over the far edge), but it aims at the nearest
// enemy of its row within its shooting radius, stands still while it has a target, and shoots
// arrows at the release moment of its shooting animation instead of striking.
#include <array>
#include <vector>

#include "battle/move_unit.h"
#include "platform/scene.h"

namespace platform {
class Animator;
struct AnimatorStates;
class AudioSource;
}  // namespace platform

namespace battle {

class ArrowPool;
class RowTargets;

class MoveArcher : public MoveSoldier {
public:
    float RangeAttackRadius = 6;
    platform::Prefab Arrow;  // the flying arrow
    platform::AudioSource* PuskSound = nullptr;
    int _levelInx = 0;
    float _rangeAttackRadius = 0;
    float _rangeAttackRadiusPlus = 0;

    bool IsArcher() const override { return true; }
    void BattleStart() override;
    void BattleStep(float dt) override;

    void GetValueFromSkillTree() override;
    void FillModifStatWithLordGlobal() override;
    float FieldHalf() const override;
    // The nearest enemy of the archer's row within its radius (it becomes CurrentEnemy and the
    // shooting animation is asked for), or null with CurrentEnemy left as it was. The row is always
    // the archer's own; `inx` is not read.
    MoveUnit* FindLoopEnemyOnLevel(int inx);
    void RaycastCheck();
    // The release: an arrow leaves the ray point for the current target.
    void ToAttackRange();
    void SetParametrPlus(float speed, float attack, float speedAttack, float defence, float rangeRadius);
    void SetParametrPlus(float speed, float attack, float speedAttack, float defence) override {
        SetParametrPlus(speed, attack, speedAttack, defence, _rangeAttackRadiusPlus);
    }
    void SetParmetrNorma() override;

protected:
    void TakeOwnValues() override;

private:
    bool _runSent = false;
    ArrowPool* _pool = nullptr;
    RowTargets* _targets = nullptr;
};

// The units of every row by position for the archers' target search, taken once per battle step
// (and again when units were added), so that the search does not walk a whole row for every
// archer. One per field.
class RowTargets : public platform::Component {
public:
    // The nearest unit on row `row` of the side opposite `playerOwn` (the units the controller has
    // on its row lists: launched, not dying, not gone) to `at`, by straight-line distance, the
    // earlier launched on equal distances; null for none. Its distance in `distance`.
    MoveUnit* Nearest(const TacticMaster& tm, int row, int playerOwn, platform::Vec2 at, float& distance);

private:
    struct Entry {
        float x;
        int order;
        MoveUnit* unit;
    };
    // [row][0]: the human side's units, [row][1]: the enemy's; by x.
    std::vector<std::array<std::vector<Entry>, 2>> _rows;
    double _step = -1;
    size_t _units = 0;
    void Take(const TacticMaster& tm);
};

// The archers' part of a unit template: the mover with its radius and arrow, the release sound.
MoveArcher& AddArcherMover(platform::GameObject& root, float rangeAttack);
// The archers' part of the unit animator: the shooting animation ("AttackRange", started by the
// trigger "AttackRange", speed "AnimAttack", with the release moment).
void AddArcherClips(platform::AnimatorStates& animator);

// The archers' shared parts of the field: the arrow pool with its flight curve and the row index.
void AddArchery(platform::GameObject& field);

}  // namespace battle
