#pragma once
// The pre-battle menu of the map: an encounter with the human player on either side shows both
// armies side by side (attacker left, defender right) with their owners' colours, soldier counts
// and a box per unit type, and the forecast of the automatic resolution. Its two buttons hand the
// armies to the battle controller, resolved automatically or fought on the field; when the
// controller hands the map back, the menu applies the outcome to the map.
//
// Also here: the unit-count box of the menus (`BoxValueSetter`, display part).
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "campaign/box_value_setter.h"
#include "campaign/encounter_menu.h"
#include "campaign/map_battle.h"
#include "platform/scene.h"

namespace platform {
class Button;
class GameObject;
class Image;
class Label;
}  // namespace platform
namespace battle { class TacticMaster; }

namespace campaign {

class Army;
class GameMaster;


class BattleMenu : public EncounterMenu {
public:
    platform::GameObject* Menu = nullptr;
    platform::Label* TextTytle1 = nullptr;
    platform::Label* TextTotalStrnght1 = nullptr;
    platform::Label* TextShield1 = nullptr;
    platform::Image* ShieldColor1 = nullptr;
    platform::Label* TextTytle2 = nullptr;
    platform::Label* TextTotalStrnght2 = nullptr;
    platform::Label* TextShield2 = nullptr;
    platform::Image* ShieldColor2 = nullptr;
    std::vector<platform::GameObject*> ListAttackBox;
    std::vector<platform::GameObject*> ListDefencekBox;
    platform::GameObject* TacticsMap = nullptr;
    battle::TacticMaster* TM = nullptr;
    Army* ArmAttack = nullptr;
    Army* ArmDefence = nullptr;
    GameMaster* _gm = nullptr;

    // The forecast line of the automatic resolution and the two buttons.
    platform::Label* TextForecast = nullptr;
    platform::Button* AutoButton = nullptr;
    platform::Button* BattleButton = nullptr;
    // The map's own interface (status bar, recruitment, end of turn), put away during a battle.
    platform::GameObject* MapInterface = nullptr;

    void Start() override;

    void ShowMenu(Army* attack, Army* defence);
    void InputBoardArmy();
    static void SetTytle(int own, platform::Label* tytle, const std::string& attackDefence);
    void CreateBoxTypeArmy(Army* army, const std::vector<platform::GameObject*>& ListBox);
    void AutoBattleButton();
    void ManualBattle();
    void ManualBattleEnd(Army* attackArmFromBattle, Army* defenceArmFromBattle);
    void HideMenu();

    // An encounter with the human player arrives. The computer turn is held from now until the
    // battle controller hands the map back. Only one is open at a time: a second one waits and
    // opens when the first is over.
    void OpenEncounter(Army* attack, Army* defence) override;
    bool IsOpen() const;
    // An encounter is open, being fought or resolved, or waiting.
    bool IsPending() const override { return IsOpen() || _handedOver || !_queue.empty(); }
    // Encounters waiting behind the open one.
    size_t Waiting() const { return _queue.size(); }
    // The open encounter has been handed to the battle controller (a button was pressed).
    bool IsHandedOver() const { return _handedOver; }
    // The forecast of the open encounter.
    AutoPrediction Forecast() const;

private:
    void OpenNext();
    void ShowForecast();
    platform::Co OpenNextLater();
    // Hides the menu and the map and shows the battlefield; false when there is nothing to hand over.
    bool HandOver();

    std::deque<std::pair<platform::ObjectRef<Army>, platform::ObjectRef<Army>>> _queue;
    bool _handedOver = false;
};

// The menu's state for the scripted runs' snapshot (null without a menu).
nlohmann::json BattleMenuToJson(const platform::Scene& scene);

// Builds the menu on its own screen canvas above the map's interface and wires it to the controller
// and the battle controller (`tm` may be null in a scene without battles; the buttons then do
// nothing). The battle controller hands the map back through it; the results panel that closes a
// battle is the battle's own (battle/end_battle_menu.h).
BattleMenu& BuildBattleMenu(platform::Scene& scene, GameMaster& gm, battle::TacticMaster* tm);

}  // namespace campaign
