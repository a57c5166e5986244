// The skill tree: availability from prerequisites, the description panel, purchases and what
// they open.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tech/tech_json.h"
#include "tech_fixture.h"

namespace tech::test {
namespace {

using ::testing::ElementsAre;

// An empty fixture that names the suite. The second block of tests at the end of the file can use
// it too, because both unnamed namespaces are the same one within a source file.
class SkillTree : public TechTest {};

TEST_F(SkillTree, NodesShowTheirStateAndCost) {
    Build();
    // The two nodes show opposite starts: inf_atk has no prerequisite and is available at once,
    // while join waits for both inf_atk and arc_cav and stays under its glass with the cost
    // hidden.
    Skill& root = *S("inf_atk");
    Skill& join = *S("join");
    EXPECT_EQ(root.GetState(), Skill::State::Available);
    EXPECT_TRUE(Shown(root.CostObj));
    EXPECT_FALSE(Shown(root.CloudyGlass));
    EXPECT_EQ(root.gameObject().Find("CostImage/CostText")->GetComponent<platform::Label>()->text, "100");
    EXPECT_EQ(root.SkillSprite, "skills/inf_atk");
    EXPECT_EQ(join.GetState(), Skill::State::Locked);
    EXPECT_FALSE(Shown(join.CostObj));
    EXPECT_TRUE(Shown(join.CloudyGlass));
    // Type icons on the node: cavalry only.
    EXPECT_EQ(join.TypesBoolList, (std::vector<bool>{false, false, true, false}));
    EXPECT_FALSE(Shown(join.TypesList[0]));
    EXPECT_TRUE(Shown(join.TypesList[2]));
    EXPECT_THAT(join.PackingList, ElementsAre(0, 0, -0.5f, 0, 0, 0));
}

TEST_F(SkillTree, BothPrerequisitesUnlockANode) {
    Build();
    Skill& join = *S("join");
    // Sets the flag directly instead of buying, so that only the rule in AllRefresh is tested. One
    // studied prerequisite out of two must not be enough.
    S("inf_atk")->IsUpgrade = true;
    sm->AllRefresh();
    EXPECT_FALSE(join.IsActive);
    S("arc_cav")->IsUpgrade = true;
    sm->AllRefresh();
    EXPECT_TRUE(join.IsActive);
    EXPECT_TRUE(Shown(join.CostObj));
    EXPECT_FALSE(Shown(join.CloudyGlass));
    // Refresh never locks a node again.
    S("arc_cav")->IsUpgrade = false;
    sm->AllRefresh();
    EXPECT_TRUE(join.IsActive);
}

TEST_F(SkillTree, PressShowsBuyOrNoMoneyByTheTreasury) {
    struct Case { int money; bool buy; };
    // The node costs 100, so 99 is one coin short and 100 must already be enough. Each case builds
    // anew, which keeps the earlier press and its click out of the next one.
    for (Case c : {Case{99, false}, {100, true}, {5000, true}}) {
        Build();
        SCOPED_TRACE(c.money);
        money[1] = c.money;
        Press("inf_atk");
        EXPECT_TRUE(Shown(sm->DescriptionMenu));
        EXPECT_EQ(sm->ActivatedSkill, S("inf_atk"));
        EXPECT_EQ(Shown(sm->ButtonBuy), c.buy);
        EXPECT_EQ(Shown(sm->NoMoney), !c.buy);
        if (!c.buy) {
            EXPECT_EQ(sm->NoMoney->Find("TextNoBuy")->GetComponent<platform::Label>()->text, "No Money");
        }
        // The click is heard even when the money is short; only locked and studied nodes are
        // silent.
        EXPECT_THAT(clicks, ElementsAre(0));
    }
}

TEST_F(SkillTree, PressOnLockedOrStudiedNodeOffersNothingAndIsSilent) {
    Build();
    S("cav_def")->IsUpgrade = true;
    S("cav_def")->IsActive = false;
    for (const char* id : {"join", "cav_def"}) {
        SCOPED_TRACE(id);
        // Without this press the buy button might be hidden from the start and the checks below
        // would prove nothing. Its own click is then cleared, so the list shows only what the
        // second press adds.
        Press("inf_atk");  // a buy button shown before
        clicks.clear();
        Press(id);
        EXPECT_TRUE(Shown(sm->DescriptionMenu));
        EXPECT_FALSE(Shown(sm->ButtonBuy));
        EXPECT_FALSE(Shown(sm->NoMoney));
        EXPECT_TRUE(clicks.empty());
    }
}

TEST_F(SkillTree, PanelShowsNameDescriptionCostAndTypes) {
    Build();
    Press("inf_atk");
    auto* b = S("inf_atk")->gameObject().GetComponent<SkillButton>();
    EXPECT_EQ(b->SkillNameText->text, "Name of inf_atk");
    EXPECT_EQ(b->SkillDescriptionText->text, "Attack: +2\nSoldier price: +15");
    EXPECT_EQ(b->CostButtonText->text, "100");
    EXPECT_EQ(b->SkillImage->sprite, S("inf_atk")->SkillSprite);
    EXPECT_TRUE(Shown(sm->TypesDescriptionList[0]));
    EXPECT_FALSE(Shown(sm->TypesDescriptionList[1]));
    // The second press must also switch off what the first one showed: the infantry icon goes, the
    // archers' and cavalry's appear.
    Press("arc_cav");
    EXPECT_FALSE(Shown(sm->TypesDescriptionList[0]));
    EXPECT_TRUE(Shown(sm->TypesDescriptionList[1]));
    EXPECT_TRUE(Shown(sm->TypesDescriptionList[2]));
}

TEST_F(SkillTree, DescriptionTextForms) {
    Build();
    Skill& s = *S("cav_def");
    // The bonuses stand in the order Attack, SpeedAttack, Defence, Speed, Health, RangeAttack.
    // Each one that is not zero gives a line ending in a newline; the price line comes last and
    // has none. Gains carry a plus sign, and trailing zeros are dropped.
    struct Case { std::array<float, 6> bonus; int plusMoney; const char* text; };
    const Case cases[] = {
        {{2, 0, 0, 0, 0, 0}, 15, "Attack: +2\nSoldier price: +15"},
        {{0, 0, -0.5f, 0, 0, 0}, 0, "Defence: -0.5\n"},
        {{0, 0.1f, 0, 0.25f, 3, 1.5f}, 0, "SpeedAttack: +0.1\nSpeed: +0.25\nHealth: +3\nRangeAttack: +1.5\n"},
        {{0, 0, 0, 0, 0, 0}, 20, "Soldier price: +20"},
        {{0, 0, 0, 0, 0, 0}, -5, "Soldier price: -5"},
        {{0, 0, 0, 0, 0, 0}, 0, ""},
    };
    for (const Case& c : cases) {
        // All six fields and the price are written each time, so nothing from the previous case
        // remains. The text follows the fields at once, with no PacingParametr call before it.
        s.Attack = c.bonus[0], s.SpeedAttack = c.bonus[1], s.Defence = c.bonus[2];
        s.Speed = c.bonus[3], s.Health = c.bonus[4], s.RangeAttack = c.bonus[5];
        s.PlusMoney = c.plusMoney;
        EXPECT_EQ(s.FormingLineInDescript(), c.text);
    }
}

TEST_F(SkillTree, BuyingRaisesBonusesPricesLevelAndEquipment) {
    Build();
    money[1] = 300;
    Press("arc_cav");
    sm->BuyButton();
    SkillArr& r = R(1);
    // The node costs 250, so 300 leaves 50.
    EXPECT_EQ(money[1], 50);
    EXPECT_EQ(moneyRefreshes, 1);
    EXPECT_EQ(r.TechLevel, 1);
    EXPECT_THAT(r.SkillParamArc, ElementsAre(1, 0, 0, 0, 0, 0));
    EXPECT_THAT(r.SkillParamCav, ElementsAre(1, 0, 0, 0, 0, 0));
    EXPECT_THAT(r.SkillParamInf, ElementsAre(0, 0, 0, 0, 0, 0));
    // Only the covered types become dearer, by 10 each: archers go from 100 to 110 and cavalry
    // from 275 to 285.
    EXPECT_THAT(r.CostWarrior, ElementsAre(110, 110, 285, 900));
    EXPECT_EQ(*r.PartsOfBodyGrantDict[1].Find("Helmet"), 1);
    EXPECT_EQ(*r.PartsOfBodyGrantDict[2].Find("Helmet"), 1);
    EXPECT_TRUE(r.PartsOfBodyGrantDict[0].empty());
    EXPECT_EQ(r.Formation, 0);
    // The node is studied; the panel was filled again and shows no buy button.
    EXPECT_EQ(S("arc_cav")->GetState(), Skill::State::Studied);
    EXPECT_FALSE(Shown(S("arc_cav")->CostObj));
    EXPECT_FALSE(Shown(S("arc_cav")->CloudyGlass));
    EXPECT_FALSE(Shown(sm->ButtonBuy));
    EXPECT_TRUE(parts.detail->IsOpen());
    EXPECT_FALSE(parts.formation->IsOpen());
    EXPECT_FALSE(Shown(endTurn));  // the side menu's objects make way
    // Other players' records are untouched.
    EXPECT_EQ(R(2).TechLevel, 0);

    // A second press charges nothing and only opens the menu again.
    parts.detail->HideMenu();
    EXPECT_TRUE(Shown(endTurn));
    // The studied node is still the selected one, so this call reaches the purchase code again. An
    // unchanged treasury, level and bought list show that nothing is applied twice.
    sm->BuyButton();
    EXPECT_EQ(money[1], 50);
    EXPECT_EQ(r.TechLevel, 1);
    EXPECT_EQ(sm->SkillsBoughtList.size(), 1u);
    EXPECT_TRUE(parts.detail->IsOpen());
}

TEST_F(SkillTree, ExactPriceLeavesZeroAndUnlocksDependents) {
    Build();
    // Exactly the two prices together, 100 and 250. After the first purchase the treasury equals
    // the second price, and the offer must still appear.
    money[1] = 350;
    Press("inf_atk");
    sm->BuyButton();
    Press("arc_cav");
    ASSERT_TRUE(Shown(sm->ButtonBuy));
    sm->BuyButton();
    EXPECT_EQ(money[1], 0);
    EXPECT_TRUE(S("join")->IsActive);
    EXPECT_EQ(R(1).TechLevel, 2);
    EXPECT_THAT(nlohmann::json(TechToJson(*sm)["studied"]), ElementsAre("inf_atk", "arc_cav"));
    // A studied node leaves this list, and join enters it because the second purchase completed
    // its pair of prerequisites.
    EXPECT_THAT(nlohmann::json(TechToJson(*sm)["available"]), ElementsAre("join", "cav_def", "square", "phalanx"));
}

TEST_F(SkillTree, FormationNodeSetsTheLevelAndOpensItsPage) {
    Build();
    Press("phalanx");
    sm->BuyButton();
    EXPECT_EQ(R(1).Formation, 2);
    EXPECT_EQ(R(1).TechLevel, 1);
    EXPECT_THAT(R(1).CostWarrior, ElementsAre(110, 100, 275, 900));  // covers no type
    EXPECT_TRUE(parts.formation->IsOpen());
    EXPECT_FALSE(parts.detail->IsOpen());
    // Pages are found at the formation level minus one: phalanx is level 2 and opens page 1, while
    // page 0 must be hidden.
    EXPECT_FALSE(Shown(parts.formation->FormationMenuList[0]));
    EXPECT_TRUE(Shown(parts.formation->FormationMenuList[1]));
    auto* page = parts.formation->FormationMenuList[1]->GetComponent<FormationParam>();
    EXPECT_EQ(page->TitleText->text, "Phalanx");
    std::vector<std::string> values;
    for (auto* l : page->TextParamVal) values.push_back(l->text);
    EXPECT_THAT(values, ElementsAre("+0.5", "+0.0", "+1.0", "+0.3"));  // attack, attack speed, defence, speed
    parts.formation->HideMenu();
    EXPECT_FALSE(parts.formation->IsOpen());
    EXPECT_TRUE(Shown(endTurn));
}

TEST_F(SkillTree, BuyWithoutAnOfferChangesNothing) {
    Build();
    // Three refusals in a row: no node selected, too little money for a node of 100, and a locked
    // node. The state is checked once after them all, so a change made by any of them would show.
    sm->BuyButton();  // nothing selected
    money[1] = 10;
    Press("inf_atk");
    sm->BuyButton();  // the panel shows "No Money"
    Press("join");
    sm->BuyButton();  // locked
    EXPECT_EQ(money[1], 10);
    EXPECT_EQ(R(1).TechLevel, 0);
    EXPECT_TRUE(sm->SkillsBoughtList.empty());
    EXPECT_FALSE(parts.detail->IsOpen());
}

TEST_F(SkillTree, PressedNodeFollowsTheCurveForOneSecond) {
    Build();
    platform::GameObject& node = S("cav_def")->gameObject();
    Press("cav_def");
    Frames(1);  // the frame of the press: the curve at 0
    EXPECT_FLOAT_EQ(node.localScale.x, 1);
    Frames(25);  // 0.5 s at 50 frames a second
    // A frame lasts 0.02 s, so 25 frames bring the curve to its middle, where it is 2. The check
    // allows a small difference because adding 0.02 repeatedly in floating point need not give
    // exactly 0.5.
    EXPECT_NEAR(node.localScale.x, 2, 1e-4);
    EXPECT_EQ(node.localScale.x, node.localScale.y);
    // 40 more frames bring the time to 1.3 s, past the end of the curve, so the scale must rest at
    // its last value and not return to 1.
    Frames(40);
    EXPECT_FLOAT_EQ(node.localScale.x, 1.25f);  // held at the curve's value at 1
    EXPECT_FALSE(node.GetComponent<SkillButton>()->IsPressAnimating());
}

TEST_F(SkillTree, ButtonPressThroughTheInterface) {
    Build();
    Frames(1);
    platform::Rect r = S("inf_atk")->gameObject().GetComponent<platform::Image>()->ScreenRect();
    platform::InputEvent e;
    e.position = {r.x + r.w / 2, r.y + r.h / 2};
    // The move comes before the press so that the pointer is already over the node when the button
    // goes down.
    e.type = platform::InputEvent::Type::PointerMove;
    backend->Push(e);
    e.type = platform::InputEvent::Type::PointerDown;
    backend->Push(e);
    Frames(1);
    // The node is selected before any release is sent: a press acts on pointer down. The purchase
    // below works the same way.
    EXPECT_EQ(sm->ActivatedSkill, S("inf_atk"));
    e.type = platform::InputEvent::Type::PointerUp;
    backend->Push(e);
    platform::Rect b = sm->ButtonBuy->GetComponent<platform::Image>()->ScreenRect();
    Frames(2);
    // The press has only just shown the button, so the position for the second click is taken from
    // the rectangle as it stands after the frames have run.
    b = sm->ButtonBuy->GetComponent<platform::Image>()->ScreenRect();
    e.position = {b.x + b.w / 2, b.y + b.h / 2};
    e.type = platform::InputEvent::Type::PointerMove;
    backend->Push(e);
    e.type = platform::InputEvent::Type::PointerDown;
    backend->Push(e);
    Frames(1);
    EXPECT_EQ(R(1).TechLevel, 1);
    EXPECT_TRUE(parts.detail->IsOpen());
}

}  // namespace
}  // namespace tech::test

namespace tech::test {
namespace {

TEST_F(SkillTree, EveryPrerequisiteHasALineThatLightsUpWhenStudied) {
    Build();
    // The lines are fetched before the purchase and their segments read after it, so the test
    // needs the existing segments to be recoloured in place.
    std::vector<PrereqLineView> lines = PrereqLines(*parts.treePanel);
    ASSERT_EQ(lines.size(), 2u);  // join <- inf_atk, join <- arc_cav
    Press("inf_atk");
    sm->BuyButton();
    Frames(1);
    for (const PrereqLineView& l : lines) {
        SCOPED_TRACE(l.from);
        ASSERT_FALSE(l.segments.empty());
        const bool lit = l.from == "inf_atk";
        // Compares in both directions: segments from inf_atk must be bright, and those from
        // arc_cav, which is not studied, must stay dark.
        for (auto* seg : l.segments) EXPECT_EQ(seg->color.r > 0.8f, lit);
    }
}

TEST_F(SkillTree, CommittedTreeStudiedWholeByAComputerPlayer) {
    const std::string data = ML_TEST_DATA_DIR;
    Build(LoadTechData(data + "/tech", {data + "/units/rigs.json", ""}));
    EXPECT_EQ(sm->AllSkills.size(), sm->QueueAISkill.size());
    player = 2;
    money[2] = 1000000;
    SkillArr& r = R(2);
    int turns = 0;
    // The limit of 1000 turns ends the loop if the queue never empties, and the level check below
    // then fails instead of the test hanging. The large treasury keeps studies from waiting for
    // money.
    for (; !r.QueueSkillnotStudies.empty() && turns < 1000; ++turns) r.ToApplySkill();
    EXPECT_EQ(r.TechLevel, static_cast<int>(sm->QueueAISkill.size()));
    EXPECT_EQ(r.Formation, 3);
    int third = 0;
    // Each price is divided before adding, as each study drops its own remainder: costs of 100 and
    // 2 take 33 + 0 = 33, whereas a third of their sum would be 34.
    for (Skill* s : sm->QueueAISkill) third += s->Cost / 3;
    EXPECT_EQ(money[2], 1000000 - third);
    for (int t = 0; t < 4; ++t) EXPECT_FALSE(r.PartsOfBodyGrantDict[static_cast<size_t>(t)].empty()) << t;
    EXPECT_GT(r.CostWarrior[2], 275);
    EXPECT_EQ(R(1).TechLevel, 0);
}

}  // namespace
}  // namespace tech::test
