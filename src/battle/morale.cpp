/*
 * Holds one side's morale and grows it in ticks. BattleStep gathers time and, once a tenth of a
 * second is full, adds the growth that CalculateIncreaseMorale sums up; Refresh then shows the
 * value. AddMorale and MinusMorale change only the number, so the bar and text follow at the next
 * Refresh.
 */
#include "battle/morale.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "battle/tactic_master.h"
#include "platform/ui.h"
#include "tech/number_text.h"

namespace battle {

namespace {
constexpr float kTick = 0.1f;

// Growth is kept per tick and shown per second: 0.05 reads as +0.5.
std::string Growth(float perTick) { return "+" + tech::FixedText(perTick * 10, 1); }
}  // namespace

void Morale::Start() {
    if (!_tm) _tm = scene().FindObjectOfType<TacticMaster>(true);
}

void Morale::SetMorale(float morale, float total, float increase, platform::Color colorBar) {
    if (!_tm) _tm = scene().FindObjectOfType<TacticMaster>(true);
    if (Slider) Slider->SetActive(true);
    // A lord's bonus is wiped here, so this must run before the lord takes the field.
    _bonusIncrease = 0;
    _timer = 0;
    if (ImageBar) ImageBar->color = colorBar;
    if (TextIncrease) TextIncrease->color = colorBar;
    if (TextNow) TextNow->color = colorBar;
    MoraleVal = morale;
    IncreaseVal = increase;
    TotalVal = total;
    if (TextIncrease) TextIncrease->text = Growth(increase);
    if (Slider)
        if (auto* s = Slider->GetComponent<platform::Slider>()) s->maxValue = TotalVal;
    Refresh();
}

void Morale::AddMorale(float diff) { MoraleVal = std::clamp(MoraleVal + diff, 0.0f, TotalVal); }
void Morale::MinusMorale(float diff) { MoraleVal = std::clamp(MoraleVal - diff, 0.0f, TotalVal); }

void Morale::DisableUI() {
    if (Slider) Slider->SetActive(false);
}

float Morale::CalculateIncreaseMorale() {
    _levelArmy.clear();
    if (_tm) _levelArmy = Player == 1 ? _tm->LevelAmountMyArmy : _tm->LevelAmountEnemyArmy;
    int n = 0;
    for (int v : _levelArmy) n += v;
    // Level counts of 3 and 2 with a base of 0.1 and no bonus give 0.05 + 0.1 = 0.15 a tick.
    return 0.01f * static_cast<float>(n) + IncreaseVal + _bonusIncrease;
}

void Morale::BattleStep(float dt) {
    if (_tm && _tm->IsTutorialTactic) return;
    _timer += dt;
    // Summed steps land a hair short of a tenth.
    if (_timer >= kTick - 1e-5f) {
        // The timer restarts from zero and drops any excess, so one call gives at most one tick: a
        // step of 0.25 s still adds growth once.
        _timer = 0;
        const float g = CalculateIncreaseMorale();
        MoraleVal = std::clamp(MoraleVal + g, 0.0f, TotalVal);
        if (TextIncrease) TextIncrease->text = Growth(g);
    }
    Refresh();
}

void Morale::Refresh() {
    if (Slider)
        if (auto* s = Slider->GetComponent<platform::Slider>()) s->value = std::clamp(MoraleVal, s->minValue, s->maxValue);
    if (TextNow) TextNow->text = tech::FixedText(MoraleVal, 0) + "/" + tech::FloatText(TotalVal);
}

}  // namespace battle
