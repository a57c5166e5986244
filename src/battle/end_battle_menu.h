#pragma once
// The results panel that closes every battle, fought or automatic: both armies side by side
// (attacker left) under their titles, shields in their owners' colours and remaining sizes, with
// one box per unit type: for the winner the survivors and the dead of each type it brought, for
// the loser every soldier it brought as dead. The outcome has been applied when it opens; the
// panel only shows it. Its OK goes back to the map through the battle controller (or to the
// human lord's perks menu first, when one is wired and the lord lived).
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene.h"

namespace platform {
class Button;
class Image;
class Label;
}  // namespace platform
namespace lords { class PerksMenu; }
namespace campaign { class Army; }

namespace battle {

class TacticMaster;

class EndBattleMenu : public platform::Component {
public:
    platform::GameObject* Menu = nullptr;
    // Above both columns: "Victory" or "Defeat" for the human player, and why the battle ended.
    platform::Label* TextResult = nullptr;
    platform::Label* TextCause = nullptr;
    platform::Label* TextTytle1 = nullptr;
    platform::Label* TextTotalStrnght1 = nullptr;
    platform::Image* ShieldImg1 = nullptr;
    platform::Label* TextTytle2 = nullptr;
    platform::Label* TextTotalStrnght2 = nullptr;
    platform::Image* ShieldImg2 = nullptr;
    // Four type boxes per side, each with an "Icon" image and a campaign::BoxValueSetter (the
    // survivors' and the dead's texts).
    std::vector<platform::GameObject*> ListAttackBox;
    std::vector<platform::GameObject*> ListDefencekBox;
    platform::ObjectRef<campaign::Army> ArmAttack;
    platform::ObjectRef<campaign::Army> ArmDefence;
    std::map<int, int> LiveArmy;
    std::map<int, int> DieArmy;
    // The human lord's perks menu, opened by OK when that lord lived; its own confirmation calls
    // CallSetOffTacticMap. Without one OK goes to the map.
    std::function<void()> StartPerksMenu;
    platform::Button* OkButton = nullptr;
    TacticMaster* _tm = nullptr;

    void SetEndBattleMenu(campaign::Army* attackArmy, campaign::Army* defArmy);
    void CheckWinner();
    void CalculateLossesAndDictFill(const campaign::Army* army, int armySide);
    void CreateBoxArmyWinner(const std::vector<platform::GameObject*>& ListBox);
    void CreateBoxArmyLosser(const std::vector<platform::GameObject*>& ListBox, const std::vector<int>& army);
    void PressOkButton();
    void CallSetOffTacticMap();
    bool IsShown() const;
    // The panel's line for the controller's cause-of-end text.
    static std::string CauseLine(const std::string& casus);
};

// The panel's numbers for the scripted runs' snapshot: per side the title, the total and the boxes
// (type, survivors, dead) as shown; null while hidden or without a panel.
nlohmann::json EndBattleMenuToJson(const platform::Scene& scene);

// Builds the panel on its own screen canvas above the battle's interface and makes it the battle
// controller's end-of-battle panel.
EndBattleMenu& BuildEndBattleMenu(platform::Scene& scene, TacticMaster& tm);

// Makes `perks` the human lord's perks menu after the battles: the panel's OK opens it when that
// lord lived, it reads the battle's numbers from the controller, its OK leaves the field through
// the panel, and its offers play the sound director's perk cue.
void ConnectPerksMenu(EndBattleMenu& results, lords::PerksMenu& perks, TacticMaster& tm);

}  // namespace battle
