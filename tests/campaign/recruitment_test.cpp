// Recruitment: the menu that follows the selection, the human player's purchases through it, the
// computer players' purchases and the armies they found.
#include "audio/sound_scene.h"
#include "campaign/effects.h"
#include "campaign/recruit_menu.h"
#include "campaign_fixture.h"
#include "lords/lord_global.h"
#include "lords/lord_master.h"

namespace campaign::test {
namespace {

// Adds the recruit menu, purchase effects and sound directors to the campaign scene, with helpers
// that read the menu as the player sees it and press it through real pointer input. Tests that
// call the purchase methods directly skip the input path.
class Recruit : public CampaignTest {
protected:
    // Build comes first because the menu is attached to the Canvas and game manager it makes. The
    // closing frame lets the new objects start before a test looks at them.
    void BuildWithMenu(Options opt = {}) {
        Build(opt);
        BuildRecruitMenu(*scene().FindByName("Canvas"), *gm);
        // The capture copies the old prefab before the assignment replaces it, so base builds the
        // plain army and does not call this wrapper again.
        gm->EditParts().ArmyPrefab = [base = gm->EditParts().ArmyPrefab, buy = MakeBuyEffectPrefab(),
                          lord = MakeBuyEffectLordPrefab()](platform::GameObject& root) {
            base(root);
            root.GetComponent<Army>()->BuyEffect = buy;
            root.GetComponent<Army>()->BuyEffectLord = lord;
        };
        // Armies placed by Build were made from the unwrapped prefab, so they are given the
        // effects by hand.
        for (auto* a : scene().FindObjectsOfType<Army>()) {
            a->BuyEffect = MakeBuyEffectPrefab();
            a->BuyEffectLord = MakeBuyEffectLordPrefab();
        }
        gm->EditParts().CommonAndGlobal = &audio::AddSoundDirectors(scene());
        gm->SetPrice();
        engine->Frame();
    }
    tech::SkillArr& Human() { return *gm->TechRecord(1); }
    bool MenuShown() { return gm->Parts().MenuRecruit->ActiveInHierarchy(); }
    // ActiveInHierarchy is also false when a parent is hidden, so this needs the menu to be shown
    // as well as the button.
    bool LordButtonShown() { return gm->Parts().Buttons[3]->ActiveInHierarchy(); }
    std::string PriceText(int type) { return gm->Parts().Buttons[type]->GetComponentsInChildren<platform::Label>().front()->text; }
    // Compares whole clip names, so counting sfx/coin leaves out sfx/coin_lord.
    int SoundCount(const std::string& clip) {
        int n = 0;
        for (const auto& s : engine->SoundsPlayed()) n += s.clip == clip;
        return n;
    }
    // A press on a recruit button where the player sees it, once the menu has slid in.
    void PressRecruit(int type) {
        Frames(30);
        // Screen rectangles come from the last layout, so it is run again after the slide;
        // otherwise the press could land where the button used to be.
        engine->UI().Layout(engine->ScreenSize());
        const platform::Vec2 c = gm->Parts().Buttons[type]->GetComponent<platform::Button>()->ScreenRect().Center();
        Push(platform::InputEvent::Type::PointerMove, c);
        // Press and release fall in separate frames, as with a real click.
        Push(platform::InputEvent::Type::PointerDown, c);
        engine->Frame();
        Push(platform::InputEvent::Type::PointerUp, c);
        engine->Frame();
    }
    // Presses 0.6 right of and above the centre, to hit the province and miss an army standing at
    // its centre.
    void SelectProvince(const std::string& name) { PressWorld(P(name)->CenterPosition().xy() + platform::Vec2{0.6f, 0.6f}); }
};

TEST_F(Recruit, MenuFollowsTheHumanPlayersSelectionAndSlidesIn) {
    BuildWithMenu();
    EXPECT_FALSE(MenuShown());
    Army* a = ArmyIn("Middle");
    PressWorld(a->gameObject().Position().xy());
    ASSERT_EQ(gm->Selection().CurrentArmy, a);
    EXPECT_TRUE(MenuShown());
    EXPECT_EQ(gm->Parts().MenuRecruitAnimator->CurrentState(), "SlideIn");
    Frames(30);
    EXPECT_EQ(gm->Parts().MenuRecruitAnimator->CurrentState(), "Shown");
    EXPECT_EQ((std::vector<std::string>{PriceText(0), PriceText(1), PriceText(2), PriceText(3)}),
              (std::vector<std::string>{"110", "100", "275", "900"}));
    PressWorld(a->gameObject().Position().xy());  // deselects
    EXPECT_FALSE(MenuShown());
    // An enemy province selects nothing; nor can the menu show in a computer turn.
    SelectProvince("Eastmark");
    EXPECT_FALSE(MenuShown());
    // Sets the selection directly and then changes the player, so the menu must hide although
    // something is still selected.
    gm->SetCurrentProvince(P("Middle"));
    gm->Player = 2;
    Frames(2);
    EXPECT_FALSE(MenuShown());
}

TEST_F(Recruit, TabPutsTheButtonStripAwayAndBringsItBack) {
    BuildWithMenu();
    PressWorld(ArmyIn("Middle")->gameObject().Position().xy());
    Frames(30);
    auto* tab = scene().FindByName("RecruitMenuToggle")->GetComponent<platform::Button>();
    auto buttonLeft = [&] {
        // The layout is refreshed on each call, so the left edge is the current one and not that
        // of before the slide.
        engine->UI().Layout(engine->ScreenSize());
        return gm->Parts().Buttons[0]->GetComponent<platform::Button>()->ScreenRect().x;
    };
    // The tab's chevron points where a press moves the strip.
    auto chevron = [&] { return scene().FindByName("RecruitMenuToggle")->Find("Chevron")->GetComponent<platform::Image>()->sprite; };
    const float out = buttonLeft();
    EXPECT_GT(out, 0);
    EXPECT_EQ(chevron(), "menus/recruit_tab_away");
    tab->Click();
    Frames(30);
    EXPECT_LT(buttonLeft(), 0) << "away beyond the left edge";
    EXPECT_EQ(chevron(), "menus/recruit_tab_out");
    engine->UI().Layout(engine->ScreenSize());
    EXPECT_GE(tab->ScreenRect().x, 0) << "the tab stays on screen at the edge to bring it back";
    EXPECT_LT(tab->ScreenRect().x, out);
    tab->Click();
    Frames(30);
    EXPECT_FLOAT_EQ(buttonLeft(), out);
    EXPECT_EQ(chevron(), "menus/recruit_tab_away");
}

// One purchase: what is selected, what is bought with how much, and whether it should succeed. The
// unit number is at once the button index, the index into CostWarrior and the code added to
// UnitsList.
struct PurchaseCase {
    const char* what;
    enum { Army, ProvinceWithArmy, EmptyProvince } selection;
    int unit;
    int money;
    bool bought;
};

class Purchase : public Recruit, public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(Purchase, OnePressBuysOneSoldierForTheSelection) {
    const PurchaseCase c = GetParam();
    Options opt;
    // Money is listed by player number, so the leading 0 belongs to owner 0 and the case's amount
    // to player 1.
    opt.money = {0, c.money};
    BuildWithMenu(opt);
    // An empty province can be selected when the current player owns it, so Westmark is handed to
    // player 1 for the empty-province cases.
    P("Westmark")->PlayerOwn = 1;
    Army* army = ArmyIn("Middle");
    if (c.selection == PurchaseCase::Army) PressWorld(army->gameObject().Position().xy());
    if (c.selection == PurchaseCase::ProvinceWithArmy) SelectProvince("Middle");
    if (c.selection == PurchaseCase::EmptyProvince) SelectProvince("Westmark");
    ASSERT_TRUE(MenuShown()) << c.what;
    // Read after the build and before the press, so the checks compare the change made by the
    // purchase and not an assumed starting sum.
    const int before = gm->PlayerMoneyList[1];
    const int price = Human().CostWarrior[c.unit];
    PressRecruit(c.unit);

    EXPECT_EQ(gm->PlayerMoneyList[1], c.bought ? before - price : before) << c.what;
    EXPECT_EQ(gm->Parts().TextKazna->text, std::to_string(gm->PlayerMoneyList[1])) << c.what;
    EXPECT_EQ(Human().WarriorEmployee, c.bought ? 1 : 0) << c.what;
    EXPECT_EQ(SoundCount("sfx/coin"), c.bought ? 1 : 0) << c.what;
    // These cases end inside this block: no army was there before, so the checks on the Middle
    // army further down do not apply.
    if (c.selection == PurchaseCase::EmptyProvince) {
        Army* founded = ArmyIn("Westmark");
        if (!c.bought) {
            EXPECT_EQ(founded, nullptr) << c.what;
            return;
        }
        ASSERT_NE(founded, nullptr) << c.what;
        EXPECT_EQ(founded->UnitsList, (std::vector<int>{c.unit}));
        EXPECT_EQ(founded->PlayerOwn, 1);
        EXPECT_TRUE(founded->IsMadeHisMove) << "a new army cannot move in the turn it is raised";
        EXPECT_EQ(P("Westmark")->ArmyList.size(), 1u);
        // Its move is spent: selecting it draws no lines, a press on a neighbour sends it nowhere.
        PressWorld(founded->gameObject().Position().xy());
        EXPECT_TRUE(gm->Selection().LineList.empty());
        SelectProvince("Middle");
        EXPECT_FALSE(founded->IsMove);
        return;
    }
    // The units that the default army in Middle starts with; a successful purchase adds its code
    // at the end.
    std::vector<int> expected{0, 0, 1, 2};
    if (c.bought) expected.push_back(c.unit);
    EXPECT_EQ(army->UnitsList, expected) << c.what;
    auto* effect = scene().FindByName("BuyEffect");
    EXPECT_EQ(effect != nullptr, c.bought) << c.what;
    if (effect) {
        // Appears 0.9 above the army and rises from there, in the look of the type bought.
        const float above = effect->Position().y - army->gameObject().Position().y;
        // The effect may already have risen by the time PressRecruit returns, so its height is
        // checked against a range and not an exact value.
        EXPECT_GE(above, 0.9f);
        EXPECT_LT(above, 0.9f + 0.8f);
        EXPECT_FLOAT_EQ(effect->Position().x, army->gameObject().Position().x);
        EXPECT_EQ(effect->GetComponent<platform::Sprite>()->sprite, gm->Parts().MateriaEffectlList[c.unit]) << c.what;
    }
    // InfText shows the number of type 0 units alone: buying one turns {0, 0, 1, 2} into a label
    // of 3, while a refusal leaves it at 2.
    EXPECT_EQ(army->InfText->text, std::to_string(std::count(expected.begin(), expected.end(), 0)));
}

// The first two cases sit on either side of the price of 110. The others leave room: 500 against
// 100, 400 against 275, and 100 against 275 for a refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, Purchase,
    ::testing::Values(PurchaseCase{"the exact price into the selected army", PurchaseCase::Army, 0, 110, true},
                      PurchaseCase{"one coin short", PurchaseCase::Army, 0, 109, false},
                      PurchaseCase{"a province selected: its army", PurchaseCase::ProvinceWithArmy, 1, 500, true},
                      PurchaseCase{"an empty province: a new army", PurchaseCase::EmptyProvince, 2, 400, true},
                      PurchaseCase{"an empty province, too little", PurchaseCase::EmptyProvince, 2, 100, false}));

TEST_F(Recruit, ExactPriceLeavesNothing) {
    Options opt;
    opt.money = {0, 0};
    BuildWithMenu(opt);
    // Set after the build, so the sum is exactly the price when the purchase is made and the
    // balance must reach 0, not merely stay positive.
    gm->PlayerMoneyList[1] = 110;
    gm->SetCurrentArmy(ArmyIn("Middle"));
    gm->RecruitUnit(0);
    EXPECT_EQ(gm->PlayerMoneyList[1], 0);
    EXPECT_EQ(ArmyIn("Middle")->UnitsList.size(), 5u);
}

TEST_F(Recruit, LordButtonOnlyWhereALordCanJoin) {
    BuildWithMenu();
    P("Westmark")->PlayerOwn = 1;
    Army* a = ArmyIn("Middle");
    PressWorld(a->gameObject().Position().xy());
    // The button is brought up to date as frames run, so it is read after two of them and not
    // straight after the press.
    Frames(2);
    EXPECT_TRUE(LordButtonShown()) << "an army without a lord";
    lm->CreateLord(*a, 1);
    // CreateLord makes the lord's record but the unit list gets no entry from it here, so code 3
    // is added by hand to match an army that bought its lord.
    a->UnitsList.push_back(3);
    Frames(2);
    EXPECT_FALSE(LordButtonShown()) << "an army with a lord";
    SelectProvince("Middle");
    Frames(2);
    EXPECT_FALSE(LordButtonShown()) << "a province whose army has a lord";
    SelectProvince("Westmark");
    Frames(2);
    EXPECT_TRUE(LordButtonShown()) << "an empty province";
    // An army placed with the map may carry its lord as the code alone: still one lord.
    Army* placed = Place(1, "North", {0, 3});
    engine->Frame();
    PressWorld(placed->gameObject().Position().xy());
    Frames(2);
    EXPECT_FALSE(LordButtonShown()) << "a lord's code without its record";
}

TEST_F(Recruit, LordJoinsTheArmyWithANameOrFoundsAnArmyOfItsOwn) {
    Options opt;
    // Enough for two lords at 900 each, leaving 200.
    opt.money = {0, 2000};
    BuildWithMenu(opt);
    P("Westmark")->PlayerOwn = 1;
    Army* a = ArmyIn("Middle");
    PressWorld(a->gameObject().Position().xy());
    PressRecruit(3);
    EXPECT_EQ(a->UnitsList, (std::vector<int>{0, 0, 1, 2, 3}));
    ASSERT_NE(a->LordGlobal, nullptr);
    EXPECT_FALSE(a->LordGlobal->NameLord.empty());
    // rfind with position 0 looks for the prefix at the start alone: 0 means that the name begins
    // with Enemy_, and anything else means that it does not.
    EXPECT_NE(a->LordGlobal->NameLord.rfind("Enemy_", 0), 0u);
    EXPECT_EQ(a->LordGlobal->PlayerOwn, 1);
    EXPECT_EQ(Human().WarriorEmployee, 0) << "lords are not counted as recruits";
    EXPECT_EQ(SoundCount("sfx/coin_lord"), 1);
    EXPECT_TRUE(a->StarObj->ActiveSelf());
    EXPECT_EQ(a->StarText->text, "1");
    EXPECT_FALSE(LordButtonShown());

    PressWorld(a->gameObject().Position().xy());  // deselects
    SelectProvince("Westmark");
    PressRecruit(3);
    Army* founded = ArmyIn("Westmark");
    ASSERT_NE(founded, nullptr);
    EXPECT_EQ(founded->UnitsList, (std::vector<int>{3}));
    EXPECT_NE(founded->LordGlobal, nullptr);
    EXPECT_EQ(gm->PlayerMoneyList[1], 2000 - 2 * 900);
}

TEST_F(Recruit, TutorialBlocksEveryPurchaseAndKeepsTheMenuShown) {
    BuildWithMenu();
    gm->IsTutorial = true;
    // Shown by hand, since the point is that the menu stays as it is during the tutorial, even
    // after the selection is cleared below.
    gm->Parts().MenuRecruit->SetActive(true);
    gm->SetCurrentArmy(ArmyIn("Middle"));
    // Far more than either price, so a refusal cannot be put down to a lack of money.
    gm->PlayerMoneyList[1] = 5000;
    gm->RecruitUnit(0);
    gm->RecruitLord();
    EXPECT_EQ(gm->PlayerMoneyList[1], 5000);
    EXPECT_EQ(ArmyIn("Middle")->UnitsList.size(), 4u);
    gm->SetCurrentArmy(nullptr);
    Frames(3);
    EXPECT_TRUE(MenuShown());
}

TEST_F(Recruit, PricesOnTheButtonsAreTheHumanPlayersWhoeverMoves) {
    BuildWithMenu();
    Human().PlusCostWarrior(15, 0);
    // If the buttons followed the moving player, type 1 would read 600 after the turn changes. The
    // human's own rise of 15 must show as 110 + 15 = 125.
    gm->TechRecord(2)->PlusCostWarrior(500, 1);
    gm->EndTurn();  // to player 2
    EXPECT_EQ(PriceText(0), "125");
    EXPECT_EQ(PriceText(1), "100");
}

TEST_F(Recruit, HumanIncomeIsAddedToTheStatistics) {
    BuildWithMenu();
    const int atStart = Human().MoneyAccumulated;  // nothing owned before the armies register
    // Ends the human's turns and lets frames play the computer's, until the human is to move again
    // with NumTurn at 1. The limit of 1000 makes a stuck turn fail the checks instead of hanging
    // the test.
    for (int i = 0; i < 1000 && !(gm->Player == 1 && gm->NumTurn == 1); ++i) {
        if (gm->Player == 1) gm->EndTurn();
        engine->Frame();
    }
    // One province, Middle, pays its 20 once; the computer's income does not enter its own record.
    EXPECT_EQ(Human().MoneyAccumulated, atStart + 20);
    EXPECT_EQ(gm->TechRecord(2)->MoneyAccumulated, 0);
}

TEST_F(Recruit, ComputerBuysIntoItsArmyOrFoundsOneAtItsOwnPrice) {
    Options opt;
    opt.money = {0, 0, 300};
    BuildWithMenu(opt);
    ai->Passive = true;  // the purchases below are made by hand
    gm->EndTurn();  // player 2, paid 30
    ASSERT_EQ(gm->Player, 2);
    ai->PlayerOwn = 2;
    gm->TechRecord(2)->PlusCostWarrior(10, 0);  // 120
    gm->SetCurrentProvince(P("Eastmark"));
    // Arguments are the unit type and the number wanted. At the raised price of 110 + 10 = 120 the
    // balance goes from 330 to 210, with no coin sound and no count of recruits.
    gm->RecruitUnitAI(0, 1);
    EXPECT_EQ(ArmyIn("Eastmark")->UnitsList, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(gm->PlayerMoneyList[2], 330 - 120);
    EXPECT_EQ(SoundCount("sfx/coin"), 0);
    EXPECT_EQ(gm->TechRecord(2)->WarriorEmployee, 0);

    // Every soldier is paid for: three at 120 are more than 210, so nothing is bought.
    P("North")->PlayerOwn = 2;
    gm->SetCurrentProvince(P("North"));
    gm->RecruitUnitAI(0, 3);
    EXPECT_EQ(gm->PlayerMoneyList[2], 210);
    EXPECT_TRUE(P("North")->ArmyList.empty());
    gm->PlayerMoneyList[2] = 500;
    gm->RecruitUnitAI(0, 3);
    gm->RecruitUnitAI(1, 1);  // the same step: joins the army just founded
    // Three of type 0 cost 360 and one of type 1 still costs 100, so 40 is left of the 500.
    EXPECT_EQ(gm->PlayerMoneyList[2], 500 - 360 - 100);
    ASSERT_EQ(P("North")->ArmyList.size(), 1u);
    EXPECT_EQ(ArmyIn("North")->UnitsList, (std::vector<int>{0, 0, 0, 1}));
    EXPECT_TRUE(ArmyIn("North")->IsMadeHisMove);
}

TEST_F(Recruit, ComputerArmyFromZeroGetsAnEnemyLordForFree) {
    Options opt;
    opt.money = {0, 0, 0};
    BuildWithMenu(opt);
    gm->EndTurn();
    P("Westmark")->PlayerOwn = 2;
    P("North")->PlayerOwn = 2;
    // Read after EndTurn, which has paid player 2 its income, so that the later comparison shows
    // the cost of the army alone: nothing.
    const int money = gm->PlayerMoneyList[2];
    gm->SetCurrentProvince(P("Westmark"));
    gm->RecruitUnitAIArmyZero({1, 1});
    Army* a = ArmyIn("Westmark");
    ASSERT_NE(a, nullptr);
    // The lord's code 3 is added after the units that were asked for.
    EXPECT_EQ(a->UnitsList, (std::vector<int>{1, 1, 3}));
    ASSERT_NE(a->LordGlobal, nullptr);
    EXPECT_EQ(a->LordGlobal->NameLord.rfind("Enemy_", 0), 0u);
    EXPECT_EQ(a->LordGlobal->PlayerOwn, 2);
    EXPECT_EQ(a->PlayerOwn, 2);
    EXPECT_EQ(gm->PlayerMoneyList[2], money);

    // The same founding, called on the province itself with the prefab passed in; the lord must
    // come along here too.
    Army* b = P("North")->CreateArmyAIFromZero(gm->Parts().ArmyPrefab, {0, 0, 1});
    EXPECT_EQ(b->UnitsList, (std::vector<int>{0, 0, 1, 3}));
    EXPECT_NE(b->LordGlobal, nullptr);
    engine->Frame();
    EXPECT_EQ(b->MyProvince, P("North"));
    // The label counts the entries in UnitsList, the lord included: three soldiers and a lord give
    // 4, not the battle strength with its lord bonus.
    EXPECT_EQ(b->TextArmyStrenght->text, "4");
}

}  // namespace
}  // namespace campaign::test
