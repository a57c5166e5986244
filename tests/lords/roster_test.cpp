// The roster: names, the computer lords' prefix, saved lords, the recruit button, the dump.
#include <algorithm>
#include <set>

#include "lord_fixture.h"
#include "lords/lord_dump.h"
#include "platform/animation.h"

namespace lords::test {
namespace {

// CreateLord also stores the new lord in the army it is given, so the lord is checked through both
// the returned reference and the army.
TEST_F(LordTest, LordsAreNamedFromTheListAndComputerLordsArePrefixed) {
    struct Case { int player; const char* prefix; };
    for (Case c : {Case{1, ""}, Case{2, "Enemy_"}, Case{5, "Enemy_"}}) {
        FakeArmy army;
        LordGlobal& lord = lm->CreateLord(army, c.player);
        EXPECT_EQ(army.LordGlobal, &lord);
        EXPECT_EQ(lord.PlayerOwn, c.player);
        const std::string& name = lord.GetName();
        // Searching from position 0 can match only at the very start, so 0 means the name begins
        // with the prefix. ASSERT ends the test here because substr throws when the name is
        // shorter than the prefix.
        ASSERT_EQ(name.rfind(c.prefix, 0), 0u) << name;
        const std::string bare = name.substr(std::string(c.prefix).size());
        EXPECT_NE(std::find(lm->NameLordList.begin(), lm->NameLordList.end(), bare), lm->NameLordList.end()) << name;
        EXPECT_EQ(lord.gameObject().name, "Lord [" + name + "]");
        EXPECT_EQ(lord.gameObject().Parent(), &lm->gameObject());
    }
}

TEST_F(LordTest, EveryNameCanBeDrawnAndNamesMayRepeat) {
    std::set<std::string> drawn;
    int repeats = 0;
    // Comparing the count of distinct names with the list's size shows that the draw reaches both
    // ends; an index range one short would leave a name out. This needs a list without duplicates.
    for (int n = 0; n < 1500; ++n) {
        LordGlobal& lord = lm->CreateLord(1);
        repeats += drawn.insert(lord.GetName()).second ? 0 : 1;
        scene().Destroy(lord.gameObject());
    }
    EXPECT_EQ(drawn.size(), lm->NameLordList.size()) << "first and last names included";
    EXPECT_GT(repeats, 0);
}

TEST_F(LordTest, SameSeedSameLords) {
    auto make = [this](uint64_t seed) {
        // Each run starts from its own Build, so draws made by one run do not shift the next.
        Build(seed);
        std::vector<std::vector<float>> lists;
        std::vector<std::string> names;
        for (int p : {1, 2, 3}) {
            LordGlobal& lord = lm->CreateLord(p);
            lord.CheckExpaEnemyLord(80);
            lists.push_back(lord.GetParameterList());
            names.push_back(lord.GetName());
        }
        return std::make_pair(lists, names);
    };
    EXPECT_EQ(make(11), make(11));
    EXPECT_NE(make(11), make(12));
}

TEST_F(LordTest, SavedLordComesBackAsSavedWithItsLevelRoundedUp) {
    std::vector<float> list(kParameterCount);
    // The stats all differ, so two values swapped on the way in or out would show in the last
    // comparison.
    for (int i = 0; i < kStatCount; ++i) list[i] = 0.01f * static_cast<float>(i + 1);
    // 2.2 tells rounding up from rounding to nearest: up gives 3, nearest would give 2.
    list[12] = 2.2f;   // level
    list[13] = 9;      // experience
    list[14] = 37.5f;  // span
    list[15] = 1.5f;   // growth
    list[16] = 25;
    list[17] = 25;
    FakeArmy army;
    LordGlobal* lord = lm->CreateLordLoad(army, 3, "Enemy_Saved Name", list);
    ASSERT_NE(lord, nullptr);
    EXPECT_EQ(army.LordGlobal, lord);
    EXPECT_EQ(lord->GetName(), "Enemy_Saved Name");
    EXPECT_EQ(lord->gameObject().name, "Lord [Enemy_Saved Name]");
    EXPECT_EQ(lord->PlayerOwn, 3);
    EXPECT_EQ(lord->ExpirenceLvl, 3);
    std::vector<float> back = lord->GetParameterList();
    EXPECT_EQ(back[12], 3.0f);
    // The level is the one entry expected to change, so the saved 2.2 goes back in before the
    // exact comparison.
    back[12] = list[12];
    EXPECT_EQ(back, list) << "nothing raised, every value in its place";
}

TEST_F(LordTest, SavedValuesThatCouldHangTheLevelLoopAreRefused) {
    std::vector<float> good = lm->CreateLord(2).GetParameterList();
    struct Case { const char* what; int entry; float value; };
    // Floats near 1e20 lie about 8.8e12 apart, so subtracting a span such as 25 from that
    // experience would leave it unchanged.
    const Case cases[] = {
        {"span 0", 14, 0},          {"growth below 1", 15, 0.5f},  {"level 0", 12, 0},
        {"not a number", 13, NAN},  {"infinite stat", 3, INFINITY}, {"huge experience", 13, 1e20f},
    };
    for (const auto& c : cases) {
        // Only one entry differs from a valid list, so a refusal can be put down to that entry.
        std::vector<float> bad = good;
        bad[c.entry] = c.value;
        EXPECT_FALSE(LordGlobal::ParameterListError(bad).empty()) << c.what;
        FakeArmy army;
        EXPECT_EQ(lm->CreateLordLoad(army, 2, "Enemy_Bad", bad), nullptr) << c.what;
        EXPECT_EQ(army.LordGlobal, nullptr);
    }
    good.pop_back();
    EXPECT_NE(LordGlobal::ParameterListError(good).find("17 values"), std::string::npos);
    EXPECT_NE(engine->LogLines().back().find("Enemy_Bad"), std::string::npos);
}

TEST_F(LordTest, RecruitButtonShowsTheLordButtonAndSlidesTheSubMenu) {
    auto& obj = scene().CreateObject("LordRecruit");
    auto& button = obj.AddComponent<LordRecruitButton>();
    button.LordBuyButton = &scene().CreateObject("LordBuyButton", &obj);
    button.SubstratRecruitMenu = &scene().CreateObject("Substrat", &obj);
    auto& anim = button.SubstratRecruitMenu->AddComponent<platform::Animator>();
    button.Hide();
    EXPECT_FALSE(button.LordBuyButton->ActiveSelf());
    button.Show();
    EXPECT_TRUE(button.LordBuyButton->ActiveSelf());
    // Each call flips IsOpen and sets the two animator flags to opposite values, so opening must
    // also clear Hide and closing must clear Show.
    button.ShowHideMenu();
    EXPECT_TRUE(button.IsOpen);
    EXPECT_TRUE(anim.GetBool("Show"));
    EXPECT_FALSE(anim.GetBool("Hide"));
    button.ShowHideMenu();
    EXPECT_FALSE(button.IsOpen);
    EXPECT_FALSE(anim.GetBool("Show"));
    EXPECT_TRUE(anim.GetBool("Hide"));
}

TEST_F(LordTest, DumpCarriesNameLevelExperienceAndStats) {
    LordGlobal& lord = lm->CreateLord(2);
    // One level is gained: 34 less a first span of 25 leaves 9, and the next span is 25 x 1.5 =
    // 37.5.
    lord.CheckExpaEnemyLord(34);
    const nlohmann::json j = LordToJson(lord);
    EXPECT_EQ(j["name"], lord.GetName());
    EXPECT_EQ(j["owner"], 2);
    EXPECT_EQ(j["level"], 2);
    EXPECT_EQ(j["experience"].get<float>(), 9.0f);
    EXPECT_EQ(j["experienceMax"].get<float>(), 37.5f);
    ASSERT_EQ(j["stats"].size(), static_cast<size_t>(kStatCount));
    EXPECT_EQ(j["stats"]["SelfHealth"].get<float>(), lord.SelfHealth);
    EXPECT_EQ(j["stats"]["ModifMoraleHeight"].get<float>(), lord.ModifMoraleHeight);
}

}  // namespace
}  // namespace lords::test
