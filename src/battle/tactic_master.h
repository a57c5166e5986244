#pragma once
// The battle controller: one object of the campaign scene. It opens the field for an encounter
// handed over by the pre-battle menu, counts both sides' soldiers in reserve and on the field,
// paces and places the enemy's soldiers, books every soldier that leaves, ends the battle, hands
// both armies back to the map, and resolves an encounter automatically by strength.
//
// It is also the battle's clock: every fixed step of the engine it runs `BattleSpeed` battle
// steps (0 while paused), and in each of them the enemy pacing, both morale ticks and every unit
// on the field step in creation order, so the same seed gives the same battle at every speed.
//
// Other battle components find it in the scene. The objects the field is built from sit in
// `BattleParts` (read through Parts(), written only where the field is built); the battle's
// running state is in the public fields below.
// It never looks for the campaign: what it reads from there is handed over in `Setup` when the
// field is built, and the outcome goes back through `ManualBattleEnd`.
#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "battle/battle_data.h"
#include "battle/battle_counts.h"
#include "battle/battle_hooks.h"
#include "battle/battle_outcome.h"
#include "battle/battle_parts.h"
#include "battle/lords_on_field.h"
#include "battle/battle_setup.h"
#include "campaign/map_battle.h"
#include "platform/coroutine.h"
#include "platform/scene.h"
#include "platform/types.h"

namespace platform {
class Camera;
class Label;
class Sprite;
}  // namespace platform
namespace audio { class SoundKartateka; }
namespace campaign {
class Army;
class EncounterMenu;
}  // namespace campaign
namespace tech { class SkillManager; }

namespace battle {

class AIFormation;
class BoxSettingTactic;
class LeftSideColor;
class ModifOnLordField;
class Morale;
class MoveUnit;
class SliderDisposition;

// Battle phase for the dump and the interface.
enum class BattlePhase { Idle, Fought, Auto, Closing, Menu };

class TacticMaster : public platform::Component {
public:
    campaign::Army* MyArmy = nullptr;
    campaign::Army* EnemyArmy = nullptr;
    int EnemyIndex = 0;
    BoxSettingTactic* LordBox = nullptr;
    BoxSettingTactic* CurrentBoxSettingTactic = nullptr;
    bool IsEndBattle = false;
    // What the battle reads from the campaign (colours, icons, tech records, the end of the
    // campaign, the computer players' release), handed over once where the field is built.
    const BattleSetup& Setup() const { return _setup; }
    void TakeSetup(const BattleSetup& setup) {
        _setup = setup;
        _sm = setup.Skills;
    }
    float _timer = 0;
    float _timerBattle = 0;
    float CoofWH = 1.778f;
    bool IsTutorialTactic = false;

    // What the battle hands back besides the armies (see battle_outcome.h): written by the
    // controller, read by the results panel, the perks menu and the snapshot. The results panel's
    // tests feed it through EditOutcome.
    const BattleOutcome& Outcome() const { return _outcome; }
    BattleOutcome& EditOutcome() { return _outcome; }

    // Both lords as the field keeps them (see lords_on_field.h). The lord units write through
    // SetLordOnField, RefreshLordHealthandExp and ExpaUp.
    const LordsOnField& Lords() const { return _lords; }
    void SetLordOnField(int owner, bool onField);

    // The counters of soldiers in reserve and on the field (see battle_counts.h): booked only by
    // the controller, read by everyone else.
    const BattleCounts& Counts() const { return _counts; }
    // One more soldier of `type` in a side's reserve (the human side when `human`).
    void AddToReserve(bool human, int type);

    // The objects and layout values the battle is built from (see battle_parts.h): read by every
    // battle piece, written only where the field is built.
    const BattleParts& Parts() const { return _parts; }
    BattleParts& EditParts() { return _parts; }

    // The hooks to the interface around the battle (see battle_hooks.h): assigned once where
    // their owners are built, called by the controller and the units.
    const BattleHooks& Hooks() const { return _hooks; }
    BattleHooks& EditHooks() { return _hooks; }

    // Battle steps per engine fixed step: 1, 2 or 3, 0 while paused.
    int BattleSpeed = 1;
    BattlePhase Phase = BattlePhase::Idle;
    // Battle time, summed over the battle steps since the controller started.
    double BattleTime() const { return _battleTime; }

    TacticMaster() { startOrder = -50; }
    void Start() override;
    void Update(float dt) override;
    void FixedUpdate(float dt) override;

    // Set-up and deployment.
    void StartBattle(campaign::Army* Attack, campaign::Army* Defence, int inxSprite);
    void MadePrimalCopyArmyList(campaign::Army* attack, campaign::Army* defence);
    void ClearDictOnLevel();
    void SetListOnZero();
    void DisableArmyList();
    void EnableArmyList();
    void CreateBoxTypeArmy(campaign::Army* army);
    void FillingDictValues();
    void InitialSettingsMyLord();
    int FindIndexInBoxes(int inxWarr) const;
    void AddSoldier(int level, int playerOwn, int inxWarr, platform::GameObject* newSoldr);
    static int SummArmy(const std::vector<int>& Army);
    void ShowAMountText();
    int CheckWarriorbyIndex(int inx) const;
    int GetRandomEnemyWarrior();
    void SelectPositionAndLauchSoldier();
    void CreateEnemySoldier(float pY, int levelInx, int inxWarrior);
    void CreateEnemySoldierForFormation(float posX, int levelInx, int inxWarrior);
    void ButtonEnabled(BoxSettingTactic* boxSettingTactic);
    bool ReturnIsLordOnFieldMy() const { return _lords.IsMyLordOnField; }
    bool ReturnIsLordOnFieldEnemy() const { return _lords.IsEnemyLordOnField; }
    bool ReturnFormationMy() const { return IsMyFormation; }
    bool ReturnFormationEnemy() const { return IsEnemyFormation; }
    void SetFormationMy(bool bolForm) { IsMyFormation = bolForm; }
    void SetFormationEnemy(bool bolForm) { IsEnemyFormation = bolForm; }
    void ShiftFormationBool(bool bol) { IsFormationFill = bol; }
    bool FormationFilling() const { return IsFormationFill; }
    void StartTutorial();
    void FinishTutorial();
    void GetScreenSize();

    // Run, end and hand-back.
    void SubstractSoldier(int inxWarrior, int level, int playerOwn, bool isDead, platform::GameObject* newSoldr);
    void EndBattle(int defeatArmyInx);
    void CheckIsLiveLord(campaign::Army* army);
    void EndBattleMyArmyAttack();
    void EndBattleMyEnemyAttack();
    void SetOffTacticMap(campaign::Army* attackArm, campaign::Army* defendArmy);
    void StartAutoBatle(campaign::Army* Attack, campaign::Army* Defence);
    void CalculateLosse(campaign::Army* army, float strenght, campaign::Army* oppositArmy);
    void RandomRemoveWarrioeFromArmy(campaign::Army* army, int losses);
    void RemoveFromListArmy(int inx, std::vector<int>& armyList, int cnt);
    void ExpaUp(float expa, int palyerOwn);
    void RefreshLordHealthandExp(float health, int playerOwn);

    // Width factor of the screen: CoofWH / 1.778.
    float WidthFactor() const { return CoofWH / 1.778f; }
    // Entry point of the enemy's soldiers: x = w * -12.5.
    float EnemyEntryX() const { return WidthFactor() * -12.5f; }
    float MoraleCostOf(int type) const;
    // The strength rule of the map battle for an army.
    float StrengthOf(const campaign::Army* army) const;
    // The automatic resolution's forecast, the same numbers the rule uses: which army wins and
    // the range of soldiers it keeps over the draw u in [0.95, 1] (campaign::PredictAuto). The
    // pre-battle menu shows this.
    using AutoForecast = campaign::AutoPrediction;
    AutoForecast PredictAutoBattle(const campaign::Army* Attack, const campaign::Army* Defence) const;

    // Units register themselves when made and leave when destroyed; the clock steps them.
    void RegisterUnit(MoveUnit* unit);
    void UnregisterUnit(MoveUnit* unit);
    const std::vector<MoveUnit*>& Units() const { return _units; }
    // The started units of row `row` by x at the start of the step, equal x in the order of Units().
    const std::vector<MoveUnit*>& Row(int row) const { return _rows[row]; }
    // The first unit that a ray from `origin` along the row `row` toward `dir` (-1 or +1) meets
    // within `maxDistance`, apart from `self`; its distance to the hit point in `distance`.
    MoveUnit* FirstUnitAhead(int row, platform::Vec2 origin, float dir, float maxDistance, const MoveUnit* self,
                             float& distance) const;
    // Removes `unit`'s object at the end of the current battle step (a unit gone over the edge).
    void RemoveAtEndOfStep(platform::GameObject& unit);
    // One battle step (the clock runs BattleSpeed of them per engine fixed step).
    void BattleStep(float dt);

    // Speed control: 1, 2 or 3; TogglePause keeps the speed to come back to.
    void SetBattleSpeed(int speed);
    void TogglePause();
    int ChosenSpeed() const { return _chosenSpeed; }

private:
    // After the end, the winner's last soldier falling on the field is not taken from its army:
    // the side that won keeps at least one soldier to hold the field.
    bool KeepsLastSoldier(const campaign::Army* army) const;
    // Shows or hides the field; `withInterface` false keeps the boxes, bars and buttons hidden.
    void ShowField(bool shown, bool withInterface = true);
    // The human side's and the enemy's colours of the current battle.
    std::pair<platform::Color, platform::Color> SideColors() const;
    // Opens the end-of-battle panel (or goes back to the map without one), attacker first.
    void OpenResults(bool myArmyAttack);
    void ApplyBackground(int inxSprite);
    void PlaceSides();
    void SortRows();
    platform::Co ClosingSequence(bool myArmyAttack);
    void DestroyUnitsOnField();
    int EnemyDisplayIndex() const;

    // A formation of each side is on the field; an enemy formation is being placed soldier by
    // soldier (read through ReturnFormationMy/Enemy and FormationFilling).
    bool IsMyFormation = false;
    bool IsEnemyFormation = false;
    bool IsFormationFill = false;
    std::vector<platform::GameObject*> ArmyOnDisable;  // the map armies hidden during the battle
    float _widthScreen = 0;
    float _heightScreen = 0;
    tech::SkillManager* _sm = nullptr;  // the tech records, from the set-up hand-over
    BattleSetup _setup;
    BattleHooks _hooks;
    BattleCounts _counts;
    LordsOnField _lords;
    BattleOutcome _outcome;
    BattleParts _parts;
    std::vector<MoveUnit*> _units;       // registered, in creation order; null once gone
    std::vector<MoveUnit*> _pending;     // registered since the last step, not yet started
    std::array<std::vector<MoveUnit*>, kRowCount> _rows;  // per row, by x (ties: list order)
    std::array<std::vector<MoveUnit*>, kRowCount> _rowNewcomers;  // SortRows scratch
    uint64_t _rowStamp = 0;
    std::vector<platform::GameObject*> _removeAtEnd;
    double _battleTime = 0;
    int _chosenSpeed = 1;
    bool _sidesPlaced = false;
    bool _fought = false;  // the current battle is fought on the field (not resolved at once)
    campaign::Army* _winner = nullptr;  // from the end of a battle until the map is handed back
    bool _stepping = false;
    platform::Vec3 _mapCameraPos{};
    float _mapCameraSize = 5;
    bool _cameraOnField = false;
    std::vector<platform::GameObject*> _mapInterfaceShown;
};

}  // namespace battle
