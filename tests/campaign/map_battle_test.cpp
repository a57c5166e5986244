// Battles decided on the map when an army arrives on a hostile one.
#include <algorithm>

#include "campaign/effects.h"
#include "campaign_fixture.h"
#include "lords/lord_global.h"
#include "platform/audio.h"

namespace campaign::test {
namespace {

class MapBattle : public CampaignTest {
protected:
    // Armies made from now on carry the battle effect.
    void WithBattleEffect() {
        gm->EditParts().ArmyPrefab = [base = gm->EditParts().ArmyPrefab, fx = MakeBattleIntroPrefab()](platform::GameObject& root) {
            base(root);
            root.GetComponent<Army>()->PrefabBattleFieldIntro = fx;
        };
    }
    // `attacker` marches on the army standing in `to` and arrives.
    void Attack(Army* attacker, const std::string& to) {
        attacker->PuskMove(P(to)->CenterPosition());
        MarchOut(attacker);
    }
    int Count(const std::vector<int>& units, int code) { return static_cast<int>(std::count(units.begin(), units.end(), code)); }
};

TEST_F(MapBattle, StrongerAttackerTakesTheProvinceAndKeepsItsMarginWithTheSwords) {
    Options opt;
    // Build would place its armies with the plain prefab. Leaving the list empty lets both be
    // placed after the effect is added.
    opt.armies = {};
    Build(opt);
    WithBattleEffect();
    Army* a = Place(2, "Middle", std::vector<int>(10, 0));
    Army* d = Place(3, "Eastmark", std::vector<int>(5, 0));
    // Armies register with their province when they start, so a frame must pass before the attack
    // can find a defender.
    engine->Frame();
    const uint64_t defender = d->gameObject().Id();
    Attack(a, "Eastmark");

    EXPECT_FALSE(Alive(defender));
    EXPECT_FALSE(a->IsDead());
    EXPECT_EQ(a->MyProvince, P("Eastmark"));
    EXPECT_EQ(P("Eastmark")->ArmyList, (std::vector<Army*>{a}));
    EXPECT_EQ(P("Eastmark")->PlayerOwn, 2);
    // Margin 5 soldiers, luck in [0.95, 1]: 4 survive, 5 with perfect luck.
    EXPECT_TRUE(a->UnitsList.size() == 4u || a->UnitsList.size() == 5u) << a->UnitsList.size();
    EXPECT_EQ(a->TextArmyStrenght->text, std::to_string(a->UnitsList.size()));

    auto* effect = scene().FindByName("BattleFieldIntro");
    ASSERT_NE(effect, nullptr);
    EXPECT_FLOAT_EQ(effect->Position().y, P("Eastmark")->CenterPosition().y + 0.9f);
    auto* sword = effect->Find("SounSword")->GetComponent<platform::AudioSource>();
    EXPECT_FLOAT_EQ(sword->Volume(), 0.25f);
    EXPECT_FLOAT_EQ(sword->pitch, 1.07f);
    bool played = false;
    for (const auto& s : engine->SoundsPlayed()) played |= s.clip == "sfx/sword";
    EXPECT_TRUE(played);
    Frames(120);
    EXPECT_EQ(scene().FindByName("BattleFieldIntro"), nullptr) << "the effect ends itself";
}

TEST_F(MapBattle, TieGoesToTheDefenderWhoLosesByTheAttackersStrength) {
    Options opt;
    opt.armies = {{2, "Middle", {0, 0, 0, 0}}, {3, "Eastmark", {1, 1, 1, 1}}};
    Build(opt);
    Army* a = ArmyIn("Middle");
    Army* d = ArmyIn("Eastmark");
    const uint64_t attacker = a->gameObject().Id();
    Attack(a, "Eastmark");
    EXPECT_FALSE(Alive(attacker));
    EXPECT_EQ(P("Eastmark")->PlayerOwn, 3);
    EXPECT_EQ(P("Middle")->ArmyList, std::vector<Army*>{});
    // Margin 0 counts as one soldier: the winner keeps one.
    EXPECT_EQ(d->UnitsList.size(), 1u);
}

TEST_F(MapBattle, TechLevelWeighsEverySoldierAndTheLordAddsItsBonus) {
    Build();
    Army* a = ArmyIn("Middle");
    a->UnitsList = {0, 0, 0, 3};
    // The lord's code 3 counts as one of four soldiers and then adds 1.1, giving 5.1. No lord
    // record is needed for this.
    EXPECT_EQ(a->SetArmyStrenght(a), 5.1f);
    gm->TechRecord(1)->TechLevel = 2;
    // At level 2 each entry weighs 1.16, so 4 x 1.16 + 1.1 = 5.74.
    EXPECT_EQ(a->SetArmyStrenght(a), 5.74f);
    // Another owner's army is weighed by its owner's record.
    EXPECT_EQ(a->SetArmyStrenght(ArmyIn("Eastmark")), 3.0f);
}

TEST_F(MapBattle, TechLevelTurnsABattle) {
    Options opt;
    opt.armies = {{2, "Middle", {0, 0, 0, 0, 0}}, {3, "Eastmark", {0, 0, 0, 0, 0}}};
    Build(opt);
    gm->TechRecord(2)->TechLevel = 1;  // 5.4 against 5
    Army* a = ArmyIn("Middle");
    const uint64_t defender = ArmyIn("Eastmark")->gameObject().Id();
    Attack(a, "Eastmark");
    EXPECT_FALSE(Alive(defender));
    EXPECT_FALSE(a->IsDead());
    // A margin under one soldier: the winner holds the province with one soldier, not with none.
    EXPECT_EQ(a->UnitsList.size(), 1u);
    EXPECT_EQ(ArmyIn("Eastmark"), a);
}

TEST_F(MapBattle, WinnersLordSurvivesEvenWhenItsCodeWasDrawnAndEarnsAtOnce) {
    Options opt;
    opt.armies = {{2, "Middle", {3, 0}}, {3, "Eastmark", {1}}};
    Build(opt);
    Army* a = ArmyIn("Middle");
    gm->Player = 2;
    auto& lord = lm->CreateLord(*a, 2);
    // 3.1 against 1: a margin of 1.35 soldiers keeps one; the draw takes the lord's entry, which
    // comes back at the end.
    Attack(a, "Eastmark");
    EXPECT_EQ(a->UnitsList, (std::vector<int>{0, 3}));
    EXPECT_EQ(a->LordGlobal, &lord);
    EXPECT_FLOAT_EQ(lord.ExpirenceNow, 1.7f) << "settled at once: one defeated soldier";
    EXPECT_FALSE(lord.IsCounting());
}

TEST_F(MapBattle, ComputerLordBeating20SoldiersEarns34) {
    Options opt;
    opt.armies = {{2, "Middle", std::vector<int>(30, 0)}, {3, "Eastmark", std::vector<int>(20, 1)}};
    Build(opt);
    Army* a = ArmyIn("Middle");
    gm->Player = 2;
    auto& lord = lm->CreateLord(*a, 2);
    // The test adds the lord's code to the unit list itself; CreateLord supplies the record.
    a->UnitsList.push_back(3);
    // Read before the battle, because gaining a level may change the maximum.
    const float max = lord.ExpirenceMax;  // 25: the first level is taken on the way
    Attack(a, "Eastmark");
    EXPECT_EQ(lord.ExpirenceLvl, 2);
    // 20 soldiers x 1.7 = 34. The first level takes 25 of it and 9 carry over.
    EXPECT_FLOAT_EQ(lord.ExpirenceNow, 34.0f - max);
    engine->Frame();
    EXPECT_EQ(a->StarText->text, "2") << "the star shows the level";
}

TEST_F(MapBattle, EncountersWithTheHumanPlayerAreDecidedAtOnceEitherWay) {
    // Human attacks and wins.
    Options opt;
    opt.armies = {{1, "Middle", std::vector<int>(8, 0)}, {2, "Eastmark", {0, 0, 0}}};
    Build(opt);
    P("North")->PlayerOwn = 2;  // player 2 keeps a province: no victory yet
    Army* human = ArmyIn("Middle");
    const uint64_t enemy = ArmyIn("Eastmark")->gameObject().Id();
    Attack(human, "Eastmark");
    EXPECT_FALSE(Alive(enemy));
    EXPECT_EQ(P("Eastmark")->PlayerOwn, 1);
    EXPECT_EQ(human->MyProvince, P("Eastmark"));
    EXPECT_FALSE(ai->IsBattleWithPlayer) << "no computer turn is held";

    // A computer army attacks the human one and loses.
    Army* raider = Place(2, "Middle", {0});
    engine->Frame();
    const uint64_t raiderId = raider->gameObject().Id();
    // The human army won 8 against 3 and kept 4 or 5 soldiers, so a single raider cannot beat it
    // whatever the luck.
    Attack(raider, "Eastmark");
    EXPECT_FALSE(Alive(raiderId));
    EXPECT_FALSE(human->IsDead());
    EXPECT_EQ(P("Eastmark")->PlayerOwn, 1);
}

TEST_F(MapBattle, LosingTheLastProvinceToAnAttackEndsTheCampaignAtOnce) {
    Options opt;
    opt.armies = {{1, "Middle", {0}}, {2, "Eastmark", std::vector<int>(6, 0)}};
    Build(opt);
    // Keeps the computer from acting by itself, so the attack below is the one move made in its
    // turn.
    ai->Passive = true;
    gm->EndTurn();  // player 2's turn, in the first year: the end-of-turn check would wait
    Army* raider = ArmyIn("Eastmark");
    Attack(raider, "Middle");
    EXPECT_EQ(P("Middle")->PlayerOwn, 2);
    EXPECT_TRUE(gm->IsGameOver);
    EXPECT_TRUE(Logged("GameOver defeat"));
}

TEST_F(MapBattle, HumanLordCountsItsExperienceUp) {
    Options opt;
    opt.armies = {{1, "Middle", std::vector<int>(6, 0)}, {2, "Eastmark", {0, 0}}};
    Build(opt);
    Army* a = ArmyIn("Middle");
    auto& lord = lm->CreateLord(*a, 1);
    a->UnitsList.push_back(3);
    Attack(a, "Eastmark");
    // The experience climbs over several frames, so at this moment it may be counting or partly
    // added.
    EXPECT_TRUE(lord.IsCounting() || lord.ExpirenceNow > 0);
    Frames(120);
    EXPECT_FALSE(lord.IsCounting());
    // Two defeated soldiers at 1.7 each; the human's own lord does not change the count.
    EXPECT_FLOAT_EQ(lord.ExpirenceNow, 2 * 1.7f);
}

}  // namespace
}  // namespace campaign::test
