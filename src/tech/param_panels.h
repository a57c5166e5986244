#pragma once
// What a purchase changed: the unit detail menu (one WarriorParam panel per unit type) and the
// formation menu (one FormationParam page per formation level).
#include <vector>

#include "platform/scene.h"
#include "tech/node_panels.h"

namespace platform {
class Image;
class Label;
}  // namespace platform

namespace tech {

// A raise and a loss on the panels' parchment: a dark green and a dark red, both above 4.5:1.
inline constexpr platform::Color kGainColor{0.09f, 0.35f, 0.11f, 1};
inline constexpr platform::Color kLossColor{0.61f, 0.11f, 0.11f, 1};

class SkillManager;

class WarriorParam : public platform::Component {
public:
    int IndexWarrior = 0;
    float Attack = 0, SpeedAttack = 0;
    float RangeAttack = 0, Defence = 0, SpeedRun = 0, Health = 0;
    float OldPerSec = 0;
    std::vector<platform::GameObject*> LineTextList;  // 7 lines with children "TextValue", "TextPlus"
    SkillManager* _sm = nullptr;
    std::vector<float> _parametrFromScriptable;
    std::vector<float> _parametrPlus;
    std::vector<bool> _typePlus;
    platform::Label* TextCost = nullptr;
    platform::GameObject* PlusFX = nullptr;

    // The panel is shown (its menu opened): fill it.
    void OnShown();
    void SetParamFromScriprableObj();
    void FillTextGreenLine();
    void FillTextGreenLineClear();
};

class FormationParam : public platform::Component {
public:
    std::vector<platform::Label*> TextParamVal;  // attack, attack speed, defence, speed
    platform::Label* TitleText = nullptr;
    SkillManager* _sm = nullptr;
    void SetParam();
};

// Objects of the side menu that a parameter menu hides while it is open.
struct SideMenuParts {
    platform::GameObject* FlagMenu = nullptr;
    std::vector<platform::GameObject*> SliderMenuObcts;
    platform::Image* SliderMenuImage = nullptr;
    platform::GameObject* EndTurn = nullptr;
    platform::GameObject* SoundOnOff = nullptr;
};

class DetailMenu : public platform::Component, public DetailPanel {
public:
    platform::GameObject* Menu = nullptr;
    platform::GameObject* FlagMenu = nullptr;
    std::vector<platform::GameObject*> SliderMenuObcts;
    platform::Image* SliderMenuImage = nullptr;
    platform::GameObject* EndTurn = nullptr;
    platform::GameObject* SoundOnOff = nullptr;
    std::vector<WarriorParam*> Panels;  // inside Menu

    void ShowMenu() override;
    void HideMenu();
    bool IsOpen() const override;
    void SetSideMenuParts(const SideMenuParts& parts);
};

class FormationMenu : public platform::Component, public FormationPanel {
public:
    platform::GameObject* Menu = nullptr;
    platform::GameObject* FlagMenu = nullptr;
    platform::GameObject* SoundOnOff = nullptr;
    std::vector<platform::GameObject*> SliderMenuObcts;
    platform::Image* SliderMenuImage = nullptr;
    platform::GameObject* EndTurn = nullptr;
    std::vector<platform::GameObject*> FormationMenuList;  // page i - 1 for level i

    void ShowMenu(int inx) override;
    void HideMenu();
    bool IsOpen() const override;
    void SetSideMenuParts(const SideMenuParts& parts);
};

}  // namespace tech
