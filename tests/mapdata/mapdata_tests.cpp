// The committed maps and campaign values: they load and keep the invariants the campaign relies on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "campaign/map_data.h"

namespace {

using campaign::CampaignConfig;
using campaign::MapData;
using campaign::PointInPolygon;
using campaign::ProvinceData;

const std::string kData = ML_TEST_DATA_DIR;

// Sprite names carry a folder but no extension, so "ui/coin" becomes art/ui/coin.svg under the
// data folder.
std::string ArtPath(const std::string& sprite) { return kData + "/art/" + sprite + ".svg"; }

CampaignConfig Config() { return campaign::LoadCampaignConfig(kData + "/campaign.json"); }

// Reads campaign.json for the player count on every call, then parses the map file, so a broken
// campaign file fails the map tests too.
MapData Map(int i) { return campaign::LoadMapData(kData + "/maps/map" + std::to_string(i) + ".json", Config().PlayerCount()); }

// Half the height of the widest camera view, in map units, for each map. Maps 0 and 2 use literals
// from here; only map 1 follows campaign.json.
float MaxZoom(int i) { return i == 0 ? 8.75f : i == 2 ? 10.65f : Config().maxZoomWheelMap1; }

TEST(CampaignConfig, CommittedValues) {
    CampaignConfig c = Config();
    EXPECT_EQ(c.PlayerColorLibrary.size(), 6u);
    EXPECT_EQ(c.PlayerColor.size(), 6u);
    EXPECT_GE(c.PlayerCount(), 5);  // the human player and at least four computer players
    EXPECT_EQ(c.PlayerMoneyList.size(), c.PlayerColor.size());
    EXPECT_FLOAT_EQ(c.SpeedPlayer, 5);
    // Compares each pair once, 15 pairs for six colours, because two factions with the same colour
    // could not be told apart on the map.
    for (size_t i = 0; i < c.PlayerColorLibrary.size(); ++i)
        for (size_t j = i + 1; j < c.PlayerColorLibrary.size(); ++j)
            EXPECT_FALSE(c.PlayerColorLibrary[i] == c.PlayerColorLibrary[j]) << i << " and " << j;
    EXPECT_EQ(c.Cloud.CountPerMap.size(), 3u);
    for (const std::string& s : c.Cloud.Sprites) EXPECT_TRUE(std::filesystem::exists(ArtPath(s))) << s;
}

class CommittedMap : public ::testing::TestWithParam<int> {};

TEST_P(CommittedMap, SizeAndBackdrop) {
    int i = GetParam();
    MapData m = Map(i);
    const int expected[] = {20, 30, 45};
    EXPECT_EQ(m.index, i);
    // The count may drift by three either way: map 0 passes with 17 to 23 provinces.
    EXPECT_NEAR(static_cast<int>(m.provinces.size()), expected[i], 3);
    if (i == 0) {
        EXPECT_EQ(m.backdrop.center, platform::Vec2(-4.3f, 5.6f));
    } else if (i == 1) {
        EXPECT_EQ(m.backdrop.center, platform::Vec2(0.55f, 2.46f));
    }
    // The camera at its widest must still fit inside the backdrop on a 21:9 screen.
    EXPECT_GE(m.backdrop.size.y, 2 * MaxZoom(i) + 2);
    // The visible width is the height times 21/9. For map 0 that is 2 x 8.75 x 21 / 9, about 40.8
    // units, while the height check asks for 19.5.
    EXPECT_GE(m.backdrop.size.x, 2 * MaxZoom(i) * 21.0f / 9.0f);
    EXPECT_TRUE(std::filesystem::exists(ArtPath(m.backdrop.sprite))) << m.backdrop.sprite;
}

TEST_P(CommittedMap, NeighboursAreSymmetricAndConnected) {
    MapData m = Map(GetParam());
    std::map<std::string, std::set<std::string>> nb;
    for (const ProvinceData& p : m.provinces) nb[p.name] = {p.neighbours.begin(), p.neighbours.end()};
    // A neighbour name that matches no province gets an empty set from nb[n], so the symmetry
    // check fails for it. Adding to a std::map during the loop is allowed, as its iterators stay
    // valid.
    for (auto& [name, list] : nb) {
        EXPECT_FALSE(list.empty()) << name;
        for (const std::string& n : list) EXPECT_TRUE(nb[n].count(name)) << name << " -> " << n;
    }
    // Flood fill from the first province, so the map needs at least one. A name is queued only
    // when it is new to seen, which ends the walk despite cycles. With symmetric links one
    // starting point is enough to prove the whole map connected.
    std::set<std::string> seen{m.provinces[0].name};
    std::vector<std::string> todo{m.provinces[0].name};
    while (!todo.empty()) {
        std::string u = todo.back();
        todo.pop_back();
        for (const std::string& v : nb[u])
            if (seen.insert(v).second) todo.push_back(v);
    }
    EXPECT_EQ(seen.size(), m.provinces.size());
}

TEST_P(CommittedMap, CentresHaveRoomForAnArmy) {
    MapData m = Map(GetParam());
    std::set<std::string> names;
    for (const ProvinceData& p : m.provinces) {
        EXPECT_TRUE(names.insert(p.name).second) << p.name;
        // The icon stands on the centre and rises about 1.1; the income label sits just below.
        for (float dx : {-0.5f, 0.0f, 0.5f})
            for (float dy : {-0.4f, 0.0f, 0.6f, 1.1f}) {
                // Twelve points per province, three across and four up, must all lie inside its
                // own polygon.
                platform::Vec2 q{p.center.x + dx, p.center.y + dy};
                EXPECT_TRUE(PointInPolygon(q, p.polygon)) << p.name << " at offset " << dx << "," << dy;
            }
        // Compared by address, since a province's centre does lie inside its own polygon. A centre
        // inside another polygon would make the two provinces overlap there.
        for (const ProvinceData& o : m.provinces)
            if (&o != &p) {
                EXPECT_FALSE(PointInPolygon(p.center, o.polygon)) << p.name << " in " << o.name;
            }
        EXPECT_GE(p.income, 5);
        EXPECT_LE(p.income, 20);
    }
}

TEST_P(CommittedMap, FactionsStartApartOnePerProvince) {
    MapData m = Map(GetParam());
    int players = Config().PlayerCount();
    std::set<int> owners;
    std::set<std::string> where;
    for (const campaign::ArmyPlacement& a : m.armies) {
        owners.insert(a.owner);
        EXPECT_TRUE(where.insert(a.province).second) << a.province;
        EXPECT_EQ(m.ProvinceAt(a.position), m.FindProvince(a.province));
        const ProvinceData* home = m.FindProvince(a.province);
        // Only armies read earlier are in where, yet each touching pair is caught: if A comes
        // before B, A finds nothing and B then finds A. This leans on neighbour lists being
        // symmetric, which NeighboursAreSymmetricAndConnected checks.
        for (const std::string& n : home->neighbours)
            EXPECT_EQ(where.count(n), 0u) << "factions touch at " << a.province << " / " << n;
    }
    for (int o = 1; o <= players; ++o) EXPECT_TRUE(owners.count(o)) << "no army for player " << o;
}

// The art registers with the polygon: its canvas is the spriteRect at 100 units per map unit.
TEST_P(CommittedMap, ProvinceArtExistsAndRegisters) {
    MapData m = Map(GetParam());
    // The raw string needs the re delimiter because the pattern itself contains a bracket followed
    // by a quote, which would end a plain raw string.
    std::regex viewBox(R"re(viewBox="0 0 ([0-9.]+) ([0-9.]+)")re");
    for (const ProvinceData& p : m.provinces)
        for (const std::string& look : {p.sprite, p.sprite + ".outline"}) {
            std::ifstream in(ArtPath(look));
            ASSERT_TRUE(in) << look;
            std::stringstream ss;
            ss << in.rdbuf();
            std::smatch mt;
            // The match results point into this string, so it has to be a named variable that
            // lives until both numbers are read.
            std::string text = ss.str();
            ASSERT_TRUE(std::regex_search(text, mt, viewBox)) << look;
            // A spriteRect 3.21 units wide needs a canvas 321 wide. The tolerance of 0.2 equals
            // 0.002 map units.
            EXPECT_NEAR(std::stof(mt[1]), p.spriteRect.w * 100, 0.2) << look;
            EXPECT_NEAR(std::stof(mt[2]), p.spriteRect.h * 100, 0.2) << look;
        }
}

// The values are map indexes. They also index expected in SizeAndBackdrop, so a fourth map needs
// an entry there as well.
INSTANTIATE_TEST_SUITE_P(Maps, CommittedMap, ::testing::Values(0, 1, 2));

TEST(CampaignArt, EverySpriteTheGameNamesExists) {
    const char* names[] = {
        "army/lord_army", "army/lord_flag", "army/lord_shield", "army/alone_army", "army/alone_flag",
        "army/alone_shield", "army/star", "line/dash", "line/end_start", "line/end_target", "cloud/cloud_0",
        "cloud/cloud_1", "cloud/cloud_2", "ui/status_bar", "ui/flag", "ui/border", "ui/coin", "ui/province",
        "ui/year", "ui/end_turn", "ui/panel", "ui/badge", "ui/icon_inf", "ui/icon_arc", "ui/icon_cav",
        "ui/icon_lord", "ui/sound_on", "ui/sound_off", "fx/battle_intro"};
    // The list is kept by hand, so a new sprite is covered only once its name is added above.
    for (const char* n : names) EXPECT_TRUE(std::filesystem::exists(ArtPath(n))) << n;
}

}  // namespace
