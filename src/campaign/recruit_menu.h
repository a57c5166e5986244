#pragma once
// The recruitment menu of the map: a strip of recruit buttons (one per unit type, each with its
// price) and the lord button, sliding in from the bottom edge when an own army or province is
// selected. Also the slide that moves interface panels with their animator's states.
#include <map>
#include <string>

#include "platform/animation.h"
#include "platform/scene.h"
#include "platform/types.h"

namespace platform {
class GameObject;
class UIElement;
}  // namespace platform

namespace tech { struct RigManifest; }

namespace campaign {

class GameMaster;

// Moves a user-interface element with its object's animator: a state may carry offset curves
// (reference pixels over the time spent in the state) added to the element's resting position.
class UISlide : public platform::Component {
public:
    struct Track {
        platform::Curve x, y;
    };
    std::map<std::string, Track> tracks;  // by animator state
    platform::Animator* animator = nullptr;    // the object's own when left empty
    platform::UIElement* element = nullptr;    // the object's rect transform when left empty

    void Awake() override;
    void Update(float dt) override;
    // The offset applied now.
    platform::Vec2 Offset() const { return offset_; }

private:
    platform::Vec2 rest_{};
    platform::Vec2 offset_{};
    bool rested_ = false;
};

// Unit names on the recruit buttons, by unit type code.
inline constexpr const char* kRecruitButtonNames[4] = {"RecruitInfantry", "RecruitArchers", "RecruitCavalry",
                                                       "RecruitLord"};

// Builds the menu under a screen canvas and wires it into the controller: MenuRecruit,
// MenuRecruitAnimator, Buttons (the lord button is the entry of code 3), the lord button's
// controller, and the purchase effects' looks. With `rigs`, every button shows its unit's figure,
// dressed after the human player's studied equipment.
void BuildRecruitMenu(platform::GameObject& canvasRoot, GameMaster& gm, const tech::RigManifest* rigs = nullptr);

}  // namespace campaign
