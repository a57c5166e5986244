#pragma once
// The deployment interface of the battle: four deployment boxes along the bottom edge of the
// battle canvas, the territory bar under the top edge, the enemy side's tint and a move-order
// arrow at the player's end of every row of the field. Built once with the field; `DeployLayout`
// places the world pieces for the screen's width factor when the battle controller has read the
// screen, and again at every battle opening.
#include <vector>

#include "platform/scene.h"
#include "platform/types.h"

namespace campaign { class Army; }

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
    // The digit keys 1 to 4 choose a box while a battle is fought.
    void Update(float dt) override;
    // Places the arrows, the tint and the pennants for the controller's width factor.
    void Place();
};

// Builds the interface on the controller's field and canvas and wires it into the controller:
// ListBox, Slider, LeftColor.
DeployLayout& BuildDeploymentInterface(platform::Scene& scene, TacticMaster& tm);

// The controller's part of the boxes at a battle's set-up: the human army's types from the left in
// ascending type code, each box with its count and morale price; boxes without a type hidden.
void FillDeploymentBoxes(TacticMaster& tm, const campaign::Army* army);
// At a fought battle's opening, with the human colour `mine` and the enemy's `enemy`: the
// territory bar restarts, the enemy side is tinted, the arrows take the human colour and are
// placed for the screen, and the first box is selected.
void OpenDeployment(TacticMaster& tm, platform::Color mine, platform::Color enemy);
// The human lord's box at set-up: health and experience bars shown, full health, the forecast.
void SetUpLordBox(TacticMaster& tm);

// The boxes of the controller in screen order.
std::vector<BoxSettingTactic*> BoxesOf(const TacticMaster& tm);

}  // namespace battle
