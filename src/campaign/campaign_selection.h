#pragma once
// What the human player (or the computer player whose turn it is) has selected on the map: the
// army, the province, and the march lines drawn from the selected army. The campaign controller
// keeps it (`GameMaster::Selection()`); the armies, provinces, computer players and the save
// change it only through the controller's calls (`SetCurrentArmy`, `SetCurrentProvince`,
// `AddLine`, `DestroyAllLine`, `ResetProvince`, `ResetArmyAndProvinces`).
#include <vector>

#include "platform/scene.h"

namespace campaign {

class Army;
class Line;
class Province;

struct CampaignSelection {
    platform::ObjectRef<Army> CurrentArmy;  // empty once that army is destroyed
    Province* CurrentProvince = nullptr;
    std::vector<platform::ObjectRef<Line>> LineList;
};

}  // namespace campaign
