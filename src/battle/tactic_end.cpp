// The battle controller's end: soldiers leaving the field, the end of the battle, the closing
// sequence, the hand-back to the map and the automatic resolution.
#include <algorithm>

#include <fmt/format.h>

#include "audio/common_and_global.h"
#include "audio/sound_kartateka.h"
#include "battle/morale.h"
#include "battle/move_unit.h"
#include "battle/deploy_interface.h"
#include "battle/soldier_health.h"
#include "battle/tactic_master.h"
#include "campaign/army.h"
#include "campaign/map_battle.h"
#include "campaign/tech_records.h"
#include "lords/lord_global.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "tech/skill.h"

namespace battle {

using platform::GameObject;

namespace {
constexpr float kFirstWait = 1.2f, kSecondWait = 1.1f;
constexpr float kAutoLordExpMy = 1.75f, kAutoLordExpEnemy = 1.7f;

// Takes out one entry only: removing 1 from [0, 1, 1] leaves [0, 1]. An absent value changes
// nothing.
void RemoveFirst(std::vector<int>& list, int value) {
    auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end()) list.erase(it);
}

void RemoveObject(std::map<int, std::vector<GameObject*>>& dict, int level, GameObject* o) {
    auto it = dict.find(level);
    // The row is looked up with find instead of [] so that an unknown row is not created by the
    // lookup.
    if (it == dict.end()) return;
    auto& v = it->second;
    auto f = std::find(v.begin(), v.end(), o);
    if (f != v.end()) v.erase(f);
}

bool HasLordCode(const campaign::Army* a) {
    return a && std::find(a->UnitsList.begin(), a->UnitsList.end(), kLordType) != a->UnitsList.end();
}
}  // namespace

// The reverse of AddSoldier, called from SoldierHealth::DestroyAnyState. A dead unit leaves its
// row and the army's roster; one that walked off the field alive leaves the row but goes back into
// the reserve and stays on the roster.
void TacticMaster::SubstractSoldier(int inxWarrior, int level, int playerOwn, bool isDead, GameObject* newSoldr) {
    if (level < 0 || level >= kRowCount) return;
    if (playerOwn == 1) {
        _counts.LevelAmountMyArmy[level] -= 1;
        RemoveObject(_counts.MyObjOnLevelDict, level, newSoldr);
        if (isDead) {
            if (MyArmy && !KeepsLastSoldier(MyArmy)) RemoveFirst(MyArmy->UnitsList, inxWarrior);
            // Defeat needs both an empty reserve and empty rows. The row count is already lowered
            // above, so the last soldier's own death gives 0 here.
            if (_counts.MyArmyAmount == 0 && SummArmy(_counts.LevelAmountMyArmy) == 0) {
                if (_parts.TextCasusEndBattle) _parts.TextCasusEndBattle->text = "Your army is defeated";
                EndBattle(1);
            }
        } else {
            _counts.MyArmyAmount += 1;
            if (_hooks.OnSoldierBack) _hooks.OnSoldierBack(inxWarrior);
        }
    } else {
        _counts.LevelAmountEnemyArmy[level] -= 1;
        RemoveObject(_counts.EnemyObjOnLevelDict, level, newSoldr);
        if (isDead) {
            if (EnemyArmy && !KeepsLastSoldier(EnemyArmy)) RemoveFirst(EnemyArmy->UnitsList, inxWarrior);
            if (_counts.EnemyAmount == 0 && SummArmy(_counts.LevelAmountEnemyArmy) == 0) {
                if (_parts.TextCasusEndBattle) _parts.TextCasusEndBattle->text = "Enemy army defeated";
                EndBattle(2);
            }
        } else {
            // Total and per-type count rise together, because the enemy's next soldier is drawn
            // from the per-type counts.
            _counts.EnemyAmount += 1;
            _counts.DictEnemyByTypes[inxWarrior] += 1;
        }
    }
    ShowAMountText();
}

// Units on the field can still fall after the result is settled. The winner's roster then stops
// shrinking at one entry: 2 becomes 1, and 1 stays.
bool TacticMaster::KeepsLastSoldier(const campaign::Army* army) const {
    return IsEndBattle && army && army == _winner && army->UnitsList.size() <= 1;
}

void TacticMaster::EndBattle(int defeatArmyInx) {
    // Later deaths can reach this again during the closing sequence; the first result stands.
    if (IsEndBattle) return;
    IsEndBattle = true;
    _outcome.MyArmyWon = defeatArmyInx != 1;
    _winner = defeatArmyInx == 1 ? EnemyArmy : MyArmy;
    EnableArmyList();
    if (defeatArmyInx == 1) {
        if (_parts.SoundKartateka) _parts.SoundKartateka->StartEndBattleSound(1);
        if (MyArmy) MyArmy->UnitsList.clear();
        CheckIsLiveLord(EnemyArmy);
    } else {
        if (_parts.SoundKartateka) _parts.SoundKartateka->StartEndBattleSound(2);
        if (EnemyArmy) EnemyArmy->UnitsList.clear();
        CheckIsLiveLord(MyArmy);
    }
    // Losses are the roster at the start minus what is left, so this runs after the loser's list
    // is cleared: 10 at the start and 4 left count as 6, and the loser counts in full.
    if (tech::SkillArr* rec = campaign::TechRecordOf(_sm, 1)) {
        const auto& primalEnemy = _outcome.IsAttack ? _outcome.PrimalArmyDefenceList : _outcome.PrimalArmyAttackList;
        const auto& primalMy = _outcome.IsAttack ? _outcome.PrimalArmyAttackList : _outcome.PrimalArmyDefenceList;
        const int enemyNow = EnemyArmy ? static_cast<int>(EnemyArmy->UnitsList.size()) : 0;
        const int myNow = MyArmy ? static_cast<int>(MyArmy->UnitsList.size()) : 0;
        rec->AddEnemySoldier(static_cast<int>(primalEnemy.size()) - enemyNow);
        rec->AddMySoldier(static_cast<int>(primalMy.size()) - myNow);
    }
    _lords.MyLordHealth = -1;
    _lords.EnemyLordHealth = -1;
    if (Phase == BattlePhase::Fought) Phase = BattlePhase::Closing;
    // Nobody stands on the field after an automatic resolution: its results open at once.
    if (!_fought)
        OpenResults(_outcome.IsAttack);
    else if (_outcome.IsAttack)
        EndBattleMyArmyAttack();
    else
        EndBattleMyEnemyAttack();
}

// Keeps the lord record in line with the winner's roster: without the lord's code the record is
// destroyed; with it, an enemy lord is handed his earned experience and the player's lord is
// marked as alive.
void TacticMaster::CheckIsLiveLord(campaign::Army* army) {
    if (!army) return;
    if (!HasLordCode(army)) {
        if (army->LordGlobal) {
            scene().Destroy(army->LordGlobal->gameObject());
            army->LordGlobal = nullptr;
        }
        _outcome.IsMyLordLiveAfterBattle = false;
        return;
    }
    if (!army->LordGlobal) return;
    if (army->PlayerOwn != 1)
        army->LordGlobal->CheckExpaEnemyLord(_lords.EnemLordExp);
    else
        _outcome.IsMyLordLiveAfterBattle = true;
}

void TacticMaster::EndBattleMyArmyAttack() { StartCoroutine(ClosingSequence(true)); }
void TacticMaster::EndBattleMyEnemyAttack() { StartCoroutine(ClosingSequence(false)); }

// Units are collected before any is destroyed, and the check skips those that are already gone by
// their turn.
void TacticMaster::DestroyUnitsOnField() {
    std::vector<GameObject*> units;
    for (SoldierHealth* h : scene().FindObjectsOfType<SoldierHealth>(true)) units.push_back(&h->gameObject());
    for (GameObject* o : units)
        if (!o->IsDestroyed()) scene().Destroy(*o);
}

// Results open 1.2 + 1.1 = 2.3 seconds after the end; the field is emptied after the first wait.
platform::Co TacticMaster::ClosingSequence(bool myArmyAttack) {
    co_await platform::WaitSeconds{kFirstWait};
    DestroyUnitsOnField();
    co_await platform::WaitSeconds{kSecondWait};
    OpenResults(myArmyAttack);
}

// Turns the player's and the enemy's armies back into attacker and defender. Without a menu hook
// the map returns at once.
void TacticMaster::OpenResults(bool myArmyAttack) {
    Phase = BattlePhase::Menu;
    campaign::Army* attacker = myArmyAttack ? MyArmy : EnemyArmy;
    campaign::Army* defender = myArmyAttack ? EnemyArmy : MyArmy;
    if (_hooks.OpenEndBattleMenu)
        _hooks.OpenEndBattleMenu(attacker, defender);
    else
        SetOffTacticMap(attacker, defender);
}

void TacticMaster::SetOffTacticMap(campaign::Army* attackArm, campaign::Army* defendArmy) {
    if (_parts.GlobalMap) _parts.GlobalMap->SetActive(true);
    ShowField(false);
    if (_parts.MyMoraleScrpt) _parts.MyMoraleScrpt->DisableUI();
    if (_parts.EnemyMoraleScrpt) _parts.EnemyMoraleScrpt->DisableUI();
    Phase = BattlePhase::Idle;
    BattleSpeed = _chosenSpeed = 1;
    // Called while both armies are still held, and before GameOver is read below, so that a
    // campaign ended by this hook is noticed.
    if (_hooks.ManualBattleEnd) _hooks.ManualBattleEnd(attackArm, defendArmy);
    // The loser's record is gone with its army: the controller holds neither any more.
    MyArmy = EnemyArmy = _winner = nullptr;
    // The computer players go on, unless the outcome ended the campaign (which holds them).
    const bool gameOver = _setup.GameOver();
    if (!gameOver && _setup.ReleaseComputerTurn) _setup.ReleaseComputerTurn();
    // The map's music comes back with its crossfade from the end-of-battle track, unless the
    // campaign has just ended (its end screen has no music).
    if (!gameOver && _parts.SoundKartateka && _parts.SoundKartateka->CommonAndGlobal)
        _parts.SoundKartateka->CommonAndGlobal->ResumeBack();
}

void TacticMaster::StartAutoBatle(campaign::Army* Attack, campaign::Army* Defence) {
    if (!Attack || !Defence) return;
    _sm = _setup.Skills;
    if (_parts.TextCasusEndBattle) _parts.TextCasusEndBattle->text.clear();
    GetScreenSize();
    ApplyBackground(1);
    // Copied before any losses, because EndBattle counts them against these lists.
    MadePrimalCopyArmyList(Attack, Defence);
    DisableArmyList();
    IsEndBattle = false;
    _outcome.IsMyLordLiveAfterBattle = false;
    if (_parts.GlobalMap) _parts.GlobalMap->SetActive(false);
    if (Attack->PlayerOwn == 1) {
        _outcome.IsAttack = true;
        MyArmy = Attack;
        EnemyArmy = Defence;
    } else {
        _outcome.IsAttack = false;
        EnemyArmy = Attack;
        MyArmy = Defence;
    }
    EnemyIndex = EnemyArmy->PlayerOwn;
    Phase = BattlePhase::Auto;
    _fought = false;
    // The field of the encounter (without its deployment interface) stands behind the results,
    // in both sides' colours, rather than an empty screen.
    ShowField(true, false);
    const auto [mine, enemy] = SideColors();
    OpenDeployment(*this, mine, enemy);
    if (_parts.SoundKartateka) _parts.SoundKartateka->StartBack();
    CreateBoxTypeArmy(MyArmy);
    // Both strengths are taken before either army loses soldiers.
    const float a = StrengthOf(Attack);
    const float d = StrengthOf(Defence);
    engine().Log(fmt::format("AttaclStr: {}   DefStr:{}", a, d));
    campaign::Army* loser;
    // A tie goes to the defender: 50 against 50 gives 0, so Attack loses.
    if (a - d <= 0) {
        CalculateLosse(Defence, a, Attack);
        loser = Attack;
    } else {
        CalculateLosse(Attack, d, Defence);
        loser = Defence;
    }
    if (_parts.TextCasusEndBattle) _parts.TextCasusEndBattle->text = loser->PlayerOwn == 1 ? "Defeat" : "Victory";
    // Must follow CalculateLosse: it empties the loser's roster, whose size the winning lord's
    // experience is based on.
    EndBattle(loser->PlayerOwn);
}

void TacticMaster::CalculateLosse(campaign::Army* army, float strenght, campaign::Army* oppositArmy) {
    if (!army) return;
    const float w = StrengthOf(army);
    const int n = static_cast<int>(army->UnitsList.size());
    if (n == 0) return;
    // The map battle's rule: the margin in soldiers, the draw, and at least one kept.
    const float u = engine().Rng().Range(0.95f, 1.0f);
    const int s = campaign::SurvivorsOfWinner(w, strenght, n, u);
    // With 10 soldiers and 6 survivors, 4 are removed.
    RandomRemoveWarrioeFromArmy(army, n - s);
    if (army->LordGlobal) {
        // The removal may have taken the lord's code; an army with a lord record gets it back, so
        // it can end one above the survivors: 6 becomes 7.
        if (!HasLordCode(army)) army->UnitsList.push_back(kLordType);
        const float opp = oppositArmy ? static_cast<float>(oppositArmy->UnitsList.size()) : 0;
        // Against 8 opponents the player's lord earns 1.75 x 8 = 14. The value is set, not added.
        if (army->PlayerOwn == 1)
            _lords.MyLordExpEarned = kAutoLordExpMy * opp;
        else
            _lords.EnemLordExp = kAutoLordExpEnemy * opp;
    }
    // Last, so that it works on the final roster, including a restored lord.
    army->UpdateArmyStrenght();
}

// The same losses as a battle on the map.
void TacticMaster::RandomRemoveWarrioeFromArmy(campaign::Army* army, int losses) {
    if (army) army->RandomRemoveWarrioeFromArmy(army, losses);
}

// Removes by position, not by unit type; an index out of range is ignored.
void TacticMaster::RemoveFromListArmy(int inx, std::vector<int>& armyList, int /*cnt*/) {
    if (inx < 0 || inx >= static_cast<int>(armyList.size())) return;
    armyList.erase(armyList.begin() + inx);
}

// An owner other than 1 feeds the one enemy total. The hook receives the running sum, not this
// gain: 5 held plus 1.9 reports 6.9.
void TacticMaster::ExpaUp(float expa, int palyerOwn) {
    if (palyerOwn == 1) {
        _lords.MyLordExpEarned += expa;
        if (_hooks.OnLordExperience) _hooks.OnLordExperience(_lords.MyLordExpEarned);
    } else {
        _lords.EnemLordExp += expa;
    }
}

// GetLordPrecent reads these flags to decide whether damage earns a lord experience.
void TacticMaster::SetLordOnField(int owner, bool onField) {
    (owner == 1 ? _lords.IsMyLordOnField : _lords.IsEnemyLordOnField) = onField;
}

// Holds the health of a lord who walked off alive; EndBattle resets both to -1.
void TacticMaster::RefreshLordHealthandExp(float health, int playerOwn) {
    if (playerOwn == 1)
        _lords.MyLordHealth = health;
    else
        _lords.EnemyLordHealth = health;
}

}  // namespace battle
