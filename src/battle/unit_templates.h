#pragma once
// Templates of the battle units: one per unit type and side. A unit is a scene object with its
// movement (MoveSoldier), health (SoldierHealth), animation relay (AnimationScrpt), body
// collider, animator and dresser (tech::SpriteChange); below it the rig's figure (tech/
// unit_figure.h), the look-ahead point, the ring in the owner's colour, the health bar and the
// lord and formation markers.
#include <array>
#include <memory>
#include <string>

#include "platform/animation.h"
#include "platform/scene.h"
#include "tech/tech_data.h"

namespace tech {
struct Rig;
struct RigManifest;
}  // namespace tech

namespace battle {

struct UnitTemplate {
    int type = 0;
    bool human = true;             // the human side's units enter on the right and walk toward -x
    tech::UnitBase base;           // template values (data/tech/units.json)
    float moraleCost = 0;
    // The rigs the figure is built from (kept alive by the template); null: a plain body without a
    // figure (tests).
    std::shared_ptr<const tech::RigManifest> rigs;
    float figureScale = 1.25f;
};

// Size of the body collider of a unit type, in map units (width, height).
platform::Vec2 UnitBodySize(int type, float figureScale);

platform::Prefab MakeUnitPrefab(const UnitTemplate& t);

// The unit's animation states: "Idle", "Run", "Attack" (and "AttackSwing" for infantry with the
// other weapon), "Death", with the moments of the blow, the start and end of the attack and the
// end of the death.
void AddUnitClips(platform::AnimatorStates& animator, int type, const tech::Rig* rig);

// Seconds into an attack clip, at rate 1, at which the blow lands; and the clip's length.
inline constexpr float kAttackClipLength = 0.8f;
inline constexpr float kAttackBlowTime = 0.5f;
inline constexpr float kDeathClipLength = 0.9f;

}  // namespace battle
