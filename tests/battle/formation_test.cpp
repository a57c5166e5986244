// Formations: the pattern rules of the formation builder on small fields, and soldiers on the
// field forming a square, a phalanx and a flank strike, taking the bonus and breaking up.
#include <algorithm>
#include <cmath>

#include "audio/sound_kartateka.h"
#include "audio/sound_scene.h"
#include "battle/formation.h"
#include "battle_fixture.h"
#include "platform/audio.h"
#include "platform/render.h"

namespace battle::test {
namespace {

// Speed, attack, attack speed, defence per formation (square, phalanx, flank strike).
const std::vector<std::vector<float>> kGrants = {{0, 0.3f, 0.1f, 0.4f}, {0, 0.5f, 0, 0.4f}, {0.4f, 1, 0.15f, 0}};

struct Man {
    int type, row;
    float x;
    int side = 1;
};

class FormationTest : public BattleTest {
protected:
    void OpenWith(int myLevel, int enemyLevel = 0) {
        BuildBattle(Two({0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 3}, {0, 0, 0, 0, 0, 1, 1, 1, 2, 2}));
        Open(ArmyIn("Middle"), ArmyIn("Eastmark"));
        tm->EditParts().EnemyMoraleThreshold = 1000;  // the enemy sends nothing by itself
        sm->ScriptableObjList[1]->Formation = myLevel;
        sm->ScriptableObjList[2]->Formation = enemyLevel;
        fm = scene().FindObjectOfType<Formation>(true);
        ASSERT_NE(fm, nullptr);
        fm->Start();  // the field is hidden until a battle opens: its components start late
        fm->GrantParam = kGrants;
        fm->MinDist = 1;  // the fixtures' distances are laid out for 1
    }
    std::vector<MoveSoldier*> PutAll(const std::vector<Man>& men) {
        std::vector<MoveSoldier*> out;
        for (const Man& m : men) out.push_back(Put(m.side == 1 ? 1 : tm->EnemyIndex, m.type, m.row, m.x));
        return out;
    }
    bool Logged(const std::string& line) const {
        const auto& log = engine->LogLines();
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    Formation* fm = nullptr;
};

// The rules alone, on soldiers placed on the field but not yet started; the first one asks.
TEST_F(FormationTest, PatternsFormByTheirRulesAndLevels) {
    struct Case {
        const char* what;
        int level;
        std::vector<Man> men;
        int kind;                  // -1: nothing forms
        std::vector<int> partners;  // indices into men, in the builder's order
    };
    const std::vector<Man> square = {{1, 2, 0}, {0, 2, 0.9f}, {1, 3, 0.2f}, {0, 3, 1.0f}};
    const std::vector<Man> column = {{0, 0, 0}, {0, 1, 0.3f}, {0, 2, -0.3f}, {0, 3, 0.2f}};
    const std::vector<Case> cases = {
        {"level 0 forms nothing", 0, square, -1, {}},
        {"square at level 1", 1, square, 0, {1, 2, 3}},
        {"phalanx needs level 2", 1, column, -1, {}},
        {"phalanx from its lowest row", 2, column, 1, {1, 2, 3}},
        {"phalanx from its highest row", 2, {{0, 3, 0}, {0, 0, 0.3f}, {0, 1, -0.3f}, {0, 2, 0.2f}}, 1, {3, 2, 1}},
        {"phalanx from inside: higher rows first", 2, {{0, 1, 0}, {0, 0, 0.3f}, {0, 2, -0.3f}, {0, 3, 0.2f}}, 1,
         {2, 3, 1}},
        {"five in a column: the three above the inside starter", 2,
         {{0, 2, 0}, {0, 0, 0}, {0, 1, 0}, {0, 3, 0}, {0, 4, 0}}, 1, {3, 4, 2}},
        {"an archer breaks the column", 2, {{0, 0, 0}, {0, 1, 0}, {1, 2, 0}, {0, 3, 0}, {0, 4, 0}}, -1, {}},
        {"a gap of 1.5 breaks the column", 2, {{0, 0, 0}, {0, 1, 0}, {0, 2, 1.5f}, {0, 3, 0}}, -1, {}},
        {"a lord in the column is looked past", 2, {{0, 0, 0}, {0, 1, 0}, {3, 2, 0}, {0, 2, 1}, {0, 3, 0}}, 1,
         {1, 3, 4}},
        {"flank strike needs level 3", 2, {{2, 0, 0}, {2, 4, 0.4f}}, -1, {}},
        {"flank strike with only the two on the field", 3, {{2, 0, 0}, {2, 4, 0.4f}}, 2, {1}},
        {"flank strike from the top row", 3, {{2, 4, 0}, {2, 0, -0.4f}}, 2, {1}},
        {"no flank strike from row 2", 3, {{2, 2, 0}, {2, 4, 0}, {2, 0, 0}}, -1, {}},
        {"no flank strike with infantry opposite", 3, {{2, 0, 0}, {0, 4, 0}, {2, 4, 1}}, -1, {}},
        // Both neighbouring rows hold an archer: the higher row's pair is taken, even when that
        // row has nobody near the first neighbour.
        {"square takes the higher row's pair", 1,
         {{1, 2, 0}, {0, 2, 0.5f}, {1, 1, 0}, {0, 1, 0.5f}, {1, 3, 0}, {0, 3, 0.6f}}, 0, {1, 4, 5}},
        {"the higher row without a partner: no square", 1,
         {{1, 2, 0}, {0, 2, 0.5f}, {1, 1, 0}, {0, 1, 0.5f}, {1, 3, 0}, {0, 3, 5}}, -1, {}},
        {"the enemy side by its own level", 0,
         {{0, 0, -3, 2}, {0, 1, -3, 2}, {0, 2, -3, 2}, {0, 3, -3, 2}, {0, 0, -3}, {0, 1, -3}, {0, 2, -3}, {0, 3, -3}},
         1, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenWith(c.level, 2);
        const std::vector<MoveSoldier*> men = PutAll(c.men);
        MoveSoldier* starter = men.front();
        const int owner = starter->PlayerOwn;
        const std::vector<MoveSoldier*> got = fm->StartCalculate(starter->gameObject().Position().x, c.men[0].row,
                                                                 owner, starter);
        std::vector<MoveSoldier*> want;
        for (int i : c.partners) want.push_back(men[static_cast<size_t>(i)]);
        EXPECT_EQ(got, want);
        if (c.kind >= 0) {
            EXPECT_EQ(starter->FormatioInx, c.kind);
            EXPECT_EQ(starter->FormationsImage->GetComponent<platform::Sprite>()->sprite,
                      fm->SpritesList[static_cast<size_t>(c.kind)]);
        }
        TearDown();
    }
}

// Distances are rounded half to even before they are compared with MinDist.
TEST_F(FormationTest, NeighbourDistanceRoundsHalfToEven) {
    struct Case {
        float dx, minDist;
        bool found;
    };
    for (const Case& c : std::vector<Case>{{0.5f, 0, true}, {1.5f, 1, false}, {2.5f, 2, true}, {1.4f, 1, true}}) {
        SCOPED_TRACE(c.dx);
        OpenWith(1);
        MoveSoldier* u = Put(1, 0, 1, 4 + c.dx);
        fm->ObjOnLevelDict = &tm->Counts().MyObjOnLevelDict;
        fm->MinDist = c.minDist;
        EXPECT_EQ(fm->CheckFrontByline(1, 4, nullptr), c.found ? u : nullptr);
        TearDown();
    }
}

// The bonus lists come from the skills at positions 0, 16 and 17 of the AI's queue.
TEST_F(FormationTest, BonusListsComeFromTheQueuedFormationSkills) {
    OpenWith(0);
    std::vector<tech::Skill*> skills;
    for (int i = 0; i < 18; ++i) skills.push_back(&scene().CreateObject("Skill").AddComponent<tech::Skill>());
    skills[0]->Speed = 1, skills[0]->Attack = 2, skills[0]->SpeedAttack = 3, skills[0]->Defence = 4;
    skills[16]->Attack = 5;
    skills[17]->Speed = 6, skills[17]->Defence = 7;
    sm->QueueAISkill = skills;
    auto& f = scene().CreateObject("Formation2").AddComponent<Formation>();
    f.SM = sm;
    f.Start();
    EXPECT_EQ(f.GrantParam,
              (std::vector<std::vector<float>>{{1, 2, 3, 4}, {0, 5, 0, 0}, {6, 0, 0, 7}}));
}

// On the field: the first of the soldiers to start finds the others, every member takes the
// bonus and the marker; one member leaving breaks it for all.
TEST_F(FormationTest, EachFormationFormsGrantsItsBonusAndBreaksWhenAMemberLeaves) {
    struct Case {
        int kind, level;
        std::vector<Man> men;
        const char* log;
        bool overTheEdge;  // the leaver walks off rather than dies
    };
    const std::vector<Case> cases = {
        {0, 1, {{1, 2, 4}, {0, 2, 4.9f}, {1, 3, 4.2f}, {0, 3, 5}}, nullptr, false},
        {1, 2, {{0, 0, 4}, {0, 1, 4.3f}, {0, 2, 3.8f}, {0, 3, 4.2f}}, "Formation!!! Falanga1", true},
        {2, 3, {{2, 0, 4}, {2, 4, 4.4f}}, "Formation!!! FS1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        OpenWith(c.level);
        audio::AddSoundDirectors(scene());
        fm->SoundKartateka = scene().FindObjectOfType<audio::SoundKartateka>(true);
        const std::vector<MoveSoldier*> men = PutAll(c.men);
        Steps(1);
        const auto& sounds = engine->SoundsPlayed();
        EXPECT_EQ(std::count_if(sounds.begin(), sounds.end(), [](const auto& p) { return p.clip == "sfx/formation"; }),
                  1);
        const nlohmann::json d = BattleToJson(scene());
        EXPECT_TRUE(d["formation"]["my"].get<bool>());
        const std::vector<float>& g = kGrants[static_cast<size_t>(c.kind)];
        for (size_t i = 0; i < men.size(); ++i) {
            const MoveSoldier* m = men[i];
            const tech::UnitBase& base = units[static_cast<size_t>(c.men[i].type)];
            EXPECT_EQ(d["units"][i]["formation"], c.kind) << i;
            EXPECT_FLOAT_EQ(m->AttackValue, base.Attack + g[1]) << i;
            EXPECT_FLOAT_EQ(m->Defence, base.Defence + g[3]) << i;
            EXPECT_FLOAT_EQ(m->SpeedOnStart, base.SpeedRun + g[0]) << i;
            EXPECT_TRUE(m->FormationsImage->ActiveSelf()) << i;
            EXPECT_EQ(m->FormationsImage->GetComponent<platform::Sprite>()->sprite,
                      fm->SpritesList[static_cast<size_t>(c.kind)]);
        }
        if (c.log) {
            EXPECT_TRUE(Logged(c.log));
        }

        MoveSoldier* leaver = men.back();
        if (c.overTheEdge)
            leaver->gameObject().localPosition.x = leaver->MaxX + 1;
        else
            leaver->Health()->GetDamageWithoutAttacker(999);
        Steps(1);
        const nlohmann::json after = BattleToJson(scene());
        EXPECT_FALSE(after["formation"]["my"].get<bool>());
        for (size_t i = 0; i + 1 < men.size(); ++i) {
            const MoveSoldier* m = men[i];
            const tech::UnitBase& base = units[static_cast<size_t>(c.men[i].type)];
            EXPECT_EQ(after["units"][i]["formation"], -1) << i;
            EXPECT_FLOAT_EQ(m->AttackValue, base.Attack) << i;
            EXPECT_FLOAT_EQ(m->Defence, base.Defence) << i;
            EXPECT_FALSE(m->FormationsImage->ActiveSelf()) << i;
        }
        TearDown();
    }
}

TEST_F(FormationTest, ASecondFormationWaitsUntilTheFirstBreaks) {
    OpenWith(2);
    const std::vector<Man> column = {{0, 0, 6}, {0, 1, 6}, {0, 2, 6}, {0, 3, 6}};
    std::vector<MoveSoldier*> first = PutAll(column);
    Steps(1);
    ASSERT_TRUE(first[0]->IsFormationSoldier);
    std::vector<Man> far = column;
    for (Man& m : far) m.x = 11;
    std::vector<MoveSoldier*> second = PutAll(far);
    Steps(1);
    for (MoveSoldier* m : second) EXPECT_FALSE(m->IsFormationSoldier);
    first[2]->Health()->GetDamageWithoutAttacker(999);
    Steps(1);
    EXPECT_FALSE(tm->ReturnFormationMy());
    for (Man& m : far) m.x = 8.5f;
    std::vector<MoveSoldier*> third = PutAll(far);
    Steps(1);
    for (MoveSoldier* m : third) EXPECT_TRUE(m->IsFormationSoldier);
    EXPECT_TRUE(tm->ReturnFormationMy());
}

// A member takes none of its lord's modifiers while the formation stands (the bonus stays when
// the lord leaves again), and has them again once it breaks; melee and archers alike.
TEST_F(FormationTest, AMemberGetsItsLordsModifiersBackWhenTheFormationBreaks) {
    struct Case {
        int kind, level;
        std::vector<Man> men;  // men[0] is watched, the last one leaves
    };
    for (const Case& c : std::vector<Case>{{1, 2, {{0, 0, 4}, {0, 1, 4}, {0, 2, 4}, {0, 3, 4}}},
                                           {0, 1, {{1, 2, 4}, {0, 2, 4.9f}, {1, 3, 4.2f}, {0, 3, 5}}}}) {
        SCOPED_TRACE(c.kind);
        OpenWith(c.level);
        std::vector<MoveSoldier*> men = PutAll(c.men);
        Steps(1);
        MoveSoldier* m = men[0];
        const float own = units[static_cast<size_t>(c.men[0].type)].Attack;
        const float grant = kGrants[static_cast<size_t>(c.kind)][1];
        m->_attackPlus = 0.7f;
        tm->SetLordOnField(1, true);
        Steps(1);
        EXPECT_FLOAT_EQ(m->AttackValue, own + grant);
        tm->SetLordOnField(1, false);
        Steps(1);
        EXPECT_FLOAT_EQ(m->AttackValue, own + grant);
        tm->SetLordOnField(1, true);
        Steps(1);
        men.back()->Health()->GetDamageWithoutAttacker(999);
        Steps(1);
        EXPECT_FLOAT_EQ(m->AttackValue, own + 0.7f);
        TearDown();
    }
}

}  // namespace
}  // namespace battle::test
