// Damaged save files: each is refused before the scene changes, the file is kept under a new
// name, the log says which message and field, and the player gets a sentence to read.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "save_fixture.h"

namespace save::test {
namespace {

// Byte offsets where each message of a file ends.
std::vector<size_t> MessageEnds(const std::vector<uint8_t>& bytes) {
    // The loop has no step of its own: decoding moves the offset past the message it read, so the
    // offset afterwards is that message's end. It stops at the first message that fails and
    // returns the ends found so far.
    std::vector<size_t> ends;
    for (size_t offset = 0; offset < bytes.size();) {
        auto m = nrbf::Decode(bytes, offset);
        if (!m) break;
        ends.push_back(offset);
    }
    return ends;
}

// A failed encode marks the test as failed and yields no bytes, so the caller can go on without
// reading an empty result.
std::vector<uint8_t> Encoded(const SaveLists& lists) {
    auto bytes = EncodeFile(lists);
    EXPECT_TRUE(bytes);
    return bytes ? *bytes : std::vector<uint8_t>{};
}

// The tests share one good save, its decoded lists and the state of a game that found nothing to
// load. These are built once for the suite, so a test must work on copies and leave them
// unchanged.
class DamagedSave : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        TempFolder folder("damage_base");
        {
            // Map 1 with a human lord, so every list has entries of both kinds.
            Game g(folder.path, 1, 2);
            // The army is chosen and the money set before recruiting. The resulting lord is the
            // entry that LordArmy looks up later.
            g.gm->SetCurrentArmy(g.Armies(1).front());
            g.gm->PlayerMoneyList[1] = 5000;
            g.gm->RecruitLord();
            ASSERT_TRUE(g.saves->Save());
        }
        // Read after the game's scope has closed but while the temporary folder still exists.
        base_ = new std::vector<uint8_t>(ReadBytes(folder.File()));
        auto d = DecodeFile(*base_);
        ASSERT_TRUE(std::holds_alternative<SaveLists>(d));
        lists_ = new SaveLists(std::get<SaveLists>(d));
        // What a continued campaign looks like when there is nothing to load.
        TempFolder empty("damage_none");
        // Takes the same arguments as the games that meet a damaged file, so the two states can be
        // compared directly.
        Game none(empty.path, 0, 1, true);
        untouched_ = new nlohmann::json(none.State());
    }
    // Deleting a null pointer does nothing, so this also holds when the setup stopped early at an
    // assertion.
    static void TearDownTestSuite() {
        delete base_;
        delete lists_;
        delete untouched_;
    }
    // Index of the first army whose lord belongs to player 1. It returns 0 when there is none, so
    // a 0 alone does not show that one was found.
    static size_t LordArmy() {
        for (size_t i = 0; i < lists_->LordOwn.size(); ++i)
            if (lists_->LordOwn[i] == 1) return i;
        return 0;
    }
    // Index of the first army without a lord, with the same fallback to 0.
    static size_t LordlessArmy() {
        for (size_t i = 0; i < lists_->LordOwn.size(); ++i)
            if (lists_->LordOwn[i] == kNoLordOwner) return i;
        return 0;
    }

    static std::vector<uint8_t>* base_;
    static SaveLists* lists_;
    static nlohmann::json* untouched_;
};
std::vector<uint8_t>* DamagedSave::base_ = nullptr;
SaveLists* DamagedSave::lists_ = nullptr;
nlohmann::json* DamagedSave::untouched_ = nullptr;

TEST_F(DamagedSave, IsRefusedKeptAndChangesNothing) {
    const std::vector<size_t> ends = MessageEnds(*base_);
    // The cuts below index up to ends[18], so all 19 ends must be there before the table is built.
    ASSERT_EQ(ends.size(), 19u);
    auto cut = [&](size_t n) { return std::vector<uint8_t>(base_->begin(), base_->begin() + static_cast<long>(n)); };
    // Edits a copy and encodes it again, so the file is well formed and only its content breaks a
    // rule. The shared lists stay as they were for the next case.
    auto edited = [&](const std::function<void(SaveLists&)>& edit) {
        SaveLists l = *lists_;
        edit(l);
        return Encoded(l);
    };
    // Message 3 replaced by a list of strings.
    auto wrongShape = [&] {
        // Works on the decoded messages because the typed lists cannot hold a message of another
        // type. Indexes here start at 0 while the log counts messages from 1, so index 2 is
        // message 3.
        auto ms = nrbf::DecodeAll(*base_);
        ms.Value()[2] = nrbf::Fresh(std::vector<std::optional<std::string>>{"1"});
        return nrbf::EncodeAll(ms.Value()).Value();
    };
    auto nullName = [&] {
        auto ms = nrbf::DecodeAll(*base_);
        std::get<nrbf::StringList>(ms.Value()[3]).Items[0] = std::nullopt;
        return nrbf::EncodeAll(ms.Value()).Value();
    };
    // A null bonus record, and a null dictionary among a record's body parts.
    auto nullGrants = [&] {
        auto ms = nrbf::DecodeAll(*base_);
        // Index 11 is message 12, and the null at item 2 is logged as entry 2.
        std::get<nrbf::FloatListListList>(ms.Value()[11]).Items[2] = nullptr;
        return nrbf::EncodeAll(ms.Value()).Value();
    };
    auto nullDict = [&] {
        auto ms = nrbf::DecodeAll(*base_);
        // Record 1, dictionary 0 of message 14, which the log writes as entry 1.0.
        std::get<nrbf::DictListList>(ms.Value()[13]).Items[1]->Items[0] = nullptr;
        return nrbf::EncodeAll(ms.Value()).Value();
    };
    const size_t lord = LordArmy(), lordless = LordlessArmy();
    // Several edits need one army with a lord and one without. Equal indexes would mean that at
    // least one search fell back to 0.
    ASSERT_NE(lord, lordless);
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // The bytes to load and a piece of text that the log must contain. It is matched as a part of
    // the line, so it may stop before wording that depends on the base save.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* logged;  // in the refusal's log line
    };
    // Damage to the file's structure comes first, then nulls, then values that decode but break a
    // rule. A cut at a message's end is reported by count, a cut inside one by that message's
    // number. Nested entries are joined by dots, so [2][1][0] reads 2.1.0. The log names the list
    // where the mismatch is noticed, not always the edited one: a shortened ArmyOwn is reported
    // against ArmyProvince. The base MapColorSave has two entries, so a pushed one is entry 2 and
    // two more make 4.
    const Case cases[] = {
        {"empty file", {}, "the file: is empty"},
        {"cut after message 1", cut(ends[0]), "holds 1 messages instead of 19"},
        {"cut after message 18", cut(ends[17]), "holds 18 messages instead of 19"},
        {"cut inside the records of message 5", cut((ends[3] + ends[4]) / 2), "message 5"},
        {"cut one byte short", cut(ends[18] - 1), "message 19"},
        {"a message of the wrong shape", wrongShape(), "message 3 (ArmyOwn): is a List<string> instead of a List<int>"},
        {"a null province name", nullName(), "message 4 (ArmyProvince), entry 0: is null"},
        {"a null bonus record", nullGrants(), "message 12 (SkillParamGrantListSave), entry 2: is null"},
        {"a null body-part dictionary", nullDict(), "message 14 (PartsOfBodyDictSave), entry 1.0: is null"},
        {"a province name unknown", edited([](SaveLists& l) { l.ArmyProvince[0] = "Nowhere"; }),
         "message 4 (ArmyProvince), entry 0: map 1 has no province named \"Nowhere\""},
        {"a province of another map", edited([](SaveLists& l) { l.ArmyProvince[0] = "Skelheath"; }), "message 4"},
        {"the army owners one entry short", edited([](SaveLists& l) { l.ArmyOwn.pop_back(); }),
         "message 4 (ArmyProvince): holds"},
        {"the lord names one entry short", edited([](SaveLists& l) { l.LordName.pop_back(); }), "message 7 (LordName): holds"},
        {"a lord entry without a record", edited([&](SaveLists& l) { l.LordsParametr[lord].clear(); }),
         "message 8 (LordsParametr), entry"},
        {"a lord for an army without its code", edited([&](SaveLists& l) { l.LordOwn[lordless] = 2; }),
         "message 6 (LordOwn), entry"},
        {"a lordless army with lord values", edited([&](SaveLists& l) { l.LordsParametr[lordless] = l.LordsParametr[lord]; }),
         "message 8 (LordsParametr), entry"},
        {"two lords in one army", edited([&](SaveLists& l) { l.ArmyOrganization[lord].push_back(3); }),
         "message 5 (ArmyOrganization), entry"},
        {"unit code 4", edited([](SaveLists& l) { l.ArmyOrganization[0].push_back(4); }), "unit code 4 is outside 0..3"},
        {"a lord value not a number", edited([&](SaveLists& l) { l.LordsParametr[lord][3] = nan; }), "not a finite number"},
        {"one province too few", edited([](SaveLists& l) { l.ProvincesOwn.pop_back(); }), "message 2 (ProvincesOwn)"},
        {"a province owner past the players", edited([](SaveLists& l) { l.ProvincesOwn[0] = 6; }), "owner 6 is outside 0..5"},
        {"an army of nobody", edited([](SaveLists& l) { l.ArmyOwn[0] = 0; }), "message 3 (ArmyOwn), entry 0"},
        {"map 3", edited([](SaveLists& l) { l.MapColorSave[0] = 3; }), "message 1 (MapColorSave), entry 0: map 3"},
        {"colour 0", edited([](SaveLists& l) { l.MapColorSave[1] = 0; }), "message 1 (MapColorSave), entry 1"},
        {"difficulty 2", edited([](SaveLists& l) { l.MapColorSave.push_back(2); }), "message 1 (MapColorSave), entry 2"},
        {"four map entries", edited([](SaveLists& l) { l.MapColorSave.insert(l.MapColorSave.end(), {1, 1}); }),
         "message 1 (MapColorSave): holds 4"},
        {"a negative turn", edited([](SaveLists& l) { l.KaznaList[0] = -1; }), "message 9"},
        {"the skill list one node short", edited([](SaveLists& l) { l.IsActiveList.pop_back(); }), "message 10 (IsActiveList)"},
        {"a bonus not finite", edited([](SaveLists& l) { l.SkillParamGrantListSave[2][1][0] = INFINITY; }),
         "message 12 (SkillParamGrantListSave), entry 2.1.0"},
        {"a bonus table of five types", edited([](SaveLists& l) { l.SkillParamGrantListSave[1].push_back({0, 0, 0, 0, 0, 0}); }),
         "message 12"},
        {"formation 9", edited([](SaveLists& l) { l.FormationList[1] = 9; }), "message 13"},
        {"a body part no skill gives", edited([](SaveLists& l) { l.PartsOfBodyDictSave[1][0] = {{"Crown", 9}}; }),
         "message 14"},
        {"a queue longer than the skill list", edited([](SaveLists& l) { l.QueueSkillnotStudiesSave[2] = 999; }), "message 15"},
        {"a tech level past the tree", edited([](SaveLists& l) { l.TechLevelSave[2] = 999; }), "message 16"},
        {"a negative countdown", edited([](SaveLists& l) { l.WaitTechSave[2] = -5; }), "message 17"},
        {"one record too few", edited([](SaveLists& l) { l.CostListSave.pop_back(); }), "message 18 (CostListSave): holds 5 records"},
        {"a price list one short", edited([](SaveLists& l) { l.CostListSave[1].pop_back(); }), "message 18 (CostListSave), entry 1"},
        {"four statistics", edited([](SaveLists& l) { l.StatisticSave.pop_back(); }), "message 19"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so exactly one kept file can be expected below.
        TempFolder folder("damaged");
        // The file must be in place before the game is constructed, since the checks follow
        // straight after construction.
        WriteBytes(folder.File(), c.bytes);
        Game g(folder.path, 0, 1, true);
        const std::string told = frontend::SaveErrorOf(*g.engine);
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // sentence begins with the text.
        EXPECT_EQ(told.rfind("The saved campaign could not be read and was kept as saveData-unreadable-", 0), 0u) << told;
        EXPECT_TRUE(g.Logged("Save refused: ")) << g.engine->LogLines().back();
        EXPECT_TRUE(g.Logged(c.logged)) << g.engine->LogLines().back();
        // The file is kept, whole, under its new name; none is left under the old.
        EXPECT_FALSE(fs::exists(folder.File()));
        const auto kept = folder.Files("saveData-unreadable-");
        // Asserted because the first kept file is used in the lines below.
        ASSERT_EQ(kept.size(), 1u);
        // The message must end with the file's name and one closing character. With a name of 40
        // characters in a message of 120, the name has to start at 120 - 40 - 1 = 79.
        EXPECT_EQ(told.find(kept[0].filename().string()), told.size() - kept[0].filename().string().size() - 1);
        EXPECT_EQ(ReadBytes(kept[0]), c.bytes);
        // The state must equal that of a game with no save at all, so nothing of a half-read file
        // may reach the scene.
        EXPECT_EQ(g.State(), *untouched_) << Differences(*untouched_, g.State());
    }
}

// The base file itself loads, so every refusal above is the damage's doing; and a second refusal
// in the same second keeps both files.
TEST_F(DamagedSave, TheUndamagedFileLoadsAndRefusalsNeverOverwriteEachOther) {
    TempFolder folder("undamaged");
    WriteBytes(folder.File(), *base_);
    {
        Game g(folder.path, 0, 1, true);
        EXPECT_EQ(frontend::SaveErrorOf(*g.engine), "");
        // The game is constructed with 0 here, so a map index of 1 shows that the save was really
        // loaded.
        EXPECT_EQ(g.gm->MapInx, 1);
    }
    for (int i = 0; i < 2; ++i) {
        // Written anew in each round, because the refusal before it renamed the file away. Three
        // bytes are too short for a complete message.
        WriteBytes(folder.File(), {1, 2, 3});
        Game g(folder.path, 0, 1, true);
        EXPECT_NE(frontend::SaveErrorOf(*g.engine), "");
    }
    // Both rounds share the folder, so exactly two files means that neither replaced the other and
    // that loading the good save set none aside.
    EXPECT_EQ(folder.Files("saveData-unreadable-").size(), 2u);
}

}  // namespace
}  // namespace save::test
