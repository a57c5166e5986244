#pragma once
// Short effects over map armies: the purchase effect that rises above an army that recruits, and
// the crossed swords with their sound over a battle decided on the map.
#include "platform/scene.h"

namespace campaign {

// Ends its object `Lifetime` seconds after it starts.
class TimedEffect : public platform::Component {
public:
    float Lifetime = 1;
    void Start() override;
};

// A soldier's purchase effect; its look (the sprite) is set per unit type by the buyer.
platform::Prefab MakeBuyEffectPrefab();
// A lord's purchase effect.
platform::Prefab MakeBuyEffectLordPrefab();
// The battle effect: crossed swords and the child sound source "SounSword".
platform::Prefab MakeBattleIntroPrefab();

}  // namespace campaign
