// Whole computer turns on the small campaign map: studies, purchases, move orders, the time a turn
// takes, what holds it, and the end of the campaign.
#include "campaign/campaign_fixture.h"
#include "tech/skill.h"

namespace campaign::test {
namespace {

class ComputerTurn : public CampaignTest {
protected:
    // Ends the human turn: player 2's turn begins (it is paid and decides at once).
    void StartPlayer2() {
        gm->EndTurn();
        ASSERT_EQ(gm->Player, 2);
    }
    // Frames until the turn comes back to the human player (bounded).
    void UntilHumanTurn() {
        for (int i = 0; i < 2000 && gm->Player != 1; ++i) engine->Frame();
    }
    tech::SkillArr& Record(int player) { return *gm->TechRecord(player); }
};

// Player 2 holds Eastmark (its army) and North (empty, and more endangered: 10 + 1 + 12 against
// 10 + 1 + 4); it is paid 30 + 40 at the start of its turn. The new army is bought only while the
// treasury covers the next soldier's price (infantry, 110).
TEST_F(ComputerTurn, AnEmptyMostEndangeredProvinceGetsANewArmyWithALordOnlyForWhatThePlayerCanPay) {
    struct Case {
        int money;  // when the turn begins
        std::vector<int> raised;  // the new army, empty for none
        int left, attempts;
    };
    for (const Case& c : {Case{100, {}, 100, 1}, Case{230, {0, 0, 3}, 10, 3}}) {
        SCOPED_TRACE(c.money);
        Options opt;
        opt.money = {0, 100, c.money - 70};
        Build(opt);
        P("North")->PlayerOwn = 2;
        StartPlayer2();
        EXPECT_EQ(ai->MostDangerProvince, P("North"));
        EXPECT_EQ(gm->PlayerMoneyList[2], c.left);
        EXPECT_EQ(ai->_cnt, c.attempts);
        Army* raised = ArmyIn("North");
        if (c.raised.empty()) {
            EXPECT_EQ(raised, nullptr);
            continue;
        }
        ASSERT_NE(raised, nullptr);
        EXPECT_EQ(raised->UnitsList, c.raised);
        ASSERT_NE(raised->LordGlobal, nullptr);
        EXPECT_EQ(raised->LordGlobal->gameObject().name.rfind("Lord [Enemy_", 0), 0u) << raised->LordGlobal->gameObject().name;
        EXPECT_TRUE(raised->IsMadeHisMove);
        EXPECT_FALSE(raised->IsMove);
        EXPECT_EQ(ai->ArmyActive, (std::vector<Army*>{ArmyIn("Eastmark")})) << "the new army is not among the movers";
    }
}

TEST_F(ComputerTurn, BelowTheArcherPriceNothingIsBought) {
    Options opt;
    opt.money = {0, 100, 65};  // 95 when the turn begins
    Build(opt);
    ai->WrongListProvince = {P("North")};  // left from an earlier turn
    StartPlayer2();
    EXPECT_TRUE(ai->WrongListProvince.empty()) << "each turn searches afresh";
    EXPECT_EQ(gm->PlayerMoneyList[2], 95);
    EXPECT_EQ(ai->_cnt, 0);
    EXPECT_EQ(ArmyIn("Eastmark")->UnitsList.size(), 3u);
}

// Eastmark's 3 infantry are reinforced after the mix rule until a cavalryman costs more than the
// 95 coins left; the army, now 10 strong, attacks the human army of 4 in Middle.
TEST_F(ComputerTurn, AReinforcedArmyStillMovesAndAttacksAWeakerNeighbour) {
    Options opt;
    opt.money = {0, 100, 970};
    Build(opt);
    StartPlayer2();
    Army* east = ai->ArmyActive.empty() ? nullptr : ai->ArmyActive.front();
    ASSERT_NE(east, nullptr);
    EXPECT_EQ(east->UnitsList, (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 1, 1, 2}));
    EXPECT_EQ(gm->PlayerMoneyList[2], 1000 - 3 * 110 - 3 * 100 - 275);
    EXPECT_EQ(ai->_cnt, 51) << "the unaffordable cavalry is tried until the limit";
    EXPECT_TRUE(east->IsMove);
    EXPECT_EQ(east->PointDest, P("Middle")->CenterPosition().xy());
    EXPECT_EQ(ai->AlreadyBusyListProvince, (std::vector<Province*>{P("Middle")}));
    UntilHumanTurn();
    EXPECT_EQ(P("Middle")->PlayerOwn, 2) << "the encounter went to the stronger army";
}

// The purchases above with more coins. Normal tries the unaffordable cavalry until the limit.
// Hard buys the cheapest soldier at the prices of the moment (archers at 100; infantry once a study
// has raised the archers' price above 110) until the treasury pays none. A player named in
// HardPlayers plays Hard in a Normal campaign.
TEST_F(ComputerTurn, HardBuysTheCheapestSoldierUntilTheTreasuryPaysNone) {
    const std::vector<int> mixed{0, 0, 0, 0, 0, 0, 1, 1, 1, 2};
    auto three = [](int type, int more) {
        std::vector<int> units{0, 0, 0};
        units.insert(units.end(), more, type);
        return units;
    };
    struct Case {
        ai::Difficulty level;
        std::vector<int> hardPlayers;
        int money;  // + 30 when the turn begins
        int archerPrice;
        std::vector<int> units;
        int left, attempts, bought;
    };
    const Case cases[] = {
        {ai::Difficulty::Normal, {}, 980, 100, mixed, 105, 51, 7},
        {ai::Difficulty::Hard, {}, 980, 100, three(1, 10), 10, 11, 10},
        {ai::Difficulty::Hard, {}, 1090, 100, three(1, 11), 20, 12, 11},
        {ai::Difficulty::Hard, {}, 1090, 115, three(0, 10), 20, 11, 10},
        {ai::Difficulty::Normal, {2}, 1090, 100, three(1, 11), 20, 12, 11},
        {ai::Difficulty::Normal, {3}, 1090, 100, mixed, 215, 51, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(ai::DifficultyName(c.level)) + " on " + std::to_string(c.money) + " with " +
                     std::to_string(c.hardPlayers.size()) + " Hard players, archers at " +
                     std::to_string(c.archerPrice));
        Options opt;
        opt.money = {0, 100, c.money};
        Build(opt);
        ai->Level = c.level;
        ai->HardPlayers = c.hardPlayers;
        Record(2).CostWarrior[1] = c.archerPrice;
        StartPlayer2();
        EXPECT_EQ(ArmyIn("Eastmark")->UnitsList, c.units);
        EXPECT_EQ(gm->PlayerMoneyList[2], c.left);
        EXPECT_EQ(ai->_cnt, c.attempts);
        EXPECT_EQ(ai->BoughtThisTurn, c.bought);
    }
}

// A new army on 105 coins: Normal buys the mix rule's infantry at 110 and goes below zero; Hard
// buys archers (100), the one unit it can pay.
TEST_F(ComputerTurn, HardFoundsANewArmyOnlyWithWhatItCanPay) {
    // Normal wants infantry at 110 and cannot pay it: no army; Hard buys the archer it can pay.
    for (const auto& [level, units, left] : {std::tuple{ai::Difficulty::Normal, std::vector<int>{}, 105},
                                             std::tuple{ai::Difficulty::Hard, std::vector<int>{1, 3}, 5}}) {
        SCOPED_TRACE(ai::DifficultyName(level));
        Options opt;
        opt.money = {0, 100, 35};  // + 70 when the turn begins
        Build(opt);
        ai->Level = level;
        P("North")->PlayerOwn = 2;
        StartPlayer2();
        Army* raised = ArmyIn("North");
        EXPECT_EQ(raised ? raised->UnitsList : std::vector<int>{}, units);
        EXPECT_EQ(gm->PlayerMoneyList[2], left);
    }
}

TEST_F(ComputerTurn, WithEveryProvinceInlandNothingIsBoughtAndTheReasonIsLogged) {
    Options opt;
    opt.armies = {{2, "Middle", std::vector<int>(30, 0)}};
    opt.money = {0, 100, 500};
    Build(opt);
    for (auto* p : prov) p->PlayerOwn = 2;
    StartPlayer2();
    EXPECT_EQ(ai->MostDangerProvince, nullptr);
    EXPECT_TRUE(Logged("MostDangerProvince  null"));
    EXPECT_EQ(ai->_cnt, 51);
    EXPECT_EQ(gm->PlayerMoneyList[2], 600);
    EXPECT_EQ(ArmyIn("Middle")->UnitsList.size(), 30u);
    EXPECT_TRUE(ai->ArmyActive.size() == 1 && !ai->ArmyActive[0]->IsMove) << "no foreign land to walk to";
    // The turn passes after its time all the same.
    UntilHumanTurn();
    EXPECT_EQ(gm->Player, 1);
}

TEST_F(ComputerTurn, TheStudyCountdownRunsInTheTurnsOfPlayersWithProvincesOnly) {
    Build();
    auto& node = scene().CreateObject("Node").AddComponent<tech::Skill>();
    node.SkillName = "Shield Wall";
    node.Cost = 100;
    node.Inf = true;
    node.Defence = 1;
    node.PlusMoney = 5;
    engine->Frame();
    for (int p : {2, 3}) {
        Record(p).QueueSkillnotStudies = {&node};
        Record(p).WaitNextTechLevel = 2;
    }
    gm->PlayerMoneyList[2] = 0;  // paid 30 at the start of each turn, spends nothing on soldiers

    gm->EndTurn();
    EXPECT_EQ(Record(2).WaitNextTechLevel, 1);
    EXPECT_EQ(Record(2).TechLevel, 0);
    UntilHumanTurn();
    EXPECT_EQ(Record(3).WaitNextTechLevel, 2) << "player 3 owns nothing and studies nothing";

    gm->EndTurn();
    EXPECT_EQ(Record(2).TechLevel, 1);
    EXPECT_EQ(Record(2).CostWarrior[0], 115);
    EXPECT_EQ(Record(2).SkillParamInf[2], 1);
    EXPECT_TRUE(Record(2).QueueSkillnotStudies.empty());
    EXPECT_EQ(gm->PlayerMoneyList[2], 60 - 33);
    EXPECT_EQ(Record(1).TechLevel, 0);
    const int wait = Record(2).WaitNextTechLevel;
    EXPECT_TRUE(wait == 2 || wait == 3) << wait;
    EXPECT_TRUE(Logged("Player: 2  [Name: Shield Wall]  [TechLevel: 1]   [CounterWait: " + std::to_string(wait) + "]"));
}

// Hard studies the head of its queue in the turn it can pay for it (a third of 100), the countdown
// left as it is, once 8 % on its soldiers are worth as much as soldiers (8 % of 5 archers at 100
// is 40, of 4 is 32).
TEST_F(ComputerTurn, HardStudiesWithoutTheCountdownWhenTheTreasuryPaysAndTheSkillIsWorthIt) {
    struct Case {
        ai::Difficulty level;
        int soldiers, money;  // + 30 when the turn begins
        bool studied;
    };
    for (const Case& c : {Case{ai::Difficulty::Hard, 5, 20, true}, Case{ai::Difficulty::Hard, 4, 20, false},
                          Case{ai::Difficulty::Hard, 5, 2, false}, Case{ai::Difficulty::Normal, 5, 20, false}}) {
        SCOPED_TRACE(std::string(ai::DifficultyName(c.level)) + ", " + std::to_string(c.soldiers) + " soldiers, " +
                     std::to_string(c.money) + " coins");
        Options opt;
        opt.armies = {{1, "Middle", {0, 0, 1, 2}}, {2, "Eastmark", std::vector<int>(c.soldiers, 0)}};
        opt.money = {0, 100, c.money};
        Build(opt);
        ai->Level = c.level;
        auto& node = scene().CreateObject("Node").AddComponent<tech::Skill>();
        node.Cost = 100;
        engine->Frame();
        Record(2).QueueSkillnotStudies = {&node};
        Record(2).WaitNextTechLevel = 2;
        StartPlayer2();
        EXPECT_EQ(Record(2).TechLevel, c.studied ? 1 : 0);
        EXPECT_EQ(Record(2).QueueSkillnotStudies.empty(), c.studied);
        EXPECT_EQ(gm->PlayerMoneyList[2], c.money + 30 - (c.studied ? 33 : 0));
        EXPECT_EQ(Record(2).WaitNextTechLevel, c.level == ai::Difficulty::Hard ? 2 : 1);
    }
}

// The strength rule counts skills: with three studied (+24 % a soldier), Hard's 10 beat 12 of the
// human's and not 13; Normal counts heads and needs four more.
TEST_F(ComputerTurn, HardCountsTheSkillsOfBothSidesWhenItWeighsAnAttack) {
    for (const auto& [level, human, attacks] :
         {std::tuple{ai::Difficulty::Hard, 12, true}, std::tuple{ai::Difficulty::Hard, 13, false},
          std::tuple{ai::Difficulty::Normal, 12, false}}) {
        SCOPED_TRACE(std::string(ai::DifficultyName(level)) + " against " + std::to_string(human));
        Options opt;
        opt.armies = {{1, "Middle", std::vector<int>(human, 0)}, {2, "Eastmark", std::vector<int>(10, 0)}};
        Build(opt);
        Record(2).TechLevel = 3;
        ai->Level = level;
        ai->PlayerOwn = 2;
        ai->SM = sm;
        EXPECT_EQ(ai->MakeMoveNeigborsProvince(ArmyIn("Eastmark")), attacks ? P("Middle") : nullptr);
        // Skills of the defender count as well.
        if (attacks) {
            Record(1).TechLevel = 1;
            EXPECT_EQ(ai->MakeMoveNeigborsProvince(ArmyIn("Eastmark")), nullptr);
        }
    }
}

TEST_F(ComputerTurn, APendingBattleWithTheHumanPlayerHoldsTheTurnUntilTheMapIsHandedBack) {
    Build();
    StartPlayer2();
    ai->IsBattleWithPlayer = true;
    Frames(300);
    EXPECT_EQ(gm->Player, 2);
    ai->OffIsBattleBool();
    engine->Frame();
    EXPECT_EQ(gm->Player, 3);
}

TEST_F(ComputerTurn, DefeatOnceTheHumanPlayerHoldsNothingFromTheFourthTurnOn) {
    Options opt;
    opt.armies = {{2, "Eastmark", {0, 0, 0}}};
    Build(opt);
    ai->Passive = true;  // nothing is taken: only the end of a turn can see it
    for (int turn = 0; turn < 3; ++turn) {
        gm->EndTurn();
        UntilHumanTurn();
        EXPECT_FALSE(gm->IsGameOver) << "turn " << turn;
    }
    ASSERT_EQ(gm->NumTurn, 3);
    gm->EndTurn();
    EXPECT_TRUE(gm->IsGameOver);
    EXPECT_TRUE(Logged("GameOver defeat"));
    EXPECT_FALSE(gm->EndTurnButton() && gm->EndTurnButton()->interactable);
    // No computer turn passes any more.
    const int player = gm->Player;
    Frames(200);
    EXPECT_EQ(gm->Player, player);
}

TEST_F(ComputerTurn, VictoryWhenTheHumanPlayerBeatsTheLastComputerArmy) {
    Options opt;
    opt.armies = {{1, "Middle", std::vector<int>(12, 0)}, {2, "Eastmark", {0, 0}}};
    Build(opt);
    Army* mine = ArmyIn("Middle");
    mine->PuskMove(P("Eastmark")->CenterPosition());
    MarchOut(mine);
    EXPECT_EQ(P("Eastmark")->PlayerOwn, 1);
    EXPECT_TRUE(gm->IsGameOver);
    EXPECT_TRUE(Logged("GameOver win"));
    EXPECT_TRUE(ai->IsBattleWithPlayer) << "computer turns stop for good";
}

// A march into an empty province decides the campaign as a battle does, in any turn.
TEST_F(ComputerTurn, EveryCaptureWithoutABattleMayEndTheCampaign) {
    struct Case {
        const char* what;
        Placement mover;
        std::vector<std::pair<const char*, int>> owners;  // provinces held without an army
        const char* to;
        const char* line;  // the game over's log line, or null
    };
    const Case cases[] = {
        {"the last computer province, left empty", {1, "Middle", {0}}, {{"North", 2}}, "North", "GameOver win"},
        {"a computer province remains", {1, "Middle", {0}}, {{"North", 2}, {"Westmark", 3}}, "North", nullptr},
        {"the human player's last province, unguarded", {2, "Eastmark", {0}}, {{"Middle", 1}}, "Middle",
         "GameOver defeat"},
    };
    for (const auto& c : cases) {
        Options opt;
        opt.armies = {c.mover};
        Build(opt);
        for (const auto& [name, owner] : c.owners) P(name)->PlayerOwn = owner;
        Army* a = ArmyIn(c.mover.province);
        a->PuskMove(P(c.to)->CenterPosition());
        MarchOut(a);
        EXPECT_EQ(P(c.to)->PlayerOwn, c.mover.owner) << c.what;
        EXPECT_EQ(gm->IsGameOver, c.line != nullptr) << c.what;
        EXPECT_TRUE(!c.line || Logged(c.line)) << c.what;
        TearDown();
    }
}

}  // namespace
}  // namespace campaign::test
