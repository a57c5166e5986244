#pragma once
// The move-order arrow at the player's end of a row: a press sends one soldier of the type chosen
// in the deployment boxes into the row, for that box's morale price. After a launch it ignores
// presses for 0.36 s, and it hides and refuses presses while something stands at the row's
// entrance.
#include "platform/scene.h"
#include "platform/types.h"

namespace platform {
class Animator;
class Sprite;
}  // namespace platform

namespace battle {

class TacticMaster;

class Arrow : public platform::Component {
public:
    static constexpr float kPauseSeconds = 0.36f;
    static constexpr float kRayLength = 2.35f;
    static constexpr float kArrowAlpha = 0.69f;

    int Inx = 0;
    platform::Sprite* SpriteRnder = nullptr;
    platform::Animator* Animator = nullptr;
    platform::GameObject* PointRayTransform = nullptr;
    bool _isPause = false;
    bool _isCollider = false;
    TacticMaster* _tm = nullptr;
    float _timerAfter = 0;

    void Start() override;
    // Battle time: the pause runs with the battle's speed and stops while it is paused.
    void FixedUpdate(float dt) override;
    void OnPointerDown() override;

    // One step of the arrow's own clock.
    void Step(float dt);
    void RaycastCheck();
    void CreateSoldier(int inxWarrior);
    void SetColor(platform::Color color);
    void PauseAfterBuy();
    // A press, as the pointer gives it.
    void Press();
    bool IsShown() const;

private:
    void Find();
};

}  // namespace battle
