#pragma once
// The battle's bars: the territory bar, which ends the battle when one side has pushed twelve
// more soldiers across the field than the other, and the tint of the enemy's side of the field.
#include <vector>

#include "platform/scene.h"
#include "platform/types.h"

namespace platform {
class Image;
class Label;
class Slider;
class Sprite;
}  // namespace platform

namespace battle {

class TacticMaster;

class SliderDisposition : public platform::Component {
public:
    static constexpr int kMin = 0, kMax = 24, kStart = 12;

    platform::Slider* MySlider = nullptr;  // runs from 0 to 24
    platform::Image* Image1 = nullptr;     // fill, the human colour
    platform::Image* Image2 = nullptr;     // background, the enemy colour
    platform::Label* TextCasusEndBattle = nullptr;
    TacticMaster* _tm = nullptr;

    void Start() override;
    void OnStartSlider(platform::Color col1, platform::Color col2);
    // A unit left the field over an edge: +1 for a human unit, -1 for an enemy unit.
    void MakeVal(int val);
    int Value() const;
};

class LeftSideColor : public platform::Component {
public:
    platform::Sprite* Background = nullptr;
    std::vector<platform::Sprite*> ListSpriteColor;

    void SetColorAllSide(platform::Color col);
};

}  // namespace battle
