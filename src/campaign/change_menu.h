#pragma once
// The exchange of soldiers between two of the player's armies in neighbouring provinces. The
// selected army is the current one (left), the pressed one the target (right). The player picks a
// unit-type box of the current army and moves soldiers of that type one or five at a time, or
// everything at once; nothing moves before confirmation. An army that would keep nobody marches
// whole into the target's province instead and merges there. Two lords never meet in one army.
#include <string>
#include <vector>

#include "campaign/box_value_setter.h"
#include "platform/scene.h"

namespace platform {
class Button;
class GameObject;
class Image;
class Label;
}  // namespace platform

namespace campaign {

class Army;
class ChangeMenu;
class GameMaster;


class ChangeMenu : public platform::Component {
public:
    platform::GameObject* Menu = nullptr;
    platform::Label* TextTytle1 = nullptr;
    platform::Label* TextTotalStrnght1 = nullptr;
    platform::Label* TextTytle2 = nullptr;
    platform::Label* TextTotalStrnght2 = nullptr;
    std::vector<campaign::BoxValueSetter*> ListCurrentBox;
    std::vector<campaign::BoxValueSetter*> ListTargetkBox;
    platform::ObjectRef<Army> CurrentArmy;
    platform::ObjectRef<Army> TargetArmy;
    platform::Button* ButtonArrowX1 = nullptr;
    platform::Button* ButtonArrowX5 = nullptr;
    campaign::BoxValueSetter* BoxValueSetter = nullptr;        // the selected box of the current side
    campaign::BoxValueSetter* BoxValueSetterTarget = nullptr;  // the target box receiving its type
    std::vector<int> ArmyTransfer;
    bool IsTwoLords = false;
    GameMaster* _gm = nullptr;
    int _strenghtA1 = 0;
    int _strenghtA2 = 0;

    void Start() override;
    // Escape cancels an open exchange.
    void Update(float dt) override;
    void ShowMenu(Army* currentArmy, Army* targetArmy);
    void InputBoardArmy();
    void RefreshTitlesTotal();
    void CheckDoubleLord();
    void CreateBoxTypeArmy(const Army& army, const std::vector<campaign::BoxValueSetter*>& ListBox);
    void ButtonEnabled(campaign::BoxValueSetter* boxValueSetter);
    void ButtonDisabled();
    void IncrementArrow(int incr);
    void AllTransfer();
    void PressOkButton();
    void PressCancelButton();
    void HideMenu();
    bool IsOpen() const;

private:
    // The target box for `type`: the first shown one of that type, else the first hidden one,
    // shown for it. Null when all four show other types.
    campaign::BoxValueSetter* TargetBoxFor(int type);
    void ShowBox(campaign::BoxValueSetter& box, int value, int type);
    void HideBox(campaign::BoxValueSetter& box);
    std::string IconOf(int type) const;
};

// Builds the menu (hidden) under its own screen canvas and fills the controller's unit icons
// when the scene gave none.
ChangeMenu& BuildChangeMenu(platform::Scene& scene, GameMaster& gm);

}  // namespace campaign
