/*
 * Tests the rig manifest parser and the figures built from its rigs. The manifest tests feed JSON
 * text to the parser and read the refusal messages; the figure tests build a rig under an object
 * of the fixture's scene and inspect part positions, drawing order and swapped art, in the world
 * and on a canvas. SmallManifest supplies a valid base that the refusal cases spoil, each in its
 * own way, while the figure tests use the manifest loaded by the fixture header and take many
 * expected values from the rig itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "art_fixture.h"
#include "platform/ui.h"
#include "tech/unit_figure.h"

namespace {

using art_test::Manifest;
using nlohmann::json;
using tech::BuildUnitFigure;
using tech::FigureOptions;
using tech::FigureSpace;
using tech::Rig;
using tech::RigError;

// The categories every rig must offer, with their label counts: the skill tree grants these.
TEST(RigManifest, CommittedRigsOfferTheAgreedCategoriesAndVariants) {
    const std::map<int, std::map<std::string, int>> expected = {
        {0, {{"Helmet", 3}, {"Armor", 3}, {"Weapon", 5}}},
        {1, {{"Helmet", 3}, {"Armor", 3}, {"Weapon", 3}}},
        {2, {{"Helmet", 3}, {"Armor", 3}, {"Weapon", 3}, {"HorseCroup", 3}}},
        {3, {{"Helmet", 3}, {"Armor", 3}, {"Weapon", 3}, {"HorseCroup", 3}}},
    };
    // Shields are counted apart because they are a list of sprites rather than a labelled
    // selector; type 1 has none.
    const std::map<int, size_t> shields = {{0, 3}, {1, 0}, {2, 3}, {3, 3}};
    for (const auto& [type, categories] : expected) {
        SCOPED_TRACE("type " + std::to_string(type));
        const Rig* rig = Manifest().ForType(type);
        ASSERT_NE(rig, nullptr);
        // Comparing whole maps also fails on a category that is not expected, not just on a
        // missing one.
        std::map<std::string, int> found;
        for (const auto& p : rig->parts)
            if (!p.category.empty()) found[p.category] = static_cast<int>(p.labels.size());
        EXPECT_EQ(found, categories);
        // Labels are the numbers from 0 up without gaps: a count of 5 asks for 0, 1, 2, 3 and 4.
        for (const auto& [category, count] : categories)
            for (int l = 0; l < count; ++l) EXPECT_TRUE(rig->Selector(category)->labels.count(std::to_string(l)));
        EXPECT_EQ(rig->shieldSprites.size(), shields.at(type));
        EXPECT_EQ(rig->mantle.empty(), type != 0);
    }
    // The croup's drawing order as the dressing sets it: 6 under a soldier, 8 under a lord.
    EXPECT_EQ(Manifest().ForType(2)->Selector("HorseCroup")->order, 6);
    EXPECT_EQ(Manifest().ForType(3)->Selector("HorseCroup")->order, 8);
}

// A small valid manifest: every type with a root, a selector and a shield.
json SmallManifest() {
    // The cases below address parts by position: 0 is Torso, the root and the Armor selector, and
    // 1 is Shield, its child with plain art. Changing this order or these names changes what the
    // cases break.
    json rigs = json::array();
    for (int t = 0; t < 4; ++t) {
        // nlohmann turns a list of pairs that each begin with a string into an object, and other
        // lists into arrays; that is how labels becomes a map and sprites a list.
        rigs.push_back({{"type", t},
                        {"rig", "r" + std::to_string(t)},
                        {"height", 1.0},
                        {"shield", {{"part", "Shield"}, {"sprites", {"u/s0", "u/s1"}}}},
                        {"mantle", "Torso"},
                        {"parts",
                         {{{"name", "Torso"}, {"parent", ""}, {"offset", {0, 0.4}}, {"pivot", {0.5, 0.3}},
                           {"size", {0.3, 0.5}}, {"order", 4}, {"sprite", "u/t0"}, {"category", "Armor"},
                           {"label", "0"}, {"labels", {{"0", "u/t0"}, {"1", "u/t1"}}}},
                          {{"name", "Shield"}, {"parent", "Torso"}, {"offset", {0.1, 0}}, {"pivot", {0.5, 0.5}},
                           {"size", {0.2, 0.3}}, {"order", 8}, {"sprite", "u/s0"}}}}});
    }
    return {{"rigs", rigs}};
}

TEST(RigManifest, RefusesBadManifestsNamingTheEntry) {
    struct Case {
        const char* what;
        std::function<void(json&)> edit;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"syntax", [](json&) {}, "is not valid JSON"},
        {"missing type", [](json& m) { m["rigs"].erase(3); }, "no rig for unit type 3"},
        {"repeated type", [](json& m) { m["rigs"][1]["type"] = 0; }, "rig 1 repeats unit type 0"},
        {"unknown key", [](json& m) { m["rigs"][0]["parts"][0]["colour"] = 1; }, "unknown key 'colour'"},
        {"unknown parent", [](json& m) { m["rigs"][2]["parts"][1]["parent"] = "Arm"; },
         "part 'Shield' names parent 'Arm' that is not an earlier part"},
        {"child first", [](json& m) { std::swap(m["rigs"][0]["parts"][0], m["rigs"][0]["parts"][1]); },
         "must be the root"},
        {"self parent (cycle)", [](json& m) { m["rigs"][0]["parts"][1]["parent"] = "Shield"; },
         "names parent 'Shield'"},
        {"two roots", [](json& m) { m["rigs"][0]["parts"][1]["parent"] = ""; }, "is a second root"},
        {"repeated name", [](json& m) { m["rigs"][0]["parts"][1]["name"] = "Torso"; }, "is named twice"},
        {"label without art", [](json& m) { m["rigs"][1]["parts"][0]["label"] = "5"; }, "label '5' that it does not have"},
        {"shown art not its label's", [](json& m) { m["rigs"][1]["parts"][0]["sprite"] = "u/t1"; },
         "not the art of its label"},
        {"category without labels", [](json& m) { m["rigs"][0]["parts"][0].erase("labels"); }, "together"},
        {"repeated category", [](json& m) { m["rigs"][0]["parts"][1]["category"] = "Armor";
                                            // The label and its art agree, so the selector's own
                                            // checks pass and the repeated category is what gets
                                            // reported.
                                            m["rigs"][0]["parts"][1]["label"] = "0";
                                            m["rigs"][0]["parts"][1]["labels"] = {{"0", "u/s0"}}; },
         "repeats category 'Armor'"},
        {"art outside the art folder", [](json& m) { m["rigs"][0]["parts"][1]["sprite"] = "../../etc/passwd"; },
         "is not an art name"},
        {"absolute art", [](json& m) { m["rigs"][0]["shield"]["sprites"][1] = "/tmp/x"; }, "shield sprite 1"},
        {"zero size", [](json& m) { m["rigs"][0]["parts"][0]["size"] = {0, 1}; }, "size must be above 0"},
        {"pivot outside", [](json& m) { m["rigs"][0]["parts"][0]["pivot"] = {1.5, 0}; }, "pivot is out of range"},
        {"shield names no part", [](json& m) { m["rigs"][3]["shield"]["part"] = "Buckler"; }, "unknown part 'Buckler'"},
        {"shield is a selector", [](json& m) { m["rigs"][3]["shield"]["part"] = "Torso"; }, "must not be a selector"},
        {"mantle names no part", [](json& m) { m["rigs"][0]["mantle"] = "Cloak"; }, "unknown part 'Cloak'"},
        {"order not whole", [](json& m) { m["rigs"][0]["parts"][0]["order"] = 1.5; }, "order must be a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json m = SmallManifest();
        c.edit(m);
        // Broken JSON cannot be made by editing a parsed value, so this one case swaps in a
        // cut-off text.
        std::string text = std::string(c.what) == "syntax" ? "{\"rigs\": [" : m.dump();
        try {
            tech::ParseRigManifest(text, "rigs.json");
            // Reached only when the parser returned. A RigError goes to the handler, and an
            // exception of another type leaves the test and fails it.
            ADD_FAILURE() << "accepted";
        } catch (const RigError& e) {
            std::string msg = e.what();
            // rfind with position 0 is a starts-with test: the message has to open with the source
            // name passed to the parser.
            EXPECT_EQ(msg.rfind("rigs.json: ", 0), 0u) << msg;
            EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
        }
    }
    // Without an edit the same base parses, so the refusals above come from the edits.
    EXPECT_NO_THROW(tech::ParseRigManifest(SmallManifest().dump(), "rigs.json"));
}

TEST(RigManifest, ArtCheckNamesTheMissingFile) {
    try {
        // The third argument switches on the check for art files. The same text parsed without it
        // in the test before, so the made-up names are refused only here.
        tech::ParseRigManifest(SmallManifest().dump(), "rigs.json", art_test::kData + "/art");
        ADD_FAILURE() << "accepted";
    } catch (const RigError& e) {
        EXPECT_NE(std::string(e.what()).find("names missing art 'u/t0'"), std::string::npos) << e.what();
    }
    // A file that cannot be opened is reported as RigError too.
    EXPECT_THROW(tech::LoadRigManifest("/nonexistent/rigs.json"), RigError);
}

struct FigureTest : art_test::SceneFixture {};

TEST_F(FigureTest, WorldFigurePlacesEveryPartAtItsJointAndDrawsByOrder) {
    const Rig& rig = *Manifest().ForType(0);
    auto& holder = scene().CreateObject("Unit");
    holder.localPosition = {3, 2, 0};
    // Scale 0.5 and a base of 100 differ from neutral values, so leaving out either would show in
    // the positions or orders below.
    auto& fig = BuildUnitFigure(holder, rig, {FigureSpace::World, 0.5f, 100});
    ASSERT_EQ(fig.parts.size(), rig.parts.size());

    // Weapon hangs on the front arm on the torso: its joint is the sum of the chain at scale 0.5.
    platform::Vec2 chain{};
    // With offsets that add up to (0.4, 0.8), for example, the joint would be at (3 + 0.2, 2 +
    // 0.4), that is (3.2, 2.4).
    for (const char* n : {"Torso", "ArmFront", "Weapon"}) {
        chain.x += rig.Find(n)->offset.x;
        chain.y += rig.Find(n)->offset.y;
    }
    platform::Vec3 at = fig.Part("Weapon")->Position();
    EXPECT_NEAR(at.x, 3 + 0.5f * chain.x, 1e-5);
    EXPECT_NEAR(at.y, 2 + 0.5f * chain.y, 1e-5);
    // PartOrder answers in the manifest's terms, without the base; the Sprite carries the sum, so
    // order 4 is stored as 104.
    EXPECT_EQ(fig.PartOrder("Weapon"), rig.Find("Weapon")->order);
    EXPECT_EQ(fig.Part("Weapon")->GetComponent<platform::Sprite>()->order, 100 + rig.Find("Weapon")->order);

    // The drawn list holds every part, back to front by the manifest's order.
    Frames(1);
    std::vector<int> drawn;
    // Parts are recognised by their art, so the count holds only while the parts of this rig show
    // different pictures; a shared one would be counted twice per item.
    for (const auto& item : backend->LastDrawList().items)
        for (const auto& p : rig.parts)
            if (item.asset == p.sprite) drawn.push_back(p.order);
    EXPECT_EQ(drawn.size(), rig.parts.size());
    EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end()));
}

TEST_F(FigureTest, SelectorsAndShieldSwapTheirArt) {
    auto& fig = BuildUnitFigure(scene().CreateObject("Unit"), *Manifest().ForType(2));
    // Helmet, Armor, Weapon and HorseCroup; the shield is swapped by index and is not among them.
    ASSERT_EQ(fig.SpritesReslover.size(), 4u);
    platform::SpriteResolver* armour = nullptr;
    for (auto* r : fig.SpritesReslover)
        if (r->category == "Armor") armour = r;
    ASSERT_NE(armour, nullptr);
    EXPECT_TRUE(armour->SetCategoryAndLabel("Armor", "2"));
    EXPECT_EQ(armour->gameObject().GetComponent<platform::Sprite>()->sprite, "units/cavalry/torso_2");
    // A label the rig lacks returns false and leaves the picture as it was.
    EXPECT_FALSE(armour->SetCategoryAndLabel("Armor", "9"));
    EXPECT_EQ(armour->gameObject().GetComponent<platform::Sprite>()->sprite, "units/cavalry/torso_2");

    auto* shield = fig.Shield->GetComponent<tech::ShieldScrpt>();
    ASSERT_NE(shield, nullptr);
    shield->SetSprite(1);
    EXPECT_EQ(fig.Shield->GetComponent<platform::Sprite>()->sprite, "units/cavalry/shield_1");
    // The list has three shields, so valid indexes are 0 to 2; the values just outside are
    // ignored, and shield_1 stays.
    for (int bad : {-1, 3}) shield->SetSprite(bad);
    EXPECT_EQ(fig.Shield->GetComponent<platform::Sprite>()->sprite, "units/cavalry/shield_1");
    EXPECT_EQ(fig.Mantle, nullptr);
}

TEST_F(FigureTest, ScreenFigureDrawsImagesThatFollowSelectorsAndOrder) {
    auto& canvasObj = scene().CreateObject("Canvas");
    canvasObj.AddComponent<platform::Canvas>();
    auto& button = scene().CreateObject("Button", &canvasObj);
    button.AddComponent<platform::UIElement>().sizeDelta = {200, 200};
    const Rig& rig = *Manifest().ForType(3);
    FigureOptions options;
    options.space = FigureSpace::Screen;
    options.pixelsPerUnit = 120;
    auto& fig = BuildUnitFigure(button, rig, options);
    // The figure's height in pixels is the rig's height times pixelsPerUnit: a height of 1.5 would
    // give 180.
    EXPECT_FLOAT_EQ(fig.gameObject().GetComponent<platform::UIElement>()->sizeDelta.y, rig.height * 120);

    // Reads the children anew at each call, in child order, which is the stacking order; the first
    // child is at the bottom.
    auto images = [&] {
        std::vector<std::string> order;
        for (auto* c : fig.gameObject().Children()) order.push_back(c->GetComponent<platform::Image>()->sprite);
        return order;
    };
    // Stacked by order: the root draws first among equals only when its order says so.
    std::vector<std::pair<int, std::string>> expected;
    for (const auto& p : rig.parts) expected.push_back({p.order, p.sprite});
    // Stability matters: parts with equal order have to stay in manifest order, as the figure
    // keeps them.
    std::stable_sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<std::string> expectedArt;
    for (auto& e : expected) expectedArt.push_back(e.second);
    EXPECT_EQ(images(), expectedArt);

    // A selector's change reaches the image; raising the croup's order restacks it on top.
    auto* croup = fig.Part("HorseCroup");
    croup->GetComponent<platform::SpriteResolver>()->SetCategoryAndLabel("HorseCroup", "2");
    // The order is set on the part's Sprite, which a screen figure keeps although it draws images;
    // the restacked images are read after a frame.
    fig.SetOrder(*croup->GetComponent<platform::Sprite>(), 50);
    Frames(1);
    EXPECT_EQ(images().back(), "units/lord/horsecroup_2");
    // World sprites of a screen figure stay out of the world's drawing.
    for (const auto& item : backend->LastDrawList().items) EXPECT_TRUE(item.screenSpace) << item.asset;
}

}  // namespace
