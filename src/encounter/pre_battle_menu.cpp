/*
 * Takes the human player's encounters from arrival to outcome: it queues them, shows one at a time
 * with both armies and a forecast, and applies the battle's result to the map. OpenEncounter leads
 * through OpenNext to ShowMenu; a button passes the pair on through HandOver, and ManualBattleEnd
 * brings it back and ends in HideMenu, which lets the next one open a frame later. ArmAttack and
 * ArmDefence hold the current pair, while Menu's active state and _handedOver decide whether a
 * newcomer must wait. BuildBattleMenu creates the widgets and fills the pointers these methods
 * work on.
 */
#include "encounter/pre_battle_menu.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "battle/tactic_master.h"
#include "campaign/army.h"
#include "campaign/computer_turn.h"
#include "campaign/game_master.h"
#include "campaign/map_battle.h"
#include "campaign/province.h"
#include "campaign/scene_parts.h"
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
using platform::parts::AddText;

namespace {
constexpr int kBoxCount = 4;
// Type codes 0 to 24 are counted; CreateBoxTypeArmy passes over codes outside that range.
constexpr int kTypeCounters = 25;
constexpr int kLordCode = 3;
using platform::palette::kInk;
constexpr Color kLight = platform::palette::kLightParchment;
constexpr Color kVeil = platform::palette::Veil(0.55f);
// Type icons when the scene gives none, by unit type code.
constexpr std::array<const char*, 4> kTypeIcons{"ui/icon_inf", "ui/icon_arc", "ui/icon_cav", "ui/icon_lord"};
// Menu layout, reference pixels from the panel's centre.
constexpr Vec2 kPanelSize{1500, 960};  // the buttons and a two-line forecast inside its frame
// A column's frame is 700 wide, so at 390 from the centre its outer edge lies at 740, inside the
// panel's half width of 750, and 80 stay free between the two columns.
constexpr float kColumnX = 390;
constexpr Vec2 kBoxSize{150, 150};
constexpr float kBoxGap = 14;
// Screen canvases of the map interface draw at 10; these menus go above them.
constexpr int kMenuCanvasOrder = 40;

void Show(GameObject* o, bool shown) {
    if (o) o->SetActive(shown);
}

// One entry of UnitsList is one soldier, and null counts as 0. The result is signed because
// ManualBattleEnd subtracts two counts: 3 - 5 must give -2, not a huge unsigned number.
int Count(const Army* a) { return a ? static_cast<int>(a->UnitsList.size()) : 0; }

std::string SideName(const Army* a) { return a && a->PlayerOwn == 1 ? "Your Army" : "Enemy Army"; }

}  // namespace

// ---- the menu

void BattleMenu::Start() {
    // Looks up only what is still null, so the pointers set by BuildBattleMenu are kept.
    if (!_gm) _gm = scene().FindObjectOfType<GameMaster>(true);
    if (!TM) TM = scene().FindObjectOfType<battle::TacticMaster>(true);
}

bool BattleMenu::IsOpen() const { return Menu && Menu->ActiveSelf(); }

// Encounters open in order of arrival. With others already waiting, the newcomer is only queued
// even if no menu is open: that happens in the frame between HideMenu and OpenNextLater, when
// opening at once would come before the battle controller has let the computer players go on.
void BattleMenu::OpenEncounter(Army* attack, Army* defence) {
    if (!attack || !defence) return;
    if (_gm && _gm->Parts().AI) _gm->Parts().AI->IsBattleWithPlayer = true;
    _queue.emplace_back(attack, defence);
    if (!IsOpen() && !_handedOver && _queue.size() == 1) OpenNext();
}

void BattleMenu::OpenNext() {
    while (!_queue.empty()) {
        // The pair leaves the queue before it is acted on, so if Settle below leads back into
        // OpenEncounter, that call sees only the encounters still waiting.
        Army* attack = _queue.front().first;
        Army* defence = _queue.front().second;
        _queue.pop_front();
        if (!attack || attack->IsDead()) continue;
        if (!defence || defence->IsDead()) {
            // The army it marched on fell in the battle before: the attacker takes what it finds.
            attack->Settle();
            if (_gm && _gm->IsGameOver) {
                _queue.clear();
                return;
            }
            // The lookup may have opened another encounter, which holds the turn itself.
            if (IsOpen()) return;
            continue;
        }
        // Set again here because the hold from OpenEncounter may have been released when the
        // battle before this one ended.
        if (_gm && _gm->Parts().AI) _gm->Parts().AI->IsBattleWithPlayer = true;
        ShowMenu(attack, defence);
        return;
    }
}

void BattleMenu::ShowMenu(Army* attack, Army* defence) {
    ArmAttack = attack;
    ArmDefence = defence;
    _handedOver = false;
    if (_gm) {
        _gm->DestroyAllLine();
        _gm->ResetArmyAndProvinces();
    }
    InputBoardArmy();
    ShowForecast();
    Show(Menu, true);
    engine().Log(fmt::format("BattleMenu {} {}", ArmAttack->gameObject().name.str(), ArmDefence->gameObject().name.str()));
}

void BattleMenu::SetTytle(int own, platform::Label* tytle, const std::string& attackDefence) {
    if (!tytle) return;
    tytle->text = attackDefence + (own == 1 ? ": Your Army" : ": Enemy Army");
}

void BattleMenu::InputBoardArmy() {
    if (!ArmAttack || !ArmDefence) return;
    SetTytle(ArmAttack->PlayerOwn, TextTytle1, "Attack");
    SetTytle(ArmDefence->PlayerOwn, TextTytle2, "Defence");
    const std::string a = std::to_string(Count(ArmAttack)), d = std::to_string(Count(ArmDefence));
    if (TextTotalStrnght1) TextTotalStrnght1->text = a;
    if (TextShield1) TextShield1->text = a;
    if (TextTotalStrnght2) TextTotalStrnght2->text = d;
    if (TextShield2) TextShield2->text = d;
    // An owner outside PlayerColor, such as -1, gets white, and so does every owner without a
    // controller.
    auto colour = [this](const Army* army) {
        if (!_gm || army->PlayerOwn < 0 || army->PlayerOwn >= static_cast<int>(_gm->PlayerColor.size()))
            return Color::White();
        return _gm->PlayerColor[army->PlayerOwn];
    };
    if (ShieldColor1) ShieldColor1->color = colour(ArmAttack);
    if (ShieldColor2) ShieldColor2->color = colour(ArmDefence);
    CreateBoxTypeArmy(ArmAttack, ListAttackBox);
    CreateBoxTypeArmy(ArmDefence, ListDefencekBox);
}

// Counts the soldiers by type and gives each type present one box, in ascending code, until the
// boxes run out. Units {2, 0, 0} fill the first box with 2 of type 0 and the second with 1 of type
// 2; the other two are hidden.
void BattleMenu::CreateBoxTypeArmy(Army* army, const std::vector<GameObject*>& ListBox) {
    if (!army) return;
    std::array<int, kTypeCounters> count{};
    for (int t : army->UnitsList)
        if (t >= 0 && t < kTypeCounters) ++count[t];
    int b = 0;
    const int boxes = std::min(static_cast<int>(ListBox.size()), kBoxCount);
    for (int c = 0; c < kTypeCounters && b < boxes; ++c) {
        if (count[c] <= 0) continue;
        GameObject* box = ListBox[b];
        Show(box, true);
        if (auto* icon = box ? box->Find("Icon") : nullptr)
            if (auto* img = icon->GetComponent<platform::Image>()) {
                // The controller's sprite list comes first; codes 0 to 3 fall back on kTypeIcons,
                // and a higher code without a listed sprite gets an empty name.
                const bool listed = _gm && c < static_cast<int>(_gm->Parts().ListSprites.size());
                img->sprite = listed ? _gm->Parts().ListSprites[c] : (c < 4 ? kTypeIcons[c] : "");
            }
        if (auto* setter = box ? box->GetComponent<BoxValueSetter>() : nullptr) setter->SetValue(count[c], c);
        ++b;
    }
    // The shown boxes stand centred in their column.
    const float w = static_cast<float>(b) * kBoxSize.x + static_cast<float>(std::max(0, b - 1)) * kBoxGap;
    // Two shown boxes make w = 2 * 150 + 14 = 314 and stand at -82 and 82; four make 642 and stand
    // at -246, -82, 82 and 246.
    for (int i = 0; i < b; ++i)
        if (auto* img = ListBox[i] ? ListBox[i]->GetComponent<platform::Image>() : nullptr)
            img->anchoredPosition.x = -w / 2 + kBoxSize.x / 2 + static_cast<float>(i) * (kBoxSize.x + kBoxGap);
    for (; b < boxes; ++b) Show(ListBox[b], false);
}

AutoPrediction BattleMenu::Forecast() const {
    if (!ArmAttack || !ArmDefence || !TM) return {};
    return TM->PredictAutoBattle(ArmAttack, ArmDefence);
}

void BattleMenu::ShowForecast() {
    if (!TextForecast) return;
    if (!TM) {
        TextForecast->text.clear();
        return;
    }
    const AutoPrediction p = Forecast();
    const Army* winner = p.attackerWins ? ArmAttack : ArmDefence;
    const std::string kept = p.survivorsMin == p.survivorsMax
                                 ? std::to_string(p.survivorsMin)
                                 : fmt::format("{} to {}", p.survivorsMin, p.survivorsMax);
    // The winner's strength is always named first, so the two values swap places when the defender
    // wins. Equal survivor bounds print as one number, others as "3 to 5".
    TextForecast->text = fmt::format("Automatic: {} wins, keeping {} of {} (strength {:.1f} against {:.1f})",
                                     SideName(winner), kept, p.winnerCount,
                                     p.attackerWins ? p.attackStrength : p.defenceStrength,
                                     p.attackerWins ? p.defenceStrength : p.attackStrength);
}

bool BattleMenu::HandOver() {
    if (!IsOpen() || _handedOver || !TM || !ArmAttack || !ArmDefence) return false;
    // Raised before Menu is hidden, so IsPending stays true throughout the battle and an encounter
    // arriving meanwhile is queued instead of opened.
    _handedOver = true;
    Show(Menu, false);
    Show(MapInterface, false);
    Show(TacticsMap, true);
    return true;
}

// HandOver succeeds once per shown encounter, so a second press starts no second battle.
void BattleMenu::AutoBattleButton() {
    if (HandOver()) TM->StartAutoBatle(ArmAttack, ArmDefence);
}

void BattleMenu::ManualBattle() {
    if (!HandOver()) return;
    const int bg = ArmDefence->MyProvince ? ArmDefence->MyProvince->BGNum : 0;
    TM->StartBattle(ArmAttack, ArmDefence, bg);
}

// Judges the outcome by the soldiers left in each UnitsList at the time of this call. _handedOver
// stays true until HideMenu, so an encounter set off by Settle is queued behind the others and
// does not open in the middle of this method. With either army null no outcome is applied, but the
// map returns and the menu is reset.
void BattleMenu::ManualBattleEnd(Army* attackArmFromBattle, Army* defenceArmFromBattle) {
    ArmAttack = attackArmFromBattle;
    ArmDefence = defenceArmFromBattle;
    Show(TacticsMap, false);
    Show(MapInterface, true);
    if (ArmAttack && ArmDefence) {
        // 5 against 5 gives 0 and removes the attacker; 0 against 0 removes both; 3 against 1
        // removes the defender, and the attacker settles although one enemy soldier was left.
        if (Count(ArmAttack) - Count(ArmDefence) <= 0) {
            // The defender holds the field, on a tie too; an army with nobody left does not stay
            // on the map (its province stays its owner's).
            ArmAttack->DestroyArmy();
            if (Count(ArmDefence) == 0)
                ArmDefence->DestroyArmy();
            else
                ArmDefence->UpdateArmyStrenght();
        } else {
            ArmDefence->DestroyArmy();
            // The attacker takes the province; the campaign may end there.
            ArmAttack->Settle();
        }
        if (_gm) _gm->SetFlags();
    }
    HideMenu();
}

void BattleMenu::HideMenu() {
    Show(Menu, false);
    ArmAttack = ArmDefence = nullptr;
    _handedOver = false;
    // The battle controller lets the computer players go on after this call; an encounter that
    // waited opens once it has, and holds them again. A finished campaign opens none.
    if (_gm && _gm->IsGameOver) _queue.clear();
    if (!_queue.empty()) StartCoroutine(OpenNextLater());
}

platform::Co BattleMenu::OpenNextLater() {
    co_await platform::NextFrame{};
    // Checked again because another encounter may have opened during the frame waited.
    if (!IsOpen() && !_handedOver) OpenNext();
}

// ---- snapshot

nlohmann::json BattleMenuToJson(const platform::Scene& scene) {
    using nlohmann::json;
    auto* bm = scene.FindObjectOfType<BattleMenu>(true);
    if (!bm) return nullptr;
    auto text = [](const platform::Label* l) { return l ? json(l->PlainText()) : json(nullptr); };
    auto name = [](const Army* a) { return a ? json(a->gameObject().name.str()) : json(nullptr); };
    json d;
    d["open"] = bm->IsOpen();
    d["pending"] = bm->IsPending();
    d["waiting"] = bm->Waiting();
    d["attacker"] = name(bm->ArmAttack);
    d["defender"] = name(bm->ArmDefence);
    d["titles"] = {text(bm->TextTytle1), text(bm->TextTytle2)};
    d["counts"] = {text(bm->TextTotalStrnght1), text(bm->TextTotalStrnght2)};
    // The "forecast" key is present only while the menu is open; afterwards HideMenu has cleared
    // the armies.
    if (bm->IsOpen()) {
        const AutoPrediction f = bm->Forecast();
        d["forecast"] = {{"attackerWins", f.attackerWins}, {"survivorsMin", f.survivorsMin},
                         {"survivorsMax", f.survivorsMax}, {"text", text(bm->TextForecast)}};
    }
    return d;
}

// ---- building

namespace {
// The child name "Icon" and the BoxValueSetter are what CreateBoxTypeArmy looks up on each box.
// The infantry icon is a starting value, replaced when the box is filled.
GameObject& MakeBox(GameObject& parent, int i, float x, float y) {
    auto& box = Child(parent, ("Box" + std::to_string(i)).c_str());
    AddImage(box, "menus/battle_box", {x, y}, kBoxSize);
    auto& icon = Child(box, "Icon");
    AddImage(icon, "ui/icon_inf", {0, -14}, {92, 92});
    auto& setter = box.AddComponent<BoxValueSetter>();
    setter.TextValue = &AddText(box, "TextValue", 36, kInk, {0, 48}, {140, 44});
    return box;
}

// One side's column: title, shield with its count, the soldier count, four type boxes.
struct Column {
    platform::Label* title;
    platform::Label* total;
    platform::Label* shieldText;
    platform::Image* shield;
    std::vector<GameObject*> boxes;
};

Column MakeColumn(GameObject& panel, const char* name, float cx) {
    Column c{};
    auto& col = Child(panel, name);
    auto& frame = col.AddComponent<platform::UIElement>();
    frame.anchoredPosition = {cx, 0};
    frame.sizeDelta = {700, 760};
    c.title = &AddText(col, "TextTytle", 46, kInk, {0, -300}, {680, 70});
    auto& shieldObj = Child(col, "ShieldColor");
    c.shield = &AddImage(shieldObj, "menus/battle_shield", {0, -150}, {150, 170});
    // The count on a parchment disc: ink on the owner's colour reads on some colours only.
    auto& badge = Child(shieldObj, "CountBadge");
    AddImage(badge, "menus/battle_count", {0, -10}, {96, 96});
    c.shieldText = &AddText(badge, "TextShield", 48, kInk, {0, 0}, {96, 70});
    c.shieldText->anchorMin = c.shieldText->anchorMax = {0.5f, 0.5f};
    AddText(col, "SoldiersCaption", 30, kInk, {-40, -14}, {300, 50}, "Soldiers:");
    c.total = &AddText(col, "TextTotalStrnght", 40, kInk, {110, -14}, {120, 50});
    const float w = kBoxCount * kBoxSize.x + (kBoxCount - 1) * kBoxGap;
    for (int i = 0; i < kBoxCount; ++i)
        c.boxes.push_back(
            &MakeBox(col, i, -w / 2 + kBoxSize.x / 2 + static_cast<float>(i) * (kBoxSize.x + kBoxGap), 110));
    return c;
}


}  // namespace

BattleMenu& BuildBattleMenu(platform::Scene& scene, GameMaster& gm, battle::TacticMaster* tm) {
    auto& root = scene.CreateObject("BattleMenuCanvas");
    root.AddComponent<platform::Canvas>().sortOrder = kMenuCanvasOrder;
    auto& bm = root.AddComponent<BattleMenu>();
    bm._gm = &gm;
    bm.TM = tm;
    // Found by name, so the map's interface must be built before this menu and keep that name;
    // otherwise it would stay visible during battles.
    bm.MapInterface = scene.FindByName("CampaignCanvas");
    if (gm.EditParts().ListSprites.empty()) gm.EditParts().ListSprites.assign(kTypeIcons.begin(), kTypeIcons.end());

    // Nothing under the menu is pressed.
    auto [menu, panel] = platform::parts::AddMenuPanel(root, "BattleMenu", kVeil, "menus/battle_menu", kPanelSize);
    bm.Menu = &menu;

    Column left = MakeColumn(panel, "Attacker", -kColumnX);
    Column right = MakeColumn(panel, "Defender", kColumnX);
    bm.TextTytle1 = left.title;
    bm.TextTotalStrnght1 = left.total;
    bm.TextShield1 = left.shieldText;
    bm.ShieldColor1 = left.shield;
    bm.ListAttackBox = left.boxes;
    bm.TextTytle2 = right.title;
    bm.TextTotalStrnght2 = right.total;
    bm.TextShield2 = right.shieldText;
    bm.ShieldColor2 = right.shield;
    bm.ListDefencekBox = right.boxes;
    AddImage(Child(panel, "Swords"), "menus/battle_swords", {0, -150}, {150, 150});

    // Room for a forecast of two lines above the buttons, which stay inside the panel's frame.
    bm.TextForecast = &AddText(panel, "TextForecast", 30, kInk, {0, 238}, {1340, 84});
    BattleMenu* bmp = &bm;
    using platform::parts::AddButton;
    // The y axis grows downwards. The buttons reach from 290 to 414, below the forecast's 196 to
    // 280 and within the panel's half height of 480; the type boxes above end at 185.
    bm.AutoButton = &AddButton(panel, "AutoBattle", "menus/battle_auto", {-250, 352}, {440, 124}, "Automatic", 44, kInk,
                               [bmp] { bmp->AutoBattleButton(); })
                         .button;
    bm.BattleButton = &AddButton(panel, "ManualBattle", "menus/battle_fight", {250, 352}, {440, 124}, "Battle", 44, kLight,
                                 [bmp] { bmp->ManualBattle(); })
                           .button;
    menu.SetActive(false);

    if (tm) {
        // The way back from the battle: the controller's hook calls this component through a plain
        // pointer, so the menu must live as long as the hook can be called.
        tm->EditParts().BM = &bm;
        tm->EditHooks().ManualBattleEnd = [bmp](Army* attack, Army* defence) { bmp->ManualBattleEnd(attack, defence); };
    }
    return bm;
}

}  // namespace campaign
