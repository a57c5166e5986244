#pragma once
// The battle's counters of soldiers: each side's reserve (not on the field, not dead), the
// soldiers on the field per row, and the enemy's reserve per unit type. Only the battle controller
// books soldiers in and out (`TacticMaster::AddSoldier`, `SubstractSoldier`, `AddToReserve`);
// the units, the formation builder, the morale and the snapshot read them through
// `TacticMaster::Counts()`.
//
// For each side at every moment of a running battle: the row counts equal the lengths of the
// per-row object lists, and reserve plus soldiers on the field equals the soldiers of the army not
// yet dead; `EnemyAmount` is the sum of `DictEnemyByTypes`.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "battle/battle_data.h"
#include "platform/scene.h"

namespace battle {

// A count per unit type that remembers the order its keys first appeared in (the enemy reserve is
// drawn from in that order).
class TypeCounts {
public:
    int& operator[](int type);
    int Get(int type) const;  // 0 for an absent key
    bool Contains(int type) const;
    void Clear() { _entries.clear(); }
    int Sum() const;
    const std::vector<std::pair<int, int>>& Entries() const { return _entries; }

private:
    std::vector<std::pair<int, int>> _entries;
};

struct BattleCounts {
    int EnemyAmount = 0;  // shown in the enemy's count label
    int MyArmyAmount = 0;
    std::vector<int> LevelAmountMyArmy = std::vector<int>(kRowCount, 0);
    std::vector<int> LevelAmountEnemyArmy = std::vector<int>(kRowCount, 0);
    TypeCounts DictEnemyByTypes;
    std::vector<std::string> VisEnDict;
    std::map<int, std::vector<platform::GameObject*>> MyObjOnLevelDict;
    std::map<int, std::vector<platform::GameObject*>> EnemyObjOnLevelDict;
    std::vector<std::string> VisLevelObjDict;
};

}  // namespace battle
