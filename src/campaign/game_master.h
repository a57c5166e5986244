#pragma once
// The campaign controller: players, colours, treasuries, whose turn it is, the selection, the
// status bar, and the turn cycle that runs every player index in order.
#include <string>
#include <utility>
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
namespace tech {
class SkillArr;
class SkillManager;
}  // namespace tech

namespace campaign {

class CampaignStore;
class ComputerTurn;

class Army;
class CameraDrag;
class Line;
class Province;
class SliderMenuAnimation;

// The year of the first turn cycle ("A.D 1184").
inline constexpr int kFirstYear = 1184;

// The backdrop of one map: its art, the size it is drawn at and where it lies.
struct BackdropLook {
    std::string sprite;
    platform::Vec2 size{1, 1};
    platform::Vec2 center{};
};

class GameMaster : public platform::Component {
public:
    // The campaign must be set up before the armies placed on the map register with provinces.
    GameMaster() { startOrder = -100; }

    int Player = 1;
    std::vector<platform::GameObject*> MapList;
    platform::GameObject* PodlojakaObj = nullptr;
    std::vector<BackdropLook> PodlojkaList;
    std::vector<platform::Color> PlayerColorLibrary;
    std::vector<platform::Color> PlayerColor;
    std::vector<int> PlayerMoneyList;
    int MapInx = 0;
    int MyColorInx = 1;
    platform::ObjectRef<Army> CurrentArmy;  // empty once that army is destroyed
    Province* CurrentProvince = nullptr;
    std::vector<std::string> ListSprites;
    platform::Prefab ArmyPrefab;
    platform::Image* Flag = nullptr;
    platform::Image* SubstrateBorder = nullptr;
    platform::GameObject* MenuRecruit = nullptr;
    platform::Animator* MenuRecruitAnimator = nullptr;
    std::vector<platform::ObjectRef<Line>> LineList;
    platform::Label* TextCoins = nullptr;
    platform::Label* TextKazna = nullptr;
    platform::Label* TextKaznaTree = nullptr;
    platform::Label* TextNumProv = nullptr;
    platform::Label* TextNumTurn = nullptr;
    int NumTurn = 0;
    std::vector<platform::GameObject*> Buttons;
    bool IsSliderOpen = false;
    ComputerTurn* AI = nullptr;
    platform::GameObject* GlobalMap = nullptr;
    lords::LordMaster* _lr = nullptr;
    int _allNumProv = 0;
    tech::SkillManager* SM = nullptr;
    platform::Animator* EndTurnAnimator = nullptr;
    audio::CommonAndGlobal* CommonAndGlobal = nullptr;
    CampaignStore* SaveSystem = nullptr;
    bool IsGameOver = false;
    platform::Button* SliderMenu = nullptr;
    bool IsTutorial = false;
    // The human player ended the turn while an encounter was being decided: the end of turn
    // carries on once the map is back (ResumeEndTurn, every frame).
    bool EndTurnAfterBattle = false;
    // The tutorial overlay (two pages, its page button's label, the dimming behind it, the lord
    // button it explains) and the game-over screens with their ten figures (0-4 victory, 5-9 defeat).
    platform::GameObject* Tutorial = nullptr;
    std::vector<platform::GameObject*> TutorialList;
    platform::GameObject* LordButton = nullptr;
    int TutInt = 0;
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
    // "The Tower lord's turn (computer)" for a computer player; empty for the human player.
    static std::string TurnBannerText(int player);
    // Look (art) of the purchase effect per unit type code.
    std::vector<std::string> MateriaEffectlList;
    // The lord button of the recruitment menu and the side menu's controller.
    lords::LordRecruitButton* _lordRecruitButton = nullptr;  // on MenuRecruit
    SliderMenuAnimation* _sliderMenu = nullptr;  // found at start when not set

    void Start() override;
    void Update(float dt) override;
    // The recruitment menu follows the selection.
    void FixedUpdate(float dt) override;

    // Recruitment.
    void RecruitUnit(int unitType);
    void RecruitLord();
    void RecruitUnitAI(int unitType, int values);
    void RecruitUnitAIArmyZero(const std::vector<int>& armyList);
    void PuskAnimationMenuRecruit();
    // The tech record of a player index, or null.
    tech::SkillArr* TechRecord(int player) const;

    void SetStartNewMap();
    void LoadGame();
    void LoadNumTurnAndKazna(const std::vector<int>& loadKazna);
    void SetMoney();
    std::pair<int, int> GetMoneyFromOwnProvince() const;
    void SetFlags();
    void SetPrice();
    void RefreshMoneyText();
    void EndTurn();
    // Every march under way arrives now, before the turn passes: a turn never ends with an army
    // between two provinces.
    void FinishMarches();
    void ResumeEndTurn();
    void EmptyClick();
    bool IsPointerOverUIObject() const;
    void ResetProvince();
    void ResetArmyAndProvinces();
    int CheckProvincePlayer() const;
    // The one rule for the end of the campaign, run wherever a march or an encounter has been
    // settled: defeat when the human player holds no province, victory when no computer player
    // holds one (provinces of nobody count for neither). A map without provinces never ends.
    void CheckCampaignEnd();
    // The end of the campaign: victory (winned >= 1) or defeat. Computer turns stop for good.
    void MakeGameOver(int winned);
    // Tutorial (opened once per new campaign) and the way back from the game-over screens.
    void StartTutorial();
    void NextTutorial();
    void CloseTutorial();
    void PressButtGameOver();
    void DestroyAllLine();

    // Number of players taking turns (P): the colours in play less the colour of nobody.
    int PlayerCount() const { return static_cast<int>(PlayerColor.size()) - 1; }
    // The end-turn button carried by the end-turn control, if any.
    platform::Button* EndTurnButton() const;

private:
    // The status bar read the province owners before the placed armies registered; refresh it once
    // they have.
    platform::Co RefreshFlagsWhenArmiesStarted();
    void SetEndTurnControlsShown(bool shown);
    // The victory or defeat screen with the campaign's figures and the end track.
    void ShowGameOverScreen(int winned);
    void ShowOnlyMap(int mapInx);
};

}  // namespace campaign
