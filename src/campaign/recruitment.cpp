// Treasury and recruitment: the human player's purchases from the recruitment menu, the computer
// players' purchases, the new armies they found and the purchase effect.
#include <string>

#include "audio/common_and_global.h"
#include "campaign/army.h"
#include "campaign/computer_turn.h"
#include "campaign/game_master.h"
#include "campaign/province.h"
#include "campaign/tech_records.h"
#include "lords/lord_master.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace campaign {

namespace {
constexpr int kHuman = 1;
// Serves both as a unit code in an army's UnitsList and as the index of the lord's price in
// CostWarrior, so a price list needs at least four entries before a lord can be bought.
constexpr int kLordCode = 3;
constexpr int kUnitTypes = 4;
// The purchase effect appears this far above the army.
constexpr float kEffectRise = 0.9f;

// A null entry counts as no army, just like a dead one, so callers can pass list entries and the
// selection unchecked.
bool Living(const Army* a) { return a && !a->IsDead(); }
}  // namespace

// Null when there is no skill manager or the index is outside its list; each caller tests for that
// before reading a price.
tech::SkillArr* GameMaster::TechRecord(int player) const { return TechRecordOf(_parts.SM, player); }

// Button i takes CostWarrior[i], written to the first label found beneath it. The loop stops at
// the shorter list: five buttons and four prices set four labels and leave the fifth as it was.
void GameMaster::SetPrice() {
    const tech::SkillArr* human = TechRecord(kHuman);
    if (!human) return;
    for (size_t i = 0; i < _parts.Buttons.size() && i < human->CostWarrior.size(); ++i) {
        if (!_parts.Buttons[i]) continue;
        auto labels = _parts.Buttons[i]->GetComponentsInChildren<platform::Label>(true);
        if (!labels.empty()) labels.front()->text = std::to_string(human->CostWarrior[i]);
    }
}

void GameMaster::PuskAnimationMenuRecruit() {
    // Skills studied since the last selection may have changed the prices.
    SetPrice();
    if (_parts.MenuRecruit) _parts.MenuRecruit->SetActive(true);
    if (_parts.MenuRecruitAnimator) _parts.MenuRecruitAnimator->SetTrigger("Click");
}

void GameMaster::FixedUpdate(float /*dt*/) {
    if (!_parts.MenuRecruit) return;
    if (Player == kHuman && (_selection.CurrentProvince || _selection.CurrentArmy)) {
        _parts.MenuRecruit->SetActive(true);
        bool lordWanted = false;
        // A selected army decides before the province does. In the branches below the province
        // cannot be null, because the outer test demands one of the two.
        if (_selection.CurrentArmy) {
            lordWanted = !_selection.CurrentArmy->HoldsLord();
        } else if (!_selection.CurrentProvince->ArmyList.empty()) {
            const Army* first = _selection.CurrentProvince->ArmyList.front();
            lordWanted = Living(first) && !first->HoldsLord();
        } else {
            // An empty province may receive a lord too: CreateArmyWithLord founds an army around
            // him.
            lordWanted = true;
        }
        if (_parts._lordRecruitButton) {
            if (lordWanted)
                _parts._lordRecruitButton->Show();
            else
                _parts._lordRecruitButton->Hide();
        }
    } else if (!IsTutorial) {
        // Skipped during the tutorial, as StartTutorial shows the menu and, with nothing selected,
        // this line would hide it again at once.
        _parts.MenuRecruit->SetActive(false);
    }
}

// The army a purchase of the human player joins: the selected army, else the first living army of
// the selected province. A dead first entry is dropped from the province's list.
static Army* PurchaseTarget(GameMaster& gm) {
    if (Living(gm.Selection().CurrentArmy)) return gm.Selection().CurrentArmy;
    Province* p = gm.Selection().CurrentProvince;
    if (!p || p->ArmyList.empty()) return nullptr;
    if (Living(p->ArmyList.front())) return p->ArmyList.front();
    p->ArmyList.erase(p->ArmyList.begin());
    // Null tells the caller to found a new army in the province instead.
    return nullptr;
}

void GameMaster::RecruitUnit(int unitType) {
    if (IsTutorial) return;
    tech::SkillArr* human = TechRecord(kHuman);
    // Both indices are checked because the type indexes the prices and Player indexes the
    // treasuries. A refusal here still refreshes the money text, while the tutorial's refusal does
    // not.
    if (!human || unitType < 0 || unitType >= static_cast<int>(human->CostWarrior.size()) ||
        Player < 0 || Player >= static_cast<int>(PlayerMoneyList.size())) {
        RefreshMoneyText();
        return;
    }
    // Copied before EmployeSoldier is called on the same record, so the price tested is also the
    // price charged.
    const int price = human->CostWarrior[unitType];
    // Nothing is bought without a selection to receive it.
    if (PlayerMoneyList[Player] >= price && (_selection.CurrentArmy || _selection.CurrentProvince)) {
        if (_parts.CommonAndGlobal) _parts.CommonAndGlobal->MakeCoin();
        human->EmployeSoldier();
        PlayerMoneyList[Player] -= price;
        if (Army* target = PurchaseTarget(*this))
            target->MakePurchase(unitType);
        else if (_selection.CurrentProvince)
            _selection.CurrentProvince->CreateArmy(_parts.ArmyPrefab, unitType);
    }
    RefreshMoneyText();
}

void GameMaster::RecruitLord() {
    if (IsTutorial) return;
    tech::SkillArr* human = TechRecord(kHuman);
    // The size must exceed 3 because the lord's price is read at index 3.
    if (!human || human->CostWarrior.size() <= static_cast<size_t>(kLordCode) || Player < 0 ||
        Player >= static_cast<int>(PlayerMoneyList.size())) {
        RefreshMoneyText();
        return;
    }
    const int price = human->CostWarrior[kLordCode];
    if (PlayerMoneyList[Player] >= price && (_selection.CurrentArmy || _selection.CurrentProvince)) {
        PlayerMoneyList[Player] -= price;
        if (_parts.CommonAndGlobal) _parts.CommonAndGlobal->MakeCoinLord();
        if (Army* target = PurchaseTarget(*this)) {
            target->MakePurchase(kLordCode);
            if (_parts._lr) _parts._lr->CreateLord(*target, Player);
            // MakePurchase has already updated the strength, but before CreateLord ran; this
            // second update comes after the lord is made.
            target->UpdateArmyStrenght();
        } else if (_selection.CurrentProvince) {
            _selection.CurrentProvince->CreateArmyWithLord(_parts.ArmyPrefab, kLordCode);
        }
    }
    RefreshMoneyText();
}

// Buys `values` soldiers of one type, all or none. With 100 in the treasury and a price of 30, an
// order for four costs 120 and buys nothing; an order for three leaves 10.
void GameMaster::RecruitUnitAI(int unitType, int values) {
    if (!_selection.CurrentProvince || values <= 0 || Player < 0 || Player >= static_cast<int>(PlayerMoneyList.size()))
        return;
    // Prices come from the record of the computer controller's PlayerOwn, or of Player when there
    // is no controller; the money is Player's either way.
    const tech::SkillArr* record = TechRecord(_parts.AI ? _parts.AI->PlayerOwn : Player);
    if (!record || unitType < 0 || unitType >= static_cast<int>(record->CostWarrior.size())) return;
    const int price = record->CostWarrior[unitType];
    // Every soldier bought is paid for: the treasury never goes below zero.
    if (PlayerMoneyList[Player] < values * price) return;
    PlayerMoneyList[Player] -= values * price;
    Army* first = nullptr;
    // Dead and null entries are passed over but stay in the list, unlike in PurchaseTarget.
    for (auto* a : _selection.CurrentProvince->ArmyList)
        if (Living(a)) {
            first = a;
            break;
        }
    if (!first) {
        _selection.CurrentProvince->CreateArmyAI(_parts.ArmyPrefab, unitType, values);
        return;
    }
    // One call per soldier, so each gets its own purchase effect and strength update.
    for (int i = 0; i < values; ++i) first->MakePurchase(unitType);
}

// Takes no money itself; a caller that wants the army paid for must charge the treasury
// separately.
void GameMaster::RecruitUnitAIArmyZero(const std::vector<int>& armyList) {
    if (_selection.CurrentProvince) _selection.CurrentProvince->CreateArmyAIFromZero(_parts.ArmyPrefab, armyList);
}

// Adds one unit without touching the treasury, so payment is the caller's job. A code outside 0 to
// 3 is dropped before any effect appears.
void Army::MakePurchase(int unit) {
    if (unit < 0 || unit >= kUnitTypes) return;
    const platform::Prefab& effect = unit == kLordCode ? BuyEffectLord : BuyEffect;
    if (effect) {
        const platform::Vec3 p = gameObject().Position();
        platform::GameObject* parent = _gm ? _gm->Parts().GlobalMap : nullptr;
        auto& fx = scene().Instantiate(effect, {p.x, p.y + kEffectRise, p.z}, parent);
        // A soldier's effect shows the picture of its type: unit 1 puts entry 1 on every sprite of
        // the effect. If the list is too short, or the unit is a lord, the prefab's own sprites
        // remain.
        if (unit != kLordCode && _gm && unit < static_cast<int>(_gm->Parts().MateriaEffectlList.size()))
            for (auto* s : fx.GetComponentsInChildren<platform::Sprite>(true)) s->sprite = _gm->Parts().MateriaEffectlList[unit];
    }
    UnitsList.push_back(unit);
    UpdateArmyStrenght();
}

// The founding functions below all go through here, and all pass true for `moveSpent`. Owner,
// units and province are set before AddArmy, so the army is complete when it enters the list.
// Callers must expect null.
Army* Province::NewArmy(const platform::Prefab& prefab, int owner, std::vector<int> units, bool moveSpent) {
    if (!prefab || !_gm) return nullptr;
    auto& obj = scene().Instantiate(prefab, CenterPosition(), _gm->Parts().GlobalMap);
    auto* army = obj.GetComponent<Army>();
    if (!army) {
        // Without an Army component the new object is useless, so it is removed rather than left
        // on the map.
        scene().Destroy(obj);
        return nullptr;
    }
    army->PlayerOwn = owner;
    army->UnitsList = std::move(units);
    army->IsMadeHisMove = moveSpent;
    army->MyProvince = this;
    // Listed at once (its start-up registers it again, which changes nothing).
    AddArmy(army);
    return army;
}

Army* Province::CreateArmy(const platform::Prefab& prefab, int unit) { return NewArmy(prefab, PlayerOwn, {unit}, true); }

Army* Province::CreateArmyWithLord(const platform::Prefab& prefab, int unit) {
    Army* army = NewArmy(prefab, PlayerOwn, {unit}, true);
    if (army && _gm && _gm->Parts()._lr) _gm->Parts()._lr->CreateLord(*army, _gm->Player);
    return army;
}

Army* Province::CreateArmyAI(const platform::Prefab& prefab, int unit, int values) {
    // An army of no soldiers is no army.
    if (values <= 0) return nullptr;
    // The parentheses matter: three of unit 1 gives {1, 1, 1}, whereas braces would give the
    // two-element list {3, 1}.
    return NewArmy(prefab, PlayerOwn, std::vector<int>(values, unit), true);
}

Army* Province::CreateArmyAIFromZero(const platform::Prefab& prefab, const std::vector<int>& armyList) {
    Army* army = NewArmy(prefab, PlayerOwn, armyList, true);
    if (!army) return nullptr;
    if (_gm && _gm->Parts()._lr) _gm->Parts()._lr->CreateLord(*army, _gm->Player);
    // The caller's list holds the soldiers only; {0, 0, 2} ends up as {0, 0, 2, 3}.
    army->UnitsList.push_back(kLordCode);
    return army;
}

}  // namespace campaign
