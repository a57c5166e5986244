#pragma once
// Small components of a unit: AnimationScrpt relays the marked moments of the unit's animations
// to its movement and health (blow, start and end of an attack, end of the death); UnderRing
// colours the ring under the unit in its owner's colour. The shield's picture is tech::ShieldScrpt.
#include <string_view>
#include <vector>

#include "platform/scene.h"


namespace battle {

struct BattleSetup;
class MoveSoldier;
class MoveUnit;
class SoldierHealth;

// Names of the moments in the unit clips.
inline constexpr const char* kEventBlow = "ToAttackAnimationSrpt";
inline constexpr const char* kEventAttackOn = "AnimationAttackOnSoldier";
inline constexpr const char* kEventAttackOff = "AnimationAttackOffSoldier";
inline constexpr const char* kEventShootOn = "AnimationAttackOnArcher";
inline constexpr const char* kEventShootOff = "AnimationAttackOffArcher";
inline constexpr const char* kEventDie = "DieObject";

class AnimationScrpt : public platform::Component {
public:
    SoldierHealth* soldierHealth = nullptr;
    MoveSoldier* moveSoldier = nullptr;
    MoveUnit* moveArcher = nullptr;
    std::vector<platform::GameObject*> DisableSpritsList;
    int _inxWarr = 0;

    void Awake() override;

    void ToAttackAnimationSrpt();
    void AnimationAttackOnSoldier();
    void AnimationAttackOffSoldier();
    void AnimationAttackOnArcher();
    void AnimationAttackOffArcher();
    void DieObject();
    void SwitchingSprits(bool boolSwitch);

    void OnAnimationEvent(std::string_view name) override;
};

class UnderRing : public platform::Component {
public:
    const BattleSetup* Setup = nullptr;  // the controller's, found at the first paint
    MoveUnit* MU = nullptr;

    // The ring's sprite takes the owner's colour (PlayerColor[MU->PlayerOwn]).
    void Paint();
    void Start() override { Paint(); }
};

}  // namespace battle
