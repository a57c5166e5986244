// The turn cycle: who moves, who is paid when, what the status bar shows.
#include "campaign_fixture.h"

namespace campaign::test {
namespace {

using platform::Key;

TEST_F(CampaignTest, StartShowsTheHumanPlayersStatusAfterTheArmiesRegistered) {
    Build();
    Frames(2);
    EXPECT_EQ(gm->Player, 1);
    EXPECT_EQ(gm->_allNumProv, 4);
    EXPECT_EQ(gm->TextNumTurn->text, "A.D 1184");
    EXPECT_EQ(gm->TextNumProv->text, "1/4");  // Middle, taken by the human army at its start
    EXPECT_EQ(gm->TextCoins->text, "<color=#c0c0c0ff>+</color>20");
    EXPECT_EQ(gm->TextCoins->PlainText(), "+20");
    // Paid at start for what the scene gave index 1 (nothing: owners come from the armies).
    EXPECT_EQ(gm->TextKazna->text, "100");
    EXPECT_EQ(gm->TextKaznaTree->text, "100");
    EXPECT_EQ(gm->Flag->color, gm->PlayerColor[1]);
    EXPECT_EQ(gm->SubstrateBorder->color, gm->PlayerColor[1]);
    EXPECT_EQ(engine->backend().IsHeadless() ? backend->RequestedFrameRate() : 0, 60);
}

TEST_F(CampaignTest, EndTurnRunsEveryComputerPlayerAndComesBackInTheNextYear) {
    Build();
    gm->EndTurn();
    std::vector<int> seen{gm->Player};
    for (int i = 0; i < 100 && gm->Player != 1; ++i) {
        engine->Frame();
        if (seen.back() != gm->Player) seen.push_back(gm->Player);
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 5, 1}));
    EXPECT_EQ(gm->NumTurn, 1);
    EXPECT_EQ(gm->TextNumTurn->text, "A.D 1185");
    // Each paid once at the start of its own turn; missing treasuries were appended.
    EXPECT_EQ(gm->PlayerMoneyList, (std::vector<int>{0, 120, 130, 0, 0, 0}));
    // And nothing more while the human player thinks.
    Frames(60);
    EXPECT_EQ(gm->Player, 1);
    EXPECT_EQ(gm->PlayerMoneyList[1], 120);
}

TEST_F(CampaignTest, ComputerTurnShowsItsTreasuryAndDisablesTheHumanControls) {
    Build();
    auto& endObj = scene().CreateObject("EndTurn");
    auto& button = endObj.AddComponent<platform::Button>();
    gm->EndTurnAnimator = &endObj.AddComponent<platform::Animator>();
    auto& flag = scene().CreateObject("Flags");
    gm->EndTurnFlagOffList = {&flag};
    ai->IsBattleWithPlayer = true;  // hold the computer turn so it can be looked at

    gm->EndTurn();
    EXPECT_EQ(gm->Player, 2);
    EXPECT_EQ(gm->TextKazna->text, "130");
    EXPECT_EQ(gm->TextCoins->PlainText(), "+30");
    EXPECT_EQ(gm->Flag->color, gm->PlayerColor[2]);
    EXPECT_FALSE(button.interactable);
    EXPECT_FALSE(flag.ActiveSelf());
    EXPECT_TRUE(gm->EndTurnAnimator->GetBool("EndTurn"));

    Frames(30);
    EXPECT_EQ(gm->Player, 2) << "a pending battle holds the computer turn";
    ai->IsBattleWithPlayer = false;
    for (int i = 0; i < 20 && gm->Player != 1; ++i) engine->Frame();
    EXPECT_EQ(gm->Player, 1);
    EXPECT_TRUE(button.interactable);
    EXPECT_TRUE(flag.ActiveSelf());
    EXPECT_FALSE(gm->EndTurnAnimator->GetBool("EndTurn"));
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
    for (int i = 0; i < 20 && gm->Player != 1; ++i) engine->Frame();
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
    EXPECT_EQ(gm->TextKazna->text, "500");
    // A saved list longer than the scene's treasuries is taken whole.
    gm->LoadNumTurnAndKazna({2, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(gm->PlayerMoneyList.size(), 8u);
    EXPECT_EQ(gm->PlayerMoneyList[7], 7);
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
    EXPECT_EQ(gm->TextCoins->PlainText(), c.middleOwner == 1 ? "+20" : "+40");
}

INSTANTIATE_TEST_SUITE_P(Choices, ColourChoice,
                         ::testing::Values(ColourCase{1, 1, 3}, ColourCase{3, 3, 1}));

}  // namespace
}  // namespace campaign::test
