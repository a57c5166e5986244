/*
 * Fills the unit and formation panels that show what a purchase changed. Opening a menu hides the
 * side-menu objects, then the panels read SkillManager::ActivatedSkill, so a node must be selected
 * first. A unit panel adds the tech record's bonuses to its own base values to get the totals, and
 * takes the selected node's values for the changes beside them. A formation page shows the node's
 * values alone. Closing a menu shows the side-menu objects again.
 */
#include "tech/param_panels.h"

#include <cmath>

#include "platform/ui.h"
#include "tech/number_text.h"
#include "tech/skill.h"

namespace tech {
namespace {

// Positions in the panel's line order: attack, attack speed, attack per second, range, defence,
// speed, health. Skill::GetParamToInterior returns its values in the same order, so the two must
// change together.
constexpr int kLineCount = 7;
constexpr int kRangeLine = 3;
constexpr int kPerSecondLine = 2;
const platform::Color kGain = kGainColor;
const platform::Color kLoss = kLossColor;

// Returns null when the line, its child or the child's label is absent, so callers test the result
// before writing.
platform::Label* LineLabel(platform::GameObject* line, const char* child) {
    if (!line) return nullptr;
    platform::GameObject* o = line->Find(child);
    return o ? o->GetComponent<platform::Label>() : nullptr;
}

// Hides the side-menu objects while a parameter menu is open, and shows them again.
template <class Menu>
void ShowSideMenu(Menu& m, bool shown) {
    if (m.FlagMenu) m.FlagMenu->SetActive(shown);
    if (m.EndTurn) m.EndTurn->SetActive(shown);
    if (m.SoundOnOff) m.SoundOnOff->SetActive(shown);
    for (platform::GameObject* o : m.SliderMenuObcts)
        if (o) o->SetActive(shown);
    if (m.SliderMenuImage) m.SliderMenuImage->enabled = shown;
}

// A template, because both menus declare the same side-menu fields without a common base for them.
// If the parts are replaced while the menu is open, the new objects are not hidden until the next
// ShowMenu.
template <class Menu>
void SetParts(Menu& m, const SideMenuParts& p) {
    m.FlagMenu = p.FlagMenu;
    m.SliderMenuObcts = p.SliderMenuObcts;
    m.SliderMenuImage = p.SliderMenuImage;
    m.EndTurn = p.EndTurn;
    m.SoundOnOff = p.SoundOnOff;
}

}  // namespace

// ---------------------------------------------------------------- WarriorParam

void WarriorParam::OnShown() {
    if (!_sm) _sm = scene().FindObjectOfType<SkillManager>(true);
    _parametrPlus.clear();
    _typePlus.clear();
    Skill* n = _sm ? _sm->ActivatedSkill : nullptr;
    if (n) _typePlus = n->GetTypeWarriorToInterior();
    // The totals come first, because FillTextGreenLine multiplies the first two of them for the
    // per-second line.
    SetParamFromScriprableObj();
    // Without a selected node _typePlus is empty, so covered is false and n is not read below.
    bool covered = IndexWarrior >= 0 && IndexWarrior < static_cast<int>(_typePlus.size()) &&
                   _typePlus[static_cast<size_t>(IndexWarrior)];
    if (covered) {
        _parametrPlus = n->GetParamToInterior();
        FillTextGreenLine();
        if (PlusFX) PlusFX->SetActive(true);
    } else {
        FillTextGreenLineClear();
        if (PlusFX) PlusFX->SetActive(false);
    }
}

void WarriorParam::SetParamFromScriprableObj() {
    SkillArr* r = _sm ? _sm->Record(1) : nullptr;
    auto g = [&](int slot) { return r ? r->Bonus(IndexWarrior, slot) : 0.0f; };
    // Attack per second is computed from the raised values: base 10 and 0.5 with bonuses 2 and
    // 0.25 give 12 * 0.75 = 9, shown as "9.00". A missing record counts as zero bonuses.
    float attack = Attack + g(kAttack);
    float speedAttack = SpeedAttack + g(kSpeedAttack);
    _parametrFromScriptable = {attack,
                               speedAttack,
                               attack * speedAttack,
                               RangeAttack + g(kRangeAttack),
                               Defence + g(kDefence),
                               SpeedRun + g(kSpeed),
                               Health + g(kHealth)};
    if (TextCost && r && IndexWarrior >= 0 && IndexWarrior < static_cast<int>(r->CostWarrior.size()))
        TextCost->text = std::to_string(r->CostWarrior[static_cast<size_t>(IndexWarrior)]);
    for (int i = 0; i < kLineCount && i < static_cast<int>(LineTextList.size()); ++i) {
        if (platform::Label* value = LineLabel(LineTextList[static_cast<size_t>(i)], "TextValue"))
            value->text = FixedText(_parametrFromScriptable[static_cast<size_t>(i)], 2);
        // Only unit type 1, the one a node flags as Arc, shows its range line.
        if (i == kRangeLine && LineTextList[static_cast<size_t>(i)])
            LineTextList[static_cast<size_t>(i)]->SetActive(IndexWarrior == 1);
    }
}

void WarriorParam::FillTextGreenLine() {
    for (int i = 0; i < kLineCount && i < static_cast<int>(LineTextList.size()); ++i) {
        platform::Label* plus = LineLabel(LineTextList[static_cast<size_t>(i)], "TextPlus");
        float gain = i < static_cast<int>(_parametrPlus.size()) ? _parametrPlus[static_cast<size_t>(i)] : 0.0f;
        if (i == kPerSecondLine) gain = 0;  // the node has no attack-per-second value
        if (plus) {
            // Clearing the label removes the text an earlier node left there.
            if (gain == 0) {
                plus->text.clear();
            } else if (gain > 0) {
                plus->text = "+" + FixedText(gain, 2);
                plus->color = kGain;
            } else {
                plus->text = "-" + FixedText(std::fabs(gain), 2);
                plus->color = kLoss;
            }
        }
        // The change is a difference of totals, not the product of the two gains: from 10 * 1 to
        // 12 * 1.25 it is 5, while the gains 2 and 0.25 multiply to 0.5. That product only decides
        // whether text is written, so both gains must be nonzero.
        if (i == kPerSecondLine) {
            float perSec = _parametrFromScriptable.size() > 1 ? _parametrFromScriptable[0] * _parametrFromScriptable[1] : 0;
            float a = _parametrPlus.size() > 1 ? _parametrPlus[0] : 0, s = _parametrPlus.size() > 1 ? _parametrPlus[1] : 0;
            if (plus && a * s != 0) {
                float d = perSec - OldPerSec;
                plus->text = (d < 0 ? "-" : "+") + FixedText(std::fabs(d), 2);
            }
            OldPerSec = perSec;
        }
    }
}

void WarriorParam::FillTextGreenLineClear() {
    for (platform::GameObject* line : LineTextList)
        if (platform::Label* plus = LineLabel(line, "TextPlus")) plus->text.clear();
}

// ---------------------------------------------------------------- FormationParam

void FormationParam::SetParam() {
    if (!_sm) _sm = scene().FindObjectOfType<SkillManager>(true);
    Skill* n = _sm ? _sm->ActivatedSkill : nullptr;
    if (!n) return;
    const float values[4] = {n->Attack, n->SpeedAttack, n->Defence, n->Speed};
    for (size_t i = 0; i < TextParamVal.size() && i < 4; ++i)
        if (TextParamVal[i]) TextParamVal[i]->text = "+" + FixedText(values[i], 1);
    if (TitleText) TitleText->text = n->SkillName;
}

// ---------------------------------------------------------------- DetailMenu

void DetailMenu::ShowMenu() {
    if (Menu) Menu->SetActive(true);
    ShowSideMenu(*this, false);
    // The panels lie inside Menu, so it has to be active before ActiveInHierarchy can hold for
    // them.
    for (WarriorParam* p : Panels)
        if (p && p->gameObject().ActiveInHierarchy()) p->OnShown();
}

void DetailMenu::HideMenu() {
    if (Menu) Menu->SetActive(false);
    ShowSideMenu(*this, true);
}

bool DetailMenu::IsOpen() const { return Menu && Menu->ActiveInHierarchy(); }

void DetailMenu::SetSideMenuParts(const SideMenuParts& parts) { SetParts(*this, parts); }

// ---------------------------------------------------------------- FormationMenu

void FormationMenu::ShowMenu(int inx) {
    if (Menu) Menu->SetActive(true);
    ShowSideMenu(*this, false);
    for (platform::GameObject* page : FormationMenuList)
        if (page) page->SetActive(false);
    // Levels count from 1: level 2 opens FormationMenuList[1]. Level 0 or one past the list leaves
    // the menu open with its pages hidden.
    if (inx < 1 || inx > static_cast<int>(FormationMenuList.size())) return;
    platform::GameObject* page = FormationMenuList[static_cast<size_t>(inx - 1)];
    if (!page) return;
    page->SetActive(true);
    if (auto* param = page->GetComponentInChildren<FormationParam>()) param->SetParam();
}

void FormationMenu::HideMenu() {
    if (Menu) Menu->SetActive(false);
    ShowSideMenu(*this, true);
}

bool FormationMenu::IsOpen() const { return Menu && Menu->ActiveInHierarchy(); }

void FormationMenu::SetSideMenuParts(const SideMenuParts& parts) { SetParts(*this, parts); }

}  // namespace tech
