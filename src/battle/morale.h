#pragma once
// Morale, the currency of deployment: one component per side. It grows every tenth of a second,
// faster with more of the side's soldiers on the field and while its lord stands there, and it
// drives its bar, its current-value text and its growth text. The battle controller steps it.
#include <vector>

#include "platform/scene.h"
#include "platform/types.h"

namespace platform {
class Image;
class Label;
}  // namespace platform

namespace battle {

class TacticMaster;

// WCAG contrast ratio of two opaque colours (1 to 21).
float ContrastRatio(platform::Color a, platform::Color b);
// `side` mixed toward white just enough to read on `background` at 7:1 or better (a dark side
// colour on the dark morale plate becomes a light tint of itself).
platform::Color ReadableOn(platform::Color side, platform::Color background);

class Morale : public platform::Component {
public:
    // What the value and growth texts stand on at the most: the plate under the bar over a white sky.
    static constexpr platform::Color kTextBackground{0.265f, 0.234f, 0.210f, 1};
    int Player = 1;  // 1 the human side, any other value the enemy side
    float MoraleVal = 0;
    float IncreaseVal = 0;
    float TotalVal = 120;
    platform::Label* TextNow = nullptr;
    platform::Label* TextIncrease = nullptr;
    platform::GameObject* Slider = nullptr;  // carries the bar's platform::Slider
    platform::Image* ImageBar = nullptr;
    TacticMaster* _tm = nullptr;
    float _timer = 0;
    float _bonusIncrease = 0;
    std::vector<int> _levelArmy;

    void Start() override;

    void SetMorale(float morale, float total, float increase, platform::Color colorBar);
    void AddMorale(float diff);
    void MinusMorale(float diff);
    void AddIncreaseMorale(float diff) { _bonusIncrease = diff; }
    float GetMorale() const { return MoraleVal; }
    void DisableUI();
    float CalculateIncreaseMorale();
    // One battle step: the tick every 0.1 s and the refresh of the bar and texts. Nothing while
    // the battle tutorial is on screen.
    void BattleStep(float dt);

private:
    void Refresh();
};

}  // namespace battle
