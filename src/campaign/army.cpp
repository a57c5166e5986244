#include "campaign/army.h"

#include <algorithm>
#include <array>
#include <string>

#include "audio/common_and_global.h"
#include "campaign/campaign_templates.h"
#include "campaign/change_menu.h"
#include "campaign/computer_turn.h"
#include "campaign/emblems.h"
#include "campaign/encounter_menu.h"
#include "campaign/game_master.h"
#include "campaign/line.h"
#include "campaign/province.h"
#include "lords/lord_global.h"
#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "tech/equipment.h"
#include "tech/skill.h"
#include "tech/unit_figure.h"

namespace campaign {

using platform::Color;
using platform::Vec2;
using platform::Vec3;

namespace {
// Computer armies march faster so their turns do not drag.
constexpr float kComputerSpeedFactor = 1.5f;
// Squared distance under which a march has arrived.
constexpr float kArrivedSqr = 1e-10f;
constexpr Color kSpentMove{0.5f, 0.5f, 0.5f, 1};
constexpr int kLordCode = 3;
// The figure in the icon: this tall in map units, whatever its rig, its foot this far right of
// the icon's middle (the banner stands on the left).
constexpr float kFigureHeight = 0.74f;
constexpr float kFigureRight = 0.1f;

void ShowIf(platform::GameObject* o, bool shown) {
    if (o) o->SetActive(shown);
}
void SetText(platform::Label* l, int value) {
    if (l) l->text = std::to_string(value);
}
}  // namespace

void Army::Start() {
    Center = gameObject().Find("CentreObj");
    _gm = scene().FindObjectOfType<GameMaster>(true);
    _ai = scene().FindObjectOfType<ComputerTurn>(true);
    _sm = scene().FindObjectOfType<tech::SkillManager>(true);
    _commonAndGlobal = scene().FindObjectOfType<audio::CommonAndGlobal>(true);

    MyProvince = CheckProvince();
    if (MyProvince) {
        MyProvince->AddArmy(this);
        const Vec3 c = MyProvince->CenterPosition();
        const Vec3 p = gameObject().Position();
        gameObject().SetPosition({c.x, c.y, p.z});
    }
    SetDisplayName();
    if (PlayerOwn != 1) SpeedPlayer *= kComputerSpeedFactor;
    UpdateArmyStrenght();
    SetColor();
    FindIconSprites();
    if (IsMadeHisMove) ChangeColor();
}

void Army::SetDisplayName() {
    if (!MyProvince || !_gm) return;
    const std::string prefix = PlayerOwn == 1 ? "Army " : "EnemyArmy ";
    const std::string base = prefix + MyProvince->gameObject().name + " " + std::to_string(_gm->NumTurn);
    // Names are unique among the living armies: an army raised where and when another one was
    // (that one having marched on) is numbered.
    auto taken = [this](const std::string& name) {
        for (auto* a : scene().FindObjectsOfType<Army>(true))
            if (a != this && !a->_isDead && a->gameObject().name == name) return true;
        return false;
    };
    std::string name = base;
    for (int n = 2; taken(name); ++n) name = base + " (" + std::to_string(n) + ")";
    gameObject().name = name;
}

void Army::FindIconSprites() {
    auto spriteOf = [](platform::GameObject* icon) -> platform::Sprite* {
        if (!icon) return nullptr;
        auto* part = icon->Find("Army");
        return part ? part->GetComponent<platform::Sprite>() : nullptr;
    };
    LordIconRenderSprite = spriteOf(LordIcon);
    AloneIconRenderSprite = spriteOf(AloneIcon);
}

void Army::Update(float dt) {
    if (IsMove) MoveObj(dt);
}

void Army::MoveObj(float dt) {
    const Vec3 pos = gameObject().Position();
    const Vec2 to = PointDest - pos.xy();
    const float dist = to.Length();
    const float step = SpeedPlayer * dt;
    // The last step lands exactly on the destination, so single precision cannot overshoot it.
    const Vec2 next = (step >= dist || dist <= 0) ? PointDest : pos.xy() + to * (step / dist);
    gameObject().SetPosition({next.x, next.y, pos.z});

    if ((PointDest - next).SqrLength() >= kArrivedSqr) return;
    Arrive();
}

void Army::FinishMarch() {
    if (!IsMove || _isDead) return;
    Arrive();
}

void Army::Arrive() {
    // Stand exactly on the destination, not a rounding error short of it.
    const Vec3 pos = gameObject().Position();
    gameObject().SetPosition({PointDest.x, PointDest.y, pos.z});
    IsMove = false;
    // MyProvince still names the province marched from until the lookup below settles it.
    if (MyProvince) {
        auto& list = MyProvince->ArmyList;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    if (IsMadeHisMove)
        ChangeColor();
    else
        ResetColor();
    Settle();
}

void Army::Settle() {
    // A merge or a lost battle destroys this army inside the lookup; its object lasts the frame.
    GameMaster* gm = _gm;
    MyProvince = CheckProvince();
    if (!_isDead) {
        UpdateArmyStrenght();
        if (MyProvince) {
            MyProvince->AddArmy(this);
            if (gm) gm->SetFlags();
        }
    }
    if (gm) gm->CheckCampaignEnd();
}

void Army::PuskMove(Vec3 cursorPos) {
    // One order per march: a marching army finishes the one it has.
    if (IsMove || _isDead) return;
    if (_commonAndGlobal) _commonAndGlobal->MakeMarsh();
    PointDest = cursorPos.xy();
    IsMove = true;
    IsMadeHisMove = true;
}

Province* Army::ProvinceUnder() const {
    const Vec2 at = (Center ? Center : &gameObject())->Position().xy();
    for (auto* col : engine().Physics().OverlapCircleAll(at, kLookupRadius))
        if (auto* p = col->gameObject().GetComponent<Province>()) return p;
    return nullptr;
}

Army* Army::StandingArmyIn(const Province& province) const {
    // An army marching out is still listed where it came from, but no longer stands there.
    for (auto* a : province.ArmyList)
        if (a && a != this && !a->_isDead && !a->IsMove) return a;
    return nullptr;
}

Province* Army::CheckProvince() {
    Province* province = ProvinceUnder();
    Army* other = province ? StandingArmyIn(*province) : nullptr;
    if (!other) return province;
    if (other->PlayerOwn == PlayerOwn) {
        Merge(*other);
        return nullptr;
    }
    return StartEncounter(*other);
}

bool Army::HoldsLord() const {
    return LordGlobal || std::find(UnitsList.begin(), UnitsList.end(), kLordCode) != UnitsList.end();
}

int Army::LeadingType() const {
    if (HoldsLord()) return kLordCode;
    std::array<int, 3> count{};
    for (int u : UnitsList)
        if (u >= 0 && u < 3) ++count[u];
    int best = -1;
    for (int t = 0; t < 3; ++t)
        if (count[t] > 0 && (best < 0 || count[t] > count[best])) best = t;
    return best;
}

void Army::UpdateFigure() {
    const tech::Rig* rig = Rigs ? Rigs->ForType(LeadingType()) : nullptr;
    if (rig && rig->height <= 0) rig = nullptr;
    const int type = rig ? rig->type : -1;
    if (type != _figureType) {
        if (Figure) {
            Figure->gameObject().SetActive(false);
            scene().Destroy(Figure->gameObject());
        }
        Figure = nullptr;
        _figureType = type;
        if (rig) {
            platform::GameObject* holder = gameObject().Find("ArmyFigure");
            if (!holder) holder = &gameObject();
            tech::FigureOptions options;
            options.scale = kFigureHeight / rig->height;
            options.baseOrder = draw_order::kArmy;
            Figure = &tech::BuildUnitFigure(*holder, *rig, options);
            Figure->gameObject().localPosition = {kFigureRight, 0, 0};
            Figure->gameObject().AddComponent<tech::OwnerSpriteChanger>();
        }
        TintFigure();
    }
    // The drawn soldiers give way to the figure.
    for (auto* icon : {LordIcon, AloneIcon})
        if (auto* art = icon ? icon->Find("Army") : nullptr) art->SetActive(!Figure);
    if (!Figure) return;
    auto* dresser = Figure->gameObject().GetComponent<tech::OwnerSpriteChanger>();
    dresser->PlayerOwn = PlayerOwn;
    dresser->Inx = type;
    dresser->Redress();
}

void Army::TintFigure() {
    if (!Figure) return;
    const bool known = _gm && PlayerOwn >= 0 && PlayerOwn < static_cast<int>(_gm->PlayerColor.size());
    Figure->Paint(known ? _gm->PlayerColor[PlayerOwn] : Color::White(), _figureTint);
}

void Army::Merge(Army& other) {
    // A lord is a record or, for armies placed with the map, only its code; either way an army
    // holds one. With two, the standing army keeps its lord and the arriving one's is dismissed:
    // its code is dropped and its record goes with this army.
    if (other.HoldsLord()) {
        UnitsList.erase(std::remove(UnitsList.begin(), UnitsList.end(), kLordCode), UnitsList.end());
    } else if (LordGlobal) {
        other.LordGlobal = LordGlobal;
        LordGlobal = nullptr;
    }
    other.UnitsList.insert(other.UnitsList.end(), UnitsList.begin(), UnitsList.end());
    other.UpdateArmyStrenght();
    DestroyArmy();
}

Province* Army::StartEncounter(Army& defender) {
    // With the human player on either side the pre-battle menu takes the encounter: the attacker
    // waits where it arrived, in no province, until the battle's outcome is applied. Between two
    // computer players (or in a scene without the menu) it is decided at once by strength.
    const bool humanInvolved = PlayerOwn == 1 || defender.PlayerOwn == 1;
    if (humanInvolved)
        if (auto* menu = scene().FindObjectOfType<EncounterMenu>(true)) {
            menu->OpenEncounter(this, &defender);
            return nullptr;
        }
    return AutoBattle(&defender);
}

bool Army::CheckTachUI() const {
    auto ui = engine().UI();
    for (const auto& t : engine().Input().Touches())
        if (ui.IsOverUI(t.position)) return true;
    return false;
}

void Army::OnPointerDown() {
    if (!_gm || _gm->IsGameOver || _gm->IsSliderOpen) return;
    if (engine().UI().IsOverUI(engine().Input().PointerPosition()) || CheckTachUI()) return;

    _gm->DestroyAllLine();
    _gm->ResetProvince();

    if (IsSelected) {
        Unselected();
        return;
    }

    Army* selected = _gm->Selection().CurrentArmy;
    if (PlayerOwn == _gm->Player) {
        if (selected && selected != this) {
            // No exchange with an army on the march (neither side may be marching).
            const bool exchange = !selected->IsMove && !IsMove && selected->MyProvince &&
                                  selected->MyProvince->IsNeighbour(MyProvince);
            selected->Unselected();
            if (exchange) {
                // The exchange takes the selection: nothing stays selected behind it.
                MenuExchangeBetweenYourArmies(selected, this);
                return;
            }
        }
        Select();
        return;
    }

    if (!selected || selected->IsMove) return;
    // An attack by pressing the enemy army; this path does not look at the spent move.
    if (selected->MyProvince && selected->MyProvince->IsNeighbour(MyProvince) && MyProvince) {
        selected->PuskMove(MyProvince->CenterPosition());
        selected->Unselected();
        _gm->ResetProvince();
    }
}

void Army::Select() {
    EmphasizeIntrusion();
    _gm->SetPrice();
    IsSelected = true;
    if (_commonAndGlobal) _commonAndGlobal->PressArmyPlay();
    if (AnimatorArmy) AnimatorArmy->SetTrigger("Click");
    _gm->PuskAnimationMenuRecruit();
    _gm->SetCurrentArmy(this);
    _gm->SetCurrentProvince(MyProvince);
}

void Army::Unselected() {
    IsSelected = false;
    if (_gm) _gm->SetCurrentArmy(nullptr);
}

void Army::EmphasizeIntrusion() {
    if (IsMadeHisMove || !_gm) return;
    MyProvince = CheckProvince();
    if (!MyProvince) return;
    const Vec3 pos = gameObject().Position();
    for (auto* n : MyProvince->Neighbours) {
        if (!n) continue;
        n->HighLight();
        if (!LinePrefab) continue;
        auto& obj = scene().Instantiate(LinePrefab, pos);
        if (auto* line = obj.GetComponent<Line>()) {
            line->Draw(pos.xy(), n->CenterPosition().xy(), 0);
            _gm->AddLine(line);
        }
    }
}

void Army::MenuExchangeBetweenYourArmies(Army* armyCurrent, Army* armyTarget) {
    if (!armyCurrent || !armyTarget) return;
    engine().Log("Exchange " + armyCurrent->gameObject().name + " " + armyTarget->gameObject().name);
    if (auto* menu = scene().FindObjectOfType<ChangeMenu>(true)) menu->ShowMenu(armyCurrent, armyTarget);
}

void Army::UpdateArmyStrenght() {
    std::array<int, 4> count{};
    for (int u : UnitsList)
        if (u >= 0 && u < 4) ++count[u];
    SetText(TextArmyStrenght, static_cast<int>(UnitsList.size()));
    UpdateFigure();

    const bool lord = count[kLordCode] > 0;
    ShowIf(LordIcon, lord);
    ShowIf(StarObj, lord);
    ShowIf(AloneIcon, !lord);
    if (lord && LordGlobal && StarText) StarText->text = std::to_string(LordGlobal->ExpirenceLvl);

    const bool human = PlayerOwn == 1;
    ShowIf(StrenghtAllObj, !human);
    ShowIf(ArmyPanelByTypeObj, human);
    if (!human) return;
    const std::array<std::pair<platform::GameObject*, platform::Label*>, 3> panels{
        {{InfObj, InfText}, {ArcObj, ArcText}, {CavObj, CavText}}};
    for (int t = 0; t < 3; ++t) {
        ShowIf(panels[t].first, count[t] > 0);
        if (count[t] > 0) SetText(panels[t].second, count[t]);
    }
}

void Army::TintIconPart(const char* part, Color color) {
    for (auto* icon : {LordIcon, AloneIcon}) {
        if (!icon) continue;
        if (auto* o = icon->Find(part))
            if (auto* s = o->GetComponent<platform::Sprite>()) s->color = color;
    }
}

void Army::SetColor() {
    if (!_gm || PlayerOwn < 0 || PlayerOwn >= static_cast<int>(_gm->PlayerColor.size())) return;
    TintIconPart("Flag", _gm->PlayerColor[PlayerOwn]);
    TintIconPart("ShieldColor", _gm->PlayerColor[PlayerOwn]);
    for (auto* icon : {LordIcon, AloneIcon}) ShowEmblems(icon, PlayerOwn);
    TintFigure();
}

void Army::ChangeColor() {
    TintIconPart("Army", kSpentMove);
    _figureTint = kSpentMove;
    TintFigure();
}

void Army::ResetColor() {
    TintIconPart("Army", Color::White());
    _figureTint = Color::White();
    TintFigure();
}

void Army::SetStartArmyIsColor() {
    Center = gameObject().Find("CentreObj");
    if (!_gm) _gm = scene().FindObjectOfType<GameMaster>(true);
    // Re-registration: the province beneath, whoever was listed there before.
    MyProvince = ProvinceUnder();
    if (MyProvince) {
        MyProvince->ArmyList.clear();
        MyProvince->AddArmy(this);
    }
    UpdateArmyStrenght();
    SetColor();
    SetDisplayName();
    if (PlayerOwn != 1) SpeedPlayer *= kComputerSpeedFactor;
}

void Army::Dismiss() {
    for (auto* p : scene().FindObjectsOfType<Province>(true)) {
        auto& list = p->ArmyList;
        auto it = std::find(list.begin(), list.end(), this);
        if (it == list.end()) continue;
        list.erase(it);
        break;
    }
    if (MyProvince) {
        // A province that was hidden or is being torn down is no longer enumerated.
        auto& list = MyProvince->ArmyList;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    Unselected();
    IsMove = false;
    _isDead = true;
}

void Army::DestroyArmy() {
    if (_isDead) return;
    // The lord dies with its army.
    if (LordGlobal) {
        scene().Destroy(LordGlobal->gameObject());
        LordGlobal = nullptr;
    }
    Dismiss();
    scene().Destroy(gameObject());
}

void Army::OnDestroy() {
    if (!_isDead) Dismiss();
}

}  // namespace campaign
