#include "lords/perks_menu.h"

#include <fmt/format.h>

#include "lords/lord_global.h"
#include "lords/lord_master.h"
#include "platform/ui.h"

namespace lords {

void Perk::SetPerk(int inx, const std::string& title, float modif) {
    Title = title;
    Index = inx;
    ModifVal = modif;
    if (TitleText) TitleText->text = title;
    if (Picture && LM && inx >= 0 && inx < static_cast<int>(LM->SpriteLordPerk.size()))
        Picture->sprite = LM->SpriteLordPerk[inx];
}

void PerksMenu::UpdateLevelAndMax(int level, float maxVal) {
    if (Slider) Slider->maxValue = maxVal;
    if (LevelText) LevelText->text = "Level " + std::to_string(level);
}

void PerksMenu::UpdateScore(float scoreText, float scoreSlider) {
    if (Slider) Slider->value = scoreSlider;
    if (ScoreText) ScoreText->text = fmt::format("{:.1f}", scoreText);
}

void PerksMenu::ReturningHandling(int reta, float remaind) {
    if (reta <= 0 || !LG) return;
    UpdateLevelAndMax(LG->ExpirenceLvl, LG->ExpirenceMax);
    LG->CheckExpaMyLord(remaind);
}

void PerksMenu::ShowPerks(int posInList, int inxSkill, const std::string& descr, float modifVal) {
    _isPerkActive = true;
    if (posInList < 0 || posInList >= static_cast<int>(PerkList.size()) || !PerkList[posInList]) return;
    Perk* perk = PerkList[posInList];
    perk->gameObject().SetActive(true);
    perk->SetPerk(inxSkill, descr, modifVal);
}

}  // namespace lords
