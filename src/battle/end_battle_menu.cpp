/*
 * Shows the outcome of a battle in two columns of unit boxes, the attacker on the left and the
 * defender on the right, and then leads back to the map. The controller opens it through a hook
 * with both armies; SetEndBattleMenu fills the titles, totals and result, and CheckWinner compares
 * the soldiers left with the lists of those brought, kept in the controller's outcome. LiveArmy
 * and DieArmy gather these counts and have to be empty at each opening, which PressOkButton sees
 * to. From OK the way leads through the perks menu if the human lord lives, otherwise straight to
 * SetOffTacticMap.
 */
#include "battle/end_battle_menu.h"

#include <algorithm>
#include <array>
#include <string>

#include <fmt/format.h>

#include "audio/common_and_global.h"
#include "audio/sound_kartateka.h"
#include "battle/lord_panel.h"
#include "battle/morale.h"
#include "battle/tactic_master.h"
#include "campaign/army.h"
#include "campaign/box_value_setter.h"
#include "lords/lord_global.h"
#include "lords/perks_menu.h"
#include "platform/engine.h"
#include "platform/menu_panel.h"
#include "platform/ui.h"
#include "platform/ui_parts.h"

namespace battle {

using campaign::Army;
using platform::Color;
using platform::GameObject;
using platform::Vec2;

namespace {

using platform::parts::Child;
using platform::parts::AddImage;

constexpr int kBoxes = 4;
constexpr int kTypeCounters = 25;
using platform::palette::kInk;
constexpr Color kLight = platform::palette::kLightParchment;
constexpr Color kAlive{0.05f, 0.24f, 0.05f, 1};  // 7.4:1 on the box, so small glyphs still read
constexpr Color kDead{0.42f, 0.04f, 0.03f, 1};    // 7.5:1
constexpr Color kVeil = platform::palette::Veil(0.55f);
// Indexed by type codes 0 to 3 and used when the set-up lists no icon for the type.
constexpr std::array<const char*, 4> kTypeIcons{"ui/icon_inf", "ui/icon_arc", "ui/icon_cav", "ui/icon_lord"};
// Layout, reference pixels from the panel's centre (y down).
constexpr Vec2 kPanelSize{1560, 940};
// The columns are 700 wide, so centres at 390 to either side leave 80 between them (390 - 350 = 40
// each) and 40 to the panel's edges (740 of 780).
constexpr float kColumnX = 390;
constexpr Vec2 kBoxSize{150, 196};
constexpr float kBoxGap = 10;
// Above the battle's canvas and the encounter menus.
constexpr int kCanvasOrder = 45;

platform::Label& Text(GameObject& parent, const char* name, float size, Color color, Vec2 pos, Vec2 box,
                      const std::string& text = {}) {
    auto& l = Child(parent, name).AddComponent<platform::Label>();
    l.anchoredPosition = pos;
    l.sizeDelta = box;
    l.fontSize = size;
    l.color = color;
    l.bold = true;
    l.text = text;
    return l;
}

// A missing army counts as empty, so callers need no null test of their own.
int Count(const Army* a) { return a ? static_cast<int>(a->UnitsList.size()) : 0; }

}  // namespace

// The match is on the whole text, so these strings must stay equal to what the battle writes in
// its cause label; any other wording is shown as it came.
std::string EndBattleMenu::CauseLine(const std::string& casus) {
    if (casus == "Victory - territory capture") return "Territory captured";
    if (casus == "Defeat - territory capture") return "Territory lost";
    if (casus == "Victory" || casus == "Defeat") return "Resolved automatically";
    return casus;
}

bool EndBattleMenu::IsShown() const { return Menu && Menu->ActiveSelf(); }

void EndBattleMenu::SetEndBattleMenu(Army* attackArmy, Army* defArmy) {
    if (!_tm) _tm = scene().FindObjectOfType<TacticMaster>(true);
    if (_tm) {
        if (_tm->Parts().EnemyMoraleScrpt) _tm->Parts().EnemyMoraleScrpt->DisableUI();
        if (_tm->Parts().MyMoraleScrpt) _tm->Parts().MyMoraleScrpt->DisableUI();
        for (ModifOnLordField* panel : {_tm->Parts().MyModifLordOnField, _tm->Parts().EnemyModifLordOnField})
            if (panel) panel->HidePanel();
    }
    if (Menu) Menu->SetActive(true);
    // Kept beyond this call: CheckWinner reads both armies below, and CallSetOffTacticMap needs
    // them after the menu has closed.
    ArmAttack = attackArmy;
    ArmDefence = defArmy;
    if (_tm) {
        _tm->SetLordOnField(1, false);
        _tm->SetLordOnField(_tm->EnemyIndex, false);
    }
    // Player 1 is the human. Without an attacking army the human is taken for the defender.
    const bool humanAttacks = attackArmy && attackArmy->PlayerOwn == 1;
    if (TextTytle1) TextTytle1->text = humanAttacks ? "Your Army" : "Enemy Army";
    if (TextTytle2) TextTytle2->text = humanAttacks ? "Enemy Army" : "Your Army";
    if (TextTotalStrnght1) TextTotalStrnght1->text = std::to_string(Count(attackArmy));
    if (TextTotalStrnght2) TextTotalStrnght2->text = std::to_string(Count(defArmy));
    // Who won, as the battle ended it (with no controller: the side that kept soldiers).
    const bool attackerWon = Count(attackArmy) > 0;
    // The fallback compares two answers: if the attacker kept soldiers and the human attacked, or
    // neither is so, the human won. An attacker with 5 left against a defending human gives
    // "Defeat".
    const bool humanWon = _tm ? _tm->Outcome().MyArmyWon : attackerWon == humanAttacks;
    if (TextResult) TextResult->text = humanWon ? "Victory" : "Defeat";
    if (TextCause) TextCause->text = _tm && _tm->Parts().TextCasusEndBattle ? CauseLine(_tm->Parts().TextCasusEndBattle->text) : "";
    CheckWinner();
    engine().Log(fmt::format("EndBattleMenu attacker {}/{} defender {}/{}", Count(attackArmy),
                             _tm ? _tm->Outcome().PrimalArmyAttackList.size() : 0, Count(defArmy),
                             _tm ? _tm->Outcome().PrimalArmyDefenceList.size() : 0));
}

void EndBattleMenu::CheckWinner() {
    Army* attack = ArmAttack.Get();
    Army* defence = ArmDefence.Get();
    const BattleSetup* setup = _tm ? &_tm->Setup() : nullptr;
    auto paint = [setup](platform::Image* shield, const Army* a) {
        if (!shield || !a || !setup) return;
        if (setup->HasColor(a->PlayerOwn)) shield->color = setup->ColorOf(a->PlayerOwn);
    };
    paint(ShieldImg1, attack);
    paint(ShieldImg2, defence);
    static const std::vector<int> kNone;
    const std::vector<int>& primalAttack = _tm ? _tm->Outcome().PrimalArmyAttackList : kNone;
    const std::vector<int>& primalDefence = _tm ? _tm->Outcome().PrimalArmyDefenceList : kNone;
    // The attacker's list alone picks the branch: empty, the defender gets the column with
    // survivors; otherwise the attacker does. The other side is listed as lost to the last
    // soldier. With both armies empty the first branch runs, and the defender's boxes show no
    // survivors either.
    if (Count(attack) == 0) {
        CalculateLossesAndDictFill(defence, 1);
        CreateBoxArmyWinner(ListDefencekBox);
        CreateBoxArmyLosser(ListAttackBox, primalAttack);
    } else {
        CalculateLossesAndDictFill(attack, 0);
        CreateBoxArmyWinner(ListAttackBox);
        CreateBoxArmyLosser(ListDefencekBox, primalDefence);
    }
}

// LiveArmy receives the soldiers left and DieArmy the soldiers brought, not the dead; the dead are
// worked out later as the difference. Side 0 is the attacker and 1 the defender. The counts are
// added to what the maps already hold.
void EndBattleMenu::CalculateLossesAndDictFill(const Army* army, int armySide) {
    if (army)
        for (int t : army->UnitsList) LiveArmy[t] += 1;
    if (!_tm) return;
    for (int t : armySide <= 0 ? _tm->Outcome().PrimalArmyAttackList : _tm->Outcome().PrimalArmyDefenceList) DieArmy[t] += 1;
}

namespace {

void FillBox(GameObject* box, const BattleSetup* setup, int type, int alive, int dead) {
    if (!box) return;
    box->SetActive(true);
    // The child is found by the name that MakeColumn gives it, so the two must be changed
    // together.
    if (GameObject* icon = box->Find("Icon"))
        if (auto* img = icon->GetComponent<platform::Image>()) {
            const std::string* listed = setup ? setup->IconOf(type) : nullptr;
            img->sprite = listed ? *listed : (type >= 0 && type < 4 ? kTypeIcons[type] : "");
        }
    if (auto* setter = box->GetComponent<campaign::BoxValueSetter>()) setter->SetValueEndBattle(alive, dead, type);
}

// Hides the boxes from `shown` on and centres the shown ones under their column.
void HideFrom(const std::vector<GameObject*>& boxes, size_t shown) {
    for (size_t i = shown; i < boxes.size(); ++i)
        if (boxes[i]) boxes[i]->SetActive(false);
    const float n = static_cast<float>(std::min(shown, boxes.size()));
    // The gap term is held at zero so that no shown boxes do not give a negative width. Two boxes
    // take 2 * 150 + 10 = 310 and stand at -80 and 80; three take 470 and stand at -160, 0 and
    // 160.
    const float w = n * kBoxSize.x + std::max(0.0f, n - 1) * kBoxGap;
    for (size_t i = 0; i < shown && i < boxes.size(); ++i)
        if (auto* img = boxes[i] ? boxes[i]->GetComponent<platform::Image>() : nullptr)
            img->anchoredPosition.x = -w / 2 + kBoxSize.x / 2 + static_cast<float>(i) * (kBoxSize.x + kBoxGap);
}

}  // namespace

void EndBattleMenu::CreateBoxArmyWinner(const std::vector<GameObject*>& ListBox) {
    size_t i = 0;
    // The types come from what was brought, so a type that fell to the last soldier still gets its
    // box. With 10 brought and 6 left, the box shows 6 alive and 4 dead.
    for (const auto& [t, brought] : DieArmy) {
        if (i >= ListBox.size()) break;
        const auto live = LiveArmy.find(t);
        const int s = live == LiveArmy.end() ? 0 : live->second;
        // A lord taken off and put back by the automatic resolution was brought once and lives.
        FillBox(ListBox[i], _tm ? &_tm->Setup() : nullptr, t, s, std::max(0, brought - s));
        ++i;
    }
    HideFrom(ListBox, i);
}

void EndBattleMenu::CreateBoxArmyLosser(const std::vector<GameObject*>& ListBox, const std::vector<int>& army) {
    std::array<int, kTypeCounters> counts{};
    for (int t : army)
        if (t >= 0 && t < kTypeCounters) ++counts[t];
    size_t i = 0;
    // Boxes are filled in ascending type code, and types beyond the last box are not shown.
    for (int t = 0; t < kTypeCounters && i < ListBox.size() && i < static_cast<size_t>(kBoxes); ++t) {
        if (counts[t] == 0) continue;
        FillBox(ListBox[i], _tm ? &_tm->Setup() : nullptr, t, 0, counts[t]);
        ++i;
    }
    HideFrom(ListBox, i);
}

void EndBattleMenu::PressOkButton() {
    // The menu is hidden below before control moves on, so a second press stops here and cannot
    // hand the battle back twice. The test also proves that Menu is set.
    if (!IsShown()) return;
    // Emptied here because the next battle adds to these maps; leftovers would show up as extra
    // soldiers.
    LiveArmy.clear();
    DieArmy.clear();
    Menu->SetActive(false);
    // The perks menu takes over the return to the map through the callback set in
    // ConnectPerksMenu, so CallSetOffTacticMap must not run here as well.
    if (_tm && _tm->Outcome().IsMyLordLiveAfterBattle && StartPerksMenu)
        StartPerksMenu();
    else
        CallSetOffTacticMap();
}

void EndBattleMenu::CallSetOffTacticMap() {
    if (_tm) _tm->SetOffTacticMap(ArmAttack.Get(), ArmDefence.Get());
}

// ---- snapshot

nlohmann::json EndBattleMenuToJson(const platform::Scene& scene) {
    using nlohmann::json;
    const auto* m = scene.FindObjectOfType<EndBattleMenu>(true);
    // A hidden or absent menu gives a JSON null, not an object with empty fields.
    if (!m || !m->IsShown()) return nullptr;
    auto side = [](const platform::Label* title, const platform::Label* total, const std::vector<GameObject*>& boxes) {
        json b = json::array();
        for (const GameObject* box : boxes) {
            // Hidden boxes still hold the values of an earlier battle, so they are left out.
            if (!box || !box->ActiveSelf()) continue;
            const auto* s = box->GetComponent<campaign::BoxValueSetter>();
            if (!s) continue;
            // The counts are the label texts as the player sees them, so they are strings; the
            // type is taken from the setter itself.
            b.push_back({{"type", s->Index},
                         {"alive", s->TextValue ? json(s->TextValue->text) : json(nullptr)},
                         {"dead", s->TextValueDie ? json(s->TextValueDie->text) : json(nullptr)}});
        }
        return json{{"title", title ? json(title->text) : json(nullptr)},
                    {"total", total ? json(total->text) : json(nullptr)},
                    {"boxes", std::move(b)}};
    };
    return {{"result", m->TextResult ? json(m->TextResult->text) : json(nullptr)},
            {"cause", m->TextCause ? json(m->TextCause->text) : json(nullptr)},
            {"attacker", side(m->TextTytle1, m->TextTotalStrnght1, m->ListAttackBox)},
            {"defender", side(m->TextTytle2, m->TextTotalStrnght2, m->ListDefencekBox)}};
}

// ---- building

namespace {

// Carries the parts that MakeColumn creates to BuildEndBattleMenu, which copies the pointers into
// the menu's fields for one side. The scene objects are not owned here.
struct Column {
    platform::Label* title = nullptr;
    platform::Label* total = nullptr;
    platform::Image* shield = nullptr;
    std::vector<GameObject*> boxes;
};

Column MakeColumn(GameObject& panel, const char* name, float cx) {
    Column c;
    auto& col = Child(panel, name);
    auto& frame = col.AddComponent<platform::UIElement>();
    frame.anchoredPosition = {cx, 0};
    frame.sizeDelta = {700, 760};
    c.title = &Text(col, "TextTytle", 40, kInk, {0, -256}, {680, 56});
    c.shield = &AddImage(Child(col, "ShieldImg"), "menus/battle_shield", {0, -160}, {110, 128});
    Text(col, "SoldiersCaption", 30, kInk, {-40, -62}, {300, 46}, "Soldiers:");
    // Thin digits ("17") at phone size read at 4.5:1 only in the deepest ink.
    c.total = &Text(col, "TextTotalStrnght", 40, platform::palette::kDeepInk, {110, -62}, {120, 46});
    // Four boxes take 4 * 150 + 3 * 10 = 630 of the column's 700, with centres at -240, -80, 80
    // and 240. HideFrom moves them closer to the middle when fewer are shown.
    const float w = kBoxes * kBoxSize.x + (kBoxes - 1) * kBoxGap;
    for (int i = 0; i < kBoxes; ++i) {
        auto& box = Child(col, ("Box" + std::to_string(i)).c_str());
        AddImage(box, "menus/battle_box", {-w / 2 + kBoxSize.x / 2 + static_cast<float>(i) * (kBoxSize.x + kBoxGap), 78},
                 kBoxSize);
        AddImage(Child(box, "Icon"), "ui/icon_inf", {0, -42}, {86, 86});
        auto& setter = box.AddComponent<campaign::BoxValueSetter>();
        // Two lines, each a count and its word: the survivors, then the dead.
        auto line = [&box](const char* number, const char* word, const char* caption, float y, Color color) {
            // The number is right-aligned and ends at -8, the word is left-aligned and starts at
            // -4, so they stay side by side however many digits there are. Only the number is
            // returned, because the word does not change.
            platform::Label& n = Text(box, number, 30, color, {-38, y}, {60, 38});
            n.align = 1;
            platform::Label& c = Text(box, word, 24, color, {32, y}, {72, 38}, caption);
            c.align = -1;
            return &n;
        };
        setter.TextValue = line("TextValue", "AliveWord", "alive", 28, kAlive);
        setter.TextValueDie = line("TextValueDie", "DeadWord", "dead", 66, kDead);
        c.boxes.push_back(&box);
    }
    return c;
}

}  // namespace

EndBattleMenu& BuildEndBattleMenu(platform::Scene& scene, TacticMaster& tm) {
    auto& root = scene.CreateObject("EndBattleMenuCanvas");
    root.AddComponent<platform::Canvas>().sortOrder = kCanvasOrder;
    auto& m = root.AddComponent<EndBattleMenu>();
    m._tm = &tm;

    // Nothing under the panel is pressed.
    auto [menu, panel] = platform::parts::AddMenuPanel(root, "EndBattleMenu", kVeil, "menus/battle_menu", kPanelSize);
    m.Menu = &menu;
    m.TextResult = &Text(panel, "TextResult", 64, kInk, {0, -372}, {1200, 80});
    m.TextCause = &Text(panel, "TextCause", 32, kInk, {0, -312}, {1200, 44});
    const Column left = MakeColumn(panel, "Attacker", -kColumnX);
    const Column right = MakeColumn(panel, "Defender", kColumnX);
    m.TextTytle1 = left.title;
    m.TextTotalStrnght1 = left.total;
    m.ShieldImg1 = left.shield;
    m.ListAttackBox = left.boxes;
    m.TextTytle2 = right.title;
    m.TextTotalStrnght2 = right.total;
    m.ShieldImg2 = right.shield;
    m.ListDefencekBox = right.boxes;

    // The button and the controller's hook keep this pointer, so the menu has to live as long as
    // either can call it.
    EndBattleMenu* mp = &m;
    m.OkButton = &platform::parts::AddButton(panel, "BattleOk", "menus/battle_ok", {0, 340}, {300, 104}, "OK", 44, kLight,
                                             [mp] { mp->PressOkButton(); })
                      .button;
    // Hidden until the hook opens it; IsShown relies on this state.
    menu.SetActive(false);

    tm.EditHooks().OpenEndBattleMenu = [mp](Army* attack, Army* defence) { mp->SetEndBattleMenu(attack, defence); };
    return m;
}

// Joins the two menus in both directions: OK opens the perks menu, and the perks menu leads back
// through the results menu, which still holds both armies. The lambdas keep plain pointers, so all
// three objects must outlive the connection.
void ConnectPerksMenu(EndBattleMenu& results, lords::PerksMenu& perks, TacticMaster& tm) {
    EndBattleMenu* rp = &results;
    lords::PerksMenu* pp = &perks;
    TacticMaster* tp = &tm;
    results.StartPerksMenu = [pp] { pp->StartPerksMenu(); };
    perks.CallSetOffTacticMap = [rp] { rp->CallSetOffTacticMap(); };
    // Built anew at every call, so the perks menu reads the battle just ended and not the state at
    // connection time.
    perks.TM = [tp] {
        lords::PerksBattle b;
        b.Lord = tp->MyArmy ? tp->MyArmy->LordGlobal : nullptr;
        // The lists are stored by attacker and defender and turned here into enemy and own. If the
        // human defended with 8 against 12, the enemy count is 12 and the own count 8. Both are
        // the numbers brought, not the survivors.
        const auto& enemy = tp->Outcome().IsAttack ? tp->Outcome().PrimalArmyDefenceList : tp->Outcome().PrimalArmyAttackList;
        const auto& mine = tp->Outcome().IsAttack ? tp->Outcome().PrimalArmyAttackList : tp->Outcome().PrimalArmyDefenceList;
        b.EnemySoldiers = static_cast<int>(enemy.size());
        b.MySoldiers = static_cast<int>(mine.size());
        b.IsAttack = tp->Outcome().IsAttack;
        b.LordExpEarned = tp->Lords().MyLordExpEarned;
        return b;
    };
    // Only perks already in the list get the sound, so the list must be filled before this call.
    for (lords::Perk* p : perks.PerkList)
        if (p)
            p->PressPerkSound = [tp] {
                // Looked up at each press, so a sound part attached after this call is still
                // found.
                const audio::SoundKartateka* sounds = tp->Parts().SoundKartateka;
                if (sounds && sounds->CommonAndGlobal) sounds->CommonAndGlobal->PressPerkPlay();
            };
}

}  // namespace battle
