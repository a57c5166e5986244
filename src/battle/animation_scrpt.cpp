/*
 * Relays named moments of the unit clips to the unit's mover and health, and paints a unit's ring
 * and figure in its owner's colour. Awake settles which mover is used, by the warrior index, and
 * OnAnimationEvent then sends each known name to its handler. The release of a shot hides the
 * parts in DisableSpritsList and the end of an attack shows them again, so those handlers depend
 * on the list Awake fills. UnderRing works apart from this, from the battle setup.
 */
#include "battle/animation_scrpt.h"


#include "battle/archer.h"
#include "battle/move_unit.h"
#include "battle/soldier_health.h"
#include "battle/tactic_master.h"
#include "platform/render.h"
#include "tech/unit_figure.h"

namespace battle {

namespace {
// Rig parts shown only while a shot is drawn: hidden at the release, back at the end of the shot.
constexpr std::string_view kDrawnParts[] = {"NockedArrow"};

void CollectDrawnParts(platform::GameObject& o, std::vector<platform::GameObject*>& out) {
    for (platform::GameObject* c : o.Children()) {
        for (std::string_view name : kDrawnParts)
            if (c->name == name) out.push_back(c);
        CollectDrawnParts(*c, out);
    }
}
}  // namespace

void AnimationScrpt::Awake() {
    // A list filled beforehand is kept; the search by name runs only for an empty one.
    if (DisableSpritsList.empty()) CollectDrawnParts(gameObject(), DisableSpritsList);
    if (!soldierHealth) soldierHealth = gameObject().GetComponent<SoldierHealth>();
    if (soldierHealth) _inxWarr = soldierHealth->IndexWarrior;
    if (_inxWarr == 1) {
        if (!moveArcher) moveArcher = gameObject().GetComponent<MoveUnit>();
    } else if (!moveSoldier) {
        moveSoldier = gameObject().GetComponent<MoveSoldier>();
    }
}

void AnimationScrpt::ToAttackAnimationSrpt() {
    if (_inxWarr == 1) {
        // The cast gives null for a missing mover or one of another class. The parts are hidden
        // even when ToAttackRange finds no living target and sends no arrow.
        if (auto* a = dynamic_cast<MoveArcher*>(moveArcher)) a->ToAttackRange();
        SwitchingSprits(false);
        return;
    }
    if (moveSoldier) moveSoldier->ToAttack();
}

void AnimationScrpt::AnimationAttackOnSoldier() {
    if (moveSoldier) moveSoldier->AnimationAttackOnOff(true);
}

void AnimationScrpt::AnimationAttackOffSoldier() {
    if (moveSoldier) moveSoldier->AnimationAttackOnOff(false);
    SwitchingSprits(true);
}

void AnimationScrpt::AnimationAttackOnArcher() {
    if (auto* a = dynamic_cast<MoveArcher*>(moveArcher)) a->AnimationAttackOnOff(true);
}

void AnimationScrpt::AnimationAttackOffArcher() {
    if (auto* a = dynamic_cast<MoveArcher*>(moveArcher)) a->AnimationAttackOnOff(false);
    SwitchingSprits(true);
}

void AnimationScrpt::DieObject() {
    // The check keeps a repeated event from destroying the object twice.
    if (soldierHealth && !soldierHealth->gameObject().IsDestroyed()) scene().Destroy(soldierHealth->gameObject());
}

void AnimationScrpt::SwitchingSprits(bool boolSwitch) {
    for (auto* o : DisableSpritsList)
        if (o) o->SetActive(boolSwitch);
}

void AnimationScrpt::OnAnimationEvent(std::string_view name) {
    if (name == kEventBlow)
        ToAttackAnimationSrpt();
    else if (name == kEventAttackOn)
        AnimationAttackOnSoldier();
    else if (name == kEventAttackOff)
        AnimationAttackOffSoldier();
    else if (name == kEventShootOn)
        AnimationAttackOnArcher();
    else if (name == kEventShootOff)
        AnimationAttackOffArcher();
    else if (name == kEventDie)
        DieObject();
}

void UnderRing::Paint() {
    if (!Setup)
        if (auto* tm = scene().FindObjectOfType<TacticMaster>(true)) Setup = &tm->Setup();
    if (!Setup || !MU) return;
    const int owner = MU->PlayerOwn;
    // An owner without a colour leaves both ring and figure as they are.
    if (!Setup->HasColor(owner)) return;
    if (auto* s = gameObject().GetComponent<platform::Sprite>()) {
        // The ring keeps its own transparency; only the colour comes from the owner.
        const float a = s->color.a;
        s->color = Setup->ColorOf(owner);
        s->color.a = a;
    }
    // The soldier's shield, saddle cloth, cape or tabard in the same colour, larger than the ring.
    if (auto* figure = MU->gameObject().GetComponentInChildren<tech::UnitFigure>()) figure->Paint(Setup->ColorOf(owner));
}

}  // namespace battle
