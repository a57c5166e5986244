#pragma once
// "Next army": a button on the map (and the Tab key) that selects the next own army still holding
// its move this turn and centres the camera on it. With none left the button is greyed and says so.
#include <vector>

#include "platform/scene.h"

namespace platform {
class Button;
class Image;
}  // namespace platform

namespace campaign {

class Army;
class GameMaster;

// The armies of the player whose turn it is that can still move (not spent, not marching, not
// gone), in creation order: the order the button walks them in.
std::vector<Army*> ArmiesThatCanMove(const GameMaster& gm);

class NextArmy : public platform::Component {
public:
    GameMaster* GM = nullptr;
    platform::Button* Button = nullptr;
    platform::Image* Look = nullptr;
    platform::GameObject* AllMoved = nullptr;  // "All armies have moved", shown when none is left

    // Tab selects; the button's look follows what is left to move.
    void Update(float dt) override;
    // Selects the army after the current selection (in the order above, wrapping round) as a press
    // on it would, and centres the camera on it within its limits. Null when none can move.
    Army* SelectNext();
    bool AnyLeft() const;

private:
    void Refresh();
};

// The button left of the end-turn control; hidden with it while the computer players move.
NextArmy& BuildNextArmyButton(platform::GameObject& canvas, GameMaster& gm);

}  // namespace campaign
