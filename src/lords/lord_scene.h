#pragma once
// The campaign scene's lord roster, built from data/lords/ and joined to the map sound director's
// level-up sound. Part of the game library, not of the lords library, since it reaches the
// director.
#include "lords/lord_master.h"
#include "platform/scene.h"

namespace lords {

// The roster under `parent` (or a root). Data that cannot be read, or a perk picture missing
// from the art folder, is logged with the file and the fault, and null is returned.
LordMaster* BuildLordMaster(platform::Scene& scene, platform::GameObject* parent = nullptr);

}  // namespace lords
