#pragma once
// The deployment interface of the battle: four deployment boxes along the bottom edge of the
// battle canvas, the territory bar under the top edge, the enemy side's tint and a move-order
// arrow at the player's end of every row of the field. Built once with the field; `DeployLayout`
// places the world pieces for the screen's width factor when the battle controller has read the
// screen, and again at every battle opening.
#include <vector>

#include "platform/scene.h"

namespace campaign { class GameMaster; }

namespace battle {

class Arrow;
class BoxSettingTactic;
class TacticMaster;

// Authored x (16:9) of the row arrows; the soldier appears one unit to the right of its arrow.
inline constexpr float kArrowX = 11.6f;
// Authored x of the enemy side's tint (its right edge) and of the entry pennants.
inline constexpr float kTintRight = -7.0f;
inline constexpr float kPennantX = -13.4f;

class DeployLayout : public platform::Component {
public:
    TacticMaster* _tm = nullptr;
    std::vector<Arrow*> Arrows;
    platform::GameObject* Tint = nullptr;
    std::vector<platform::GameObject*> Pennants;

    DeployLayout() { startOrder = -40; }  // after the controller has read the screen
    void Start() override;
    // Places the arrows, the tint and the pennants for the controller's width factor.
    void Place();
};

// Builds the interface on the controller's field and canvas and wires it into the controller:
// ListBox, Slider, LeftColor.
DeployLayout& BuildDeploymentInterface(platform::Scene& scene, TacticMaster& tm, campaign::GameMaster* gm);

// The boxes of the controller in screen order.
std::vector<BoxSettingTactic*> BoxesOf(const TacticMaster& tm);

}  // namespace battle
