#pragma once
// The battlefield in the campaign scene: the controller, both sides' morale with their bars and
// texts, the field with its backdrop and side markers, the unit templates, the battle's screen
// canvas (enemy reserve count, the cause of the end, the speed button, the tutorial panel).
// Hidden until a battle opens. The deployment boxes, territory bar and row arrows are added to
// the field and the canvas by the deployment interface.
#include <array>

#include "battle/battle_data.h"
#include "battle/battle_setup.h"
#include "platform/scene.h"
#include "tech/tech_data.h"

namespace platform { class Camera; }
namespace audio { class SoundKartateka; }
namespace tech { struct RigManifest; }

namespace battle {

class TacticMaster;

struct FieldParts {
    const FieldData* field = nullptr;
    const std::array<tech::UnitBase, kTypeCount>* units = nullptr;
    const tech::RigManifest* rigs = nullptr;  // null: units without figures
    BattleSetup setup;  // what the battle reads from the campaign (empty: a field of its own)
    platform::Camera* camera = nullptr;
    audio::SoundKartateka* sound = nullptr;  // the battle's sound library (none: silent)
};

TacticMaster& BuildBattleField(platform::Scene& scene, const FieldParts& parts);

// Speed button text: "1x", "2x", "3x", and "Paused" while paused. A press steps to the next
// speed; while paused it resumes at the chosen one.
class BattleSpeedButton : public platform::Component {
public:
    TacticMaster* _tm = nullptr;
    platform::Component* Text = nullptr;  // the button's label
    void Press();
    void Update(float dt) override;
};

// Pause button beside it: "Pause" while the battle runs, "Resume" while it is paused (Enter does
// the same).
class BattlePauseButton : public platform::Component {
public:
    TacticMaster* _tm = nullptr;
    platform::Component* Text = nullptr;
    void Press();
    void Update(float dt) override;
};

}  // namespace battle
