#pragma once
// The formation builder: one object of the battle, shared by both sides. When a soldier starts on
// the field and its side has no formation standing, it asks StartCalculate whether it stands in a
// recognised pattern with soldiers of its side:
//   0 square (Care), started by an archer: the archer, the nearest soldier beside it in its row,
//     and in a neighbouring row an archer near the first one with the soldier nearest its partner;
//   1 phalanx (Falanga), started by infantry: four infantry at the same x in four adjacent rows;
//   2 flank strike (FlangStrike), started by cavalry in an edge row: a cavalry soldier at the same
//     x in the opposite edge row.
// They unlock in turn with the owner's tech record `Formation` level 1, 2 and 3. The bonus lists
// (speed, attack, attack speed, defence) come from the skills at positions 0, 16 and 17 of the
// skill controller's QueueAISkill and are the same for both sides.
#include <map>
#include <string>
#include <vector>

#include "platform/scene.h"

namespace audio { class SoundKartateka; }
namespace tech {
class Skill;
class SkillManager;
}  // namespace tech

namespace battle {

class MoveSoldier;
class MoveUnit;
class TacticMaster;

inline constexpr int kFormationSquare = 0;
inline constexpr int kFormationPhalanx = 1;
inline constexpr int kFormationFlankStrike = 2;
inline constexpr int kFormationKinds = 3;

class Formation : public platform::Component {
public:
    TacticMaster* TM = nullptr;
    float MinDist = 1;
    const std::vector<int>* LevelAmountArmy = nullptr;  // the tested side's own list
    MoveSoldier* CurrentObj = nullptr;
    const std::map<int, std::vector<platform::GameObject*>>* ObjOnLevelDict = nullptr;  // the tested side's own
    std::vector<MoveSoldier*> FormationList;
    float _posX = 0;
    int _level = 0;
    std::vector<int> _upDownLevels;
    const std::vector<platform::GameObject*>* _gameObjList = nullptr;
    std::vector<std::string> SpritesList;  // marker by formation index
    std::vector<float> CareParam, FalangaParam, FSParam;
    std::vector<std::vector<float>> GrantParam;  // [index][speed, attack, attack speed, defence]
    tech::SkillManager* SM = nullptr;
    std::vector<MoveSoldier*> _lastFormationObjList;
    audio::SoundKartateka* SoundKartateka = nullptr;

    // After the skill controller has built its nodes.
    Formation() { startOrder = -40; }
    void Start() override;

    // The partners of a new formation started by `warriorrGO` (not including it), or an empty list.
    // On success the unit's formation index and marker are set.
    std::vector<MoveSoldier*> StartCalculate(float posX, int level, int ownSoldier, MoveSoldier* warriorrGO);
    int Care();
    int Falanga();
    int FlangStrike();
    // The soldier of row `lev` nearest to `x` (lords and `goThis` left out), if its distance,
    // rounded half to even, is at most MinDist.
    MoveSoldier* CheckFrontByline(int lev, float x, const MoveSoldier* goThis);
    static void GetParamFromSkill(const tech::Skill* skill, std::vector<float>& listFormation);
    // The bonus of formation `index`: speed, attack, attack speed, defence (zeros when unknown).
    const std::vector<float>& Grant(int index) const;

private:
    bool _started = false;
    const std::string& Marker(int index) const;
    int CountInRow(int row) const;
    int CountOnField() const;
};

}  // namespace battle
