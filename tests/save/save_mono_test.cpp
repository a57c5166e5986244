// Mono's BinaryFormatter and the game's save file: Mono reads a real save as the 19 collections
// the game means, with their values; and a save whose collections Mono built and wrote itself
// loads in the game as the same campaign.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "nrbf_lines.h"
#include "save_fixture.h"

namespace save::test {
namespace {

bool OnPath(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Runs a command; its standard output, and whether it succeeded.
bool Capture(const std::string& cmd, std::string& out) {
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return false;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    return pclose(p) == 0;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

TEST(SaveMono, ReadsARealSaveAndWritesOneTheGameLoads) {
    if (!OnPath("mcs") || !OnPath("mono")) GTEST_SKIP() << "mcs or mono not installed (Debian packages mono-mcs, mono-runtime)";
    TempFolder work("mono");
    const std::string exe = (work.path / "SavePeer.exe").string();
    std::string out;
    ASSERT_TRUE(Capture("mcs -nologo -out:" + exe + " " ML_SAVE_PEER_CS " 2>&1", out)) << out;

    // A campaign with something in every list: a lord, studied nodes with body parts, prices.
    TempFolder folder("mono_game");
    Game played(folder.path, 2, 3);
    played.gm->SetCurrentArmy(played.Armies(1).front());
    played.gm->PlayerMoneyList[1] = 50000;
    played.gm->RecruitLord();
    for (int bought = 0; bought < 8;)
        for (const auto* s : played.sm->AllSkills) {
            if (s->GetState() != tech::Skill::State::Available) continue;
            ASSERT_TRUE(played.sm->PressNode(s->Id));
            played.sm->BuyButton();
            ++bought;
            break;
        }
    played.gm->SetPrice();  // the labels show the studied prices, as after the next turn change
    ASSERT_TRUE(played.saves->Save());
    const auto ours = ReadBytes(folder.File());
    const SaveLists lists = std::get<SaveLists>(DecodeFile(ours));
    ASSERT_FALSE(lists.PartsOfBodyDictSave[1][0].empty());

    // Mono reads it: 19 objects of the right types, the values we wrote.
    auto ms = nrbf::DecodeAll(ours);
    ASSERT_TRUE(ms);
    std::vector<std::string> want;
    for (const auto& m : ms.Value()) want.push_back(std::visit([](const auto& v) { return nrbf::lines::Line(v); }, m));
    std::string read;
    ASSERT_TRUE(Capture("mono " + exe + " check " + folder.File().string(), read));
    EXPECT_EQ(Lines(read), want);

    // Mono writes the same values in collections of its own; the game loads them.
    TempFolder other("mono_written");
    ASSERT_TRUE(Capture("mono " + exe + " rewrite " + folder.File().string() + " " + other.File().string(), out));
    const auto monos = ReadBytes(other.File());
    EXPECT_NE(monos, ours);  // other capacities, no shared empty list
    Game continued(other.path, 0, 1, true);
    EXPECT_EQ(frontend::SaveErrorOf(*continued.engine), "");
    EXPECT_EQ(continued.State(), played.State()) << Differences(played.State(), continued.State());
    ASSERT_TRUE(continued.saves->Save());
    EXPECT_EQ(ReadBytes(other.File()), ours);
}

}  // namespace
}  // namespace save::test
