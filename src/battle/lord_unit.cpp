/*
 * Ties a lord's battle unit to his side's shared state. BattleStart picks the army record, morale
 * component and panel by owner, then StartLordEffect copies the record's modifiers, announces the
 * lord and strengthens the unit itself. OnDestroy withdraws the announcement and the morale bonus.
 * The pointers found in BattleStart serve both later stages, so it has to run first.
 */
#include "battle/lord_unit.h"

#include "battle/lord_panel.h"
#include "battle/morale.h"
#include "battle/move_unit.h"
#include "battle/soldier_health.h"
#include "battle/tactic_master.h"
#include "campaign/army.h"
#include "lords/lord_global.h"

namespace battle {

int Lord::Owner() const {
    const auto* mu = gameObject().GetComponent<MoveUnit>();
    // A unit without a mover counts as the human side's.
    return mu ? mu->PlayerOwn : 1;
}

void Lord::BattleStart() {
    _tm = scene().FindObjectOfType<TacticMaster>(true);
    if (!_tm) return;
    const bool mine = Owner() == 1;
    campaign::Army* army = mine ? _tm->MyArmy : _tm->EnemyArmy;
    _lordGlobal = army ? army->LordGlobal : nullptr;
    _moraleScrt = mine ? _tm->Parts().MyMoraleScrpt : _tm->Parts().EnemyMoraleScrpt;
    _modiFieldMenu = mine ? _tm->Parts().MyModifLordOnField : _tm->Parts().EnemyModifLordOnField;
    StartLordEffect();
}

void Lord::StartLordEffect() {
    _statsArmyLordList.clear();
    if (_lordGlobal) {
        ModifAttackMelee = _lordGlobal->ModifAttackMelee;
        ModifSpeedAtack = _lordGlobal->ModifSpeedAtack;
        ModifAttackRange = _lordGlobal->ModifAttackRange;
        ModifRadiusRange = _lordGlobal->ModifRadiusRange;
        ModifDefence = _lordGlobal->ModifDefence;
        ModifSpeedRun = _lordGlobal->ModifSpeedRun;
        ModifMoralePlus = _lordGlobal->ModifMoraleHeight;
    }
    // The panel matches these values to its line titles by position alone, so the order must not
    // change.
    _statsArmyLordList = {ModifAttackMelee, ModifSpeedAtack, ModifAttackRange, ModifRadiusRange,
                          ModifDefence,     ModifSpeedRun,   ModifMoralePlus};
    if (_modiFieldMenu) _modiFieldMenu->SetMenu(_statsArmyLordList, _lordGlobal ? _lordGlobal->GetName() : "");
    const int owner = _lordGlobal ? _lordGlobal->PlayerOwn : Owner();
    if (_tm) _tm->SetLordOnField(owner, true);
    _onField = true;
    if (_moraleScrt) _moraleScrt->AddIncreaseMorale(ModifMoralePlus);
    auto* health = gameObject().GetComponent<SoldierHealth>();
    if (_lordGlobal) {
        SelfAttack = _lordGlobal->SelfAttack;
        SelfDefence = _lordGlobal->SelfDefence;
        SelfSpeedRun = _lordGlobal->SelfSpeedRun;
        SelfSpeedAttack = _lordGlobal->SelfSpeedAttack;
        SelfHealth = _lordGlobal->SelfHealth;
    }
    // The lord's own health goes in first, CheckHealth may then replace it with the kept one, and
    // the bar is set last, from the settled figure.
    if (health) health->SetHealth(SelfHealth);
    if (_tm) CheckHealth(Owner() == 1 ? _tm->Lords().MyLordHealth : _tm->Lords().EnemyLordHealth, Owner());
    if (health) health->SetBarHealth();
    if (auto* mover = gameObject().GetComponent<MoveSoldier>())
        mover->SetParametrPlusLord(SelfSpeedRun, SelfAttack, SelfSpeedAttack, SelfDefence);
}

// A kept health above 0 wins: 40 kept replaces a starting 100. With -1, the mark of a lord not yet
// fielded, the unit keeps its health and reports it to the controller.
void Lord::CheckHealth(float health, int playerOwn) {
    auto* h = gameObject().GetComponent<SoldierHealth>();
    if (!h || !_tm) return;
    if (health > 0)
        h->Health = health;
    else
        _tm->RefreshLordHealthandExp(h->Health, playerOwn);
}

void Lord::OnDestroy() {
    // A lord removed before taking the field has nothing to withdraw, and a second call does
    // nothing.
    if (!_onField || !_tm) return;
    _onField = false;
    // The bonus is replaced, not summed, so 0 removes it.
    if (_moraleScrt) _moraleScrt->AddIncreaseMorale(0);
    if (_modiFieldMenu) _modiFieldMenu->SetLordOnField(false);
    const int owner = _lordGlobal ? _lordGlobal->PlayerOwn : Owner();
    _tm->SetLordOnField(owner, false);
}

}  // namespace battle
