#pragma once
// The two lords of a battle as the field keeps them: health kept while off the field, full health
// for this battle, experience earned, standing on the field. The battle controller sets them up
// and clears them; the lord units write only through the controller's narrow calls
// (`SetLordOnField`, `RefreshLordHealthandExp`, `ExpaUp`); everyone reads them through
// `TacticMaster::Lords()`.
namespace battle {

struct LordsOnField {
    // -1: the lord has not yet been on the field in this battle.
    float MyLordHealth = -1;
    float MyLordHealthFull = 0;
    float MyLordExpEarned = 0;
    bool IsMyLordOnField = false;
    float EnemLordExp = 0;
    float EnemyLordHealth = -1;
    float EnemyLordHealthFull = 0;
    bool IsEnemyLordOnField = false;

    // The same, by the owner's player index (1 is the human side, any other the enemy).
    bool OnField(int owner) const { return owner == 1 ? IsMyLordOnField : IsEnemyLordOnField; }
    float KeptHealth(int owner) const { return owner == 1 ? MyLordHealth : EnemyLordHealth; }
    float HealthFull(int owner) const { return owner == 1 ? MyLordHealthFull : EnemyLordHealthFull; }
};

}  // namespace battle
