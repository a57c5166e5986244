// The enemy's pacing and placing, morale growth, and the battle clock: the same battle at every
// speed and for the same seed.
#include "battle_fixture.h"

#include "campaign/army.h"
#include "platform/ui.h"

namespace battle::test {
namespace {

class DeployTest : public BattleTest {
protected:
    void Fight(std::vector<int> my, std::vector<int> enemy) {
        BuildBattle(Two(std::move(my), std::move(enemy)));
        Open(ArmyIn("Middle"), ArmyIn("Eastmark"));
    }
    // A fought battle of armies of several types; the human side is sent by script on fixed steps.
    // Plays the battle at `speed` for `seed`: a human soldier every 60 battle steps (a multiple
    // of every speed), the snapshot at battle step 900 and the outcome at the end.
    std::pair<nlohmann::json, nlohmann::json> PlayOut(int speed, uint64_t seed) {
        engine->Rng().Seed(seed);
        tm->SetBattleSpeed(speed);
        auto stepNow = [&] { return static_cast<int>(std::lround(tm->BattleTime() / platform::Scene::kFixedStep)); };
        const int opened = stepNow();
        nlohmann::json at900;
        int last = -1;  // a frame may hold no step: each step is seen once
        for (int i = 0; i < 60 * 300 && tm->Phase == BattlePhase::Fought; ++i) {
            const int step = stepNow() - opened;
            if (step == last) {
                engine->Frame();
                continue;
            }
            last = step;
            if (step % 60 == 0 && tm->Counts().MyArmyAmount > 0) Put(1, (step / 60) % 3 == 2 ? 2 : 0, (step / 60) % kRowCount, 12);
            if (step == 900) at900 = BattleToJson(scene());
            engine->Frame();
        }
        nlohmann::json end = BattleToJson(scene());
        at900.erase("speed");
        return {at900, {{"phase", end["phase"]}, {"casus", end["casus"]}, {"armies", end["armies"]}}};
    }

    // Steps until the enemy has sent one more soldier, at most `limit`; the steps taken.
    int UntilSent(int limit) {
        const int before = tm->Counts().EnemyAmount;
        for (int i = 1; i <= limit; ++i) {
            Steps(1);
            if (tm->Counts().EnemyAmount < before) return i;
        }
        return -1;
    }
};

TEST_F(DeployTest, ASmallArmySendsOneSoldierAtATimeNoFasterThanThePaceAndOnlyWithMorale) {
    Fight({0}, {0, 0, 0});
    tm->EditParts().EnemyMoraleThreshold = 0;
    const int first = UntilSent(100);
    ASSERT_GT(first, 0);
    const int second = UntilSent(100);
    EXPECT_GE(second * platform::Scene::kFixedStep, 0.6f);  // never two within 0.6 s
    EXPECT_FALSE(tm->FormationFilling());
    // Below the threshold nothing more comes.
    tm->EditParts().EnemyMoraleThreshold = 1000;
    EXPECT_EQ(UntilSent(200), -1);
    EXPECT_EQ(tm->Counts().EnemyAmount, 1);
}

TEST_F(DeployTest, ThePriceOfASoldierTakesTheEnemyMoraleNoLowerThanNothing) {
    Fight({0}, {2, 2});
    tm->Parts().EnemyMoraleScrpt->MoraleVal = 5;  // below the cavalry's price
    tm->CreateEnemySoldier(static_cast<float>(tm->Parts().ArrayLevelY[0]), 0, 2);
    EXPECT_FLOAT_EQ(tm->Parts().EnemyMoraleScrpt->MoraleVal, 0);
    tm->Parts().EnemyMoraleScrpt->MoraleVal = 100;
    tm->CreateEnemySoldierForFormation(-8, 1, 2);
    EXPECT_FLOAT_EQ(tm->Parts().EnemyMoraleScrpt->MoraleVal, 100 - 1.2f * tm->MoraleCostOf(2));
}

TEST_F(DeployTest, InfantryGoesFirstAndArchersJoinARowTheEnemyAlreadyHolds) {
    Fight({0, 0, 0, 0}, {0, 0, 1, 1, 0});
    // One human soldier in row 1, two in row 3: row 1 comes first and row 3's surplus of one
    // does not beat row 1's score of 2, so row 1 is the best row.
    Put(1, 0, 1, 9);
    Put(1, 0, 3, 9);
    Put(1, 0, 3, 11);
    tm->SelectPositionAndLauchSoldier();
    EXPECT_EQ(tm->Counts().LevelAmountEnemyArmy[1], 1);
    EXPECT_EQ(tm->Counts().DictEnemyByTypes.Get(0), 2);  // infantry first
    // Row 1 is even now; row 3 is the best row and its entry is free.
    tm->SelectPositionAndLauchSoldier();
    EXPECT_EQ(tm->Counts().LevelAmountEnemyArmy[3], 1);
    EXPECT_EQ(tm->Counts().DictEnemyByTypes.Get(0), 1);
    Steps(100);  // the soldier walks on, clear of the entry
    tm->SelectPositionAndLauchSoldier();
    // Row 3 still outnumbered and free: the enemy already has a soldier there, so archers.
    EXPECT_EQ(tm->Counts().LevelAmountEnemyArmy[3], 2);
    EXPECT_EQ(tm->Counts().DictEnemyByTypes.Get(1), 1);
}

TEST_F(DeployTest, TheEnemyLordComesOnlyOnceMoreThanFourStandOnTheField) {
    Fight({0}, {3, 0, 0, 0, 0, 0, 0});
    tm->_timerBattle = 10;
    for (int i = 0; i < 5; ++i) {
        tm->SelectPositionAndLauchSoldier();
        if (i < 4) {
            EXPECT_EQ(tm->Counts().DictEnemyByTypes.Get(3), 1) << i;
        }
    }
    // Five on the field now: the next one is the lord.
    tm->SelectPositionAndLauchSoldier();
    EXPECT_EQ(tm->Counts().DictEnemyByTypes.Get(3), 0);
}

TEST_F(DeployTest, MoraleGrowsWithTheSoldiersOnTheFieldAndStaysInItsRange) {
    Fight({0, 0, 0, 0, 0}, {0});
    tm->EditParts().EnemyMoraleThreshold = 1000;
    for (int i = 0; i < 5; ++i) Put(1, 0, i, 9);
    tm->Parts().MyMoraleScrpt->MoraleVal = 10;
    Steps(5);  // one tick
    EXPECT_NEAR(tm->Parts().MyMoraleScrpt->MoraleVal, 10.81f, 1e-4);
    EXPECT_EQ(tm->Parts().MyMoraleScrpt->TextIncrease->text, "+8.1");
    tm->Parts().MyMoraleScrpt->MoraleVal = 46.6f;
    tm->Parts().MyMoraleScrpt->_timer = 0;
    Steps(1);
    EXPECT_EQ(tm->Parts().MyMoraleScrpt->TextNow->text, "47/120");
    tm->Parts().MyMoraleScrpt->MoraleVal = 119.9f;
    Steps(5);
    EXPECT_FLOAT_EQ(tm->Parts().MyMoraleScrpt->MoraleVal, 120);
    tm->Parts().MyMoraleScrpt->MinusMorale(500);
    EXPECT_FLOAT_EQ(tm->Parts().MyMoraleScrpt->MoraleVal, 0);
}

// ---- the clock

TEST_F(DeployTest, TheSameSeedGivesTheSameBattleAtEverySpeed) {
    const std::vector<int> my{0, 0, 2, 0, 0, 2, 0, 0}, enemy{0, 0, 0, 2, 0, 1, 0, 0, 2};
    std::vector<std::pair<nlohmann::json, nlohmann::json>> runs;
    for (int speed : {1, 2, 3}) {
        Fight(my, enemy);
        runs.push_back(PlayOut(speed, 42));
        EXPECT_EQ(runs.back().second["phase"], "closing") << "speed " << speed << ": no end within the time";
        EXPECT_FALSE(runs.back().first.is_null()) << speed;
        TearDown();
    }
    for (int i : {1, 2}) {
        EXPECT_EQ(runs[0].first, runs[i].first) << "the field at step 900, speed " << i + 1;
        EXPECT_EQ(runs[0].second, runs[i].second) << "the outcome, speed " << i + 1;
    }
    // Another seed, another battle.
    Fight(my, enemy);
    EXPECT_NE(PlayOut(1, 43).first, runs[0].first);
}

TEST_F(DeployTest, PauseStopsTheBattleAndTheSpeedKeysChangeIt) {
    Fight({0}, {0});
    tm->EditParts().EnemyMoraleThreshold = 1000;
    MoveSoldier* u = Put(1, 0, 2, 6);
    Frames(3);
    PressKey(platform::Key::Enter);
    EXPECT_EQ(tm->BattleSpeed, 0);
    const float x = u->gameObject().Position().x;
    Frames(30);
    EXPECT_FLOAT_EQ(u->gameObject().Position().x, x);
    PressKey(platform::Key::Enter);
    EXPECT_EQ(tm->BattleSpeed, 1);
    PressKey(platform::Key::Up);
    PressKey(platform::Key::Up);
    PressKey(platform::Key::Up);
    EXPECT_EQ(tm->BattleSpeed, 3);
    PressKey(platform::Key::Down);
    EXPECT_EQ(tm->BattleSpeed, 2);
}

TEST_F(DeployTest, ThePauseButtonStopsAndResumesAndBothButtonsSayWhichStateHolds) {
    Fight({0}, {0});
    tm->EditParts().EnemyMoraleThreshold = 1000;
    auto button = [this](const char* name) { return tm->Parts().BattleCanvas->Find(name)->GetComponent<platform::Button>(); };
    auto label = [this](const char* name) {
        return tm->Parts().BattleCanvas->Find(std::string(name) + "/Text")->GetComponent<platform::Label>()->text;
    };
    tm->SetBattleSpeed(2);
    MoveSoldier* u = Put(1, 0, 2, 6);
    Frames(3);
    EXPECT_EQ(label("BattleSpeed"), "2x");
    EXPECT_EQ(label("BattlePause"), "Pause");
    button("BattlePause")->Click();
    Frames(1);
    const float x = u->gameObject().Position().x;
    Frames(30);
    EXPECT_FLOAT_EQ(u->gameObject().Position().x, x);
    EXPECT_EQ(label("BattleSpeed"), "Paused");
    EXPECT_EQ(label("BattlePause"), "Resume");
    // The speed button resumes at the speed that was chosen; the pause button pauses again.
    button("BattleSpeed")->Click();
    Frames(1);
    EXPECT_EQ(tm->BattleSpeed, 2);
    EXPECT_EQ(label("BattleSpeed"), "2x");
    EXPECT_EQ(label("BattlePause"), "Pause");
    button("BattlePause")->Click();
    button("BattlePause")->Click();
    EXPECT_EQ(tm->BattleSpeed, 2);
}

}  // namespace
}  // namespace battle::test
