/*
 * Moves the territory bar and ends the battle when it reaches either end, and tints one side of
 * the field with translucent colour. OnStartSlider puts the bar in the middle and MakeVal then
 * shifts it; the score lives in the slider's value itself. An end reached while the battle still
 * runs is passed on to TacticMaster.
 */
#include "battle/battle_bars.h"

#include <algorithm>
#include <cmath>

#include "battle/tactic_master.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace battle {

namespace {
constexpr float kBackgroundAlpha = 0.39f;
constexpr float kSpriteAlpha = 0.57f;
platform::Color WithAlpha(platform::Color c, float a) {
    c.a = a;
    return c;
}
}  // namespace

void SliderDisposition::Start() {
    if (!_tm) _tm = scene().FindObjectOfType<TacticMaster>(true);
}

// Rounded to the nearest whole number, so MakeVal can compare with kMin and kMax exactly; without
// a slider the bar counts as standing at 12.
int SliderDisposition::Value() const { return MySlider ? static_cast<int>(std::lround(MySlider->value)) : kStart; }

void SliderDisposition::OnStartSlider(platform::Color col1, platform::Color col2) {
    if (MySlider) {
        MySlider->minValue = kMin;
        MySlider->maxValue = kMax;
        MySlider->value = kStart;
        MySlider->fillColor = col1;
        MySlider->trackColor = col2;
    }
    if (Image1) Image1->color = col1;
    if (Image2) Image2->color = col2;
}

void SliderDisposition::MakeVal(int val) {
    if (!MySlider) return;
    // Clamped so that a step past an end stays on it: at 23, a val of 3 gives 24, which the
    // equality test below still catches.
    MySlider->value = std::clamp(MySlider->value + static_cast<float>(val), static_cast<float>(kMin),
                                 static_cast<float>(kMax));
    if (!_tm) _tm = scene().FindObjectOfType<TacticMaster>(true);
    const int v = Value();
    // After the end the bar still moves, but the cause of the end stays what it was.
    if (_tm && _tm->IsEndBattle) return;
    if (v == kMax) {
        if (TextCasusEndBattle) TextCasusEndBattle->text = "Victory - territory capture";
        if (_tm) _tm->EndBattle(2);
    } else if (v == kMin) {
        if (TextCasusEndBattle) TextCasusEndBattle->text = "Defeat - territory capture";
        if (_tm) _tm->EndBattle(1);
    }
}

void LeftSideColor::SetColorAllSide(platform::Color col) {
    if (Background) Background->color = WithAlpha(col, kBackgroundAlpha);
    for (auto* s : ListSpriteColor)
        if (s) s->color = WithAlpha(col, kSpriteAlpha);
}

}  // namespace battle
