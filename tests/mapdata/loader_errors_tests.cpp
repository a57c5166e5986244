// The loaders refuse broken files with a message naming the file and the fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "campaign/map_data.h"

namespace {

using nlohmann::json;

// The process id keeps test programs running at the same time out of each other's files. Creating
// a directory that already exists is not an error, so this can be called for each file.
std::string TempDir() {
    auto dir = std::filesystem::temp_directory_path() / ("mapdata_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir.string();
}

std::string Write(const std::string& name, const std::string& text) {
    std::string path = TempDir() + "/" + name;
    // The unnamed stream closes at the end of this statement, so the text is fully on disk before
    // the caller hands the path to a loader. An earlier file of the same name is replaced.
    std::ofstream(path) << text;
    return path;
}

json Square(const char* name, float x0, std::vector<std::string> nb) {
    return {{"name", name},
            {"sprite", std::string("maps/test/") + name},
            {"spriteRect", {x0 - 0.2, -0.2, 4.4, 4.4}},
            {"polygon", {{x0, 0}, {x0 + 4, 0}, {x0 + 4, 4}, {x0, 4}}},
            {"center", {x0 + 2, 2}},
            {"income", 10},
            {"owner", 0},
            {"neighbours", nb},
            {"bgNum", 1},
            {"hoverColor", "#fff2c4ff"}};
}

// Three squares in a row: Ashford | Brackwater | Corlund.
json ValidMap() {
    // The broken cases each start from this map, so it has to pass every check itself: neighbours
    // are listed from both sides, the armies stand in different provinces, and the backdrop covers
    // x from -4 to 16 and y from -3 to 7 around a row that spans 0 to 12.
    return {{"index", 0},
            {"backdrop", {{"sprite", "maps/backdrop_0"}, {"center", {6, 2}}, {"size", {20, 10}}}},
            {"provinces",
             {Square("Ashford", 0, {"Brackwater"}), Square("Brackwater", 4, {"Ashford", "Corlund"}),
              Square("Corlund", 8, {"Brackwater"})}},
            {"armies",
             {{{"owner", 1}, {"province", "Ashford"}, {"units", {0, 0, 1}}},
              {{"owner", 2}, {"province", "Corlund"}, {"units", {0, 2}}}}}};
}

TEST(LoadMapData, ReadsAValidMap) {
    campaign::MapData m = campaign::LoadMapData(Write("map0.json", ValidMap().dump()));
    ASSERT_EQ(m.provinces.size(), 3u);
    EXPECT_EQ(m.provinces[1].neighbours, (std::vector<std::string>{"Ashford", "Corlund"}));
    // The last two digits of the eight-digit colour are the alpha, and ff gives 1.
    EXPECT_EQ(m.provinces[0].hoverColor.a, 1.0f);
    ASSERT_EQ(m.armies.size(), 2u);
    EXPECT_EQ(m.armies[0].position, platform::Vec2(2, 2));  // defaults to the province centre
    EXPECT_EQ(m.ProvinceAt({9, 1})->name, "Corlund");
    // x = 13 is past Corlund's right edge at 12 but still over the backdrop, so the answer is no
    // province rather than the nearest one.
    EXPECT_EQ(m.ProvinceAt({13, 1}), nullptr);
}

// One way to spoil the valid map. what labels the case in a failure report, breakIt edits the map
// in place, and message is a piece of text that the error must contain, not the whole of it.
struct BrokenMap {
    const char* what;
    std::function<void(json&)> breakIt;
    const char* message;
};

// Returns a reference into the map, so edits through it reach the document that is written out.
// Index 0 is Ashford, 1 Brackwater, 2 Corlund.
json& P(json& m, int i) { return m["provinces"][i]; }

// Some edits break more than one rule, and the expected message then fixes which check speaks
// first. Renaming Corlund to Ashford, for instance, also leaves Brackwater's neighbour and the
// second army pointing at a name that is gone, yet the duplicate name must be reported.
const BrokenMap kBroken[] = {
    {"unknown key", [](json& m) { P(m, 0)["colour"] = 1; }, "province 'Ashford' has an unknown key 'colour'"},
    {"wrong type", [](json& m) { P(m, 0)["income"] = "12"; }, "province 'Ashford' income must be a whole number"},
    {"missing key", [](json& m) { P(m, 0).erase("income"); }, "province 'Ashford' lacks 'income'"},
    {"duplicate name", [](json& m) { P(m, 2)["name"] = "Ashford"; }, "province name 'Ashford' is used twice"},
    {"one-sided neighbour", [](json& m) { P(m, 1)["neighbours"] = {"Corlund"}; },
     "map0.json: province 'Ashford' lists 'Brackwater' as a neighbour but not the reverse"},
    {"unknown neighbour", [](json& m) { P(m, 0)["neighbours"].push_back("Nowhere"); },
     "province 'Ashford' lists the unknown province 'Nowhere' as a neighbour"},
    {"own neighbour", [](json& m) { P(m, 0)["neighbours"].push_back("Ashford"); }, "lists itself as a neighbour"},
    {"neighbour twice", [](json& m) { P(m, 0)["neighbours"].push_back("Brackwater"); }, "lists 'Brackwater' twice"},
    {"centre outside", [](json& m) { P(m, 0)["center"] = {5, 2}; }, "province 'Ashford' center (5, 2) lies outside its polygon"},
    {"centre inside another",
     [](json& m) {
         // Stretching Ashford to x = 6.5 takes in Brackwater's centre at (6, 2), while Ashford's
         // own centre at (2, 2) stays inside its polygon.
         P(m, 0)["polygon"] = {{0, 0}, {6.5, 0}, {6.5, 4}, {0, 4}};
         // The rectangle grows with the polygon and now reaches x = 6.8; otherwise the complaint
         // could be about the art and not about the centre.
         P(m, 0)["spriteRect"] = {-0.2, -0.2, 7, 4.4};
     },
     "province 'Brackwater' center lies inside 'Ashford'"},
    {"two points", [](json& m) { P(m, 0)["polygon"] = {{0, 0}, {4, 4}}; }, "polygon has fewer than 3 points"},
    {"bow tie", [](json& m) { P(m, 0)["polygon"] = {{0, 0}, {4, 4}, {4, 1}, {0, 4}}; }, "polygon crosses itself"},
    {"point as number", [](json& m) { P(m, 0)["polygon"][1] = 3; }, "polygon point must be a pair [x, y]"},
    {"art off the polygon", [](json& m) { P(m, 0)["spriteRect"] = {0, 0, 2, 2}; }, "lies outside its spriteRect"},
    {"outside the backdrop", [](json& m) { m["backdrop"]["size"] = {8, 10}; }, "reaches outside the backdrop"},
    {"province owner", [](json& m) { P(m, 0)["owner"] = 6; }, "province 'Ashford' owner is 6, outside 0..5"},
    {"army owner nobody", [](json& m) { m["armies"][0]["owner"] = 0; }, "army #0 owner is 0, outside 1..5"},
    {"bgNum", [](json& m) { P(m, 0)["bgNum"] = 4; }, "bgNum is 4, outside 0..3"},
    {"hover colour", [](json& m) { P(m, 0)["hoverColor"] = "#12345"; }, "hoverColor must be \"#rrggbb\""},
    {"hover digit", [](json& m) { P(m, 0)["hoverColor"] = "#12345g"; }, "bad hex digit"},
    {"army province", [](json& m) { m["armies"][0]["province"] = "Nowhere"; },
     "army #0 stands in the unknown province 'Nowhere'"},
    {"army over the sea", [](json& m) { m["armies"][0]["position"] = {14, 2}; }, "lies over no province"},
    {"army over another", [](json& m) { m["armies"][0]["position"] = {5, 2}; }, "lies over 'Brackwater' instead"},
    {"two armies", [](json& m) { m["armies"][1]["province"] = "Ashford"; }, "two armies stand in 'Ashford'"},
    {"two lords", [](json& m) { m["armies"][0]["units"] = {3, 0, 3}; }, "has more than one lord"},
    {"unit code", [](json& m) { m["armies"][0]["units"] = {0, 4}; }, "unit is 4, outside 0..3"},
    {"no units", [](json& m) { m["armies"][0]["units"] = json::array(); }, "army in 'Ashford' has no units"},
    {"no provinces", [](json& m) { m["provinces"] = json::array(); }, "has no provinces"},
    {"huge number", [](json& m) { P(m, 0)["income"] = 1e30; }, "income must be a whole number"},
    {"root not object", [](json& m) { m = json::array(); }, "the file must be an object"},
};

TEST(LoadMapData, RefusesBrokenFiles) {
    for (const BrokenMap& c : kBroken) {
        // A fresh map for each case, so that one fault never carries over into the next.
        json m = ValidMap();
        c.breakIt(m);
        std::string path = Write("map0.json", m.dump());
        try {
            campaign::LoadMapData(path);
            // Reached only when the loader accepts the broken file. It records a failure without
            // throwing, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const campaign::MapDataError& e) {
            std::string msg = e.what();
            // The message must begin with the bare file name, without the temporary directory that
            // path contains.
            EXPECT_EQ(msg.rfind("map0.json: ", 0), 0u) << c.what << ": " << msg;
            EXPECT_NE(msg.find(c.message), std::string::npos) << c.what << ": " << msg;
        }
    }
}

TEST(LoadMapData, RefusesUnreadableFiles) {
    EXPECT_THROW(campaign::LoadMapData(TempDir() + "/missing.json"), campaign::MapDataError);
    try {
        // The text stops after a comma, so the JSON parser itself fails. The loader must turn that
        // into its own error type, with the file name, just as it does for a missing file.
        campaign::LoadMapData(Write("map1.json", "{\"index\": 1,"));
        ADD_FAILURE();
    } catch (const campaign::MapDataError& e) {
        EXPECT_NE(std::string(e.what()).find("map1.json: is not valid JSON"), std::string::npos) << e.what();
    }
}

// The smallest full set of settings for two players and three maps. The cases below spoil copies
// of it, so it must load as it stands.
json ValidConfig() {
    return {{"PlayerColorLibrary", {"#c8bfa8", "#c0483c", "#3f6fb0"}},
            {"PlayerColor", {"#c8bfa8", "#c0483c", "#3f6fb0"}},
            {"PlayerMoneyList", {0, 100, 100}},
            {"SpeedPlayer", 5},
            {"CameraSpeed", 2},
            {"SpeedZoom", 0.03},
            {"MinZoomWheel", 3},
            {"maxZoomWheelMap1", 9.6},
            {"Cloud", {{"MinSpeed", 0.2}, {"MaxSpeed", 0.6}, {"CountPerMap", {1, 2, 3}}, {"Sprites", {"cloud/cloud_0"}}}}};
}

TEST(LoadCampaignConfig, ReadsAndRefuses) {
    campaign::CampaignConfig c = campaign::LoadCampaignConfig(Write("campaign.json", ValidConfig().dump()));
    // Three colours make two players, because entry 0 of the player lists is not counted as one.
    EXPECT_EQ(c.PlayerCount(), 2);
    EXPECT_NEAR(c.PlayerColor[1].r, 0xc0 / 255.0f, 1e-6);

    // Several cases break a relation between values rather than a single value: a MinSpeed of 1 is
    // above the MaxSpeed of 0.6, two cloud counts do not cover the maps, and four money entries
    // are more than the three colours allow.
    const std::pair<std::function<void(json&)>, const char*> cases[] = {
        {[](json& j) { j["PlayerColor"] = {"#c8bfa8", "#c0483c"}; }, "PlayerColor needs"},
        {[](json& j) { j["PlayerColorLibrary"][1] = "red"; }, "PlayerColorLibrary entry must be"},
        {[](json& j) { j["SpeedPlayer"] = -1; }, "SpeedPlayer must be positive"},
        {[](json& j) { j["SpeedPlayer"] = "fast"; }, "SpeedPlayer must be a number"},
        {[](json& j) { j["Cloud"]["MinSpeed"] = 1; }, "Cloud speeds"},
        {[](json& j) { j["Cloud"]["CountPerMap"] = {1, 2}; }, "one count per map"},
        {[](json& j) { j["Zoom"] = 1; }, "unknown key 'Zoom'"},
        {[](json& j) { j["PlayerMoneyList"] = {0, 1, 2, 3}; }, "more entries than players"},
        {[](json& j) { j.erase("Cloud"); }, "lacks 'Cloud'"},
    };
    for (const auto& [breakIt, message] : cases) {
        json j = ValidConfig();
        // The edit is made on the parsed document before it is written, so the loader still gets
        // well-formed JSON and has to find the fault in the contents.
        breakIt(j);
        try {
            campaign::LoadCampaignConfig(Write("campaign.json", j.dump()));
            ADD_FAILURE() << message << ": loaded";
        } catch (const campaign::MapDataError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("campaign.json: ") ), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
