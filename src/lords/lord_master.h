#pragma once
// The lord roster: names and creates every lord record and holds the perk descriptions and
// pictures. `LordRecruitButton` shows the lord purchase button and slides the recruitment
// sub-menu.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "lords/lord_data.h"
#include "lords/lord_global.h"
#include "platform/scene.h"

namespace platform { class Animator; }

namespace lords {

class LordMaster : public platform::Component {
public:
    std::vector<std::string> NameLordList;
    platform::Prefab LordPrefab;                // a lord record; carries coofIncrease
    std::map<int, std::string> SkillDict;       // perk descriptions by key 0..4, "title;number"
    std::vector<std::string> SpriteLordPerk;    // perk pictures by key 0..4

    // The map sound director's level-up sound, set by the scene that builds the roster (the
    // director lives outside the lords library). Unset, no sound plays.
    std::function<void()> LevelUpSound;

    // A new lord made during the turn of `currentPlayer` (name prefixed "Enemy_" when that is not
    // the human player). It already has its first raises and perk.
    LordGlobal& CreateLord(int currentPlayer);
    // Same, attached to the army (`army.LordGlobal`).
    template <class ArmyT>
    LordGlobal& CreateLord(ArmyT& currentArmy, int currentPlayer) {
        LordGlobal& lord = CreateLord(currentPlayer);
        currentArmy.LordGlobal = &lord;
        return lord;
    }
    // A saved lord with its name as saved. A parameter list that LordGlobal::ParameterListError
    // refuses creates nothing: null, and a log line naming the lord and the fault.
    LordGlobal* CreateLordLoad(int playerOwn, const std::string& name, const std::vector<float>& parametrList);
    template <class ArmyT>
    LordGlobal* CreateLordLoad(ArmyT& currentArmy, int playerOwn, const std::string& name,
                               const std::vector<float>& parametrList) {
        LordGlobal* lord = CreateLordLoad(playerOwn, name, parametrList);
        currentArmy.LordGlobal = lord;
        return lord;
    }

    void PlayLevelUp() const { if (LevelUpSound) LevelUpSound(); }

private:
    LordGlobal& MakeRecord(const std::string& name);
};

// A lord record object: LordGlobal with the template's growth factor.
platform::Prefab MakeLordPrefab(const LordTemplate& tmpl);
// The roster object "LordMaster" (under `parent`, or a root) filled from the lords' data.
LordMaster& AddLordMaster(platform::Scene& scene, const LordData& data, platform::GameObject* parent = nullptr);

class LordRecruitButton : public platform::Component {
public:
    platform::GameObject* LordBuyButton = nullptr;
    platform::GameObject* SubstratRecruitMenu = nullptr;  // animated with flags "Show" and "Hide"
    bool IsOpen = false;

    void Show();
    void Hide();
    void ShowHideMenu();
};

}  // namespace lords
