// The save file in the real campaign: what a continued campaign brings back, byte for byte and
// as the player finds it, and the file's life (written each human turn, gone at game over).
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sstream>

#include "ai/ai.h"
#include "battle/tactic_master.h"
#include "campaign/save_notice.h"
#include "lords/lord_global.h"
#include "save_fixture.h"

namespace save::test {
namespace {

SaveLists Decoded(const fs::path& file) {
    auto d = DecodeFile(ReadBytes(file));
    if (auto* e = std::get_if<LoadError>(&d)) ADD_FAILURE() << e->Text();
    return std::get_if<SaveLists>(&d) ? std::get<SaveLists>(d) : SaveLists{};
}

// A new campaign saved, continued and saved again writes the same bytes, and the continued
// campaign is the one that was saved: map, colours, owners, armies, records, nodes.
TEST(SaveGame, NewCampaignOnEveryMapLoadsAndSavesTheSameBytes) {
    for (auto [map, color] : {std::pair{0, 1}, {1, 3}, {2, 5}}) {
        SCOPED_TRACE("map " + std::to_string(map) + " colour " + std::to_string(color));
        TempFolder folder("golden");
        Game played(folder.path, map, color);
        ASSERT_TRUE(played.saves->Save());
        const auto first = ReadBytes(folder.File());
        const SaveLists lists = Decoded(folder.File());
        EXPECT_EQ(lists.MapColorSave, (std::vector<int32_t>{map, color}));
        EXPECT_EQ(lists.ProvincesOwn.size(), played.saves->Provinces.size());
        EXPECT_EQ(lists.ArmyOwn.size(), played.Armies(1).size() + 4);

        Game continued(folder.path, 0, 1, /*continueSaved=*/true);
        EXPECT_TRUE(continued.Logged("LoadGame"));
        EXPECT_FALSE(continued.Logged("Save refused"));
        EXPECT_EQ(continued.State(), played.State()) << Differences(played.State(), continued.State());
        ASSERT_TRUE(continued.saves->Save());
        EXPECT_EQ(ReadBytes(folder.File()), first);
    }
}

// Hard computer players are a third entry of the map and colour list (a Normal campaign writes the
// two entries it always did, so its file is unchanged); a continued campaign keeps them.
TEST(SaveGame, HardOpponentsTravelInTheMapListAndNormalIsTheDefault) {
    TempFolder folder("difficulty");
    Game played(folder.path, 1, 2);
    ASSERT_NE(played.gm->Parts().AI, nullptr);
    EXPECT_EQ(played.gm->Parts().AI->Level, ai::Difficulty::Normal);
    played.gm->Parts().AI->Level = ai::Difficulty::Hard;
    ASSERT_TRUE(played.saves->Save());
    EXPECT_EQ(Decoded(folder.File()).MapColorSave, (std::vector<int32_t>{1, 2, 1}));
    const auto first = ReadBytes(folder.File());
    {
        Game continued(folder.path, 0, 1, /*continueSaved=*/true);
        EXPECT_FALSE(continued.Logged("Save refused"));
        EXPECT_EQ(continued.gm->Parts().AI->Level, ai::Difficulty::Hard);
        ASSERT_TRUE(continued.saves->Save());
        EXPECT_EQ(ReadBytes(folder.File()), first);
        continued.gm->Parts().AI->Level = ai::Difficulty::Normal;
        ASSERT_TRUE(continued.saves->Save());
        EXPECT_EQ(Decoded(folder.File()).MapColorSave, (std::vector<int32_t>{1, 2}));
    }
    Game normal(folder.path, 0, 1, /*continueSaved=*/true);
    EXPECT_EQ(normal.gm->Parts().AI->Level, ai::Difficulty::Normal);
}

// The lord's values and every record float come back bit for bit (values that have no short
// decimal form included).
TEST(SaveGame, FloatsRoundTripBitForBit) {
    TempFolder folder("floats");
    Game played(folder.path, 1, 2);
    auto* army = played.Armies(1).front();
    played.gm->SetCurrentArmy(army);
    played.gm->PlayerMoneyList[1] = 5000;
    played.gm->RecruitLord();
    ASSERT_NE(army->LordGlobal, nullptr);
    army->LordGlobal->SelfAttack = 0.1f + 0.2f;
    army->LordGlobal->ExpirenceNow = std::nextafter(7.0f, 8.0f);
    army->LordGlobal->SelfDefence = 1e-40f;  // subnormal
    (*played.sm->Record(3)->SkillParamGrantList[2])[4] = -0.0f;
    (*played.sm->Record(1)->SkillParamGrantList[0])[1] = 3.4028235e38f;
    const std::vector<float> want = army->LordGlobal->GetParameterList();
    ASSERT_TRUE(played.saves->Save());

    Game continued(folder.path, 0, 1, true);
    const lords::LordGlobal* lord = nullptr;
    for (auto* a : continued.Armies(1))
        if (a->LordGlobal) lord = a->LordGlobal;
    ASSERT_NE(lord, nullptr);
    const std::vector<float> got = lord->GetParameterList();
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(std::memcmp(got.data(), want.data(), want.size() * sizeof(float)), 0);
    const float negZero = (*continued.sm->Record(3)->SkillParamGrantList[2])[4];
    EXPECT_TRUE(std::signbit(negZero));
    EXPECT_EQ((*continued.sm->Record(1)->SkillParamGrantList[0])[1], 3.4028235e38f);
}

// Slot 0 of the treasuries carries the turn, in the file and after loading.
TEST(SaveGame, TurnTravelsInTreasurySlotZero) {
    TempFolder folder("turn");
    Game played(folder.path, 0, 1);
    played.gm->NumTurn = 7;
    played.gm->PlayerMoneyList = {0, 340, 120};
    ASSERT_TRUE(played.saves->Save());
    EXPECT_EQ(Decoded(folder.File()).KaznaList, (std::vector<int32_t>{7, 340, 120}));

    Game continued(folder.path, 0, 1, true);
    EXPECT_EQ(continued.gm->NumTurn, 7);
    EXPECT_EQ(continued.gm->PlayerMoneyList[0], 7);
    EXPECT_EQ(continued.gm->PlayerMoneyList[1], 340);
    EXPECT_EQ(continued.gm->PlayerMoneyList[2], 120);
    EXPECT_EQ(continued.gm->Parts().TextNumTurn->text, "A.D 1191");
}

// Armies with and without lords: "null", -1 and one shared empty list for the lordless; a lord
// whose saved owner is 0 is not recreated (the army keeps its code 3).
TEST(SaveGame, LordlessArmiesAndLordsOfNobody) {
    TempFolder folder("lords");
    Game played(folder.path, 0, 1);
    auto* army = played.Armies(1).front();
    played.gm->SetCurrentArmy(army);
    played.gm->PlayerMoneyList[1] = 5000;
    played.gm->RecruitLord();
    ASSERT_TRUE(played.saves->Save());
    SaveLists lists = Decoded(folder.File());
    size_t withLord = lists.ArmyOwn.size();
    for (size_t i = 0; i < lists.ArmyOwn.size(); ++i) {
        if (lists.LordOwn[i] == kNoLordOwner) {
            EXPECT_EQ(lists.LordName[i], "null");
            EXPECT_TRUE(lists.LordsParametr[i].empty());
        } else {
            withLord = i;
        }
    }
    ASSERT_LT(withLord, lists.ArmyOwn.size());
    EXPECT_EQ(lists.LordOwn[withLord], 1);
    EXPECT_EQ(lists.LordName[withLord], army->LordGlobal->NameLord);
    EXPECT_EQ(lists.ArmyOrganization[withLord], army->UnitsList);
    {
        // All lordless entries of message 8 are one object on the wire.
        auto ms = nrbf::DecodeAll(ReadBytes(folder.File()));
        ASSERT_TRUE(ms);
        const auto& lords = std::get<nrbf::FloatListList>(ms.Value()[7]);
        std::shared_ptr<nrbf::FloatList> empty;
        for (size_t i = 0; i < lords.Items.size(); ++i)
            if (i != withLord) {
                if (!empty) empty = lords.Items[i];
                EXPECT_EQ(lords.Items[i], empty);
            }
    }

    lists.LordOwn[withLord] = 0;
    ASSERT_TRUE(WriteSaveFile(folder.File(), lists));
    Game continued(folder.path, 0, 1, true);
    EXPECT_FALSE(continued.Logged("Save refused"));
    int lordCodes = 0;
    for (auto* a : continued.Armies(1)) {
        EXPECT_EQ(a->LordGlobal, nullptr);
        lordCodes += static_cast<int>(std::count(a->UnitsList.begin(), a->UnitsList.end(), 3));
    }
    EXPECT_EQ(lordCodes, 1);
}

// What an older version could save: a computer army without soldiers and a treasury in debt.
// Neither comes back: no empty army on the map, no label below zero.
TEST(SaveGame, AnEmptyArmyAndADebtFromAnOlderSaveDoNotComeBack) {
    TempFolder folder("older");
    Game played(folder.path, 0, 1);
    ASSERT_TRUE(played.saves->Save());
    SaveLists lists = Decoded(folder.File());
    size_t computer = lists.ArmyOwn.size();
    for (size_t i = 0; i < lists.ArmyOwn.size(); ++i)
        if (lists.ArmyOwn[i] == 2 && lists.LordOwn[i] == kNoLordOwner) computer = i;
    ASSERT_LT(computer, lists.ArmyOwn.size());
    const std::string where = lists.ArmyProvince[computer];
    lists.ArmyOrganization[computer].clear();
    lists.KaznaList[2] = -40;
    ASSERT_TRUE(WriteSaveFile(folder.File(), lists));

    Game continued(folder.path, 0, 1, true);
    EXPECT_FALSE(continued.Logged("Save refused"));
    EXPECT_TRUE(continued.Logged("Load: an army without soldiers in " + where + " is left out"));
    EXPECT_EQ(continued.Armies(2).size() + 1, played.Armies(2).size());
    for (int owner = 1; owner <= 5; ++owner)
        for (auto* a : continued.Armies(owner)) EXPECT_FALSE(a->UnitsList.empty()) << a->gameObject().name;
    EXPECT_EQ(continued.gm->PlayerMoneyList[2], 0);
}

// A human lord whose experience is still being counted when the turn comes back is saved with
// all of it.
TEST(SaveGame, LordCountingExperienceIsSavedWithAllOfIt) {
    TempFolder folder("count");
    Game played(folder.path, 0, 1);
    auto* army = played.Armies(1).front();
    played.gm->SetCurrentArmy(army);
    played.gm->PlayerMoneyList[1] = 5000;
    played.gm->RecruitLord();
    lords::LordGlobal* lord = army->LordGlobal;
    ASSERT_NE(lord, nullptr);
    const float before = lord->ExpirenceNow;
    lord->CheckExpaMyLord(60);
    played.runner->Frames(3);
    ASSERT_TRUE(lord->IsCounting());
    ASSERT_LT(lord->ExpirenceNow, before + 60);
    ASSERT_TRUE(played.saves->Save());
    const SaveLists lists = Decoded(folder.File());
    bool found = false;
    for (size_t i = 0; i < lists.LordOwn.size(); ++i)
        if (lists.LordOwn[i] == 1) {
            EXPECT_EQ(lists.LordsParametr[i][13], before + 60);
            found = true;
        }
    EXPECT_TRUE(found);
}

// Continuing without a file logs "No save" and leaves the scene as configured; nothing is written.
TEST(SaveGame, ContinueWithoutAFile) {
    TempFolder folder("none");
    Game continued(folder.path, 0, 1, true);
    EXPECT_TRUE(continued.Logged("No save"));
    EXPECT_EQ(frontend::SaveErrorOf(*continued.engine), "");
    EXPECT_EQ(continued.gm->MapInx, 0);
    EXPECT_EQ(continued.Armies(1).size(), 1u);
    EXPECT_FALSE(fs::exists(folder.File()));
}

// The armies in play are saved also while the map is hidden behind a fought battle; the armies
// placed on maps not in play never are.
TEST(SaveGame, ArmiesInPlayWhateverIsShown) {
    TempFolder folder("shown");
    Game played(folder.path, 2, 1);
    ASSERT_TRUE(played.saves->Save());
    const auto shown = ReadBytes(folder.File());
    played.gm->Parts().GlobalMap->SetActive(false);
    ASSERT_TRUE(played.saves->Save());
    EXPECT_EQ(ReadBytes(folder.File()), shown);

    TempFolder none("shown_none");
    Game scene(none.path, 0, 1, true);  // no file: all three maps' placed armies, map 0 shown
    ASSERT_TRUE(scene.saves->Save());
    EXPECT_EQ(Decoded(none.File()).ArmyOwn.size(), scene.Armies(1).size() + 4);
}

// The file is written when the turn comes back to the human player and deleted at game over;
// a turn after game over writes nothing.
TEST(SaveGame, WrittenEachHumanTurnAndDeletedAtGameOver) {
    TempFolder folder("life");
    Game played(folder.path, 0, 1);
    EXPECT_FALSE(fs::exists(folder.File()));
    played.EndTurn();
    ASSERT_TRUE(fs::exists(folder.File()));
    EXPECT_EQ(Decoded(folder.File()).KaznaList[0], 1);
    played.EndTurn();
    EXPECT_EQ(Decoded(folder.File()).KaznaList[0], 2);

    played.gm->MakeGameOver(1);
    EXPECT_FALSE(fs::exists(folder.File()));
    EXPECT_TRUE(played.Logged("Delete"));
    EXPECT_FALSE(SaveFileExists(folder.path));
    for (int p = 0; p < played.gm->PlayerCount(); ++p) played.gm->EndTurn();
    ASSERT_EQ(played.gm->Player, 1);
    EXPECT_FALSE(fs::exists(folder.File()));
}

TEST(SaveGame, FailureReasonsInThePlayersWords) {
    const struct {
        int code;
        const char* reason;
    } cases[] = {{EROFS, "the save folder cannot be written to"},
                 {EACCES, "the save folder cannot be written to"},
                 {ENOSPC, "the disk is full"},
                 {EISDIR, "a folder stands where the save file goes"}};
    for (const auto& c : cases)
        EXPECT_EQ(SaveFailureReason(std::string("/x/saveData.data: cannot replace: ") + std::strerror(c.code)), c.reason)
            << c.code;
    EXPECT_EQ(SaveFailureReason("/x/saveData.data: odd"), "/x/saveData.data: odd") << "anything else as it stands";
}

// An autosave that cannot be written is told on the map with its reason; the last good file stays
// as it was, every later turn tries again, and the notice goes with the first save written.
TEST(SaveGame, AFailedAutosaveIsToldOnTheMapUntilASaveIsWritten) {
    TempFolder folder("failing");
    Game played(folder.path, 0, 1);
    auto notice = [&] { return frontend::MakeDump(*played.engine)["saveNotice"]; };
    played.EndTurn();
    ASSERT_TRUE(fs::exists(folder.File()));
    EXPECT_TRUE(notice().is_null());
    const auto good = ReadBytes(folder.File());

    // No room for the file (a file size limit stands in for a full disk).
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = old;
    tight.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    played.EndTurn();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    ASSERT_TRUE(notice().is_string());
    EXPECT_EQ(notice().get<std::string>().rfind("The game could not be saved: ", 0), 0u) << notice();
    EXPECT_NE(notice().get<std::string>().find("Your last good save is kept"), std::string::npos);
    EXPECT_EQ(ReadBytes(folder.File()), good) << "the last good save is untouched";
    EXPECT_TRUE(folder.Files("saveData.data.tmp").empty()) << "no temporary left behind";

    // A folder in the file's place: tried again at the next turn, and still told.
    fs::remove(folder.File());
    fs::create_directories(folder.File() / "inside");
    played.EndTurn();
    EXPECT_EQ(notice(), campaign::SaveNotice::SaveFailedText("a folder stands where the save file goes"));
    EXPECT_TRUE(fs::is_directory(folder.File() / "inside")) << "nothing in the folder is touched";

    fs::remove_all(folder.File());
    played.EndTurn();
    EXPECT_TRUE(notice().is_null()) << "a save written clears the notice";
    EXPECT_EQ(Decoded(folder.File()).KaznaList[0], played.gm->NumTurn);
}

// A campaign played for several turns (purchases, a lord, skills, marches, the computer players'
// own studies, lords and map battles) continues as it stood, and plays on the same way.
TEST(SaveGame, PlayedCampaignContinuesAsItStood) {
    TempFolder folder("played");
    Game played(folder.path, 1, 2, false, 11);
    played.gm->PlayerMoneyList[1] = 20000;  // enough for a purchase of every kind each turn
    auto humanProvince = [&](Game& g) { return g.Armies(1).front()->MyProvince->gameObject().name; };
    // Zoomed out, so that the army stays on screen wherever it marches.
    played.Run("wheel -40");
    for (int turn = 0; turn < 6; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        const std::string home = humanProvince(played);
        played.Run("press army-in " + home + "\nwait 30 frames\npress recruit infantry\npress recruit archers");
        if (turn == 1) played.Run("press recruit lord");
        // Study the first node the treasury covers.
        for (const auto* s : played.sm->AllSkills)
            if (s->GetState() == tech::Skill::State::Available && s->Cost <= played.gm->PlayerMoneyList[1]) {
                played.Run("press empty\npress side-menu\nwait 40 frames\npress node " + s->Id +
                           "\npress buy\nwait 30 frames\npress button Close\nwait 30 frames\npress side-menu\nwait 40 frames");
                break;
            }
        // March into a neighbour held by nobody else's army.
        auto* army = played.Armies(1).front();
        for (auto* n : army->MyProvince->Neighbours)
            if (n->ArmyList.empty()) {
                played.Run("press army-in " + home + "\npress province " + n->gameObject().name + "\nwait 2 s");
                break;
            }
        played.EndTurn();
    }
    // What the six turns went through.
    const auto* human = played.sm->Record(1);
    EXPECT_GT(human->TechLevel, 0);
    EXPECT_GT(human->WarriorEmployee, 10);
    bool humanLord = false, computerLord = false, computerStudied = false;
    for (auto* a : played.engine->CurrentScene()->FindObjectsOfType<campaign::Army>())
        if (a->LordGlobal) (a->PlayerOwn == 1 ? humanLord : computerLord) = true;
    for (int p = 2; p <= played.gm->PlayerCount(); ++p)
        if (played.sm->Record(p)->TechLevel > 0) computerStudied = true;
    EXPECT_TRUE(humanLord);
    EXPECT_TRUE(computerLord);
    EXPECT_TRUE(computerStudied);
    // Every turn's campaign passed the loader's checks and was written.
    EXPECT_FALSE(played.Logged("Save not written"));
    // Battles decided on the map show the crossed swords with their sound.
    const auto& sounds = played.engine->SoundsPlayed();
    EXPECT_TRUE(std::any_of(sounds.begin(), sounds.end(), [](const auto& s) { return s.clip == "sfx/sword"; }));

    const nlohmann::json stood = played.State();
    Game continued(folder.path, 0, 1, true, 99);
    EXPECT_FALSE(continued.Logged("Save refused"));
    EXPECT_EQ(continued.State(), stood) << Differences(stood, continued.State());

    // The same presses from here give the same campaign.
    for (Game* g : {&played, &continued}) {
        const std::string home = humanProvince(*g);
        g->Run("wheel -40\npress army-in " + home + "\nwait 30 frames\npress recruit cavalry\npress recruit infantry\npress empty");
    }
    EXPECT_EQ(continued.State(), played.State()) << Differences(played.State(), continued.State());
}

// The program's --continue: the headless run continues the saved campaign; a file it cannot read
// is kept and the reason goes to the error stream, and the campaign runs as with no file.
TEST(SaveGame, ContinueFromTheCommandLine) {
    TempFolder folder("cli");
    const fs::path script = folder.path / "end_turn.script";
    std::ofstream(script) << "press button TutorialClose\npress button EndTurn\nwait 10 s\n";
    auto run = [&](bool continueGame, std::string& err) {
        frontend::Options o;
        o.headless = true;
        o.seed = 4;
        o.map = 1;
        o.continueGame = continueGame;
        o.script = continueGame ? "" : script.string();
        o.dump = (folder.path / "dump.json").string();
        o.dataDir = folder.path.string();
        std::ostringstream e;
        const int status = frontend::RunHeadless(o, e);
        err = e.str();
        std::ifstream in(o.dump);
        nlohmann::json d = nlohmann::json::parse(in);
        d["status"] = status;
        return d;
    };
    std::string err;
    const auto played = run(false, err);
    ASSERT_EQ(played["status"], 0) << err;
    ASSERT_TRUE(fs::exists(folder.File()));

    const auto continued = run(true, err);
    EXPECT_EQ(continued["status"], 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(continued["turn"], 1);
    EXPECT_EQ(continued["provinces"], played["provinces"]);

    WriteBytes(folder.File(), {0, 1, 0, 0, 0, 0xff});
    const auto refused = run(true, err);
    EXPECT_EQ(refused["status"], 0);
    EXPECT_NE(err.find("marchlands: The saved campaign could not be read and was kept as saveData-unreadable-"),
              std::string::npos)
        << err;
    EXPECT_EQ(refused["turn"], 0);
    EXPECT_EQ(refused["saveNotice"], err.substr(std::strlen("marchlands: "), err.size() - std::strlen("marchlands: ") - 1))
        << "the map shows what the menu would";
    EXPECT_EQ(folder.Files("saveData-unreadable-").size(), 1u);
    EXPECT_FALSE(fs::exists(folder.File()));
}

// The battle tutorial is seen once per campaign: the human record's battle count travels in the
// save's statistics, so a continued campaign that has fought a battle goes straight to the fight.
TEST(BattleTutorialSave, AContinuedCampaignThatHasFoughtShowsNoBattleTutorial) {
    TempFolder folder("battle_tutorial");
    // Opens a fought battle of the first human army against the first computer army and closes
    // the tutorial if it shows; whether it showed.
    auto fight = [](Game& g) {
        auto* tm = g.engine->CurrentScene()->FindObjectOfType<battle::TacticMaster>(true);
        campaign::Army* foe = nullptr;
        for (int p = 2; p <= g.gm->PlayerCount() && !foe; ++p)
            if (!g.Armies(p).empty()) foe = g.Armies(p).front();
        EXPECT_TRUE(tm && foe && !g.Armies(1).empty());
        if (!tm || !foe || g.Armies(1).empty()) return false;
        tm->StartBattle(g.Armies(1).front(), foe, 0);
        g.runner->Frames(1);
        const bool shown = tm->IsTutorialTactic && tm->Parts().Tutorial->ActiveInHierarchy();
        g.Run("key Escape");
        EXPECT_FALSE(tm->IsTutorialTactic);
        return shown;
    };
    {
        Game played(folder.path, 0, 1);
        EXPECT_TRUE(fight(played)) << "the first fought battle of a new campaign";
        ASSERT_TRUE(played.saves->Save());
    }
    EXPECT_EQ(Decoded(folder.File()).StatisticSave.at(4), 1);
    Game continued(folder.path, 0, 1, /*continueSaved=*/true);
    EXPECT_FALSE(fight(continued));
}

}  // namespace
}  // namespace save::test
