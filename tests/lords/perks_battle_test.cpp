// A fought battle in the real campaign of map 0, driven through the script runner: the human army
// with its lord marches onto a large host, wins on the territory bar with the lord kept back, the
// results panel and then the perks menu open; the count reaches two levels, both perks are chosen
// (OK is refused with the blinking frame while one waits), OK returns to the map, and the save of
// the next turn holds the raised stats.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "ai/ai.h"
#include "battle/deploy_box.h"
#include "battle/move_arrow.h"
#include "battle/tactic_master.h"
#include "lords/lord_global.h"
#include "save_fixture.h"

namespace save::test {
namespace {

using nlohmann::json;

SaveLists Decoded(const fs::path& file) {
    auto d = DecodeFile(ReadBytes(file));
    if (auto* e = std::get_if<LoadError>(&d)) ADD_FAILURE() << e->Text();
    return std::get_if<SaveLists>(&d) ? std::get<SaveLists>(d) : SaveLists{};
}

json Dump(const Game& g) { return frontend::MakeDump(*g.engine); }

int Cues(const json& dump, const std::string& clip) {
    int n = 0;
    for (const auto& s : dump["sounds"]) n += s["clip"] == clip;
    return n;
}

TEST(PerksBattle, WonWithTheLordAliveTwoPerksChosenStatsRaisedAndSaved) {
    TempFolder folder("perks_battle");
    Game g(folder.path, 0, 1);
    platform::Scene& s = *g.engine->CurrentScene();
    s.FindObjectOfType<ai::AI>(true)->Passive = true;  // the computer players only pass
    campaign::Army* mine = g.Armies(1).front();
    g.gm->PlayerMoneyList[1] = 5000;
    g.gm->SetCurrentArmy(mine);
    g.gm->RecruitLord();
    lords::LordGlobal* lord = mine->LordGlobal;
    ASSERT_NE(lord, nullptr);
    // A large host waits in Kaelstead.
    for (auto* a : g.Armies(4)) a->UnitsList.assign(60, 0);
    g.runner->Frames(1);
    const int myCount = static_cast<int>(mine->UnitsList.size());
    auto* tm = s.FindObjectOfType<battle::TacticMaster>(true);
    ASSERT_NE(tm, nullptr);
    tm->EditParts().EnemyMoraleThreshold = 1000;  // the host never sends anyone: ours walk across the field

    g.Run(R"(wheel -30
press army-in Kestmere
press province Rhungate
wait 2 s
key Space
wait 6 s
press army-in Rhungate
press province Lorvgate
wait 2 s
key Space
wait 6 s
press army-in Lorvgate
press province Kaelstead
wait 2 s
press button ManualBattle
wait 1 s
press button TacticTutorialClose
wait 0.5 s
)");
    ASSERT_EQ(tm->Phase, battle::BattlePhase::Fought);
    ASSERT_TRUE(tm->Outcome().IsAttack);
    ASSERT_EQ(tm->Counts().EnemyAmount, 60) << "nobody of the host came";
    // Every half second each soldier box (never the lord's) sends into every free row.
    for (int f = 0; f < 60 * 300 && !tm->IsEndBattle; f += 30) {
        for (size_t b = 0; b < tm->Parts().ListBox.size(); ++b) {
            auto* box = tm->Parts().ListBox[b] ? tm->Parts().ListBox[b]->GetComponent<battle::BoxSettingTactic>() : nullptr;
            if (!box || !box->gameObject().ActiveInHierarchy() || box->Index == 3 || box->Value <= 0 || box->IsGlass) continue;
            g.Run(fmt::format("press box {}\n", b + 1));
            for (auto* arrow : s.FindObjectsOfType<battle::Arrow>())
                if (arrow->IsShown() && box->Value > 0 && !box->IsGlass) g.Run(fmt::format("press arrow {}\n", arrow->Inx));
        }
        g.runner->Frames(30);
    }
    ASSERT_TRUE(tm->IsEndBattle);
    EXPECT_EQ(tm->Parts().TextCasusEndBattle->text, "Victory - territory capture");
    g.Run("wait 3 s\n");

    // The results panel: the dump shows the panel's numbers.
    json d = Dump(g);
    const json& r = d["battle"]["results"];
    ASSERT_FALSE(r.is_null());
    EXPECT_EQ(r["attacker"]["title"], "Your Army");
    EXPECT_EQ(r["attacker"]["total"], std::to_string(myCount));
    EXPECT_EQ(r["defender"]["total"], "0");
    EXPECT_EQ(r["defender"]["boxes"], json::array({{{"type", 0}, {"alive", "0"}, {"dead", "60"}}}));
    EXPECT_TRUE(tm->Outcome().IsMyLordLiveAfterBattle);

    // The perks menu: 60 x 1.35 - the army's own size, two levels' worth.
    g.Run("press button BattleOk\nwait 2 frames\n");
    d = Dump(g);
    ASSERT_FALSE(d["battle"]["perks"].is_null()) << "the perks menu opens instead of the map";
    const float target = lord->CountTarget();
    EXPECT_FLOAT_EQ(target, 60 * 1.35f - static_cast<float>(myCount));
    EXPECT_FALSE(g.gm->Parts().GlobalMap->ActiveSelf());

    const std::vector<float> before = [&] {
        std::vector<float> v;
        for (int i = 0; i < lords::kStatCount; ++i) v.push_back(lord->StatByIndex(i));
        return v;
    }();
    int chosen = 0;
    bool refused = false;
    // The count pauses a step at each level; it has ended once the whole target is counted.
    for (int f = 0; f < 60 * 20 && (lord->ExpirenceNow < target || d["battle"]["perks"]["offerWaiting"].get<bool>()); ++f) {
        d = Dump(g);
        const json& p = d["battle"]["perks"];
        if (p["offerWaiting"].get<bool>()) {
            ASSERT_EQ(p["offers"].size(), 2u);
            EXPECT_NE(p["offers"][0]["key"], p["offers"][1]["key"]);
            if (!refused) {
                g.Run("press button PerksOk\nwait 1 frame\n");
                const json q = Dump(g)["battle"]["perks"];
                ASSERT_FALSE(q.is_null()) << "OK with an offer waiting keeps the menu";
                EXPECT_TRUE(q["alertShown"].get<bool>());
                refused = true;
            }
            const int key = p["offers"][0]["key"];
            const float stat = lord->StatByIndex(key);
            g.Run("press perk 0\n");
            EXPECT_FLOAT_EQ(lord->StatByIndex(key), stat + p["offers"][0]["amount"].get<float>());
            ++chosen;
        }
        g.runner->Frames(1);
    }
    d = Dump(g);
    const json& p = d["battle"]["perks"];
    ASSERT_FALSE(p.is_null());
    EXPECT_EQ(chosen, 2);
    EXPECT_TRUE(refused);
    EXPECT_EQ(lord->ExpirenceLvl, 3);
    EXPECT_EQ(p["level"], "Level 3");
    EXPECT_EQ(p["experience"], fmt::format("{:.1f}", lord->ExpirenceNow));
    for (int i = 0; i < lords::kStatCount; ++i) {
        EXPECT_EQ(p["stats"][i]["value"], fmt::format("{:.2f}", lord->ParamGetByIndex(i))) << i;
        EXPECT_GE(lord->StatByIndex(i), before[i]) << i;
    }
    EXPECT_GE(lord->SelfHealth - before[4], 2 * 0.15f - 1e-4f) << "health rises at every level";
    for (const auto& a : d["armies"]) {
        if (a["owner"] == 1) {
            EXPECT_EQ(a["lord"]["level"], 3);
        }
    }
    EXPECT_EQ(Cues(d, "sfx/press_perk"), 2);

    g.Run("press button PerksOk\nwait 10 frames\n");
    d = Dump(g);
    EXPECT_TRUE(d["battle"]["perks"].is_null());
    EXPECT_EQ(d["battle"]["phase"], "idle");
    EXPECT_TRUE(g.gm->Parts().GlobalMap->ActiveSelf());
    for (const auto& prov : d["provinces"]) {
        if (prov["name"] == "Kaelstead") {
            EXPECT_EQ(prov["owner"], 1);
        }
    }

    const std::vector<float> saved = lord->GetParameterList();
    g.EndTurn();
    const SaveLists lists = Decoded(folder.File());
    bool found = false;
    for (size_t i = 0; i < lists.LordOwn.size(); ++i)
        if (lists.LordOwn[i] == 1 && lists.LordName[i] == lord->NameLord) {
            found = true;
            EXPECT_EQ(lists.LordsParametr[i], saved);
            EXPECT_EQ(lists.LordsParametr[i][12], 3.0f);
        }
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace save::test
