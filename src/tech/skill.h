#pragma once
// The skill tree: one Skill per node, its SkillButton in the tree panel, and the SkillManager
// (the tree's controller, its description panel, and the holder of the tech records).
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/animation.h"
#include "platform/scene.h"
#include "tech/skill_arr.h"
#include "tech/tech_data.h"

namespace platform {
class Image;
class Label;
}  // namespace platform

namespace tech {

class DetailPanel;
class FormationPanel;
class SkillButton;
class SkillManager;

class Skill : public platform::Component {
public:
    std::string Id;  // data id; the icon is "skills/<Id>"
    std::string SkillName;
    std::string SkillSprite;  // taken from the image of the child "SkillIcon"
    int Cost = 0;
    bool IsUpgrade = false;
    bool IsActive = false;
    platform::GameObject* CloudyGlass = nullptr;
    platform::GameObject* CostObj = nullptr;
    std::vector<Skill*> NeugbSkills;
    bool Inf = false, Arc = false, Cav = false, Lor = false;
    float Attack = 0, SpeedAttack = 0, Defence = 0, Speed = 0, Health = 0, RangeAttack = 0;
    int PlusMoney = 0;
    int Formation = 0;
    std::vector<std::string> PartsOfBodySkillNameList;
    int InxPartOfBody = 0;
    SkillManager* _sm = nullptr;
    std::vector<float> PackingList;
    std::vector<platform::GameObject*> TypesList;
    std::map<int, std::string> DictParamName;
    std::vector<bool> TypesBoolList;

    // Configures the node from its data (fields only; prerequisites are linked by the builder).
    void Configure(const SkillDef& def);

    // Node start; runs once, also while the node's panel is hidden (the skill controller starts
    // every node of AllSkills before anything reads them).
    void Start() override;
    void StartNode();
    bool IsNodeStarted() const { return _started; }
    void FillListTypesIcon();
    void PacingParametr();
    void Refresh();
    void MakePurchase();
    void InstatiateSkill();
    void PartsOfBodyApply(int plOwn, int inxWarr);
    std::string FormingLineInDescript() const;
    std::vector<float> GetParamToInterior() const;
    std::vector<bool> GetTypeWarriorToInterior() const;

    // Locked, available or studied, as the panel shows it.
    enum class State { Locked, Available, Studied };
    State GetState() const;

private:
    bool _started = false;
};

class SkillButton : public platform::Component {
public:
    platform::Image* SkillImage = nullptr;
    platform::Label* SkillNameText = nullptr;
    platform::Label* SkillDescriptionText = nullptr;
    platform::Label* CostButtonText = nullptr;
    platform::Label* TextNoBuy = nullptr;
    SkillManager* SM = nullptr;
    int InxSound = 0;
    Skill* skill = nullptr;                  // the node this button sits on
    platform::GameObject* Scaled = nullptr;  // what the press animation scales (the node's button)

    void Start() override;
    void Update(float dt) override;
    void PressSkillButton();
    bool IsPressAnimating() const { return _animating; }

private:
    float _pressTime = 0;
    bool _animating = false;
    bool _firstFrame = false;
};

class SkillManager : public platform::Component {
public:
    // Records and nodes are ready before the campaign controller loads a saved game.
    SkillManager() { startOrder = -200; }

    platform::Curve AnimationCurve;
    std::vector<Skill*> AllSkills;
    std::vector<Skill*> SkillsBoughtList;
    std::vector<Skill*> QueueAISkill;
    Skill* ActivatedSkill = nullptr;
    platform::GameObject* ButtonBuy = nullptr;
    platform::GameObject* NoMoney = nullptr;
    std::vector<SkillArr*> ScriptableObjList;  // position = player index
    DetailPanel* DM = nullptr;     // the detail panel (DetailMenu)
    FormationPanel* FM = nullptr;  // the formation panel (FormationMenu)
    platform::GameObject* DescriptionMenu = nullptr;
    std::vector<platform::GameObject*> TypesDescriptionList;

    // --- What the tree needs of the campaign; the campaign scene wires these to its GameMaster
    // and sound director. Left unset, the manager keeps its own player (1) and treasuries.
    int* Player = nullptr;                       // GameMaster.Player
    std::vector<int>* PlayerMoneyList = nullptr;  // GameMaster.PlayerMoneyList
    std::function<void()> RefreshMoneyText;      // GameMaster.RefreshMoneyText
    std::function<void(int)> KsilofonPlay;       // CommonAndGlobal.KsilofonPlay
    // Records to keep (P + 1: player indices 0..P) and their starting values.
    int RecordCount = 6;
    TechStartValues StartValues;

    void Start() override;
    // Finds or makes the records, re-initialises each of them and starts every node. Idempotent
    // within a scene; Start runs it.
    void InitialiseAll();

    void BuyButton();
    void AllRefresh();
    void SettingIconTypes();
    void SetDescriptionMenuActive();
    void EnabledButtonBuy();
    void DisabledButtonBuy();
    void EnableNoMoney();
    void DisabledNoMoney();
    Skill* GetActiveSkill() const { return ActivatedSkill; }

    // The current player (GameMaster.Player) and treasury entries, through the campaign link.
    int CurrentPlayer() const;
    int Money(int player) const;
    void AddMoney(int player, int delta);
    void RefreshMoney();
    void PlayClick(int inx);

    // The record of a player index, or null.
    SkillArr* Record(int player) const;
    Skill* FindSkill(const std::string& id) const;
    // What a press on a node's button does (selection, panel, sound); false for an unknown id.
    bool PressNode(const std::string& id);

private:
    bool _initialised = false;
    int _ownPlayer = 1;
    std::vector<int> _ownMoney;
};

}  // namespace tech
