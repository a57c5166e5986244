#pragma once
// The objects the campaign controller is built with: the map's art and unit templates, the status
// bar, the recruitment menu, the side menu, the tutorial overlay, the game-over screens, and the
// other controllers of the scene it calls. They are set once where the campaign scene is built
// (campaign_scene.cpp and the menu builders: recruit_menu, side_menu, next_army, tutorial,
// game_over) and only read afterwards: the controller keeps them (`GameMaster::Parts()`), and
// every other piece reads them there. Only the builders take the writable view
// (`GameMaster::EditParts()`).
#include <string>
#include <vector>

#include "platform/scene.h"
#include "platform/types.h"

namespace platform {
class Animator;
class Button;
class Image;
class Label;
}  // namespace platform
namespace audio { class CommonAndGlobal; }
namespace lords {
class LordMaster;
class LordRecruitButton;
}  // namespace lords
namespace tech { class SkillManager; }

namespace campaign {

class CampaignStore;
class ComputerTurn;
class SliderMenuAnimation;

// The backdrop of one map: its art, the size it is drawn at and where it lies.
struct BackdropLook {
    std::string sprite;
    platform::Vec2 size{1, 1};
    platform::Vec2 center{};
};

struct CampaignParts {
    // The maps (one root per map, only the chosen one shown) and their backdrops.
    std::vector<platform::GameObject*> MapList;
    platform::GameObject* PodlojakaObj = nullptr;
    std::vector<BackdropLook> PodlojkaList;
    // Every colour a player can take, by colour index.
    std::vector<platform::Color> PlayerColorLibrary;
    // The unit-type icons by unit type code.
    std::vector<std::string> ListSprites;
    platform::Prefab ArmyPrefab;
    // The status bar: flag, its border, treasury, income, provinces, year.
    platform::Image* Flag = nullptr;
    platform::Image* SubstrateBorder = nullptr;
    platform::GameObject* MenuRecruit = nullptr;
    platform::Animator* MenuRecruitAnimator = nullptr;
    platform::Label* TextCoins = nullptr;
    platform::Label* TextKazna = nullptr;
    platform::Label* TextKaznaTree = nullptr;
    platform::Label* TextNumProv = nullptr;
    platform::Label* TextNumTurn = nullptr;
    std::vector<platform::GameObject*> Buttons;
    // The other controllers of the scene.
    ComputerTurn* AI = nullptr;
    platform::GameObject* GlobalMap = nullptr;
    lords::LordMaster* _lr = nullptr;
    tech::SkillManager* SM = nullptr;
    platform::Animator* EndTurnAnimator = nullptr;
    audio::CommonAndGlobal* CommonAndGlobal = nullptr;
    CampaignStore* SaveSystem = nullptr;
    platform::Button* SliderMenu = nullptr;
    // The tutorial overlay (two pages, its page button's label, the dimming behind it, the lord
    // button it explains) and the game-over screens with their ten figures (0-4 victory, 5-9 defeat).
    platform::GameObject* Tutorial = nullptr;
    std::vector<platform::GameObject*> TutorialList;
    platform::GameObject* LordButton = nullptr;
    platform::Label* TutorialNextButtonText = nullptr;
    platform::GameObject* CloudyBack = nullptr;
    platform::GameObject* Win = nullptr;
    platform::GameObject* Loose = nullptr;
    std::vector<platform::Label*> TextGameOver;
    std::vector<platform::GameObject*> EndTurnFlagOffList;
    // Under the status bar while a computer player moves: whose turn it is (the bar then shows
    // that player's flag, treasury and provinces).
    platform::GameObject* TurnBanner = nullptr;
    platform::GameObject* StatusBar = nullptr;  // flag, treasury, income, provinces, year
    platform::Label* TextTurnBanner = nullptr;
    // Look (art) of the purchase effect per unit type code.
    std::vector<std::string> MateriaEffectlList;
    // The lord button of the recruitment menu and the side menu's controller.
    lords::LordRecruitButton* _lordRecruitButton = nullptr;  // on MenuRecruit
    SliderMenuAnimation* _sliderMenu = nullptr;  // found at start when not set
};

}  // namespace campaign
