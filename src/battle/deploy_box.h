#pragma once
// The deployment boxes of the battle screen: one per unit type of the human army. A box counts
// the soldiers of its type in reserve, shows the type's morale price with a small bar of how much
// of it the current morale covers, and is covered by a grey pane with a word ("Morale", "Empty",
// "Died") whenever its type cannot be sent. The lord's box also shows the lord's health and a
// forecast of his level and experience.
#include <array>
#include <string>

#include "platform/scene.h"
#include "platform/types.h"

namespace platform {
class Animator;
class Image;
class Label;
class Slider;
}  // namespace platform

namespace battle {

struct BattleSetup;
class TacticMaster;

// The price bar inside a box: how much of the type's price the current morale covers.
class SliderMoraleWarrior : public platform::Component {
public:
    platform::Slider* MySlider = nullptr;
    platform::Image* ImageSlider = nullptr;
    int MaxValue = 1;
    const BattleSetup* Setup = nullptr;  // the controller's: the human player's colour
    TacticMaster* _tm = nullptr;

    void Start() override;
    void MakeStartVal(int nowMorale, int costMorale);
    void RefreshValue(int value);
    void RefreshValue3();
};

class BoxSettingTactic : public platform::Component {
public:
    platform::Label* TextValue = nullptr;
    int Value = 0;
    int Index = 0;
    float MoraleCost = 0;
    bool IsSelected = false;
    platform::GameObject* CloudyGlass = nullptr;  // its text label is on a child
    bool IsGlass = false;
    platform::GameObject* HealthBarLord = nullptr;
    platform::GameObject* Expa = nullptr;
    platform::GameObject* ExpaBarLord = nullptr;
    platform::Label* LevelLord = nullptr;
    platform::Slider* _expaSlider = nullptr;
    float _expaTot = 0;
    platform::GameObject* LittleIcon = nullptr;
    platform::GameObject* BigIconObj = nullptr;
    platform::Label* SliderText = nullptr;  // its parent holds the price bar
    battle::SliderMoraleWarrior* SliderMoraleWarrior = nullptr;
    platform::Animator* AnimatorSelect = nullptr;
    platform::Image* FrameImage = nullptr;
    std::array<std::string, 2> Framesprite{"battle_ui/box_frame", "battle_ui/box_frame_selected"};
    TacticMaster* _tm = nullptr;

    void Start() override;
    // The refresh against the human side's morale (every fixed step while a battle runs).
    void FixedUpdate(float dt) override;

    void SetValue(int value, int inx, float moraleCost);
    void SetSprite(const std::string& mySprite);
    void RefreshText();
    int GetIndex() const { return Index; }
    void PressButton();
    void SetSelected();
    void UnSelected();
    int DecrementArmy(int i);
    void IncreamentArmy(int val);
    void ShowBar();
    void HideBar();
    void SetValBoxLord(float val);
    void ShowExpaUp(float experienceEarned);
    void RefreshSliderAndText(int nowMorale);
    void CloudyEnabled(const std::string& wordGlass);
    void CloudyDisabled();

    // The box refresh with the human side's morale `m`.
    void Refresh(float m);
    // The word on the cover pane, empty while uncovered.
    std::string GlassWord() const;

private:
    TacticMaster* Master();
};

}  // namespace battle
