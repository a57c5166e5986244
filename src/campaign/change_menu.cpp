/*
 * Runs the soldier exchange between two armies as a draft that reaches the armies on confirmation.
 * ShowMenu counts both armies into boxes by unit type, and pressing a box on the current side
 * selects it through ButtonEnabled, which unlocks the step buttons. IncrementArrow and AllTransfer
 * then change box values and totals and append unit codes to ArmyTransfer, and PressOkButton
 * replays that list on the real UnitsList vectors. Confirm and cancel both end in HideMenu, which
 * clears the selection and lowers the IsSliderOpen flag shared with GameMaster. The builders at
 * the end create the widgets and wire the buttons to these methods.
 */
#include "campaign/change_menu.h"

#include <algorithm>
#include <array>

#include "campaign/army.h"
#include "campaign/game_master.h"
#include "campaign/province.h"
#include "campaign/scene_parts.h"
#include "lords/lord_global.h"
#include "platform/engine.h"
#include "platform/menu_panel.h"
#include "platform/ui.h"

namespace campaign {

using platform::Color;
using platform::GameObject;
using platform::Vec2;

using parts::AddImage;
using parts::AddLabel;
using parts::Child;

namespace {
constexpr int kLordCode = 3;
constexpr int kBoxes = 4;
constexpr int kCodes = 5;  // counted codes 0..4; the game uses 0..3
using platform::palette::kInk;
constexpr Color kDim = platform::palette::Dim(0.55f);
constexpr Color kSelected{1, 0, 0, 1};
// Indexed by unit code, so the last entry belongs to kLordCode.
const char* const kUnitIcons[4] = {"menus/recruit_infantry", "menus/recruit_archer", "menus/recruit_cavalry",
                                   "menus/recruit_lord"};
}  // namespace

// --- BoxValueSetter -------------------------------------------------------------------------

void BoxValueSetter::SetValue(int value, int inx) {
    Value = value;
    Index = inx;
    RefreshText();
}

// Writes both labels directly. A later RefreshText rewrites TextValue alone, so TextValueDie keeps
// the number given here until the next call.
void BoxValueSetter::SetValueEndBattle(int value, int dieVal, int inx) {
    Value = value;
    Index = inx;
    if (TextValue) TextValue->text = std::to_string(value);
    if (TextValueDie) TextValueDie->text = std::to_string(dieVal);
}

void BoxValueSetter::RefreshText() {
    if (TextValue) TextValue->text = std::to_string(Value);
}

// Works as a toggle within the menu: pressing the selected box clears it, pressing another box
// moves the selection.
void BoxValueSetter::PressButton() {
    if (_cm && _cm->BoxValueSetter) {
        if (IsSelected) {
            UnSelected();
            return;
        }
        // The old box must be released before the new one is selected: UnSelected calls
        // ButtonDisabled, which nulls the menu's BoxValueSetter and would otherwise wipe out the
        // new choice.
        _cm->BoxValueSetter->UnSelected();
    }
    SetSelected();
}

void BoxValueSetter::SetSelected() {
    IsSelected = true;
    if (_cm) _cm->ButtonEnabled(this);
    if (Frame) Frame->color = kSelected;
}

void BoxValueSetter::UnSelected() {
    IsSelected = false;
    if (_cm) _cm->ButtonDisabled();
    if (Frame) Frame->color = Color::White();
}

// Takes up to i soldiers out of the box and returns how many really left. With Value 3 and i 5 the
// box drops to 0 and the result is 3; with Value 3 and i 1 it keeps 2 and returns 1.
int BoxValueSetter::DecrementArmy(int i) {
    if (Value == 0) return 0;
    const int old = Value;
    Value = std::max(0, Value - i);
    RefreshText();
    return i > old ? old : i;
}

void BoxValueSetter::IncreamentArmy(int val) {
    Value += val;
    RefreshText();
}

// --- ChangeMenu -----------------------------------------------------------------------------

void ChangeMenu::Start() {
    if (!_gm) _gm = scene().FindObjectOfType<GameMaster>(true);
}

void ChangeMenu::Update(float /*dt*/) {
    if (IsOpen() && engine().Input().KeyPressed(platform::Key::Escape)) PressCancelButton();
}

bool ChangeMenu::IsOpen() const { return Menu && Menu->ActiveSelf(); }

// The controller's sprite list wins when it covers the type. Otherwise the built-in icons serve
// codes 0 to 3, and other codes get an empty name.
std::string ChangeMenu::IconOf(int type) const {
    if (_gm && type >= 0 && type < static_cast<int>(_gm->Parts().ListSprites.size())) return _gm->Parts().ListSprites[type];
    return type >= 0 && type < 4 ? kUnitIcons[type] : std::string();
}

// Opens the exchange with a fresh draft. A null army leaves everything untouched, including the
// IsSliderOpen flag.
void ChangeMenu::ShowMenu(Army* currentArmy, Army* targetArmy) {
    if (!currentArmy || !targetArmy) return;
    if (!_gm) _gm = scene().FindObjectOfType<GameMaster>(true);
    if (_gm) _gm->IsSliderOpen = true;
    // Moves left over from a cancelled exchange must not survive: PressOkButton would apply
    // whatever codes ArmyTransfer still holds to the new pair of armies.
    ButtonDisabled();
    ArmyTransfer.clear();
    CurrentArmy = currentArmy;
    TargetArmy = targetArmy;
    InputBoardArmy();
    if (Menu) Menu->SetActive(true);
    // Reads the boxes, so it has to follow InputBoardArmy. The result then stands for the whole
    // exchange and is not recomputed as soldiers move.
    CheckDoubleLord();
}

void ChangeMenu::InputBoardArmy() {
    if (!CurrentArmy || !TargetArmy) return;
    // The totals start from the full unit lists and are afterwards adjusted by the moves, not
    // recounted from the boxes. PressOkButton relies on _strenghtA1 to tell whether anyone stays
    // behind.
    _strenghtA1 = static_cast<int>(CurrentArmy->UnitsList.size());
    _strenghtA2 = static_cast<int>(TargetArmy->UnitsList.size());
    if (TextTytle1) TextTytle1->text = CurrentArmy->gameObject().name;
    if (TextTytle2) TextTytle2->text = TargetArmy->gameObject().name;
    RefreshTitlesTotal();
    CreateBoxTypeArmy(*CurrentArmy, ListCurrentBox);
    CreateBoxTypeArmy(*TargetArmy, ListTargetkBox);
}

void ChangeMenu::RefreshTitlesTotal() {
    if (TextTotalStrnght1) TextTotalStrnght1->text = std::to_string(_strenghtA1);
    if (TextTotalStrnght2) TextTotalStrnght2->text = std::to_string(_strenghtA2);
}

void ChangeMenu::CheckDoubleLord() {
    // The type is written with its namespace because ChangeMenu has a member called
    // BoxValueSetter, which hides the class name inside these methods.
    auto holdsLord = [](const std::vector<campaign::BoxValueSetter*>& boxes) {
        return std::any_of(boxes.begin(), boxes.end(),
                           [](const campaign::BoxValueSetter* b) { return b && b->Index == kLordCode && b->Value >= 1; });
    };
    IsTwoLords = holdsLord(ListCurrentBox) && holdsLord(ListTargetkBox);
}

void ChangeMenu::ShowBox(campaign::BoxValueSetter& box, int value, int type) {
    box.gameObject().SetActive(true);
    if (box.Icon) box.Icon->sprite = IconOf(type);
    box.SetValue(value, type);
}

void ChangeMenu::HideBox(campaign::BoxValueSetter& box) {
    box.gameObject().SetActive(false);
    // Index -1 matches no unit code, so a hidden box cannot be mistaken for one of a given type in
    // TargetBoxFor or CheckDoubleLord.
    box.SetValue(-1, -1);
}

// Packs the types present into the boxes from the front, in code order, and hides the rest. Units
// 0, 0, 2, 3 give box 0 two of type 0, box 1 one of type 2, box 2 one of type 3, and box 3 hidden.
// A box's position therefore says nothing about its type; read Index for that.
void ChangeMenu::CreateBoxTypeArmy(const Army& army, const std::vector<campaign::BoxValueSetter*>& ListBox) {
    std::array<int, kCodes> count{};
    for (int u : army.UnitsList)
        if (u >= 0 && u < kCodes) ++count[u];
    size_t b = 0;
    for (int c = 0; c < kCodes && b < ListBox.size(); ++c) {
        if (count[c] <= 0) continue;
        if (ListBox[b]) ShowBox(*ListBox[b], count[c], c);
        // A null slot still uses up its type, so that type is not shown elsewhere.
        ++b;
    }
    for (; b < ListBox.size(); ++b)
        if (ListBox[b]) HideBox(*ListBox[b]);
}

namespace {
// A step button and its look: greyed while it cannot be pressed.
void SetStepButton(platform::Button* b, bool on) {
    if (!b) return;
    b->interactable = on;
    if (auto* img = b->gameObject().GetComponent<platform::Image>())
        img->color = on ? Color::White() : Color{0.62f, 0.6f, 0.56f, 1};
}
}  // namespace

// Called from the box's SetSelected. It leaves BoxValueSetterTarget alone and counts on
// ButtonDisabled having cleared it when the previous selection ended.
void ChangeMenu::ButtonEnabled(campaign::BoxValueSetter* boxValueSetter) {
    BoxValueSetter = boxValueSetter;
    SetStepButton(ButtonArrowX1, true);
    SetStepButton(ButtonArrowX5, true);
}

void ChangeMenu::ButtonDisabled() {
    BoxValueSetter = nullptr;
    // The cached target belongs to the type just deselected. Keeping it would send the next
    // selected type into the wrong box.
    BoxValueSetterTarget = nullptr;
    SetStepButton(ButtonArrowX1, false);
    SetStepButton(ButtonArrowX5, false);
}

campaign::BoxValueSetter* ChangeMenu::TargetBoxFor(int type) {
    for (auto* box : ListTargetkBox)
        if (box && box->Index == type) return box;
    for (auto* box : ListTargetkBox)
        if (box && !box->gameObject().ActiveSelf()) {
            // Shown with 0 soldiers because the callers add the moved count themselves through
            // IncreamentArmy.
            ShowBox(*box, 0, type);
            return box;
        }
    return nullptr;
}

// Moves up to incr soldiers of the selected type in the draft. With incr 5 and 3 left in the box,
// moved is 3: the box falls to 0, ArmyTransfer gains three codes, and the totals shift by 3.
void ChangeMenu::IncrementArrow(int incr) {
    if (!BoxValueSetter) return;
    const int type = BoxValueSetter->Index;
    // With a lord on both sides, the current army's lord may not cross.
    if (type == kLordCode && IsTwoLords) return;
    int moved = 0;
    if (BoxValueSetter->Value != 0) {
        moved = std::min(incr, BoxValueSetter->Value);
        BoxValueSetter->Value -= moved;
        BoxValueSetter->RefreshText();
        ArmyTransfer.insert(ArmyTransfer.end(), static_cast<size_t>(moved), type);
    }
    // Looked up once per selection; further presses reuse the cached box.
    if (!BoxValueSetterTarget) {
        // Has to be tested before TargetBoxFor, which may give a hidden box this type and make the
        // test true.
        const bool existed = std::any_of(ListTargetkBox.begin(), ListTargetkBox.end(),
                                         [type](const campaign::BoxValueSetter* b) { return b && b->Index == type; });
        BoxValueSetterTarget = TargetBoxFor(type);
        if (BoxValueSetterTarget && !existed) engine().Log("val: " + std::to_string(moved));
    }
    if (BoxValueSetterTarget) BoxValueSetterTarget->IncreamentArmy(moved);
    _strenghtA1 -= moved;
    _strenghtA2 += moved;
    RefreshTitlesTotal();
}

// Drafts every shown box at once, except a lord when both armies have one. The current box
// selection is left as it is.
void ChangeMenu::AllTransfer() {
    for (auto* box : ListCurrentBox) {
        if (!box || !box->gameObject().ActiveSelf()) continue;
        const int count = box->Value;
        const int type = box->Index;
        if (count > 0 && type == kLordCode && IsTwoLords) continue;  // the lord stays
        box->Value = 0;
        box->RefreshText();
        ArmyTransfer.insert(ArmyTransfer.end(), static_cast<size_t>(std::max(0, count)), type);
        if (auto* target = TargetBoxFor(type)) target->IncreamentArmy(count);
    }
    const int lordStays = IsTwoLords ? 1 : 0;
    // Uses the old _strenghtA1, so it must come before the assignment below. With 7 and 5 soldiers
    // and two lords, the target shows 11 and the current army keeps 1; without two lords it would
    // be 12 and 0.
    _strenghtA2 = _strenghtA1 + _strenghtA2 - lordStays;
    _strenghtA1 = lordStays;
    RefreshTitlesTotal();
}

// Applies the draft if both armies still exist and are alive, and closes the menu in any case. A
// remaining total above zero means a transfer; zero means the whole army marches and ArmyTransfer
// is not used.
void ChangeMenu::PressOkButton() {
    Army* current = CurrentArmy;
    Army* target = TargetArmy;
    if (current && target && !current->IsDead() && !target->IsDead()) {
        if (_strenghtA1 != 0) {
            if (ArmyTransfer.empty()) {
                engine().Log("if ArmyTransfer.Count 0");
            } else {
                for (int code : ArmyTransfer) {
                    auto& from = current->UnitsList;
                    auto it = std::find(from.begin(), from.end(), code);
                    // A code the army no longer holds is skipped, so a soldier is added to the
                    // target only after one was removed from the source.
                    if (it == from.end()) continue;
                    from.erase(it);
                    target->UnitsList.push_back(code);
                }
                // The LordGlobal pointer has to follow the lord's unit code. It is handed over
                // when the target has none but now lists a lord, and the source pointer is cleared
                // so that the two armies do not share it.
                if (!target->LordGlobal) {
                    engine().Log("pos1");
                    const auto& to = target->UnitsList;
                    if (std::find(to.begin(), to.end(), kLordCode) != to.end()) {
                        engine().Log("pos2");
                        target->LordGlobal = current->LordGlobal;
                        current->LordGlobal = nullptr;
                    }
                }
                // Both strengths are refreshed after the unit lists and LordGlobal have settled.
                current->UpdateArmyStrenght();
                target->UpdateArmyStrenght();
            }
        } else if (target->MyProvince) {
            // Everyone would leave: the whole army marches over and merges there, lord included.
            current->PuskMove(target->MyProvince->CenterPosition());
        }
    }
    HideMenu();
}

void ChangeMenu::PressCancelButton() { HideMenu(); }

void ChangeMenu::HideMenu() {
    for (auto* box : ListCurrentBox) {
        // Shown boxes fill the list from the front and current-side boxes are not revealed later,
        // so the first hidden one ends the search.
        if (!box || !box->gameObject().ActiveSelf()) break;
        box->UnSelected();
    }
    if (_gm) {
        _gm->IsSliderOpen = false;
        // Done or cancelled, nothing stays selected that the map does not show.
        _gm->DestroyAllLine();
        _gm->ResetArmyAndProvinces();
    }
    // Repeated here because the loop above does nothing when no box is shown, and the step buttons
    // must still be locked.
    ButtonDisabled();
    if (Menu) Menu->SetActive(false);
}

// --- The menu -------------------------------------------------------------------------------

namespace {

// Builds one unit box and links its widgets to the setter. The Button goes on selectable boxes
// alone, which keeps target-side boxes from becoming the menu's selection.
campaign::BoxValueSetter& BuildBox(GameObject& parent, const std::string& name, Vec2 pos, ChangeMenu& cm,
                                   bool selectable) {
    GameObject& o = Child(parent, name.c_str());
    AddImage(o, "menus/recruit_button", pos, {170, 206});
    auto& box = o.AddComponent<campaign::BoxValueSetter>();
    box._cm = &cm;
    box.Icon = &AddImage(Child(o, "Icon"), kUnitIcons[0], {0, -22}, {130, 130});
    GameObject& frame = Child(o, "Frame");
    box.Frame = &AddImage(frame, "frontend/box_frame", {0, 0}, {170, 206});
    GameObject& plate = Child(o, "ValuePlate");
    AddImage(plate, "menus/price_plate", {0, 66}, {120, 46});
    box.TextValue = &AddLabel(Child(plate, "TextValue"), 32, kInk);
    if (selectable) {
        campaign::BoxValueSetter* bp = &box;
        o.AddComponent<platform::Button>().onClick.push_back([bp] { bp->PressButton(); });
    }
    return box;
}

// The caption size follows the height: a button 100 high passes 40, one 96 high passes 38.4.
platform::Button& BuildButton(GameObject& parent, const char* name, const char* caption, Vec2 pos, Vec2 size,
                              std::function<void()> handler, const char* art = "frontend/button") {
    return platform::parts::AddButton(parent, name, art, pos, size, caption, size.y * 0.4f, kInk, std::move(handler)).button;
}

// One side: the army's name, its soldier count and four boxes in two rows.
void BuildSide(GameObject& panel, ChangeMenu& cm, bool current) {
    const float x = current ? -440.0f : 440.0f;
    GameObject& side = Child(panel, current ? "CurrentSide" : "TargetSide");
    side.AddComponent<platform::UIElement>().Stretch();
    auto& title = AddLabel(Child(side, "TextTytle"), 34, kInk, {x, -262}, {560, 56});
    GameObject& total = Child(side, "Total");
    AddImage(total, "ui/badge", {x, -204}, {220, 58});
    AddImage(Child(total, "Icon"), "ui/icon_inf", {-70, 0}, {40, 40});
    auto& count = AddLabel(Child(total, "TextTotalStrnght"), 34, {0.97f, 0.94f, 0.86f, 1}, {20, 0}, {120, 50});
    auto& list = current ? cm.ListCurrentBox : cm.ListTargetkBox;
    for (int i = 0; i < kBoxes; ++i) {
        // Even indices go to the left column, odd ones to the right, and i / 2 picks the row. On
        // the current side, i = 3 gives x = -440 + 100 = -340 and y = -50 + 226 = 176.
        const Vec2 pos{x + (i % 2 == 0 ? -100.0f : 100.0f), -50.0f + 226.0f * static_cast<float>(i / 2)};
        list.push_back(&BuildBox(side, (current ? "CurrentBox" : "TargetBox") + std::to_string(i), pos, cm, current));
    }
    if (current) {
        cm.TextTytle1 = &title;
        cm.TextTotalStrnght1 = &count;
    } else {
        cm.TextTytle2 = &title;
        cm.TextTotalStrnght2 = &count;
    }
}

}  // namespace

ChangeMenu& BuildChangeMenu(platform::Scene& scene, GameMaster& gm) {
    // The list is filled only when empty, so sprites the scene supplied are kept.
    if (gm.EditParts().ListSprites.empty()) gm.EditParts().ListSprites.assign(std::begin(kUnitIcons), std::end(kUnitIcons));
    GameObject& canvas = scene.CreateObject("ChangeMenuCanvas");
    canvas.AddComponent<platform::Canvas>().sortOrder = 40;
    auto& cm = canvas.AddComponent<ChangeMenu>();
    cm._gm = &gm;

    // Nothing below is pressed while the exchange is open.
    auto [menu, panel] = platform::parts::AddMenuPanel(canvas, "ChangeMenu", kDim, "frontend/panel", {1560, 860});
    AddLabel(Child(panel, "Title"), 48, kInk, {0, -355}, {1000, 70}).text = "Exchange of soldiers";
    BuildSide(panel, cm, true);
    BuildSide(panel, cm, false);

    ChangeMenu* cmp = &cm;
    // The arrow buttons are stored in the menu because their enabled state follows the selection.
    // The remaining buttons stay pressable and need no pointer.
    cm.ButtonArrowX1 = &BuildButton(panel, "ExchangeX1", "x1", {0, -110}, {190, 100}, [cmp] { cmp->IncrementArrow(1); },
                                    "frontend/arrow_button");
    cm.ButtonArrowX5 = &BuildButton(panel, "ExchangeX5", "x5", {0, 10}, {190, 100}, [cmp] { cmp->IncrementArrow(5); },
                                    "frontend/arrow_button");
    BuildButton(panel, "ExchangeAll", "All", {0, 130}, {190, 100}, [cmp] { cmp->AllTransfer(); },
                "frontend/arrow_button");
    BuildButton(panel, "ExchangeCancel", "Cancel", {-220, 340}, {360, 96}, [cmp] { cmp->PressCancelButton(); });
    BuildButton(panel, "ExchangeOk", "Confirm", {220, 340}, {360, 96}, [cmp] { cmp->PressOkButton(); });
    cm.Menu = &menu;
    // Must follow the arrow assignments, since SetStepButton skips null buttons and the arrows
    // would start out enabled with nothing selected.
    cm.ButtonDisabled();
    menu.SetActive(false);
    return cm;
}

}  // namespace campaign
