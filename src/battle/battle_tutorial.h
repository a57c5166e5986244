#pragma once
// The battle tutorial: a panel over the field in the player's first fought battle of a campaign
// (the human tech record's battle count, kept in the save, is still 0). It explains how to choose
// a soldier in a box, send him with a row's arrow, what morale pays for and what the territory bar
// means. While it is shown the controller's IsTutorialTactic holds the battle (no deployment, no
// morale growth, no enemy soldier). "Fight!" (button TacticTutorialClose) or Escape closes it.
#include "platform/scene.h"

namespace platform {
class Image;
}  // namespace platform

namespace battle {

class TacticMaster;

class BattleTutorial : public platform::Component {
public:
    TacticMaster* _tm = nullptr;
    platform::Image* ArrowIcon = nullptr;  // the row arrow in the explanation, in the player's colour

    // While shown: Escape closes it; the arrow picture takes the player's colour.
    void Update(float dt) override;
    void Close();
};

// Builds the panel (hidden) on the controller's battle canvas and sets TacticMaster::Tutorial.
BattleTutorial& BuildBattleTutorial(TacticMaster& tm);

}  // namespace battle
