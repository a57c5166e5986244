#pragma once
// The campaign controller: players, colours, treasuries, whose turn it is, the selection, the
// status bar, and the turn cycle that runs every player index in order.
#include <string>
#include <utility>
#include <vector>

#include "campaign/campaign_parts.h"
#include "campaign/campaign_selection.h"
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

class GameMaster : public platform::Component {
public:
    // The campaign must be set up before the armies placed on the map register with provinces.
    GameMaster() { startOrder = -100; }

    int Player = 1;
    std::vector<platform::Color> PlayerColor;
    std::vector<int> PlayerMoneyList;
    int MapInx = 0;
    int MyColorInx = 1;
    int NumTurn = 0;
    bool IsSliderOpen = false;
    bool IsGameOver = false;
    bool IsTutorial = false;
    // "The Tower lord's turn (computer)" for a computer player; empty for the human player.
    static std::string TurnBannerText(int player);

    // The selection on the map (see campaign_selection.h), changed only through these calls.
    const CampaignSelection& Selection() const { return _selection; }
    void SetCurrentArmy(Army* army);
    void SetCurrentProvince(Province* province) { _selection.CurrentProvince = province; }
    void AddLine(Line* line);

    // The objects the controller is built with (see campaign_parts.h): read by every piece,
    // written only where the scene and its menus are built.
    const CampaignParts& Parts() const { return _parts; }
    CampaignParts& EditParts() { return _parts; }

    // Provinces on the map (the status bar's "n/total") and the tutorial page shown.
    int ProvinceTotal() const { return _allNumProv; }
    int TutorialPage() const { return TutInt; }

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
    CampaignSelection _selection;
    CampaignParts _parts;
    int _allNumProv = 0;  // provinces on the map, counted at start
    int TutInt = 0;       // the tutorial page shown (0 or 1)
    // The human player ended the turn while an encounter was being decided: the end of turn
    // carries on once the map is back (ResumeEndTurn, every frame).
    bool EndTurnAfterBattle = false;

    // The status bar read the province owners before the placed armies registered; refresh it once
    // they have.
    platform::Co RefreshFlagsWhenArmiesStarted();
    void SetEndTurnControlsShown(bool shown);
    // The victory or defeat screen with the campaign's figures and the end track.
    void ShowGameOverScreen(int winned);
    void ShowOnlyMap(int mapInx);
};

}  // namespace campaign
