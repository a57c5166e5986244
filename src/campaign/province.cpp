/*
 * Turns presses on a map region into selections and marches, and keeps its colour in step with its
 * owner. A press first serves the selected army, by an exchange or a march, and then may select
 * the region itself. Computer players take the shorter route through AIStartMove. Both routes rely
 * on the controller found in Awake, which holds the current army and province. AddArmy is where an
 * arriving army changes the owner.
 */
#include "campaign/province.h"

#include <algorithm>
#include <string>

#include "audio/common_and_global.h"
#include "campaign/army.h"
#include "campaign/game_master.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace campaign {

namespace {
// Path of the income label below the province's label panel.
constexpr const char* kMoneyLabelPath = "FollowingCanvas/Canvas/ArmyPanel/InfPanel/TextMoney";
// Offset of the income label panel from the centre.
constexpr float kMoneyPanelDx = -0.12f, kMoneyPanelDy = -0.37f;
}  // namespace

void Province::Awake() {
    _gm = scene().FindObjectOfType<GameMaster>(true);
    _rend = gameObject().GetComponent<platform::Sprite>();
    // Kept before any highlight can raise the order, because Reset puts this value back.
    if (_rend) _normalOrder = _rend->order;
    // Needs both the controller and the sprite, so it comes after the two lookups.
    SetColor();
    shader1 = platform::Look::Normal;
    shader2 = platform::Look::Outline;
}

void Province::Start() {
    Center = gameObject().Find("CentreProvince");
    _commonAndGlobal = scene().FindObjectOfType<audio::CommonAndGlobal>(true);
    if (CanvasMoney && Center) {
        const platform::Vec3 c = Center->Position();
        CanvasMoney->SetPosition({c.x + kMoneyPanelDx, c.y + kMoneyPanelDy, c.z});
        if (auto* label = CanvasMoney->Find(kMoneyLabelPath))
            if (auto* text = label->GetComponent<platform::Label>()) text->text = std::to_string(MoneyIncome);
    }
}

// Searches for the centre itself while Start has not yet cached it, and falls back to the object's
// own position when there is no such child.
platform::Vec3 Province::CenterPosition() const {
    if (Center) return Center->Position();
    if (auto* c = gameObject().Find("CentreProvince")) return c->Position();
    return gameObject().Position();
}

void Province::SetColor() {
    if (!_rend || !_gm) return;
    // An owner outside the palette leaves the colour as it was; with six colours, owners 0 to 5
    // are accepted.
    if (PlayerOwn >= 0 && PlayerOwn < static_cast<int>(_gm->PlayerColor.size()))
        _rend->color = _gm->PlayerColor[PlayerOwn];
}

// One finger over the interface is enough to block the map, even if the pointer itself is
// elsewhere.
bool Province::CheckTachUI() const {
    auto ui = engine().UI();
    for (const auto& t : engine().Input().Touches())
        if (ui.IsOverUI(t.position)) return true;
    return false;
}

bool Province::IsPointerOverUIObject() const {
    return engine().UI().IsOverUI(engine().Input().PointerPosition());
}

void Province::OnPointerEnter() {
    if (!_gm || _gm->IsSliderOpen) return;
    if (IsPointerOverUIObject() || CheckTachUI()) return;
    if (_rend) _rend->color = HiglightedColor;
}

void Province::OnPointerExit() { SetColor(); }

bool Province::IsNeighbour(const Province* other) const {
    return other && std::find(Neighbours.begin(), Neighbours.end(), other) != Neighbours.end();
}

// An army that is not adjacent or has spent its move gets no order, but it is still deselected.
// Unless an exchange opened, the same press then goes on to the province, so marching into an own
// empty province can also select it.
void Province::OnPointerDown() {
    if (!_gm || _gm->IsGameOver || _gm->IsSliderOpen) return;
    if (IsPointerOverUIObject() || CheckTachUI()) return;

    _gm->DestroyAllLine();

    if (Army* selected = _gm->Selection().CurrentArmy) {
        bool exchange = false;
        if (selected->MyProvince && selected->MyProvince->IsNeighbour(this) && !selected->IsMadeHisMove) {
            // An army marching out no longer stands here: no exchange is offered with it.
            Army* standing = nullptr;
            for (Army* a : ArmyList)
                if (a && !a->IsDead() && !a->IsMove) {
                    standing = a;
                    break;
                }
            // Only the first army standing here is looked at. If it belongs to another player, the
            // selected army marches in instead.
            if (standing && standing->PlayerOwn == selected->PlayerOwn) {
                exchange = true;
                selected->MenuExchangeBetweenYourArmies(selected, standing);
            } else {
                // Into the province; an encounter is resolved on arrival.
                selected->PuskMove(CenterPosition());
            }
        }
        selected->Unselected();
        _gm->ResetProvince();
        // The exchange takes the selection: the province is not selected behind it.
        if (exchange) return;
    }

    // A second press on a selected province only clears it.
    if (IsSelected) {
        Reset();
        return;
    }
    // Done before the owner test, so pressing a foreign province still clears the earlier
    // selection.
    if (_gm->Selection().CurrentProvince) _gm->Selection().CurrentProvince->Reset();
    if (PlayerOwn != _gm->Player) return;

    if (_commonAndGlobal) _commonAndGlobal->PressArmyPlay();
    _gm->PuskAnimationMenuRecruit();
    IsSelected = true;
    _gm->SetCurrentProvince(this);
}

void Province::Reset() {
    IsSelected = false;
    SetColor();
    if (_rend) {
        _rend->look = shader1;
        // The outline's drawing order goes with it, so the province no longer covers the others.
        _rend->order = _normalOrder;
    }
}

// Changes only the look and drawing order, not IsSelected; Reset undoes both.
void Province::HighLight() {
    if (!_rend) return;
    _rend->look = shader2;
    _rend->order = kHighlightOrder;
}

// Null and already listed armies are ignored, so a repeated call changes nothing. The newcomer's
// owner takes the province at once: if player 2's army is added to player 1's province, PlayerOwn
// becomes 2 and the colour follows.
void Province::AddArmy(Army* army) {
    if (!army || std::find(ArmyList.begin(), ArmyList.end(), army) != ArmyList.end()) return;
    ArmyList.push_back(army);
    PlayerOwn = army->PlayerOwn;
    SetColor();
}

// Offers no exchange, even if a friendly army stands here. The controller's province selection is
// reset even when the march is refused.
void Province::AIStartMove() {
    if (!_gm || !_gm->Selection().CurrentArmy) return;
    Army* army = _gm->Selection().CurrentArmy;
    if (army->MyProvince && army->MyProvince->IsNeighbour(this) && !army->IsMadeHisMove)
        army->PuskMove(CenterPosition());
    _gm->ResetProvince();
}

// Returns null without a controller, a prefab or an Army component on the new object. The army
// starts with its move unspent, and this method does not itself put it in ArmyList.
Army* Province::CreateArmyOnLoad(int playerOwn, const std::vector<int>& armyUnitsList) {
    if (!_gm || !_gm->Parts().ArmyPrefab) return nullptr;
    auto& obj = scene().Instantiate(_gm->Parts().ArmyPrefab, CenterPosition(), _gm->Parts().GlobalMap);
    auto* army = obj.GetComponent<Army>();
    if (!army) return nullptr;
    army->PlayerOwn = playerOwn;
    army->UnitsList = armyUnitsList;
    army->IsMadeHisMove = false;
    return army;
}

void HoverEffect::Start() { _rend = gameObject().GetComponent<platform::Sprite>(); }

void HoverEffect::OnPointerEnter() {
    if (_rend) _rend->color = HiglightedColor;
}

// Returns to plain white, not to an earlier tint, unlike a province, which goes back to its
// owner's colour.
void HoverEffect::OnPointerExit() {
    if (_rend) _rend->color = platform::Color::White();
}

}  // namespace campaign
