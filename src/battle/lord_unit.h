#pragma once
// The lord on the field: links the lord's battle unit to its campaign record. Taking the field
// raises the unit by the lord's personal stats, tells its side that the lord is there (every
// soldier of the side then takes the lord's army modifiers), raises the side's morale growth and
// carries the lord's health over between launches in one battle. Its removal ends the presence.
#include <vector>

#include "platform/scene.h"

namespace lords { class LordGlobal; }

namespace battle {

class ModifOnLordField;
class Morale;
class TacticMaster;

class Lord : public platform::Component {
public:
    float ModifAttackMelee = 0, ModifSpeedAtack = 0, ModifAttackRange = 0, ModifRadiusRange = 0, ModifDefence = 0,
          ModifSpeedRun = 0;
    float ModifMoralePlus = 0;
    float SelfAttack = 0, SelfDefence = 0, SelfSpeedRun = 0, SelfSpeedAttack = 0, SelfHealth = 0;
    TacticMaster* _tm = nullptr;
    lords::LordGlobal* _lordGlobal = nullptr;
    Morale* _moraleScrt = nullptr;
    ModifOnLordField* _modiFieldMenu = nullptr;
    std::vector<float> _statsArmyLordList;

    // Run by the unit's start on the battle clock, after its movement and health have started.
    void BattleStart();
    void StartLordEffect();
    void CheckHealth(float health, int playerOwn);
    void OnDestroy() override;

private:
    int Owner() const;
    bool _onField = false;
};

}  // namespace battle
