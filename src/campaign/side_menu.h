#pragma once
// The side menu: a panel that slides over the map from its button at the left edge. It holds the
// skill tree and the sound switch; while it is open presses on the map are ignored.
#include "platform/scene.h"

namespace platform {
class Animator;
class GameObject;
class Label;
}  // namespace platform

namespace campaign {

class GameMaster;

class SliderMenuAnimation : public platform::Component {
public:
    platform::GameObject* PanelMenu = nullptr;  // its animator has the flag "ShowSlideMenu"
    GameMaster* GM = nullptr;
    // "Opponents: Normal" or "... Hard": the computer players' difficulty, written at each opening.
    platform::Label* TextDifficulty = nullptr;

    // Opens a closed menu and closes an open one; the selection and the movement lines go.
    void ShowHideMenu();
    bool IsOpen() const;
    // Escape (the back key) closes the open menu, unless a parameter page is open above it.
    void Update(float dt) override;
};

// What the side menu builder made: the panel's area for the skill tree (its content goes below
// `TreeArea`) and the controller.
struct SideMenu {
    SliderMenuAnimation* controller = nullptr;
    platform::GameObject* panel = nullptr;
    platform::GameObject* TreeArea = nullptr;
};

// Builds the side-menu button and the panel under a screen canvas: the sound switch and the
// treasury label (the controller's TextKaznaTree) on the panel, the skill tree in its area.
// Wires SliderMenu and the controller into `gm`.
SideMenu BuildSideMenu(platform::GameObject& canvasRoot, GameMaster& gm);

}  // namespace campaign
