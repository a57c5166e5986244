/*
 * Runs the technology tree from scene start to purchase. SkillManager::InitialiseAll prepares the
 * records and then starts the nodes. A press on a node stores it in ActivatedSkill and fills the
 * description panel; BuyButton later acts on that stored node. A purchase takes the price, adds
 * the node's bonuses, prices and body parts to the current player's record, and refreshes the
 * nodes so that those whose prerequisites are now studied become available. The formation or
 * detail menu then opens on the same selected node.
 */
#include "tech/skill.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/engine.h"
#include "platform/ui.h"
#include "tech/number_text.h"
#include "tech/node_panels.h"

namespace tech {

// ---------------------------------------------------------------- Skill

void Skill::Configure(const SkillDef& def) {
    // The bonuses and the cost reach PackingList and the cost label only in StartNode, so
    // Configure has to run before it.
    Id = def.id;
    SkillName = def.SkillName;
    Cost = def.Cost;
    IsActive = def.IsActive;
    IsUpgrade = def.IsUpgrade;
    Inf = def.types[0];
    Arc = def.types[1];
    Cav = def.types[2];
    Lor = def.types[3];
    Attack = def.bonus[kAttack];
    SpeedAttack = def.bonus[kSpeedAttack];
    Defence = def.bonus[kDefence];
    Speed = def.bonus[kSpeed];
    Health = def.bonus[kHealth];
    RangeAttack = def.bonus[kRangeAttack];
    PlusMoney = def.PlusMoney;
    Formation = def.Formation;
    PartsOfBodySkillNameList = def.PartsOfBodySkillNameList;
    InxPartOfBody = def.InxPartOfBody;
}

void Skill::Start() { StartNode(); }

void Skill::StartNode() {
    // Start, InitialiseAll, a press and a purchase can each get here; the flag lets whichever
    // comes first do the work.
    if (_started) return;
    _started = true;
    if (!_sm) _sm = scene().FindObjectOfType<SkillManager>(true);
    if (auto* icon = gameObject().Find("SkillIcon"))
        if (auto* img = icon->GetComponent<platform::Image>()) SkillSprite = img->sprite;
    if (auto* text = gameObject().Find("CostImage/CostText"))
        if (auto* l = text->GetComponent<platform::Label>()) l->text = std::to_string(Cost);
    CloudyGlass = gameObject().Find("CloudyGlass");
    CostObj = gameObject().Find("CostImage");
    FillListTypesIcon();
    PacingParametr();
    Refresh();
}

void Skill::FillListTypesIcon() {
    TypesList.clear();
    TypesBoolList.clear();
    platform::GameObject* types = gameObject().Find("IconTypes");
    if (!types) return;
    // An absent child is stored as null, so that positions still match the flags in TypesBoolList.
    for (const char* name : {"Inf", "Arc", "Cav", "Lord"}) TypesList.push_back(types->Find(name));
    TypesBoolList = {Inf, Arc, Cav, Lor};
    for (size_t i = 0; i < TypesList.size(); ++i)
        if (TypesList[i]) TypesList[i]->SetActive(TypesBoolList[i]);
}

void Skill::PacingParametr() {
    // The order has to be that of the slot constants: AddParam adds this list by position and
    // Bonus reads the sums by slot.
    PackingList = {Attack, SpeedAttack, Defence, Speed, Health, RangeAttack};
    DictParamName.clear();
    for (int i = 0; i < kSlotCount; ++i) DictParamName[i] = kSlotNames[static_cast<size_t>(i)];
}

void Skill::Refresh() {
    // Availability is only switched on here, not off. One null or unstudied prerequisite blocks
    // it, and a node without prerequisites keeps the flag from its data.
    if (!NeugbSkills.empty() && !IsUpgrade) {
        bool all = std::all_of(NeugbSkills.begin(), NeugbSkills.end(), [](const Skill* s) { return s && s->IsUpgrade; });
        if (all) IsActive = true;
    }
    if (IsActive) {
        if (CostObj) CostObj->SetActive(true);
        if (CloudyGlass) CloudyGlass->SetActive(false);
    } else {
        if (CostObj) CostObj->SetActive(false);
        if (CloudyGlass) CloudyGlass->SetActive(!IsUpgrade);
    }
}

void Skill::MakePurchase() {
    // The price is taken without a check; BuyButton tests the node's state and the money first.
    if (_sm) {
        _sm->AddMoney(1, -Cost);
        _sm->RefreshMoney();
    }
    // Must be set before Refresh, which would otherwise find the prerequisites studied and make
    // the node available again.
    IsUpgrade = true;
    IsActive = false;
    InstatiateSkill();
    Refresh();
}

void Skill::InstatiateSkill() {
    // StartNode fills PackingList and may find _sm, so it comes before both are used; an empty
    // list would add no bonuses.
    if (!_started) StartNode();
    if (!_sm) return;
    int player = _sm->CurrentPlayer();
    SkillArr* r = _sm->Record(player);
    if (!r) return;
    r->TechLevel += 1;
    const bool covers[kUnitTypeCount] = {Inf, Arc, Cav, Lor};
    // Each covered type gets the full bonuses and price change. With Inf and Cav set, Attack 2 and
    // PlusMoney 15, rows 0 and 2 each gain 2 attack and 15 on the price, while TechLevel rises by
    // one in total.
    for (int t = 0; t < kUnitTypeCount; ++t) {
        if (!covers[t]) continue;
        r->AddParam(t, PackingList);
        r->PlusCostWarrior(PlusMoney, t);
        PartsOfBodyApply(player, t);
    }
    // The level is replaced, not added to; 0 means the node leaves the formation alone.
    if (Formation != 0) r->Formation = Formation;
}

void Skill::PartsOfBodyApply(int plOwn, int inxWarr) {
    if (!_sm) return;
    SkillArr* r = _sm->Record(plOwn);
    if (!r) return;
    for (const std::string& name : PartsOfBodySkillNameList) r->AdPartsOfBody(inxWarr, name, InxPartOfBody);
}

std::string Skill::FormingLineInDescript() const {
    const float bonus[kSlotCount] = {Attack, SpeedAttack, Defence, Speed, Health, RangeAttack};
    std::string text;
    for (int i = 0; i < kSlotCount; ++i) {
        if (bonus[i] == 0) continue;
        auto name = DictParamName.find(i);
        // FloatText brings its own minus sign, so only gains get a sign here: 0.5 gives "+0.5" and
        // -0.25 gives "-0.25". Before StartNode the name map is empty and kSlotNames is read
        // directly.
        text += fmt::format("{0}: {1}{2}\n", name != DictParamName.end() ? name->second : kSlotNames[static_cast<size_t>(i)],
                            bonus[i] > 0 ? "+" : "", FloatText(bonus[i]));
    }
    // The covered types cost more to recruit: the line says so (coins per soldier).
    if (PlusMoney != 0) text += fmt::format("Soldier price: {0}{1}", PlusMoney > 0 ? "+" : "", PlusMoney);
    return text;
}

// Reordered for WarriorParam's seven lines; the zero holds the place of attack per second, which a
// node does not have.
std::vector<float> Skill::GetParamToInterior() const {
    return {Attack, SpeedAttack, 0.0f, RangeAttack, Defence, Speed, Health};
}

std::vector<bool> Skill::GetTypeWarriorToInterior() const { return {Inf, Arc, Cav, Lor}; }

Skill::State Skill::GetState() const {
    if (IsActive) return State::Available;
    return IsUpgrade ? State::Studied : State::Locked;
}

// ---------------------------------------------------------------- SkillButton

void SkillButton::Start() {
    if (!SM) SM = scene().FindObjectOfType<SkillManager>(true);
}

void SkillButton::PressSkillButton() {
    if (!SM) SM = scene().FindObjectOfType<SkillManager>(true);
    if (!SM || !skill) return;
    // The sprite and the type flags used below are filled by StartNode.
    if (!skill->IsNodeStarted()) skill->StartNode();
    SM->SetDescriptionMenuActive();
    // Selected before SettingIconTypes, which takes its flags from ActivatedSkill.
    SM->ActivatedSkill = skill;
    SM->SettingIconTypes();

    if (SkillImage) SkillImage->sprite = skill->SkillSprite;
    if (SkillNameText) SkillNameText->text = skill->SkillName;
    if (SkillDescriptionText) SkillDescriptionText->text = skill->FormingLineInDescript();
    if (CostButtonText) CostButtonText->text = std::to_string(skill->Cost);

    // The press animation: the node's button follows the curve for one second.
    if (Scaled) {
        _pressTime = 0;
        _animating = true;
        _firstFrame = true;
        float s = SM->AnimationCurve.Evaluate(0);
        Scaled->localScale = {s, s, 1};
    }

    // An exact amount is enough: 120 coins allow a node of cost 120, and BuyButton applies the
    // same limit. A locked or studied node hides both the buy button and the money notice and
    // plays no sound.
    if (skill->IsActive) {
        if (SM->Money(1) < skill->Cost) {
            if (TextNoBuy) TextNoBuy->text = "No Money";
            SM->DisabledButtonBuy();
            SM->EnableNoMoney();
        } else {
            SM->EnabledButtonBuy();
            SM->DisabledNoMoney();
        }
        SM->PlayClick(InxSound);
    } else {
        SM->DisabledButtonBuy();
        SM->DisabledNoMoney();
    }
}

void SkillButton::Update(float dt) {
    if (!_animating || !Scaled || !SM) return;
    if (_firstFrame)
        _firstFrame = false;  // the frame of the press shows the curve at 0
    else
        _pressTime += dt;
    float s;
    // With steps of 0.4 the calls use 0, 0.4 and 0.8; the next reaches 1.2 and takes the curve at
    // 1 instead, so the animation ends exactly on that value.
    if (_pressTime >= 1) {
        s = SM->AnimationCurve.Evaluate(1);
        _animating = false;
    } else {
        s = SM->AnimationCurve.Evaluate(_pressTime);
    }
    Scaled->localScale = {s, s, 1};
}

// ---------------------------------------------------------------- SkillManager

void SkillManager::Start() { InitialiseAll(); }

void SkillManager::InitialiseAll() {
    if (_initialised) return;
    _initialised = true;
    // The records outlive the scene: they sit on a persistent holder, made by the first scene.
    TechRecords* holder = scene().FindObjectOfType<TechRecords>(true);
    if (!holder) {
        platform::GameObject& o = scene().CreateObject("TechRecords");
        holder = &o.AddComponent<TechRecords>();
        scene().DontDestroyOnLoad(o);
    }
    holder->Ensure(RecordCount, StartValues);
    ScriptableObjList.clear();
    // The holder keeps ownership through unique_ptr, so these pointers stay valid even if its
    // vector grows.
    for (auto& r : holder->records) ScriptableObjList.push_back(r.get());
    for (SkillArr* r : ScriptableObjList) r->IniciaceLists(*this);
    for (Skill* s : AllSkills) {
        if (!s) continue;
        // Set before StartNode, which then has no need to search the scene.
        s->_sm = this;
        s->StartNode();
    }
}

void SkillManager::BuyButton() {
    Skill* s = ActivatedSkill;
    if (!s) return;
    // A node already in the list is not paid for again; its menu just opens once more.
    if (std::find(SkillsBoughtList.begin(), SkillsBoughtList.end(), s) == SkillsBoughtList.end()) {
        // Only an available node is bought; the panel offers the buy button for nothing else.
        if (!s->IsActive || Money(1) < s->Cost) return;
        SkillsBoughtList.push_back(s);
        s->MakePurchase();
        // The node is now studied, so this press hides the buy button and refills the panel.
        if (auto* b = s->gameObject().GetComponent<SkillButton>()) b->PressSkillButton();
        AllRefresh();
    }
    if (s->Formation > 0) {
        if (FM) FM->ShowMenu(s->Formation);
    } else {
        if (DM) DM->ShowMenu();
    }
}

void SkillManager::AllRefresh() {
    // One pass is enough in any order, since Refresh reads the prerequisites' IsUpgrade and
    // changes only the node's own IsActive.
    for (Skill* s : AllSkills)
        if (s) s->Refresh();
}

void SkillManager::SettingIconTypes() {
    if (!ActivatedSkill) return;
    const std::vector<bool>& flags = ActivatedSkill->TypesBoolList;
    for (size_t i = 0; i < flags.size() && i < TypesDescriptionList.size(); ++i)
        if (TypesDescriptionList[i]) TypesDescriptionList[i]->SetActive(flags[i]);
}

void SkillManager::SetDescriptionMenuActive() {
    if (DescriptionMenu) DescriptionMenu->SetActive(true);
}
void SkillManager::EnabledButtonBuy() {
    if (ButtonBuy) ButtonBuy->SetActive(true);
}
void SkillManager::DisabledButtonBuy() {
    if (ButtonBuy) ButtonBuy->SetActive(false);
}
void SkillManager::EnableNoMoney() {
    if (NoMoney) NoMoney->SetActive(true);
}
void SkillManager::DisabledNoMoney() {
    if (NoMoney) NoMoney->SetActive(false);
}

int SkillManager::CurrentPlayer() const { return Player ? *Player : _ownPlayer; }

int SkillManager::Money(int player) const {
    const std::vector<int>& list = PlayerMoneyList ? *PlayerMoneyList : _ownMoney;
    if (player < 0 || player >= static_cast<int>(list.size())) return 0;
    return list[static_cast<size_t>(player)];
}

void SkillManager::AddMoney(int player, int delta) {
    std::vector<int>& list = PlayerMoneyList ? *PlayerMoneyList : _ownMoney;
    if (player < 0) return;
    // Missing entries are created as 0: AddMoney(1, -5) on an empty list leaves {0, -5}. There is
    // no lower limit.
    if (player >= static_cast<int>(list.size())) list.resize(static_cast<size_t>(player) + 1, 0);
    list[static_cast<size_t>(player)] += delta;
}

void SkillManager::RefreshMoney() {
    if (RefreshMoneyText) RefreshMoneyText();
}

void SkillManager::PlayClick(int inx) {
    if (KsilofonPlay) KsilofonPlay(inx);
}

SkillArr* SkillManager::Record(int player) const {
    if (player < 0 || player >= static_cast<int>(ScriptableObjList.size())) return nullptr;
    return ScriptableObjList[static_cast<size_t>(player)];
}

Skill* SkillManager::FindSkill(const std::string& id) const {
    for (Skill* s : AllSkills)
        if (s && s->Id == id) return s;
    return nullptr;
}

bool SkillManager::PressNode(const std::string& id) {
    Skill* s = FindSkill(id);
    if (!s) return false;
    // The button has to sit on the node's own object; without one the result is false, as for an
    // unknown id.
    auto* b = s->gameObject().GetComponent<SkillButton>();
    if (!b) return false;
    b->PressSkillButton();
    return true;
}

}  // namespace tech
