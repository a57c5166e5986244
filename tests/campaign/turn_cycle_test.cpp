// The turn cycle: who moves, who is paid when, what the status bar shows.
#include <cmath>

#include "campaign_fixture.h"

namespace campaign::test {
namespace {

using platform::Key;

TEST_F(CampaignTest, StartShowsTheHumanPlayersStatusAfterTheArmiesRegistered) {
    Build();
    Frames(2);
    EXPECT_EQ(gm->Player, 1);
    EXPECT_EQ(gm->ProvinceTotal(), 4);
    EXPECT_EQ(gm->Parts().TextNumTurn->text, "A.D 1184");
    EXPECT_EQ(gm->Parts().TextNumProv->text, "1/4");  // Middle, taken by the human army at its start
    EXPECT_EQ(gm->Parts().TextCoins->text, "<color=#4a4a4aff>+</color>20");
    EXPECT_EQ(gm->Parts().TextCoins->PlainText(), "+20");
    // Paid at start for what the scene gave index 1 (nothing: owners come from the armies).
    EXPECT_EQ(gm->Parts().TextKazna->text, "100");
    EXPECT_EQ(gm->Parts().TextKaznaTree->text, "100");
    EXPECT_EQ(gm->Parts().Flag->color, gm->PlayerColor[1]);
    EXPECT_EQ(gm->Parts().SubstrateBorder->color, gm->PlayerColor[1]);
    EXPECT_EQ(engine->backend().IsHeadless() ? backend->RequestedFrameRate() : 0, 60);
}

TEST_F(CampaignTest, EndTurnRunsEveryComputerPlayerAndComesBackInTheNextYear) {
    Build();
    ai->Passive = true;  // the cycle alone: no purchases change the treasuries
    gm->EndTurn();
    std::vector<int> seen{gm->Player};
    for (int i = 0; i < 600 && gm->Player != 1; ++i) {
        engine->Frame();
        if (seen.back() != gm->Player) seen.push_back(gm->Player);
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 5, 1}));
    EXPECT_EQ(gm->NumTurn, 1);
    EXPECT_EQ(gm->Parts().TextNumTurn->text, "A.D 1185");
    // Each paid once at the start of its own turn; missing treasuries were appended.
    EXPECT_EQ(gm->PlayerMoneyList, (std::vector<int>{0, 120, 130, 0, 0, 0}));
    // And nothing more while the human player thinks.
    Frames(60);
    EXPECT_EQ(gm->Player, 1);
    EXPECT_EQ(gm->PlayerMoneyList[1], 120);
}

// Fixed steps (of 0.02 s) each computer turn lasted, in order, until the turn came back.
std::vector<int> StepsPerComputerTurn(platform::Engine& engine, GameMaster& gm) {
    std::vector<int> steps;
    double began = engine.CurrentScene()->FixedTime();
    int player = gm.Player;
    for (int i = 0; i < 600 && gm.Player != 1; ++i) {
        engine.Frame();
        if (gm.Player == player) continue;
        const double now = engine.CurrentScene()->FixedTime();
        steps.push_back(static_cast<int>(std::lround((now - began) / platform::Scene::kFixedStep)));
        began = now;
        player = gm.Player;
    }
    return steps;
}

TEST_F(CampaignTest, ComputerTurnPassesAtTheFirstFixedStepAfterItsTimeAndAtOnceWithoutProvinces) {
    Build();  // player 2 holds Eastmark; players 3 to 5 hold nothing
    gm->EndTurn();
    // 36 steps add up to 0.72 s, which is not more than 0.72.
    EXPECT_EQ(StepsPerComputerTurn(*engine, *gm), (std::vector<int>{37, 1, 1, 1}));
    EXPECT_EQ(gm->Player, 1);
}

TEST_F(CampaignTest, AMarchUnderWayWhenTheTurnEndsArrivesBeforeTheTurnPasses) {
    Build();
    ai->Passive = true;  // player 2 would take the province the human army left
    Army* a = ArmyIn("Middle");
    a->PuskMove(P("Westmark")->CenterPosition());
    Frames(3);
    ASSERT_TRUE(a->IsMove);
    a->PuskMove(P("North")->CenterPosition());  // no second order while marching
    EXPECT_EQ(a->PointDest, P("Westmark")->CenterPosition().xy());

    gm->EndTurn();
    EXPECT_FALSE(a->IsMove);
    EXPECT_EQ(a->gameObject().Position().xy(), P("Westmark")->CenterPosition().xy());
    EXPECT_EQ(a->MyProvince, P("Westmark"));
    EXPECT_EQ(P("Westmark")->ArmyList, (std::vector<Army*>{a}));
    EXPECT_TRUE(P("Middle")->ArmyList.empty());
    EXPECT_EQ(P("Westmark")->PlayerOwn, 1);

    StepsPerComputerTurn(*engine, *gm);
    ASSERT_EQ(gm->Player, 1);
    // The new turn pays for Middle and Westmark (20 + 10): the arrival came first.
    EXPECT_EQ(gm->PlayerMoneyList[1], 130);
    EXPECT_FALSE(a->IsMadeHisMove);
    EXPECT_EQ(a->AloneIconRenderSprite->color, platform::Color::White());
    // The new turn's order starts from Westmark.
    a->PuskMove(P("Middle")->CenterPosition());
    MarchOut(a);
    EXPECT_EQ(a->MyProvince, P("Middle"));
    EXPECT_TRUE(P("Westmark")->ArmyList.empty());
}

TEST_F(CampaignTest, AComputerTurnWaitsForItsMarchesToArrive) {
    Options opt;
    opt.armies = {{1, "Westmark", {0}}, {2, "Eastmark", {0}}};
    Build(opt);
    gm->EndTurn();
    ASSERT_EQ(gm->Player, 2);
    Army* e = ArmyIn("Eastmark");
    e->SpeedPlayer = 1;  // two map units: 2 s, well past the turn's 0.72 s
    e->PuskMove(P("Middle")->CenterPosition());
    Frames(90);
    EXPECT_EQ(gm->Player, 2);
    EXPECT_TRUE(e->IsMove);
    MarchOut(e);
    EXPECT_EQ(e->MyProvince, P("Middle"));
    EXPECT_EQ(gm->Player, 2);
    const double arrived = scene().FixedTime();
    for (int i = 0; i < 10 && gm->Player == 2; ++i) engine->Frame();
    EXPECT_NEAR(scene().FixedTime() - arrived, platform::Scene::kFixedStep, 1e-6)
        << "passes at the first fixed step after the arrival";
}

TEST_F(CampaignTest, ComputerTurnShowsItsTreasuryAndDisablesTheHumanControls) {
    Build();
    auto& endObj = scene().CreateObject("EndTurn");
    auto& button = endObj.AddComponent<platform::Button>();
    gm->EditParts().EndTurnAnimator = &endObj.AddComponent<platform::Animator>();
    auto& flag = scene().CreateObject("Flags");
    gm->EditParts().EndTurnFlagOffList = {&flag};
    ai->IsBattleWithPlayer = true;  // hold the computer turn so it can be looked at

    gm->EndTurn();
    EXPECT_EQ(gm->Player, 2);
    EXPECT_EQ(gm->Parts().TextKazna->text, "130");
    EXPECT_EQ(gm->Parts().TextCoins->PlainText(), "+30");
    EXPECT_EQ(gm->Parts().Flag->color, gm->PlayerColor[2]);
    EXPECT_FALSE(button.interactable);
    EXPECT_FALSE(flag.ActiveSelf());
    EXPECT_TRUE(gm->Parts().EndTurnAnimator->GetBool("EndTurn"));

    Frames(30);
    EXPECT_EQ(gm->Player, 2) << "a pending battle holds the computer turn";
    ai->IsBattleWithPlayer = false;
    for (int i = 0; i < 600 && gm->Player != 1; ++i) engine->Frame();
    EXPECT_EQ(gm->Player, 1);
    EXPECT_TRUE(button.interactable);
    EXPECT_TRUE(flag.ActiveSelf());
    EXPECT_FALSE(gm->Parts().EndTurnAnimator->GetBool("EndTurn"));
}

TEST_F(CampaignTest, SpaceEndsTheHumanTurnAndAHeldComputerTurnAtOnce) {
    Build();
    ai->IsBattleWithPlayer = true;
    PressKey(Key::Space);
    EXPECT_EQ(gm->Player, 2);
    Frames(10);
    EXPECT_EQ(gm->Player, 2);
    PressKey(Key::Space);
    EXPECT_EQ(gm->Player, 3);
}

TEST_F(CampaignTest, ArmiesRegainTheirMoveAtTheStartOfTheirOwnersTurn) {
    Build();
    Army* human = ArmyIn("Middle");
    Army* enemy = ArmyIn("Eastmark");
    human->IsMadeHisMove = enemy->IsMadeHisMove = true;
    human->ChangeColor();
    ai->IsBattleWithPlayer = true;
    gm->EndTurn();
    EXPECT_FALSE(enemy->IsMadeHisMove);
    EXPECT_TRUE(human->IsMadeHisMove);
    ai->IsBattleWithPlayer = false;
    for (int i = 0; i < 600 && gm->Player != 1; ++i) engine->Frame();
    EXPECT_FALSE(human->IsMadeHisMove);
    EXPECT_EQ(human->LordIconRenderSprite->color, platform::Color::White());
    EXPECT_EQ(human->AloneIconRenderSprite->color, platform::Color::White());
}

TEST_F(CampaignTest, LoadedTreasuriesAndTurn) {
    Build();
    gm->LoadNumTurnAndKazna({7, 500, 320, 410});
    EXPECT_EQ(gm->NumTurn, 7);
    EXPECT_EQ(gm->PlayerMoneyList[1], 500);
    EXPECT_EQ(gm->PlayerMoneyList[2], 320);
    EXPECT_EQ(gm->PlayerMoneyList[3], 410);
    EXPECT_EQ(gm->Parts().TextKazna->text, "500");
    // A saved list longer than the scene's treasuries is taken whole.
    gm->LoadNumTurnAndKazna({2, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(gm->PlayerMoneyList.size(), 8u);
    EXPECT_EQ(gm->PlayerMoneyList[7], 7);
    // A debt an older version saved is not shown: the treasuries start again from zero.
    gm->LoadNumTurnAndKazna({3, -20, -5, 9});
    EXPECT_EQ(gm->NumTurn, 3);
    EXPECT_EQ(gm->PlayerMoneyList[1], 0);
    EXPECT_EQ(gm->PlayerMoneyList[2], 0);
    EXPECT_EQ(gm->Parts().TextKazna->text, "0");
}

TEST_F(CampaignTest, ProvinceCountOfTheHumanPlayer) {
    Build();
    EXPECT_EQ(gm->CheckProvincePlayer(), 1);
    for (auto* p : prov) scene().Destroy(p->gameObject());
    EXPECT_EQ(gm->CheckProvincePlayer(), -100);
}

struct ColourCase {
    int choice;
    int middleOwner, northOwner;  // human army starts in Middle, player 3's in North
};

class ColourChoice : public CampaignTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ColourChoice, ExchangesColoursAndArmyOwners) {
    const ColourCase c = GetParam();
    Options opt;
    opt.armies = {{1, "Middle", {0}}, {2, "Eastmark", {0}}, {3, "North", {0}}};
    opt.levelColor = c.choice;
    Build(opt);
    Frames(2);
    EXPECT_EQ(gm->MyColorInx, c.choice);
    EXPECT_EQ(gm->PlayerColor[1], LibraryColor(c.choice));
    EXPECT_EQ(gm->PlayerColor[c.choice], LibraryColor(1));
    EXPECT_EQ(ArmyIn("Middle")->PlayerOwn, c.middleOwner);
    EXPECT_EQ(ArmyIn("North")->PlayerOwn, c.northOwner);
    EXPECT_EQ(ArmyIn("Eastmark")->PlayerOwn, 2);
    // Provinces follow from the armies that registered with them.
    EXPECT_EQ(P("Middle")->PlayerOwn, c.middleOwner);
    EXPECT_EQ(P("North")->PlayerOwn, c.northOwner);
    EXPECT_EQ(P("North")->_rend->color, gm->PlayerColor[c.northOwner]);
    // The human plays the chosen faction, and is drawn in the chosen colour.
    Army* human = c.middleOwner == 1 ? ArmyIn("Middle") : ArmyIn("North");
    auto* flag = human->AloneIcon->Find("Flag")->GetComponent<platform::Sprite>();
    EXPECT_EQ(flag->color, LibraryColor(c.choice));
    EXPECT_EQ(gm->Parts().TextCoins->PlainText(), c.middleOwner == 1 ? "+20" : "+40");
}

INSTANTIATE_TEST_SUITE_P(Choices, ColourChoice,
                         ::testing::Values(ColourCase{1, 1, 3}, ColourCase{3, 3, 1}));

}  // namespace
}  // namespace campaign::test
