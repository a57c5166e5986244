// Opening the field: both sides' morale, the reserves, the map hidden, the tutorial, the entry
// point at every aspect, the field data's refusals.
#include "battle_fixture.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "campaign/army.h"
#include "campaign/map_data.h"
#include "tech/unit_figure.h"

namespace battle::test {
namespace {

using campaign::test::Options;

// Opens battles through the shared fixture and compares the resulting counts, texts, colours and
// positions with worked values. A test calls BuildBattle, then Open with the attacker first, and
// only then reads tm, gm or cam; a screen size is set between the two. Time passes only through
// Steps or Frame, so whatever is read right after Open is the starting state. Tests that loop over
// screens tear the world down after each pass. The field data test needs no battle and feeds JSON
// text straight to the parser.
TEST_F(BattleTest, SetUpCountsBothSidesAndStartsMoraleHidingTheMap) {
    BuildBattle(Two({0, 0, 2, 0}, {1, 0, 0, 1, 2}));
    campaign::Army* mine = ArmyIn("Middle");
    campaign::Army* enemy = ArmyIn("Eastmark");
    Open(enemy, mine);
    // The enemy was passed first and so attacks; IsAttack speaks for the human side.
    EXPECT_FALSE(tm->Outcome().IsAttack);
    EXPECT_EQ(tm->MyArmy, mine);
    EXPECT_EQ(tm->EnemyArmy, enemy);
    EXPECT_EQ(tm->EnemyIndex, 2);
    EXPECT_EQ(tm->Counts().MyArmyAmount, 4);
    EXPECT_EQ(tm->Counts().EnemyAmount, 5);
    // Keys in the order they first appear in the enemy's list.
    ASSERT_EQ(tm->Counts().DictEnemyByTypes.Entries().size(), 3u);
    // The enemy's list is 1, 0, 0, 1, 2: type 1 is met first and occurs twice, then 0 twice, then
    // 2 once.
    EXPECT_EQ(tm->Counts().DictEnemyByTypes.Entries()[0], std::make_pair(1, 2));
    EXPECT_EQ(tm->Counts().DictEnemyByTypes.Entries()[1], std::make_pair(0, 2));
    EXPECT_EQ(tm->Counts().DictEnemyByTypes.Entries()[2], std::make_pair(2, 1));
    // These lists go by attacker and defender, not by human and enemy, so the enemy's units are in
    // the attack list here.
    EXPECT_EQ(tm->Outcome().PrimalArmyAttackList, enemy->UnitsList);
    EXPECT_EQ(tm->Outcome().PrimalArmyDefenceList, mine->UnitsList);
    EXPECT_FALSE(gm->Parts().GlobalMap->ActiveSelf());
    EXPECT_FALSE(mine->gameObject().ActiveSelf());
    EXPECT_TRUE(tm->Parts().BattleField->ActiveSelf());
    EXPECT_EQ(tm->Parts().EnemyArmyText->text, "5");
    EXPECT_EQ(tm->Parts().MyMoraleScrpt->TextNow->text, "47/120");
    EXPECT_EQ(tm->Parts().MyMoraleScrpt->TextIncrease->text, "+7.6");
    EXPECT_EQ(tm->Parts().EnemyMoraleScrpt->TextNow->text, "40/120");
    EXPECT_EQ(tm->Parts().EnemyMoraleScrpt->TextIncrease->text, "+7.0");
    EXPECT_EQ(sm->ScriptableObjList[1]->NumBattles, 2);
    // The camera looks at the field.
    EXPECT_FLOAT_EQ(cam->orthoSize, field.CameraSize);
}

TEST_F(BattleTest, MoraleTextsReadOnTheirPlateInEveryPlayersColour) {
    BuildBattle();
    // The colours come from the game's own data, so one added there is checked as well.
    const auto cfg = campaign::LoadCampaignConfig(std::string(ML_DATA_DIR) + "/campaign.json");
    Morale& m = *tm->Parts().EnemyMoraleScrpt;
    for (size_t i = 1; i < cfg.PlayerColorLibrary.size(); ++i) {
        const platform::Color side = cfg.PlayerColorLibrary[i];
        m.SetMorale(40, 120, 0.7f, side);
        const platform::Color text = m.TextNow->color;
        EXPECT_GE(ContrastRatio(text, Morale::kTextBackground), 7.0f) << "colour " << i;
        EXPECT_EQ(m.TextIncrease->color, text);
        EXPECT_EQ(m.ImageBar->color, side) << "the bar keeps the side's own colour";
        if (ContrastRatio(side, Morale::kTextBackground) >= 7.0f) {
            EXPECT_EQ(text, side) << "a colour that reads already stays " << i;
        } else {
            // A lighter tint of the same colour: every channel moved the same share toward white.
            const float t = (text.r - side.r) / (1 - side.r);
            // The share t is worked out from red: with side.r 0.2 and text.r 0.6 it is 0.4 / 0.8 =
            // 0.5, so a green of 0.4 must have become 0.7. A t of 0 would mean an unreadable
            // colour was left as it was.
            EXPECT_GT(t, 0) << i;
            EXPECT_NEAR(text.g, side.g + (1 - side.g) * t, 1e-4f) << i;
            EXPECT_NEAR(text.b, side.b + (1 - side.b) * t, 1e-4f) << i;
        }
    }
}

TEST_F(BattleTest, EverySoldierCarriesItsOwnersColourOnMoreThanTheRingUnderHim) {
    BuildBattle(Two({0, 1, 2, 3}, {0, 1, 2, 3}), /*figures=*/true);
    Open(ArmyIn("Middle"), ArmyIn("Eastmark"));
    std::vector<MoveSoldier*> units;
    // Each type gets the row of its own number, the human's at x 8 and the enemy's at -8, which
    // makes eight units.
    for (int side : {1, 2})
        for (int type = 0; type < kTypeCount; ++type) units.push_back(Put(side, type, type, side == 1 ? 8 : -8));
    engine->Frame();
    // Alpha is left out, so only the hue has to match.
    const auto rgb = [](platform::Color c) { return std::array<float, 3>{c.r, c.g, c.b}; };
    for (MoveSoldier* u : units) {
        SCOPED_TRACE("owner " + std::to_string(u->PlayerOwn) + " type " + std::to_string(u->Health()->IndexWarrior));
        const platform::Color owner = gm->PlayerColor[u->PlayerOwn];
        const auto* ring = u->gameObject().Find("UnderRing")->GetComponent<platform::Sprite>();
        EXPECT_EQ(rgb(ring->color), rgb(owner));
        const auto* figure = u->gameObject().GetComponentInChildren<tech::UnitFigure>();
        ASSERT_NE(figure, nullptr);
        // Part sizes are in the figure's own units; fabs keeps the factor positive if the figure
        // is flipped.
        const float scale = std::fabs(figure->gameObject().localScale.y);
        float largest = 0;  // the shorter side of the largest part in the owner's colour
        for (const auto& part : figure->parts) {
            if (!part.ownerColour) {
                // Parts without the owner flag must stay white, so that their art is drawn
                // untinted.
                EXPECT_EQ(rgb(part.sprite->color), rgb(platform::Color::White())) << part.name;
                continue;
            }
            EXPECT_EQ(rgb(part.sprite->color), rgb(owner)) << part.name;
            // The shorter side counts, so a long thin strip cannot pass: 2 by 0.1 scores 0.1. With
            // no owner-coloured part at all, largest stays 0.
            largest = std::max(largest, std::min(part.sprite->size.x, part.sprite->size.y) * scale);
        }
        EXPECT_GE(largest, ring->size.y) << "a coloured part at least as large as the ring is tall";
    }
}

TEST_F(BattleTest, TheFirstBattleShowsTheTutorialAndNothingMovesUntilItCloses) {
    BuildBattle();
    // The last argument, false, leaves the tutorial on show after opening.
    Open(ArmyIn("Middle"), ArmyIn("Eastmark"), false);
    EXPECT_TRUE(tm->IsTutorialTactic);
    EXPECT_TRUE(tm->Parts().Tutorial->ActiveSelf());
    Steps(200);
    EXPECT_FLOAT_EQ(tm->Parts().MyMoraleScrpt->MoraleVal, 47);
    EXPECT_EQ(tm->Counts().EnemyAmount, 3);
    tm->FinishTutorial();
    // The same number of steps as before, so the only difference is the closed tutorial.
    Steps(200);  // the enemy's morale reaches its threshold in under 3 s
    EXPECT_GT(tm->Parts().MyMoraleScrpt->MoraleVal, 47);
    EXPECT_LT(tm->Counts().EnemyAmount, 3);
}

TEST_F(BattleTest, EnemiesEnterAtTheLeftEntryForEveryAspect) {
    struct Case { platform::Vec2 screen; float x; };
    // The entry is -12.5 at an aspect of 1.778 and moves in proportion to the aspect: 2000 by 1000
    // gives about -14.06, and 1024 by 768 about -9.37.
    for (const Case c : {Case{{1920, 1080}, -12.5f}, Case{{2000, 1000}, -12.5f * 2 / 1.778f},
                         Case{{1024, 768}, -12.5f * (4.0f / 3) / 1.778f}}) {
        BuildBattle();
        backend->SetScreenSize(c.screen);
        Open(ArmyIn("Middle"), ArmyIn("Eastmark"));
        tm->CreateEnemySoldier(static_cast<float>(tm->Parts().ArrayLevelY[2]), 2, 0);
        ASSERT_EQ(tm->Counts().LevelAmountEnemyArmy[2], 1);
        // Read before any step, so the soldier has not walked yet. The tolerance is needed because
        // 1920 / 1080 is slightly under 1.778, which puts the proportional entry near -12.498.
        EXPECT_NEAR(tm->Counts().EnemyObjOnLevelDict.at(2).front()->Position().x, c.x, 0.005) << c.screen.x;
        TearDown();
    }
}

TEST_F(BattleTest, BackgroundScaleFollowsTheScreenWidth) {
    // Two widths one pixel apart, one on each side of the switch between the scales.
    for (auto [w, s] : {std::pair{2440.0f, 1.324f}, std::pair{2441.0f, 1.39f}}) {
        BuildBattle();
        backend->SetScreenSize({w, 1080});
        Open(ArmyIn("Middle"), ArmyIn("Eastmark"));
        EXPECT_FLOAT_EQ(tm->Parts().BG_spriteRender->gameObject().localScale.x, s) << w;
        TearDown();
    }
}

TEST(FieldData, CommittedFieldLoadsAndBrokenOnesAreRefused) {
    const FieldData d = LoadFieldData(std::string(ML_DATA_DIR) + "/battle/field.json");
    EXPECT_EQ(d.Backdrops.size(), 4u);
    const std::string good = R"({"ArrayLevelY":[-5,-3,-1,1,3],"EnemyMoraleThreshold":20,"MoraleCost":[1,2,3,4],
        "RightSide":12.9,"CameraSize":8,"CameraY":0,"FigureScale":1,"Backdrops":["battle/a"],
        "BackdropSize":[30,12],"BackdropY":0})";
    // The unchanged text must pass first, so each refusal below is due to its one edit.
    EXPECT_NO_THROW(ParseFieldData(good, "f.json"));
    struct Bad { std::string from, to, says; };
    // Each case swaps one piece of the good text and names a part of the expected message. In the
    // second, rows at -5 and -4 are only 1 apart. MinDist and FormationMarkers are absent from the
    // good text, so they are optional but still checked when given.
    for (const Bad& b : std::vector<Bad>{{"[-5,-3,-1,1,3]", "[-5,-3,-1,1]", "ArrayLevelY"},
                                        {"[-5,-3,-1,1,3]", "[-5,-4,-1,1,3]", "at least 2 above"},
                                        {"\"battle/a\"", "\"../secret\"", "leaves the art folder"},
                                        {"[1,2,3,4]", "[1,2,3,-4]", "MoraleCost"},
                                        {"\"BackdropY\":0", "\"BackdropY\":0,\"MinDist\":-1", "MinDist"},
                                        {"\"BackdropY\":0", "\"BackdropY\":0,\"FormationMarkers\":[\"a\",\"/b\",\"c\"]",
                                         "leaves the art folder"},
                                        {"\"CameraSize\":8", "\"CameraSize\":\"8\"", "CameraSize"},
                                        {"{", "[", "not a JSON object"}}) {
        std::string text = good;
        // Only the first match is replaced. The piece must occur in the good text, or replace
        // throws std::out_of_range.
        text.replace(text.find(b.from), b.from.size(), b.to);
        try {
            ParseFieldData(text, "f.json");
            ADD_FAILURE() << b.to;
        } catch (const FieldDataError& e) {
            // The message has to name the file as well as the fault.
            EXPECT_NE(std::string(e.what()).find("f.json"), std::string::npos);
            EXPECT_NE(std::string(e.what()).find(b.says), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace battle::test

namespace battle::test {
namespace {

TEST_F(BattleTest, TheSnapshotShowsThePhaseMoraleTerritoryUnitsAndReserves) {
    BuildBattle(Two({0, 2, 0}, {0, 1}));
    EXPECT_EQ(BattleToJson(scene())["phase"], "idle");
    Open(ArmyIn("Middle"), ArmyIn("Eastmark"));
    // Far above the 120 that morale is shown against, so the enemy launches nothing itself and the
    // reserve counts below hold.
    tm->EditParts().EnemyMoraleThreshold = 1000;
    Put(1, 2, 3, 9);
    Put(2, 1, 1, -9);
    Steps(1);
    const auto d = BattleToJson(scene());
    EXPECT_EQ(d["phase"], "fought");
    EXPECT_EQ(d["morale"]["my"]["text"], "47/120");
    EXPECT_EQ(d["morale"]["enemy"]["increase"], "+7.0");
    EXPECT_EQ(d["territory"], 12);
    // One of the human's three units and one of the enemy's two were launched, leaving 2 and 1.
    EXPECT_EQ(d["reserve"]["my"], 2);
    EXPECT_EQ(d["reserve"]["enemy"], 1);
    // A type whose last unit has left the reserve keeps its key, with a count of 0.
    EXPECT_EQ(d["enemyReserveByType"]["1"], 0);
    ASSERT_EQ(d["units"].size(), 2u);
    const auto& u = d["units"][0];
    EXPECT_EQ(u["type"], 2);
    EXPECT_EQ(u["side"], "my");
    EXPECT_EQ(u["row"], 3);
    // Human units walk toward -x, so one step has already taken it below its starting 9.
    EXPECT_LT(u["x"].get<double>(), 9);
    EXPECT_DOUBLE_EQ(u["health"].get<double>(), units[2].Health);
    EXPECT_EQ(d["units"][1]["side"], "enemy");
    EXPECT_EQ(d["rows"]["my"][3], 1);
}

}  // namespace
}  // namespace battle::test
