#pragma once
// The campaign record of one lord: personal stats for its own battle unit, army modifiers for
// the soldiers it leads, experience and level. Made by the roster (LordMaster), attached to one
// army, written to and rebuilt from the save file.
//
// Experience is kept two ways. The human player's lord is counted up visibly (ScoreRun):
// ExpirenceNow is the total since the lord was made, SumExpirMax the total of the next level,
// OldExpirenceMax the total at which the current level began. A computer lord is settled at once
// (CheckExpaEnemyLord): ExpirenceNow is what was gained inside the current level, ExpirenceMax what
// the level needs, OldExpirenceMax what the previous level needed.
#include <array>
#include <string>
#include <vector>

#include "platform/coroutine.h"
#include "platform/scene.h"

namespace tech { class SkillManager; }

namespace lords {

class LordMaster;
class PerksMenu;

// Stat indices 0..11: five personal stats, then seven army modifiers.
inline constexpr int kStatCount = 12;
inline constexpr int kPersonalStatCount = 5;
// Length of the saved parameter list: the 12 stats, level, and the five experience values.
inline constexpr int kParameterCount = 18;
// The owner index of the human player.
inline constexpr int kHumanPlayer = 1;

// Uniform range of one level-up raise of a stat (both ends included).
struct RaiseRange {
    float min, max;
};
inline constexpr std::array<RaiseRange, kStatCount> kRaiseRanges{{
    {0.1f, 0.3f},    // 0 SelfAttack
    {0.01f, 0.025f}, // 1 SelfDefence
    {0.07f, 0.15f},  // 2 SelfSpeedRun
    {0.03f, 0.07f},  // 3 SelfSpeedAttack
    {0.15f, 0.3f},   // 4 SelfHealth
    {0.1f, 0.3f},    // 5 ModifAttackMelee
    {0.02f, 0.07f},  // 6 ModifSpeedAtack
    {0.1f, 0.25f},   // 7 ModifAttackRange
    {0.1f, 0.2f},    // 8 ModifRadiusRange
    {0.01f, 0.02f},  // 9 ModifDefence
    {0.1f, 0.2f},    // 10 ModifSpeedRun
    {0.1f, 0.4f},    // 11 ModifMoraleHeight
}};
// Field names by stat index (the dump and diagnostics use them).
extern const std::array<const char*, kStatCount> kStatNames;

class LordGlobal : public platform::Component {
public:
    std::string NameLord;
    int PlayerOwn = kHumanPlayer;
    float SelfAttack = 0;
    float SelfDefence = 0;
    float SelfSpeedRun = 0;
    float SelfSpeedAttack = 0;
    float SelfHealth = 0;
    float ModifAttackMelee = 0;
    float ModifSpeedAtack = 0;
    float ModifAttackRange = 0;
    float ModifRadiusRange = 0;
    float ModifDefence = 0;
    float ModifSpeedRun = 0;
    float ModifMoraleHeight = 0;
    int ExpirenceLvl = 1;
    float ExpirenceNow = 0;
    float ExpirenceMax = 25;
    float coofIncrease = 1.5f;  // set by the lord template; at least 1
    float OldExpirenceMax = 0;
    float SumExpirMax = 25;
    bool _isRun = false;
    PerksMenu* _pm = nullptr;
    bool _isPerk = false;
    LordMaster* _lm = nullptr;
    bool _isMenuStatDisplay = false;
    int CntPerks = 0;
    std::vector<int> _useStatList;
    tech::SkillManager* _sm = nullptr;  // the tech records by player index

    void Start() override;

    // A new lord: roster, name, owner (the player whose turn it is), then one level's raises and
    // a perk.
    void SetName(const std::string& newName, int currentPlayer);
    const std::string& GetName() const { return NameLord; }
    // A saved lord: name, owner and the 18 values (level rounded up); nothing is raised. A list
    // that ParameterListError refuses changes nothing and returns false.
    bool SetNameAndParametrLoad(const std::string& newName, int playerOwn, const std::vector<float>& parametrList);
    // The 18 values in save order.
    std::vector<float> GetParameterList() const;

    // Raises stat `inx` by a random multiple of 0.01 in its range and returns the raise
    // (0 and no change outside 0..11).
    float ParamModByIndex(int inx);
    // The stat as the perks menu shows it: personal stats on their bases plus the human player's
    // tech bonus of the lord type (read through the scene's skill manager, 0 without one);
    // 0 outside 0..11.
    float ParamGetByIndex(int inx) const;
    // The raw field of stat `inx` (0 outside 0..11).
    float StatByIndex(int inx) const;

    // One level's raises: four different personal stats, health once more, three modifiers; then
    // a perk offer (human lord with the perks menu present) or an automatic perk.
    void SetParametrs();
    void InicialAutoPerks();
    void InicialPerks();

    // Computer lord: adds the experience and takes every level it reaches at once.
    void CheckExpaEnemyLord(float earnedExp);
    // Human lord: counts the experience up visibly (ScoreRun) toward ExpirenceNow + earnedExp.
    void CheckExpaMyLord(float earnedExp);
    bool IsCounting() const { return _isRun; }
    // The total a running count goes to (ExpirenceNow when none runs).
    float CountTarget() const { return _isRun ? _countTarget : ExpirenceNow; }

    void ShowAllStats();
    void RefreshLine(int inx, float modif);
    // The perk the player chose: `boost` onto personal stat `inx` (0..4).
    void PerkWithButtonBoost(int inx, float boost);

    // The name of the lord's scene object.
    static std::string ObjectName(const std::string& name) { return "Lord [" + name + "]"; }
    // Why a saved parameter list cannot be a lord's (empty when it can): wrong length, values that
    // are not finite, a growth factor below 1, a level span below 1, a level outside 1..100000, or
    // experience beyond what play can reach. Such values would stop the level loop from ending.
    static std::string ParameterListError(const std::vector<float>& parametrList);

private:
    float* StatField(int inx);
    void FindPartners();
    float TechLordBonus(int slot) const;
    void RaisePersonal(int inx);
    // Adds the perk of `key` (its description's number x 0.1) to the personal stat of that index.
    void ApplyPerkKey(int key);
    platform::Co ScoreRun(float ExpirenceAll);

    float _countTarget = 0;  // the total the running count goes to
};

}  // namespace lords
