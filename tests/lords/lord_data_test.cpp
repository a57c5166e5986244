// The committed data/lords/ files and the loader's refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "lords/lord_data.h"

namespace lords::test {
namespace {

namespace fs = std::filesystem;

// The folder comes from the build as a macro, so the tests do not depend on the directory they are
// started in.
const std::string kData = ML_TEST_DATA_DIR;

TEST(LordData, CommittedFilesHoldTheNamesTemplateAndFivePerks) {
    const LordData d = LoadLordData(kData + "/lords", kData + "/art");  // pictures checked too
    // The names are checked against a lower limit, so the list can grow without a change here. The
    // perks are compared one by one and must match exactly.
    EXPECT_GE(d.names.size(), static_cast<size_t>(kMinLordNames));
    EXPECT_GE(d.lordTemplate.coofIncrease, 1.0f);
    // The number after the semicolon counts in tenths: 2 gives 0.2 and 10 gives 1.0. The title
    // repeats the amount for the player, so a change to one of them has to be made in the other as
    // well.
    const char* descriptions[kPerkCount] = {"Lord Attack +0.2;2", "Lord Defence +0.1;1", "Lord Speed Run +0.2;2",
                                            "Lord Speed Attack +0.1;1", "Lord Health +1;10"};
    const char* titles[kPerkCount] = {"Lord Attack +0.2", "Lord Defence +0.1", "Lord Speed Run +0.2",
                                      "Lord Speed Attack +0.1", "Lord Health +1"};
    const float amounts[kPerkCount] = {0.2f, 0.1f, 0.2f, 0.1f, 1.0f};
    ASSERT_EQ(d.perks.size(), static_cast<size_t>(kPerkCount));
    for (int k = 0; k < kPerkCount; ++k) {
        // The perk with key k must stand at position k, so the loaded list can be indexed by key.
        EXPECT_EQ(d.perks[k].key, k);
        EXPECT_EQ(d.perks[k].description, descriptions[k]);
        std::string title;
        float amount = 0;
        ASSERT_TRUE(ParsePerkDescription(d.perks[k].description, title, amount));
        EXPECT_EQ(title, titles[k]);
        EXPECT_FLOAT_EQ(amount, amounts[k]);
    }
}

// Gives each test a folder of its own for broken data files. The name of the test is part of the
// path, which keeps the tests of this fixture apart.
class LordDataErrors : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("lords_data_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Whatever an interrupted run left behind is removed first, because a stray file could
        // change what a loader finds.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Writes a file into the test's folder and returns its full path. The stream is a temporary,
    // so it is closed at the end of its statement and the text is on disk before a loader opens
    // it. An existing file of that name is replaced, which lets the loops below reuse one name.
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path p = dir / name;
        std::ofstream(p) << text;
        return p.string();
    }
    // Builds a name list with `count` different names. The extra text is put in raw before the
    // closing bracket and has to bring its own comma. Entries count from 0, so after 40 names the
    // extra one is #40 in the messages.
    static std::string Names(int count, const std::string& extra = "") {
        std::string s = "{\"names\": [";
        for (int i = 0; i < count; ++i) s += (i ? ", " : "") + ("\"Name " + std::to_string(i) + "\"");
        return s + extra + "]}";
    }
    // Builds the five valid perks, or the same list with the one at position 3 replaced by the
    // given text. The comma is written before the replacement, so the text must be one JSON object
    // without a comma around it.
    static std::string Perks(const std::string& replaceKey3 = "") {
        std::string s = "{\"perks\": [";
        for (int k = 0; k < kPerkCount; ++k) {
            if (k) s += ", ";
            if (k == 3 && !replaceKey3.empty()) { s += replaceKey3; continue; }
            s += "{\"key\": " + std::to_string(k) + ", \"description\": \"Perk " + std::to_string(k) +
                 ";1\", \"picture\": \"lords/p" + std::to_string(k) + "\"}";
        }
        return s + "]}";
    }
    fs::path dir;
};

// Runs `load` and expects a refusal that names the file and contains `part`.
void ExpectRefused(const std::function<void()>& load, const std::string& file, const std::string& part) {
    // Only a LordDataError counts as a refusal. An exception of another type leaves this function
    // and fails the test.
    try {
        load();
        ADD_FAILURE() << "accepted; expected: " << part;
    } catch (const LordDataError& e) {
        const std::string msg = e.what();
        // The message must begin with `file` as given here, which is the bare file name for bad
        // content and the full path for a file that cannot be opened.
        EXPECT_EQ(msg.rfind(file, 0), 0u) << msg;
        EXPECT_NE(msg.find(part), std::string::npos) << msg;
    }
}

TEST_F(LordDataErrors, NameListRefusals) {
    struct Case { std::string text, part; };
    // The first case is one name short of the limit. Those with 40 good names can fail only
    // because of the entry added at the end. For the name of 40 letters just the start of the
    // message is compared, not the reason.
    const Case cases[] = {
        {Names(39), "39 names, fewer than 40"},
        {Names(40, ", \"Name 7\""), "name #40 'Name 7' is listed twice"},
        {Names(40, ", \"Enemy_Odo\""), "name #40 'Enemy_Odo' starts with the computer lords' prefix"},
        {Names(40, ", 12"), "name #40 must be a string"},
        {Names(40, ", \"\""), "name #40 must not be empty"},
        {Names(40, ", \"" + std::string(40, 'x') + "\""), "name #40 'xxxx"},
        {"{\"names\": [], \"extra\": 1}", "unknown key 'extra'"},
        {"{\"names\": [", "is not valid JSON"},
    };
    for (const auto& c : cases) {
        const std::string path = Write("names.json", c.text);
        ExpectRefused([&] { LoadLordNames(path); }, "names.json", c.part);
    }
    // The same 40 names without an extra entry are accepted, so the limit itself is allowed.
    EXPECT_EQ(LoadLordNames(Write("names.json", Names(40))).size(), 40u);
}

TEST_F(LordDataErrors, TemplateRefusals) {
    struct Case { std::string text, part; };
    // The value 0.99 is just below the range, and exactly 1 is accepted after the loop. A number
    // written as a string is refused and not converted, and a valid JSON array is refused because
    // it is not an object.
    const Case cases[] = {
        {"{\"coofIncrease\": 0.99}", "coofIncrease is 0.99, outside 1..10"},
        {"{}", "lacks 'coofIncrease'"},
        {"{\"coofIncrease\": \"2\"}", "coofIncrease must be a number"},
        {"{\"coofIncrease\": 1.5, \"ExpirenceMax\": 3}", "unknown key 'ExpirenceMax'"},
        {"[1.5]", "must hold a JSON object"},
    };
    for (const auto& c : cases) {
        const std::string path = Write("lord.json", c.text);
        ExpectRefused([&] { LoadLordTemplate(path); }, "lord.json", c.part);
    }
    EXPECT_EQ(LoadLordTemplate(Write("lord.json", "{\"coofIncrease\": 1}")).coofIncrease, 1.0f);
}

TEST_F(LordDataErrors, PerkRefusals) {
    struct Case { std::string key3, part; };
    // Each text takes the place of the perk at position 3. With key 2 there, key 2 is doubled and
    // key 3 is absent as well, and the double is what gets reported. A key outside the range is
    // reported by position, "perk #3", while the later cases name the perk by its key.
    const Case cases[] = {
        {"{\"key\": 2, \"description\": \"X;1\", \"picture\": \"p\"}", "perk 2 is listed twice"},
        {"{\"key\": 5, \"description\": \"X;1\", \"picture\": \"p\"}", "perk #3 key 5 is outside 0..4"},
        {"{\"key\": 3, \"description\": \"Lord Speed Attack\", \"picture\": \"p\"}",
         "perk 3 description 'Lord Speed Attack' is not \"title;number\""},
        {"{\"key\": 3, \"description\": \"Fast;one\", \"picture\": \"p\"}", "perk 3 description 'Fast;one'"},
        {"{\"key\": 3, \"description\": \";1\", \"picture\": \"p\"}", "perk 3 description ';1'"},
        {"{\"key\": 3, \"description\": \"X;1\", \"picture\": \"../../etc/p\"}", "perk 3 picture '../../etc/p' is not a plain art name"},
        {"{\"key\": 3, \"description\": \"X;1\"}", "perk 3 lacks 'picture'"},
        {"{\"key\": 3, \"description\": \"X;1\", \"picture\": \"p\", \"cost\": 3}", "perk 3 has an unknown key 'cost'"},
    };
    for (const auto& c : cases) {
        const std::string path = Write("perks.json", Perks(c.key3));
        ExpectRefused([&] { LoadPerks(path); }, "perks.json", c.part);
    }
    // Here the keys are valid and different but one of the five is left out, so the gap itself
    // must be noticed.
    const std::string missing3 = Write("perks.json",
        "{\"perks\": [{\"key\": 0, \"description\": \"A;1\", \"picture\": \"a\"},"
        "{\"key\": 1, \"description\": \"A;1\", \"picture\": \"a\"},"
        "{\"key\": 2, \"description\": \"A;1\", \"picture\": \"a\"},"
        "{\"key\": 4, \"description\": \"A;1\", \"picture\": \"a\"}]}");
    ExpectRefused([&] { LoadPerks(missing3); }, "perks.json", "perk 3 is missing");
}

TEST_F(LordDataErrors, PerkPicturesAreCheckedAgainstTheArtWhenAsked) {
    const std::string path = Write("perks.json", Perks());
    const fs::path art = dir / "art";
    fs::create_directories(art / "lords");
    // Pictures are made for four of the five perks, so p2 is the single cause of the refusal
    // below.
    for (int k = 0; k < kPerkCount; ++k)
        if (k != 2) std::ofstream(art / "lords" / ("p" + std::to_string(k) + ".svg")) << "<svg/>";
    // The art folder is an optional argument. Without it the same file loads although a picture is
    // absent.
    EXPECT_EQ(LoadPerks(path).size(), 5u) << "no art folder, no check";
    // The picture name in the data is relative to the art folder and has no ending; the loader
    // looks for it with .svg added.
    ExpectRefused([&] { LoadPerks(path, art.string()); }, "perks.json", "perk 2 picture 'lords/p2' has no file lords/p2.svg");
    std::ofstream(art / "lords" / "p2.svg") << "<svg/>";
    EXPECT_EQ(LoadPerks(path, art.string()).size(), 5u);
}

TEST_F(LordDataErrors, AMissingFileIsNamedByItsPath) {
    // The folder is empty, so none of the lord files exist, and names.json is the one reported.
    ExpectRefused([&] { LoadLordData(dir.string()); }, (dir / "names.json").string(), "cannot be opened");
}

}  // namespace
}  // namespace lords::test
