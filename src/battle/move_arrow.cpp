/*
 * Turns a press on a row's arrow into a soldier at that row's entrance. FixedUpdate runs the
 * arrow's clock once per unit of battle speed, and each step counts down the pause and looks along
 * a ray for units in the way. Press reads the two resulting flags, _isPause and _isCollider,
 * together with the chosen box, before CreateSoldier places the unit and takes its price.
 */
#include "battle/move_arrow.h"

#include "battle/deploy_box.h"
#include "battle/morale.h"
#include "battle/move_unit.h"
#include "battle/soldier_health.h"
#include "battle/tactic_master.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace battle {

void Arrow::Find() {
    if (!_tm) _tm = scene().FindObjectOfType<TacticMaster>(true);
}

void Arrow::Start() { Find(); }

void Arrow::FixedUpdate(float dt) {
    Find();
    const int speed = _tm ? _tm->BattleSpeed : 1;
    // At speed 2 the 0.36 s pause is over after 0.18 s of update time.
    for (int i = 0; i < speed; ++i) Step(dt);
    // Paused: the entrance is still watched.
    if (speed == 0) RaycastCheck();
}

void Arrow::Step(float dt) {
    if (_isPause) {
        _timerAfter += dt;
        if (_timerAfter >= kPauseSeconds) _isPause = false;
    }
    RaycastCheck();
}

void Arrow::RaycastCheck() {
    const platform::Vec2 origin = (PointRayTransform ? PointRayTransform : &gameObject())->Position().xy();
    const auto hits = engine().Physics().RaycastAll(origin, {-1, 0}, kRayLength);
    // A single collider on the ray does not block the entrance; the second one does.
    _isCollider = hits.size() >= 2;
    if (SpriteRnder) SpriteRnder->gameObject().SetActive(!_isCollider);
}

bool Arrow::IsShown() const { return SpriteRnder ? SpriteRnder->gameObject().ActiveSelf() : !_isCollider; }

void Arrow::OnPointerDown() { Press(); }

void Arrow::Press() {
    Find();
    if (!_tm) return;
    // Every press shows on the arrow; after a launch the arrow hides at once, and the pulse plays
    // when it comes back with the entrance free.
    if (Animator) Animator->SetTrigger("ClickTrigg");
    BoxSettingTactic* box = _tm->CurrentBoxSettingTactic;
    // A launch needs a chosen box with something left in it and not glassed over, a running
    // battle, no pause and a free entrance.
    if (!box || box->Value <= 0 || box->IsGlass || _tm->IsEndBattle || _isPause || _isCollider) return;
    CreateSoldier(box->Index);
    _timerAfter = 0;
    _isPause = true;
}

void Arrow::CreateSoldier(int inxWarrior) {
    Find();
    if (!_tm || _tm->IsTutorialTactic) return;
    // An index outside the prefab list or an empty slot creates nothing and costs nothing.
    if (inxWarrior < 0 || inxWarrior >= static_cast<int>(_tm->Parts().PrefabsWarriorList.size()) ||
        !_tm->Parts().PrefabsWarriorList[inxWarrior])
        return;
    const platform::Vec3 p = gameObject().Position();
    platform::GameObject& unit =
        scene().Instantiate(_tm->Parts().PrefabsWarriorList[inxWarrior], {p.x + 1, p.y - 0.5f, p.z}, _tm->Parts().BattleField);
    // The row must be known before the unit's battle start, which looks for formation partners by
    // it; the ray for units ahead uses it too.
    if (auto* health = unit.GetComponent<SoldierHealth>()) health->LevelInx = Inx;
    const auto* mover = unit.GetComponent<MoveUnit>();
    _tm->AddSoldier(Inx, mover ? mover->PlayerOwn : 1, inxWarrior, &unit);
    // The price is taken last, so only a unit that was really placed is paid for.
    if (_tm->Parts().MyMoraleScrpt && _tm->CurrentBoxSettingTactic)
        _tm->Parts().MyMoraleScrpt->MinusMorale(_tm->CurrentBoxSettingTactic->MoraleCost);
}

void Arrow::SetColor(platform::Color color) {
    if (SpriteRnder) {
        // The caller's alpha is ignored; the arrow keeps its own translucency.
        color.a = kArrowAlpha;
        SpriteRnder->color = color;
    }
    if (Animator) Animator->SetTrigger("ClickTrigg");
}

void Arrow::PauseAfterBuy() {
    // Restarts the full pause even if one is already running.
    _timerAfter = 0;
    _isPause = true;
}

}  // namespace battle
