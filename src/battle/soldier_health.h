#pragma once
// Health of a battle unit: blows and arrows less its defence with a small spread, the lords'
// share of experience, the health bar, the hit effects (effect, red blink, floating number with a
// hit sound), death, and leaving the field over its edge. Leaving is reported to the controller.
#include <string>
#include <vector>

#include "platform/coroutine.h"
#include "platform/scene.h"

namespace platform {
class Label;
class Sprite;
}  // namespace platform
namespace audio { class SoundKartateka; }
namespace tech { class SkillManager; }

namespace battle {

class MoveUnit;
class TacticMaster;

class SoldierHealth : public platform::Component {
public:
    float Health = 10;
    platform::Prefab DmgEffect;
    platform::Prefab DeathParticle;
    platform::GameObject* BarHealth = nullptr;
    float HealthFull = 10;
    int LevelInx = 0;
    int IndexWarrior = 0;
    std::vector<platform::Sprite*> PartsOfBody;
    bool IsYetDied = false;
    TacticMaster* _tm = nullptr;
    tech::SkillManager* _sm = nullptr;
    platform::Prefab DmgPopPrefab;  // the floating number
    int _playerOwn = 1;
    audio::SoundKartateka* SK = nullptr;

    void Awake() override;
    // Called by the unit's start (the controller's battle step), once.
    void BattleStart();

    void GetDamage(float dmg, MoveUnit* attacker);
    void GetDamageWithoutAttacker(float dmg);
    void DestroyAnyState(bool isDead);
    void ToKillOnBattlefield();
    void StartDamageEffects(float damage);
    void SetBarHealth();
    void GetLordPrecent(float dmg);
    void ChangeMaterial(float timeBlink);
    void SetHealth(float plusHealth);

    // The full width of the bar at 100 % (its local x scale).
    float BarWidth = 1;

private:
    platform::Co Blink(float timeBlink);
    MoveUnit* Mover() const;
    void MakeEffect(const platform::Prefab& prefab, platform::Vec3 at, platform::Vec3 mirroredLocal);
};

// The floating damage number: removes itself after 1.05 s; a hit sound plays with it.
class DmgPop : public platform::Component {
public:
    platform::Label* FloatText = nullptr;
    std::vector<std::string> SoundHitList;  // clip names
    float Pitch = 1;  // drawn when the number is made
    float Rise = 0.9f;  // map units per second upward

    void Start() override;
    void Update(float dt) override;
    void SetText(const std::string& txt);
};

}  // namespace battle
