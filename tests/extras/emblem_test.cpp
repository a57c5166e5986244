// Every player's emblem over its army flags and shields and on the status bar flag.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "campaign/army.h"
#include "campaign/emblems.h"
#include "campaign/game_master.h"
#include "frontend/campaign_scene.h"
#include "frontend/level_manager.h"
#include "platform/engine.h"
#include "platform/headless/headless_backend.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace campaign::test {
namespace {

// Checks the emblem sprites against EmblemArt, first the shapes and their art files, then the
// armies on all three maps and the status bar flag. Campaign loads a complete scene in its
// constructor and owns the engine, so gm and everything found in the scene live only as long as it
// does. A constructor cannot use gtest's ASSERT macros, so a failed load shows as a null gm, which
// each test checks before going on.
struct Campaign {
    std::unique_ptr<platform::Engine> engine;
    GameMaster* gm = nullptr;
    explicit Campaign(int map) {
        auto b = std::make_unique<platform::HeadlessBackend>(platform::Vec2{1920, 1080}, 1.0f / 60);
        engine = std::make_unique<platform::Engine>(std::move(b), 3, "", ML_DATA_DIR);
        engine->SetLogQuiet(true);
        RegisterCampaignScene(*engine);
        engine->NewScene("StartScene");
        // Colour 2 exchanges the human player with player 2, so the armies' owners differ from
        // those in the map file. It must be set before the campaign scene loads.
        frontend::CreateLevelManager(*engine->CurrentScene(), 1, map, 2);
        engine->LoadSceneNow(kCampaignSceneName);
        engine->Frame();
        engine->Frame();
        gm = engine->CurrentScene()->FindObjectOfType<GameMaster>();
    }
};

// True only when the file opens and its first four bytes are "<svg". A missing file or one shorter
// than four bytes makes read fail, and one that begins with an XML declaration is refused too.
bool ArtExists(const std::string& sprite) {
    std::ifstream f(std::filesystem::path(ML_DATA_DIR) / "art" / (sprite + ".svg"));
    std::string head(4, '\0');
    return f.read(head.data(), 4) && head == "<svg";
}

TEST(Emblems, FivePlayersFiveShapesNobodyNone) {
    std::set<std::string_view> seen;
    for (int p = 1; p <= 5; ++p) seen.insert(EmblemOf(p));
    // The set drops duplicates, so a size of five means five different shapes.
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_TRUE(EmblemOf(0).empty());
    EXPECT_TRUE(EmblemArt(0, "bar").empty());
    EXPECT_EQ(EmblemOf(6), EmblemOf(1)) << "more players than shapes cycle through them";
    for (int p = 1; p <= 5; ++p)
        for (const char* place : {"alone_flag", "alone_shield", "lord_flag", "lord_shield", "bar"})
            EXPECT_TRUE(ArtExists(EmblemArt(p, place))) << EmblemArt(p, place);
}

TEST(Emblems, EveryArmyCarriesItsOwnersEmblemOnFlagAndShield) {
    for (int map = 0; map < 3; ++map) {
        Campaign c(map);
        ASSERT_NE(c.gm, nullptr);
        // Collects the owners met, so that the count at the end shows that all five players were
        // covered on this map.
        std::set<int> owners;
        for (auto* a : c.engine->CurrentScene()->FindObjectsOfType<Army>()) {
            owners.insert(a->PlayerOwn);
            for (auto [icon, prefix] : {std::pair{a->LordIcon, "lord"}, std::pair{a->AloneIcon, "alone"}}) {
                ASSERT_NE(icon, nullptr);
                for (auto [part, place] : {std::pair{"FlagEmblem", "_flag"}, std::pair{"ShieldEmblem", "_shield"}}) {
                    auto* o = icon->Find(part);
                    ASSERT_NE(o, nullptr) << part;
                    auto* s = o->GetComponent<platform::Sprite>();
                    ASSERT_NE(s, nullptr);
                    // The art name is joined from icon and place, for instance "lord" and "_flag"
                    // to "lord_flag".
                    EXPECT_EQ(s->sprite, EmblemArt(a->PlayerOwn, std::string(prefix) + place))
                        << "map " << map << " army of " << a->PlayerOwn;
                    EXPECT_TRUE(o->ActiveSelf());
                }
            }
        }
        EXPECT_EQ(owners.size(), 5u) << "map " << map;
    }
}

TEST(Emblems, StatusBarFlagShowsThePlayerWhoseTurnItIs) {
    Campaign c(0);
    ASSERT_NE(c.gm, nullptr);
    // The emblem is a sibling of the flag image, so it is looked up from their common parent.
    auto* bar = c.engine->CurrentScene()->FindObjectOfType<GameMaster>()->Parts().Flag->gameObject().Parent();
    auto* emblem = bar->Find("FlagEmblem")->GetComponent<platform::Image>();
    EXPECT_EQ(emblem->sprite, EmblemArt(1, "bar"));
    // The player is set without playing a turn, so SetFlags must be called for the bar to follow.
    c.gm->Player = 3;
    c.gm->SetFlags();
    EXPECT_EQ(emblem->sprite, EmblemArt(3, "bar"));
}

}  // namespace
}  // namespace campaign::test
