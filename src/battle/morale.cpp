/*
 * Keeps one side's morale and shows it. SetMorale opens a battle with the starting value, ceiling,
 * base growth and colours; BattleStep then adds the growth from CalculateIncreaseMorale once per
 * tick and redraws through Refresh. Launches and other events change the value between ticks
 * through AddMorale and MinusMorale, and a lord's bonus enters the same growth sum.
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

// Growth is kept per tick but shown per second: 0.25 a tick reads as 2.5.
std::string Growth(float perTick) { return "+" + tech::FixedText(perTick * 10, 1); }

// Undoes the sRGB curve, because luminance has to be weighted in linear light.
float Linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float Luminance(platform::Color c) { return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b); }
}  // namespace

float ContrastRatio(platform::Color a, platform::Color b) {
    const float la = Luminance(a), lb = Luminance(b);
    // The 0.05 keeps black from dividing by zero: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

platform::Color ReadableOn(platform::Color side, platform::Color background) {
    // Well over 4.5:1 as computed, so that the small, smoothed glyphs still read at 4.5:1.
    constexpr float kMinRatio = 7.0f;
    platform::Color c = side;
    // Moves 5% closer to white per round and stops at the first tint that passes; a colour that
    // already reads is returned unchanged. Black on kTextBackground ends at 0.85 grey. Round 20 is
    // pure white, the result when no tint reaches the ratio.
    for (int i = 1; i <= 20 && ContrastRatio(c, background) < kMinRatio; ++i) {
        const float t = static_cast<float>(i) / 20;
        c = {side.r + (1 - side.r) * t, side.g + (1 - side.g) * t, side.b + (1 - side.b) * t, side.a};
    }
    return c;
}

void Morale::Start() {
    if (!_tm) _tm = scene().FindObjectOfType<TacticMaster>(true);
}

void Morale::SetMorale(float morale, float total, float increase, platform::Color colorBar) {
    if (!_tm) _tm = scene().FindObjectOfType<TacticMaster>(true);
    if (Slider) Slider->SetActive(true);
    // Clears any lord bonus, so this must run before a lord takes the field.
    _bonusIncrease = 0;
    _timer = 0;
    if (ImageBar) ImageBar->color = colorBar;
    // The texts in the side's colour, lightened where it would not read on the plate.
    const platform::Color text = ReadableOn(colorBar, kTextBackground);
    if (TextIncrease) TextIncrease->color = text;
    if (TextNow) TextNow->color = text;
    MoraleVal = morale;
    IncreaseVal = increase;
    TotalVal = total;
    if (TextIncrease) TextIncrease->text = Growth(increase);
    if (Slider)
        if (auto* s = Slider->GetComponent<platform::Slider>()) s->maxValue = TotalVal;
    // Comes after the bar's maximum is set, since Refresh clamps the bar to it.
    Refresh();
}

void Morale::AddMorale(float diff) { MoraleVal = std::clamp(MoraleVal + diff, 0.0f, TotalVal); }
// A price above the morale held leaves 0, not a debt: 30 minus 50 gives 0.
void Morale::MinusMorale(float diff) { MoraleVal = std::clamp(MoraleVal - diff, 0.0f, TotalVal); }

void Morale::DisableUI() {
    if (Slider) Slider->SetActive(false);
}

float Morale::CalculateIncreaseMorale() {
    _levelArmy.clear();
    if (_tm) _levelArmy = Player == 1 ? _tm->Counts().LevelAmountMyArmy : _tm->Counts().LevelAmountEnemyArmy;
    int n = 0;
    for (int v : _levelArmy) n += v;
    // Growth per tick: 5 soldiers, a base of 0.1 and a lord's 0.05 give 0.05 + 0.1 + 0.05 = 0.2.
    return 0.01f * static_cast<float>(n) + IncreaseVal + _bonusIncrease;
}

void Morale::BattleStep(float dt) {
    if (_tm && _tm->IsTutorialTactic) return;
    _timer += dt;
    // Summed steps land a hair short of a tenth.
    if (_timer >= kTick - 1e-5f) {
        // Time beyond the tenth is dropped, and one call gives at most one tick however long dt
        // is.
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
