#pragma once
// The enemy's formations: instead of a single soldier the enemy side may send a whole square (two
// infantry in front, two archers behind them, in two adjacent rows whose entry points are free) or
// a phalanx (four infantry in rows 0 to 3). The first soldier enters at once, the other three on
// the next three fixed steps, each at 1.2 times its morale price, so that the formation builder
// recognises them as they start. A flank strike is never sent as such.
#include <vector>

#include "platform/scene.h"

namespace campaign { class Army; }
namespace tech { class SkillManager; }

namespace battle {

class TacticMaster;
class TypeCounts;

class AIFormation : public platform::Component {
public:
    struct Placement {
        float x = 0;
        int row = 0;
        int type = 0;
    };

    TacticMaster* TM = nullptr;
    int PlayerOwn = 0;
    int Formation = 0;
    tech::SkillManager* SM = nullptr;
    float posX = 0;
    std::vector<int> ColByLevel;
    std::vector<int> ColByLevel2;
    std::vector<int> RndList;
    std::vector<Placement> PosAndTypeEnemyForm;  // head first

    void Start() override;

    // 1 if a formation was started (its first soldier is on the field), else 0.
    int CheckFormation(const TypeCounts& DictTyps, const campaign::Army* enArmy, float posBornX);
    static int CheckTypes2(const TypeCounts& DictTyps);  // more than 3 infantry
    static int CheckTypes1(const TypeCounts& DictTyps);  // at least 2 infantry and 2 archers
    int SetFomation1();
    int SetFomation2();
    // 1 if nothing overlaps the square's entry point of row `level`.
    int Overlap(int level);
    void FillListPos1(int levY);
    void FillListPos2(int levY);
    // Places the head of the queue.
    void MakeFormationFormList();

private:
    void Find();
};

}  // namespace battle
